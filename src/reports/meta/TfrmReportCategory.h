#pragma once
// "报表分类": the editor of one report form: name, code (required, unique),
// the data-source names of its five tables, their number and the order.
#include "shell/baseforms/frmBaseInfoV.h"

class QLineEdit;
class QSpinBox;

class TfrmReportCategory : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TfrmReportCategory(QWidget *parent = nullptr);

    QLineEdit *edtName = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtmaster = nullptr;
    QLineEdit *edtslave = nullptr;
    QLineEdit *edtrelation1 = nullptr;
    QLineEdit *edtrelation2 = nullptr;
    QLineEdit *edtrelation3 = nullptr;
    QSpinBox *edttablenum = nullptr;
    QLineEdit *edtSequence = nullptr;
    // The code the form had when loaded (edit mode): the duplicate check leaves it out.
    QString OldCode;

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;
};

#pragma once
// "打印字段": the editor of one report field: name, caption, one of the data
// layer's field types, the form it belongs to, its table, order and size,
// and whether its caption becomes an alias and its values are translated.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TGridComboBox;
class TQMemTable;

class TfrmReportFieldsInfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TfrmReportFieldsInfo(QWidget *parent = nullptr);
    ~TfrmReportFieldsInfo() override;

    QLineEdit *edtfieldname = nullptr;
    QLineEdit *edtdisplayname = nullptr;
    QComboBox *edtfieldtype = nullptr;
    QCheckBox *chkisshow = nullptr;
    QCheckBox *chktranslate = nullptr;
    TGridComboBox *cbbcategory = nullptr;
    QSpinBox *edttableindex = nullptr;
    QSpinBox *edtsequence = nullptr;
    QSpinBox *edtfieldsize = nullptr;
    std::unique_ptr<TQMemTable> dsCategory;
    int FormId = 0;

    void cbbcategoryChange();
    void cbbcategoryResultClick();

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;
};

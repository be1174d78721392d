/*
 * Declares an editor that fills its widgets from a record, saves them back, and owns two model
 * tables, one for each picker, as long as it lives.
 */
#pragma once
// "模型字段信息": the editor of one catalogue field; the model picked in
// "模型" also gives the field its model id.
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TGridComboBox;
class TQMemTable;

class TfrmModelFieldsInfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TfrmModelFieldsInfo(QWidget *parent = nullptr);
    // Defined in the .cpp, where TQMemTable is complete; the unique_ptr members couldn't delete a
    // type that is only declared here.
    ~TfrmModelFieldsInfo() override;

    QLineEdit *edtname = nullptr;
    QComboBox *cbbttype = nullptr;
    QLineEdit *edtsize = nullptr;
    QCheckBox *chkispk = nullptr;
    TGridComboBox *cbbModel = nullptr;
    TGridComboBox *cbbrelation = nullptr;
    QLineEdit *edtrelation_field = nullptr;
    QCheckBox *chkstop = nullptr;
    QLineEdit *edtdisplay_alias = nullptr;
    QLineEdit *edtdisplay_name = nullptr;
    QComboBox *cbbcomponent = nullptr;
    QLineEdit *edtCompleteName = nullptr;
    QPlainTextEdit *mmodomain = nullptr;
    std::unique_ptr<TQMemTable> dsModel;
    std::unique_ptr<TQMemTable> dsRelation;
    // Goes with the text in cbbModel; 0 means no model.
    int ModelId = 0;

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;

private:
    void LoadModels();
};

#pragma once
// The category editor "模板类别": name, code, report form and order of one
// template category, with the category's print setting.
#include "reports/manage/TemplateCategoryStore.h"
#include "shell/baseforms/frmBaseInfoV.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TGridComboBox;
class TQMemTable;

class Tfrmprinttemplatecateg : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmprinttemplatecateg(QWidget *parent = nullptr);
    ~Tfrmprinttemplatecateg() override;

    QLineEdit *edtName = nullptr;
    QLineEdit *edtCode = nullptr;
    TGridComboBox *cbbOrder = nullptr;
    QSpinBox *edtsequence = nullptr;
    QComboBox *cbbprint = nullptr;
    QCheckBox *chkisdirect = nullptr;
    QCheckBox *chkis_setprinter = nullptr;
    QCheckBox *chkseltemplate = nullptr;
    std::unique_ptr<TQMemTable> dsOrder; // the report forms

    int Mode = 1;       // 1 new, 2 edit
    int CategoryId = 0; // edit: the category; new: the parent (0: top level)
    int Level = 0;
    int OrderId = 0;
    int SavedId = 0; // the category stored last

    // Edit mode: the stored category and its setting.
    void LoadCategory(const TCategoryRecord &record);
    // The inputs as a record (its setting included).
    TCategoryRecord Record() const;

    // "唯一编码已修改，该分类的模板和打印设置将随之移到新编码下，是否继续?"
    static QString CodeChangeText();

protected:
    void FormCreate() override;
    void ResetForNew() override;
    bool Validate(QString &message) override;
    void DoSave() override;

private:
    void cbbOrderChange();
    void cbbOrderResultClick();
    void SetPrinterText(const QString &name);

    QString m_oldCode;
};

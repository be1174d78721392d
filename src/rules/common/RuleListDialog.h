#pragma once
// The list dialog of a family of rules that have no slot grid (weekday
// exclusions, limits): the search bar, the query of the family's rules by
// kind and name in display order, the record editor opened new, on the
// current rule or as a copy of it, and the current rule handed back when
// the list is used as a picker.
#include "shell/baseforms/frmbasesview.h"

class QLineEdit;
class QPushButton;
class TfrmBaseInfoV;

class TRuleListDialog : public Tfrmbasesview
{
    Q_OBJECT
public:
    explicit TRuleListDialog(QWidget *parent = nullptr);
    ~TRuleListDialog() override;

    QLineEdit *edttext = nullptr;
    QPushButton *btnquery = nullptr;

    void SelectCurrent() override;

protected:
    // The where text before the name condition (the rule kind).
    virtual QString KindCondition() const = 0;
    // The query field list, without the tick column.
    virtual QString ListFields() const = 0;
    // The family's editor, created but not shown; nullptr: none.
    virtual TfrmBaseInfoV *CreateEditor() = 0;

    void BuildQuery() override;
    void DoNew() override { OpenEditor(0); }
    void DoEdit() override { OpenEditor(1); }
    void DoCopy() override { OpenEditor(2); }
    // 99 queries the list again.
    void WMViewCommand(int code, int param) override;

    // The shared grid set-up: layout key, tick column, title sort, pop-up.
    void FinishGrid(const QString &layoutKey);
    // The tool bar's first buttons: new, copy, edit, delete and the school
    // settings (with its action).
    void AddRuleButtons();
    // The tool bar's last buttons: import, export, refresh and close.
    void AddClosingButtons();
    // After a workbook import that wrote: "导入成功！" and the list again.
    void ImportDone();

private:
    // 0 new, 1 edit, 2 copy of the current row.
    void OpenEditor(int mode);
};

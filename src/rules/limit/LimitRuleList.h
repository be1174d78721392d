#pragma once
// The list dialog of the limit rules of one family (teacher limits or
// class-course limits): the rules in display order with their weekdays,
// periods, caps and day part, the editor for new, edited and copied rules,
// delete, workbook import and export, and the look-up lists.
#include "rules/common/RuleListDialog.h"

struct TLimitKind;

class TLimitRuleList : public TRuleListDialog
{
    Q_OBJECT
public:
    explicit TLimitRuleList(const TLimitKind &kind, QWidget *parent = nullptr);
    ~TLimitRuleList() override;

    const TLimitKind &Kind() const { return m_kind; }

protected:
    void InitView() override;
    QString KindCondition() const override;
    QString ListFields() const override;
    TfrmBaseInfoV *CreateEditor() override;
    void DoDelete() override;
    void DoExport() override;
    void DoImport() override;
    // The day part column shows words, not the stored values.
    void GetCellParams(TCellParams &params) override;
    // The name column widens to its longest name while the dialog has room
    // beside the other columns; a name longer still ends in "…", whole in
    // its tooltip.
    void AfterBind() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitNameColumn();

    const TLimitKind &m_kind;
};

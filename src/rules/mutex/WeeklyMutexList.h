#pragma once
// The list dialog of the weekday exclusions of one kind (teachers, courses
// or places): the rules in display order with their weekdays, the editor
// for new, edited and copied rules, delete, workbook import and export, and
// the look-up lists of the kind.
#include "rules/common/RuleListDialog.h"

struct TWeeklyMutexMember;

class TWeeklyMutexList : public TRuleListDialog
{
    Q_OBJECT
public:
    explicit TWeeklyMutexList(const TWeeklyMutexMember &member, QWidget *parent = nullptr);
    ~TWeeklyMutexList() override;

    const TWeeklyMutexMember &Member() const { return m_member; }

protected:
    void InitView() override;
    QString KindCondition() const override;
    QString ListFields() const override;
    TfrmBaseInfoV *CreateEditor() override;
    void DoDelete() override;
    void DoExport() override;
    void DoImport() override;

private:
    const TWeeklyMutexMember &m_member;
};

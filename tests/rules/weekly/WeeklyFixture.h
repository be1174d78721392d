/*
 * Drives the weekday-exclusion editor through its own widgets and reads the result back from the
 * course_mutex tables as text. A test calls editor() for a shown form, fills it with add() and
 * tickDays(), clicks the form's OK button, then compares rules(), objectsOf() and linesOf() with
 * expected strings. The teacher ids inserted in SetUp are tied to the name table in add(), so the
 * two must change together.
 */
#pragma once
// What the weekday-exclusion tests share: a template project with six
// teachers, the rule views registered, message windows recorded, and the
// editor filled as a user would (objects as the picker hands them over,
// weekdays ticked in the box).
#include "grids/rules_limits/RuleWorkbookFixture.h"

#include "controls/CheckComBo.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexRules.h"
#include "rules/mutex/WeeklyMutexEditor.h"
#include "rules/mutex/WeeklyMutexList.h"
#include "rules/mutex/WeeklyMutexMembers.h"
#include "rules/mutex/WeeklyMutexViews.h"
#include "schooldata/SchoolDataViews.h"
#include "shell/baseforms/BaseFormsTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class WeeklyFixture : public RuleWorkbookFixture
{
protected:
    void SetUp() override
    {
        RuleWorkbookFixture::SetUp();
        // SetUp runs before each test, but a function static is initialised once per process, so
        // the views are registered a single time.
        static const bool registered = [] {
            RegisterSchoolDataViews();
            RegisterWeeklyMutexViews();
            return true;
        }();
        (void)registered;
        // Ids 4001 to 4006 run without a gap in the order 甲 to 己; add() works out a name from the
        // id and depends on this.
        exec(S("insert into course_teacher_group(id,name) values(5001,'语文组');"
               "insert into course_teacher(id,name,teacher_group_id) values(4001,'甲',5001),(4002,'乙',5001),"
               "(4003,'丙',5001),(4004,'丁',5001),(4005,'戊',5001),(4006,'己',5001);"));
    }

    static const TWeeklyMutexMember &teachers() { return WeeklyMutexMember(MutexKind::TeacherWeekday); }

    // A shown editor: new (id 0), edit or copy of a stored rule.
    std::unique_ptr<TWeeklyMutexEditor> editor(int id = 0, bool copy = false)
    {
        auto e = std::unique_ptr<TWeeklyMutexEditor>(CreateForm<TWeeklyMutexEditor>(teachers()));
        if (id > 0) {
            TQMemTable row;
            TRemoteApi api;
            api.ClearQuery();
            api.AddQueryWhere(S("id=%1").arg(id));
            api.AddQueryModel(S("course.mutex"));
            api.AddQueryFields(S("id,name,sequence,active,is_group,is_class"));
            QString msg;
            EXPECT_TRUE(api.Query({&row}, msg));
            // Mode, id and values are set before show(). For a copy, CurrentId is the source's id
            // here; the copy test expects it to be 0 once the form is shown.
            e->EditContext->SetEditMode(copy);
            e->EditContext->CurrentId = id;
            e->EditContext->LoadValuesFromDataset(&row, false);
        }
        e->show();
        return e;
    }
    // Objects into group 1 or 2 as the picker hands them over.
    static void add(TWeeklyMutexEditor &e, int group, const QList<int> &ids)
    {
        TQMemTable picked;
        picked.SetFieldDefs(
            {{S("teacher_id"), ftInteger, 0, false}, {S("teacher_name"), ftWideString, 32, false}});
        picked.Open();
        // The index is id - 4001, so 4003 gives names[2], 丙. Ids outside 4001 to 4006 would read
        // past the array.
        static const char *const names[] = {"甲", "乙", "丙", "丁", "戊", "己"};
        for (int id : ids)
            picked.AppendRecord({id, S(names[id - 4001])});
        MergePickedMutexObjects(MutexKind::TeacherWeekday, picked, group == 1 ? *e.dsmain1 : *e.dsmain2);
    }
    // Ticks exactly the weekdays at these positions of the box (from 1).
    static void tickDays(TWeeklyMutexEditor &e, const QList<int> &items)
    {
        // A new editor starts with weekdays ticked, so they are cleared first. Position 0 is "全部";
        // weekdays begin at 1.
        e.cbbWeekly->SetAllChecked(false);
        for (int i : items)
            e.cbbWeekly->SetChecked(i, true);
    }
    QStringList weekdayNames()
    {
        return column(S("select name from school_section_weekly where active=1 and id < 8 order by id"));
    }
    QStringList rules()
    {
        return column(
            S("select name,mutex_object_list,weekly_list,mutex_type,is_group,is_class,active,is_global "
              "from course_mutex order by id"));
    }
    QStringList objectsOf(int id)
    {
        // group_index is 0 for the one-list form and 1 or 2 for the two-group form, giving strings
        // such as "0|4001" or "2|4005".
        return column(S("select group_index,teacher_id from course_mutex_object where order_id=%1 "
                        "order by group_index,teacher_id")
                          .arg(id));
    }
    QStringList linesOf(int id)
    {
        return column(
            S("select weekly_id,group_index,section_period_id,is_mutex,sequence from course_mutex_line "
              "where order_id=%1 order by weekly_id")
                .arg(id));
    }
    // On an empty table max(id) is null, which toInt() turns into 0.
    int lastId() { return value(S("select max(id) from course_mutex")).toInt(); }
};

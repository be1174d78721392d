/*
 * Drives the real editor form against a small seeded project and reads the outcome straight from
 * the tables, so a test can compare what the dialog shows with what was stored. SetUp inserts rows
 * with fixed ids that the tests rely on. After that, editor() opens the form, tick() changes its
 * tree and chosen() reads the resulting list. Once OK is clicked, rules(), objectsOf() and
 * linesOf() return the stored rows as text with their fields joined by '|', such as "4001|0|0".
 */
#pragma once
// What the limit-rule tests share: a template project with one class, its
// two class courses and four teachers in a group, the limit views
// registered, message windows recorded, and the editor ticked as a user
// would.
#include "grids/rules_limits/RuleWorkbookFixture.h"

#include "controls/CheckComBo.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/remote/RemoteApi.h"
#include "rules/limit/LimitKinds.h"
#include "rules/limit/LimitRuleEditor.h"
#include "rules/limit/LimitRuleList.h"
#include "rules/limit/LimitRuleViews.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "shell/baseforms/BaseFormsTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class LimitFixture : public RuleWorkbookFixture
{
protected:
    void SetUp() override
    {
        RuleWorkbookFixture::SetUp();
        // A function-local static runs the registration once per process, at the first test,
        // however many tests use the fixture.
        static const bool registered = [] {
            RegisterLimitRuleViews();
            return true;
        }();
        (void)registered;
        // The class has to exist before the script below, which renames it and attaches the class
        // courses 6001 and 6002 to class 2001.
        addClasses(1);
        exec(S("insert into course_teacher_group(id,name) values(5001,'语文组');"
               "insert into course_teacher(id,name,teacher_group_id) values(4001,'张老师',5001),"
               "(4002,'李老师',5001),(4003,'王老师',5001),(4004,'赵老师',5001);"
               "update school_class set complete_name='初一1班';"
               "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) values"
               "(6001,2001,'语文','张老师'),(6002,2001,'数学','李老师');"));
    }

    // A shown editor: new, or edit / copy of a stored rule.
    std::unique_ptr<TLimitRuleEditor> editor(const TLimitKind &kind, int id = 0, bool copy = false)
    {
        auto e = std::unique_ptr<TLimitRuleEditor>(CreateForm<TLimitRuleEditor>(kind));
        if (id > 0) {
            TQMemTable row;
            TRemoteApi api;
            api.ClearQuery();
            api.AddQueryWhere(S("id=%1").arg(id));
            api.AddQueryModel(S("course.limit"));
            api.AddQueryFields(
                S("id,name,limit_type,weekly_list,weekly_max_count,section_list,section_max_count,"
                  "schedule_period,sequence,active"));
            QString msg;
            EXPECT_TRUE(api.Query({&row}, msg));
            // The mode is set before the values are loaded. CurrentId takes the source's id for a
            // copy too, yet the copy test finds it at 0 afterwards, so saving adds a rule.
            e->EditContext->SetEditMode(copy);
            e->EditContext->CurrentId = id;
            e->EditContext->LoadValuesFromDataset(&row, false);
        }
        e->show();
        return e;
    }
    // Ticks the tree node of that name, as a click on its box does.
    static void tick(TLimitRuleEditor &e, const char *name)
    {
        const int row = FirstRowContaining(*e.dscategory, S(name));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_GE(row, 0) << name;
        e.TreeModel()->setData(e.TreeModel()->IndexOfTableRow(row), Qt::Checked, Qt::CheckStateRole);
        // The list of chosen objects is rebuilt after setData returns, so chosen() would read the
        // old rows without this wait.
        ASSERT_TRUE(WaitUntil([&e] { return !e.RebuildPending(); }));
    }
    static QStringList chosen(TLimitRuleEditor &e, const char *field = "name")
    {
        QStringList out;
        // A closed table gives an empty list. RowValue counts rows from 0, unlike SetRecNo, which
        // counts from 1.
        for (int r = 0; e.dsmain->Active() && r < e.dsmain->RecordCount(); ++r)
            out << e.dsmain->RowValue(r, e.dsmain->FieldIndex(S(field))).toString();
        return out;
    }
    QStringList rules()
    {
        // Neither id nor sequence is selected, so a copy and its source can compare equal.
        return column(S("select limit_type,name,weekly_list,weekly_max_count,section_list,section_max_count,"
                        "schedule_period,active from course_limit order by id"));
    }
    QStringList objectsOf(int id)
    {
        return column(
            S("select teacher_id,course_id,class_hours_id from course_limit_object where order_id=%1 "
              "order by teacher_id,class_hours_id")
                .arg(id));
    }
    QStringList linesOf(int id)
    {
        return column(S("select weekly_id,section_period_id,is_limit,sequence from course_limit_line "
                        "where order_id=%1 order by weekly_id,section_period_id")
                          .arg(id));
    }
    int lastId() { return value(S("select max(id) from course_limit")).toInt(); }
    QStringList weekdayNames()
    {
        return column(S("select name from school_section_weekly where active=1 and id < 8 order by id"));
    }
};

// The limit editors on a template project: what a new rule writes for the
// pickers and the day part, names and objects, edit, copy, the refusal,
// the class-course name ticking, the evening choice, and the scheduler
// reading a saved rule.
#include "rules/limit/LimitFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/settings/Settings.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/rules/ClassManager.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace
{
class LimitEditor : public LimitFixture
{
};
} // namespace

// All cases save into the same database, so each one adds a rule and the sequence check at the end
// sees three.
TEST_F(LimitEditor, NewRuleWritesItsPickersAndDayPartAsChosen)
{
    const QStringList days = weekdayNames();
    // The two pickers start from opposite states. Untouched weekdays store every day name and one
    // line per day, while an untouched period picker stores 任意 and no line. Clearing all weekdays
    // also stores 任意 without lines.
    const struct {
        const char *Title;
        int Weekdays; // -1 untouched, else the first n weekdays ticked
        int Periods;  // the first n periods ticked
        int DayPart;  // 0 无限制, 1 上午, 2 下午
        QString WeeklyList, SectionList, Stored;
        int WeekdayLines, PeriodLines;
    } cases[] = {
        {"untouched", -1, 0, 0, days.join(QLatin1Char(',')), S("任意"), S("anyperiod"), int(days.size()), 0},
        {"none ticked", 0, 0, 1, S("任意"), S("任意"), S("morning"), 0, 0},
        {"two and a period", 2, 1, 2, days[0] + QLatin1Char(',') + days[1], S("上午第1节"), S("afternoon"), 2,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        auto e = editor(TeacherLimitKind());
        // Without a ticked object the OK click would be refused and nothing stored.
        tick(*e, "张老师");
        if (c.Weekdays >= 0) {
            // Every weekday starts out ticked, so all are cleared before the first n are set.
            // Positions count from 1: for n = 2, items 1 and 2 are days[0] and days[1].
            e->cbbWeekly->SetAllChecked(false);
            for (int i = 1; i <= c.Weekdays; ++i)
                e->cbbWeekly->SetChecked(i, true);
        }
        for (int i = 1; i <= c.Periods; ++i)
            e->cbbSection->SetChecked(i, true);
        (c.DayPart == 1 ? e->rbMorning : c.DayPart == 2 ? e->rbAfternoon : e->rbNone)->setChecked(true);
        e->edtweeklyMaxCount->setValue(3);
        e->edtsectionmaxcount->setValue(9); // the box stops at 6
        e->btnok->click();
        EXPECT_TRUE(texts.isEmpty()) << texts.join(S("\n")).toStdString();
        EXPECT_EQ(e->result(), QDialog::Accepted);
        const int id = lastId();
        EXPECT_EQ(e->EditContext->CurrentId, id);
        // The third case reads 3001, 张老师, the first two day names, 3, 上午第1节, 6, afternoon, 1. The
        // 6 is the entered 9 cut to the spin box's maximum, and the last field is the active flag.
        EXPECT_EQ(rules().last(), S("3001|张老师|%1|3|%2|6|%3|1").arg(c.WeeklyList, c.SectionList, c.Stored));
        // Weekdays and periods share one line table and are told apart by which id is above 0, so
        // the two counts are taken separately.
        EXPECT_EQ(count(S("course_limit_line"), S("order_id=%1 and weekly_id > 0").arg(id)), c.WeekdayLines);
        EXPECT_EQ(count(S("course_limit_line"), S("order_id=%1 and section_period_id > 0").arg(id)),
                  c.PeriodLines);
    }
    // New rules follow each other in display order.
    EXPECT_EQ(column(S("select sequence from course_limit order by id")),
              QStringList({S("1"), S("2"), S("3")}));
}

TEST_F(LimitEditor, TwoTeachersAreJoinedInTheNameAndGetAnObjectRowEach)
{
    auto e = editor(TeacherLimitKind());
    tick(*e, "张老师");
    tick(*e, "王老师");
    EXPECT_EQ(chosen(*e, "teacher_name"), QStringList({S("张老师"), S("王老师")}));
    EXPECT_EQ(chosen(*e, "teacher_group_name"), QStringList({S("语文组"), S("语文组")}));
    e->btnok->click();
    const int id = lastId();
    // The joined name itself contains '|', the separator of the text rows, so it is read on its
    // own instead of through rules().
    EXPECT_EQ(value(S("select name from course_limit where id=%1").arg(id)).toString(), S("张老师 | 王老师"));
    EXPECT_EQ(objectsOf(id), QStringList({S("4001|0|0"), S("4003|0|0")}));
}

TEST_F(LimitEditor, NothingTickedIsRefusedAndNothingWritten)
{
    for (const TLimitKind *kind : {&TeacherLimitKind(), &ClassHoursLimitKind()}) {
        // The recorded texts pile up over both rounds; clearing them lets the size check below
        // count one refusal.
        texts.clear();
        auto e = editor(*kind);
        e->btnok->click();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(S(kind->Refusal))) << texts.first().toStdString();
        EXPECT_TRUE(e->isVisible());
    }
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(count(S("course_limit")) + count(S("course_limit_object")) + count(S("course_limit_line")), 0);
}

TEST_F(LimitEditor, EditingRemovesAnUnchosenTeacherAndKeepsAnInactiveRuleInactive)
{
    {
        // The first editor lives in its own block and is destroyed before the stored rule is
        // opened again.
        auto e = editor(TeacherLimitKind());
        for (const char *n : {"张老师", "李老师", "王老师"})
            tick(*e, n);
        e->cbbSection->SetChecked(1, true);
        e->rbMorning->setChecked(true);
        e->chkactive->setChecked(false);
        e->btnok->click();
    }
    const int id = lastId();
    // Kept so that the end of the test can show that saving an edit leaves the display order
    // alone.
    const int sequence = value(S("select sequence from course_limit where id=%1").arg(id)).toInt();
    auto e = editor(TeacherLimitKind(), id);
    // isVisibleTo asks whether the box itself is hidden inside the dialog, whatever the state of
    // the window.
    EXPECT_FALSE(e->chkContinue->isVisibleTo(e.get()));
    EXPECT_FALSE(e->chkactive->isChecked());
    EXPECT_TRUE(e->rbMorning->isChecked());
    EXPECT_TRUE(e->cbbSection->IsChecked(1));
    EXPECT_FALSE(e->cbbSection->IsChecked(2));
    ASSERT_EQ(chosen(*e, "teacher_name"), QStringList({S("张老师"), S("李老师"), S("王老师")}));
    // A single click only focuses; a double click takes 李老师 out, Delete 王老师.
    QTest::qWait(20);
    // Model indexes count from 0, so row 1 is 李老师. The position comes from the laid-out grid,
    // hence the wait before it.
    const QPoint second = e->dbgrdhmain->visualRect(e->dbgrdhmain->model()->index(1, 2)).center();
    QTest::mouseClick(e->dbgrdhmain->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(chosen(*e, "teacher_name").size(), 3);
    QTest::mouseDClick(e->dbgrdhmain->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(chosen(*e, "teacher_name"), QStringList({S("张老师"), S("王老师")}));
    // With 李老师 gone, record 2, counted from 1, is 王老师. The grid needs the focus for the Delete key
    // to reach it.
    e->dsmain->SetRecNo(2);
    e->dbgrdhmain->setFocus();
    QTest::keyClick(e->dbgrdhmain, Qt::Key_Delete);
    EXPECT_EQ(chosen(*e, "teacher_name"), QStringList{S("张老师")});
    e->btnok->click();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // Still one rule: the edit was written over the stored one instead of being added beside it.
    EXPECT_EQ(count(S("course_limit")), 1);
    EXPECT_EQ(objectsOf(id), QStringList{S("4001|0|0")});
    // The name has shrunk to the remaining teacher. The weekdays were never touched and so hold
    // all names, both counts stayed at 0, and the final 0 is the inactive flag.
    EXPECT_EQ(
        rules(),
        QStringList{S("3001|张老师|%1|0|上午第1节|0|morning|0").arg(weekdayNames().join(QLatin1Char(',')))});
    EXPECT_EQ(value(S("select sequence from course_limit where id=%1").arg(id)).toInt(), sequence);
}

TEST_F(LimitEditor, ACopyEqualsItsSourceAsANewRule)
{
    {
        auto e = editor(ClassHoursLimitKind());
        tick(*e, "数学");
        // One weekday, two periods, both counts and a day part are set away from their starting
        // values, so a field lost in copying would show in the comparison.
        e->cbbWeekly->SetAllChecked(false);
        e->cbbWeekly->SetChecked(2, true);
        e->cbbSection->SetChecked(1, true);
        e->cbbSection->SetChecked(2, true);
        e->edtweeklyMaxCount->setValue(2);
        e->edtsectionmaxcount->setValue(1);
        e->rbAfternoon->setChecked(true);
        e->btnok->click();
    }
    const int source = lastId();
    auto e = editor(ClassHoursLimitKind(), source, true);
    // An id of 0 marks the copy as not yet stored, although the source's id was handed to the
    // context.
    EXPECT_EQ(e->EditContext->CurrentId, 0);
    EXPECT_EQ(chosen(*e), QStringList{S("初一1班-数学:李老师")});
    e->btnok->click();
    const int copy = lastId();
    ASSERT_NE(copy, source);
    const QStringList all = rules();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], all[1]);
    // Fields 0 to 1 are the limit type and the name, so this also pins the content that both rows
    // share.
    EXPECT_EQ(all[0].section(QLatin1Char('|'), 0, 1), S("3003|初一1班-数学:李老师"));
    EXPECT_EQ(objectsOf(copy), objectsOf(source));
    EXPECT_EQ(linesOf(copy), linesOf(source));
}

TEST_F(LimitEditor, ClassCoursesAreTickedByCourseNamesAndFoundBySearch)
{
    auto e = editor(ClassHoursLimitKind());
    ASSERT_NE(e->btnSelcheck, nullptr);
    // Blanks alone count as no input and bring up the prompt.
    e->edttext->setText(S("  "));
    e->btnSelcheck->click();
    EXPECT_EQ(boxes, QStringList{S("请选输入勾选的课程名称,（多课程，请用逗号或分号隔开如：语文,数学）")});
    // The full-width semicolon separates names, and a part of a name is enough: 数 finds 数学. The
    // result follows the list's order, not the typed one, so 语文 comes first.
    e->edttext->setText(S("数；语"));
    e->btnSelcheck->click();
    EXPECT_EQ(chosen(*e), QStringList({S("初一1班-语文:张老师"), S("初一1班-数学:李老师")}));
    e->edttext->setText(S("数"));
    // Return in the search field moves the tree to the first match and must not trigger OK, which
    // is why the dialog is checked to be still visible.
    QTest::keyClick(e->edttext, Qt::Key_Return);
    EXPECT_EQ(e->DBTree->currentIndex(),
              e->TreeModel()->IndexOfTableRow(FirstRowContaining(*e->dscategory, S("数"))));
    EXPECT_TRUE(e->isVisible());

    auto teachers = editor(TeacherLimitKind());
    EXPECT_EQ(teachers->btnSelcheck, nullptr);
}

TEST_F(LimitEditor, EveningIsOfferedOnlyWithEveningLessons)
{
    for (int evening : {0, 2}) {
        // The setting is changed before the editor is created, and each round builds a new editor
        // to pick it up.
        TSettings::SetInt(S("aseveningsessioncount"), evening);
        auto e = editor(TeacherLimitKind());
        EXPECT_EQ(e->rbEvening->isVisibleTo(e.get()), evening > 0);
    }
    // The settings are static and outlast this test, so they are loaded again instead of leaving
    // the last count of 2 behind.
    TSettings::Load();
}

TEST_F(LimitEditor, TheSchedulerReadsTheSavedCaps)
{
    auto e = editor(TeacherLimitKind());
    tick(*e, "李老师");
    e->cbbWeekly->SetAllChecked(false);
    e->cbbWeekly->SetChecked(3, true);
    e->cbbSection->SetChecked(1, true);
    e->edtweeklyMaxCount->setValue(4);
    e->edtsectionmaxcount->setValue(1);
    e->rbMorning->setChecked(true);
    e->btnok->click();

    engine::TClassManager store;
    // The 1 = 1 conditions let every row through, so the rule has to be found by its key and not
    // by the filter.
    ASSERT_TRUE(LoadScheduleData(store, S("1 = 1"), S("1 = 1"), S("1 = 1"), S("schedule_type = 1")));
    // The key pairs the limit type with the teacher's id, the same two values that the rule was
    // stored under.
    const engine::TLimitKey teacher{3001, 4002};
    // Only weekday 3 was ticked, so its cap is the weekly count of 4. The one ticked period
    // carries the other count, 1.
    EXPECT_EQ(store.LimitDayCaps[teacher][3], 4);
    ASSERT_EQ(store.LimitPeriodCaps[teacher].size(), 1u);
    EXPECT_EQ(store.LimitPeriodCaps[teacher].begin()->second, 1);
    engine::TPeriodType part{};
    ASSERT_TRUE(store.TryGetLimitPeriodType(3001, 4002, part));
    EXPECT_EQ(part, engine::ptMorning);
}

TEST_F(LimitEditor, Screenshot)
{
    auto e = editor(ClassHoursLimitKind());
    tick(*e, "语文");
    tick(*e, "数学");
    QTest::qWait(50); // let the tool bar and grids lay out
    const QImage img = Screenshot::save(e.get(), S("limit_rule_editor"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

TEST_F(LimitEditor, ObjectsDeletedElsewhereAreNamedAndLeaveTheRuleOnSave)
{
    {
        auto e = editor(TeacherLimitKind());
        tick(*e, "张老师");
        tick(*e, "李老师");
        e->btnok->click();
    }
    const int id = lastId();
    // Only the teacher row is deleted; the rule still lists 4002 when it is opened again.
    exec(S("delete from course_teacher where id=4002;"));
    texts.clear();
    auto e = editor(TeacherLimitKind(), id);
    // The notice appears while the rule is loading, before anything is saved. The texts were
    // cleared just before, so it is the only one.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(
        texts.first().contains(S("限制规则【张老师 | 李老师】中有1个教师已被删除，保存后将从该规则中移除")))
        << texts.first().toStdString();
    EXPECT_EQ(chosen(*e, "teacher_name"), QStringList{S("张老师")});
    e->btnok->click();
    EXPECT_EQ(objectsOf(id), QStringList{S("4001|0|0")});
    // Saving builds the name anew from the remaining objects, so the deleted teacher leaves the
    // name as well as the object rows.
    EXPECT_EQ(value(S("select name from course_limit where id=%1").arg(id)).toString(), S("张老师"));
}

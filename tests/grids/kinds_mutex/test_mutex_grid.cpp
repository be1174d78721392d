// The mutual-exclusion slot grid driven as a user would: every change, undo
// and redo written at once as course.mutex.line rows of the grid's group,
// the global-rule and school-mark refusals, the rule-wide commands with
// their questions, and the pictures of one and two grids.
#include "MutexGridFixture.h"

#include "grids/kinds/CourseMutexData.h"
#include "shell/baseforms/frmbaseeview.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QUndoStack>

namespace
{

// Overrides the notice so that it only raises a flag; the test counts the flags and lowers them
// itself.
class TNotedView : public Tfrmbaseeview
{
protected:
    void DataChanged() override { RulesChanged = true; }
};

// Takes the bytes of a narrow literal as UTF-8, so the Chinese texts compare correctly only while
// the literals are compiled in that encoding.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

using MutexGrid = MutexGridFixture;

// Rule 1600 has a stored mark on 201/1, yet the cell has to read 0 as long as no group is
// selected; only the school's mark is independent of the selection.
TEST_F(MutexGrid, NoRuleShowsSchoolMarksAndIgnoresClicks)
{
    EXPECT_EQ(grid->RuleId(), 0);
    EXPECT_EQ(grid->GetCellData().KindCode(), 13);
    EXPECT_TRUE(TCourseCellData::IsSchoolMarked(cell(grid, kSchoolPeriod, kSchoolDay)));
    EXPECT_EQ(text(kSchoolPeriod, kSchoolDay), U("全校禁排"));
    EXPECT_EQ(mark(201, 1), 0);
    const QString before = lineRows();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 203, 2));
    EXPECT_EQ(lineRows(), before);
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_TRUE(boxes.isEmpty() && texts.isEmpty());
}

// The third argument of SelectGroup makes the rule global. Its stored slots are still shown, but
// neither a click nor a move may change them, and the two report the refusal by different routes.
TEST_F(MutexGrid, GlobalRuleShowsItsSlotsAndRefusesEveryClick)
{
    grid->SelectGroup(kGlobalRule, U("<张老师>|<李老师>"), 1, 0);
    EXPECT_TRUE(grid->IsGlobal());
    EXPECT_EQ(mark(203, 2), 1);
    EXPECT_EQ(text(203, 2), U("互斥"));
    const QString before = lineRows();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 204, 4));
    toggle(203, 2);
    // Needed before the loop, which would pass without checking anything if no text had been
    // captured.
    EXPECT_FALSE(texts.isEmpty());
    for (const QString &t : texts)
        EXPECT_EQ(t, BulletLine(U("设置全局互斥，不需要设置时段，当前操作被取消")));
    // A drag reaches the writer without a click: refused too.
    EXPECT_FALSE(grid->MoveMark(cellOf(grid, 203, 2), cellOf(grid, 204, 5)));
    // The move reports through a message box as plain text, while the clicks used the text window
    // with a bullet line, so this list holds the move's message alone.
    EXPECT_EQ(boxes, QStringList{U("设置全局互斥，不需要设置时段，当前操作被取消")});
    EXPECT_EQ(mark(203, 2), 1);
    EXPECT_EQ(mark(204, 5), 0);
    EXPECT_EQ(lineRows(), before);
    EXPECT_FALSE(grid->CanUndo());
}

// Runs one rule through on, off, move, undo and redo, and reads the stored row after each step
// because the grid has no separate save.
TEST_F(MutexGrid, TogglesMovesUndoAndRedoAreWritten)
{
    grid->SelectGroup(kSlotRule, U("<张老师>|<李老师>"), 0, 0);
    EXPECT_EQ(grid->Title(), U("<张老师>|<李老师>"));
    EXPECT_EQ(mark(201, 1), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 203, 4));
    // The group is part of the query here: a rule without period groups keeps its lines under
    // group_index 0.
    EXPECT_EQ(stored(kSlotRule, 203, 4, 0), 1);
    EXPECT_EQ(text(203, 4), U("互斥"));
    toggle(203, 4);
    EXPECT_EQ(stored(kSlotRule, 203, 4), 0); // the row stays with 0

    // The target is free, so the exchange puts 1 on 302/5 and leaves a row with 0 on 201/1. Undo
    // swaps the two values back, redo swaps them again.
    ASSERT_TRUE(grid->MoveMark(cellOf(grid, 201, 1), cellOf(grid, 302, 5)));
    EXPECT_EQ(stored(kSlotRule, 201, 1), 0);
    EXPECT_EQ(stored(kSlotRule, 302, 5, 0), 1);
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(stored(kSlotRule, 201, 1), 1);
    EXPECT_EQ(stored(kSlotRule, 302, 5), 0);
    EXPECT_EQ(mark(201, 1), 1);
    ASSERT_TRUE(grid->Redo());
    EXPECT_EQ(stored(kSlotRule, 302, 5), 1);
    EXPECT_EQ(mark(302, 5), 1);
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=%1").arg(kEmptyRule)), 0);
    // Two toggles, a move, an undo and a redo are five changes; the test asks for at least four
    // calls.
    EXPECT_GE(changes, 4);
}

// Tries the school's slot both as the target of a click and as the target of a move. In the second
// case the mark on 201/1 must not be lost, which the comparison of the whole table covers.
TEST_F(MutexGrid, SchoolMarkedSlotIsRefusedAndNothingWritten)
{
    grid->SelectGroup(kSlotRule, U("组"), 0, 0);
    const QString before = lineRows();
    toggle(kSchoolPeriod, kSchoolDay);
    EXPECT_EQ(grid->LastHint(), U("全校设置禁排，操作被取消"));
    EXPECT_FALSE(grid->MoveMark(cellOf(grid, 201, 1), cellOf(grid, kSchoolPeriod, kSchoolDay)));
    EXPECT_EQ(lineRows(), before);
    EXPECT_FALSE(grid->CanUndo());
}

// Two grids show the same rule but different period groups, so a line is identified by rule,
// group, period and weekday together. Slot 204/4 is used in both groups to show that neither grid
// reads or writes the other's row.
TEST_F(MutexGrid, TwoGridsKeepTheirPeriodGroupsApart)
{
    TMutexGrid *second = addGrid(2201);
    // The fixture bound this grid to 2001; binding it again switches it to the period rules before
    // a group is selected.
    grid->SetRuleSource(U("course.mutex.line"), 2201);
    grid->SelectGroup(kPeriodRule, U("张老师;李老师等等"), 0, 1);
    second->SelectGroup(kPeriodRule, U("张老师;李老师等等"), 0, 2);
    EXPECT_EQ(grid->Title(), U("张老师;李老师等等\n节次组1"));
    EXPECT_EQ(second->Title(), U("张老师;李老师等等\n节次组2"));
    EXPECT_EQ(mark(201, 1, grid), 1);
    EXPECT_EQ(mark(301, 2, grid), 0);
    EXPECT_EQ(mark(301, 2, second), 1);
    EXPECT_EQ(mark(201, 1, second), 0);

    toggle(204, 4, second);
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 2), 1);
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 1), -1);
    // Without the reload the 0 could simply be an old picture. After it, the 0 proves that loading
    // filters by group.
    grid->Reload();
    EXPECT_EQ(mark(204, 4, grid), 0);
    // The same slot in group 1 is a line of its own.
    toggle(204, 4, grid);
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 1), 1);
    toggle(204, 4, second);
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 2), 0);
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 1), 1);
    // Each grid has its own history: this takes back the second grid's last toggle, from 0 to 1,
    // although group 1 was changed in the meantime.
    ASSERT_TRUE(second->Undo());
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 2), 1);
    EXPECT_EQ(stored(kPeriodRule, 204, 4, 1), 1);

    // A selection without a group index keeps the grid's group.
    second->SelectGroup(kPeriodRule, U("其他"), 0, 0);
    EXPECT_EQ(second->GroupIndex(), 2);
    EXPECT_EQ(second->Title(), U("其他"));
    // The name contains a place marker on purpose. Filling name and number in with chained arg()
    // calls would put the 2 into the name, giving 张2老师 and leaving the group's marker unfilled.
    second->SelectGroup(kPeriodRule, U("张%1老师"), 0, 2);
    EXPECT_EQ(second->Title(), U("张%1老师\n节次组2"));
}

TEST_F(MutexGrid, ClearingGroupOneDeletesOnlyItsLines)
{
    grid->SetRuleSource(U("course.mutex.line"), 2201);
    grid->SelectGroup(kPeriodRule, U("张老师"), 0, 1);
    // Gives group 1 a second line beside the fixture's 201/1, hence the count of 2 after Cancel.
    toggle(303, 3);
    // The question quotes the grid's title, line break and group number included, so the user sees
    // that only this group is meant.
    const QString question = U("是否确认该【张老师\n节次组1】所有互斥?");
    answer = ID::CANCEL;
    grid->ClearAllRules();
    EXPECT_EQ(boxes, QStringList{question});
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=%1 and group_index=1").arg(kPeriodRule)), 2);

    boxes.clear();
    answer = ID::OK;
    grid->ClearAllRules();
    EXPECT_EQ(boxes, QStringList{question});
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=%1 and group_index=1").arg(kPeriodRule)), 0);
    // The group 2 line on 301/2 belongs to the same rule and has to remain, as do the single lines
    // of rules 1600 and 1601 counted next.
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=%1 and group_index=2").arg(kPeriodRule)), 1);
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id<>%1").arg(kPeriodRule)), 2);
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(mark(303, 3), 0);
    EXPECT_FALSE(grid->CanUndo());
}

// Checks the order of the steps: marks first, then the question, then the dialog. A rule without
// marks stops at the first, Cancel at the second.
TEST_F(MutexGrid, CopyWithoutMarksSaysSoAndOpensNothing)
{
    grid->SelectGroup(kEmptyRule, U("<李老师>|<张老师>"), 0, 0);
    grid->CopyRulesToGroups();
    EXPECT_EQ(boxes, QStringList{U("该【<李老师>|<张老师>】无互斥，操作被取消")});

    grid->SelectGroup(kSlotRule, U("<张老师>|<李老师>"), 0, 0);
    const QString before = lineRows();
    boxes.clear();
    answer = ID::CANCEL;
    grid->CopyRulesToGroups();
    EXPECT_EQ(boxes, QStringList{U("是否确认该【<张老师>|<李老师>】所有互斥复制到选择互斥组?")});
    // OK opens the copy dialog, not built in this program.
    boxes.clear();
    answer = ID::OK;
    grid->CopyRulesToGroups();
    EXPECT_EQ(boxes, (QStringList{U("是否确认该【<张老师>|<李老师>】所有互斥复制到选择互斥组?"),
                                  U("该功能尚未完成")}));
    // Covers both the cancelled and the confirmed attempt, as the text was taken before either.
    EXPECT_EQ(lineRows(), before);
}

TEST_F(MutexGrid, RulesChangedReachesEveryPage)
{
    grid->SelectGroup(kSlotRule, U("组"), 0, 0);
    TQPages pages;
    // The grid reaches the views through this global host, so it is set before the first change
    // and cleared before the local pages object goes away.
    SetViewPageHost(&pages);
    pages.AddPage(-1, new QWidget, U("导航"), false);
    QList<TNotedView *> views;
    for (int i = 0; i < 3; ++i) {
        views << new TNotedView;
        pages.AddPage(-1, views.last(), U("视图%1").arg(i + 1), i == 2);
    }
    // Delivers the posted notices, counts the raised flags and lowers them, so that a count does
    // not include views noted in an earlier step.
    auto noted = [&] {
        QCoreApplication::sendPostedEvents();
        int n = 0;
        for (TNotedView *v : views) {
            n += v->RulesChanged ? 1 : 0;
            v->RulesChanged = false;
        }
        return n;
    };
    toggle(302, 3);
    EXPECT_EQ(noted(), 3);
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(noted(), 3);
    toggle(kSchoolPeriod, kSchoolDay); // refused: nothing written, nothing posted
    EXPECT_EQ(noted(), 0);
    SetViewPageHost(nullptr);
}

// Plays through what another window can do to the rule: nothing, change a line, overwrite a change
// still in the history, and delete the rule. In each case the stored state wins and the grid
// writes nothing.
TEST_F(MutexGrid, SaveAllMarksWritesNothingAndShowsWhatIsStored)
{
    grid->SelectGroup(kSlotRule, U("组"), 0, 0);
    toggle(302, 1);
    toggle(203, 4);
    const QString before = lineRows();
    EXPECT_TRUE(grid->SaveAllMarks());
    EXPECT_EQ(lineRows(), before);
    EXPECT_TRUE(grid->CanUndo());

    // Another window changed a line: the grid shows it and writes nothing.
    exec(U("update course_mutex_line set is_mutex=0 where order_id=1600 and section_period_id=203 and"
           " weekly_id=4"));
    const QString changed = lineRows();
    // False reports the difference. The grid gives up its own 1 on 203/4 for the stored 0 and
    // drops the history with it.
    EXPECT_FALSE(grid->SaveAllMarks());
    EXPECT_EQ(lineRows(), changed);
    EXPECT_EQ(mark(203, 4), 0);
    EXPECT_FALSE(grid->CanUndo());

    // Undo of a change another window overwrote is refused.
    toggle(303, 5);
    // The toggle stored 1 and the history expects to find it. The row now holds 0, so the undo is
    // refused even though 0 is also the value it would have written.
    exec(U("update course_mutex_line set is_mutex=0 where order_id=1600 and section_period_id=303 and"
           " weekly_id=5"));
    EXPECT_FALSE(grid->Undo());
    EXPECT_EQ(stored(kSlotRule, 303, 5), 0);

    // Another window deleted the rule: nothing is written for it any more.
    exec(U("delete from course_mutex_line where order_id=1600; delete from course_mutex where id=1600;"));
    EXPECT_FALSE(grid->SaveAllMarks());
    // Empties the list so that the comparison below sees only the message raised by the toggle.
    boxes.clear();
    toggle(301, 1);
    EXPECT_EQ(boxes, QStringList{U("该【组】已在其他窗口删除，操作被取消")});
    EXPECT_EQ(mark(301, 1), 0);
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=1600")), 0);
}

// Calls the data object directly. Unlike the grid's command of the same name, its SaveAllMarks
// does write, taking the marks from the cells.
TEST_F(MutexGrid, DataSavesAllMarksAsGroupZeroLines)
{
    grid->SelectGroup(kSlotRule, U("组"), 0, 0);
    toggle(204, 2);
    TCourseMutexData &data = grid->Data();
    exec(U("update course_mutex_line set is_mutex=1 where order_id=1600 and section_period_id=303"));
    ASSERT_TRUE(data.SaveAllMarks(U("course.mutex.line"), kSlotRule));
    // The two marks are the fixture's 201/1 and the toggled 204/2, both looked up below under
    // group 0.
    EXPECT_EQ(count(U("course_mutex_line"), U("order_id=1600 and is_mutex=1")), 2);
    EXPECT_EQ(stored(kSlotRule, 204, 2, 0), 1);
    EXPECT_EQ(stored(kSlotRule, 201, 1, 0), 1);
    EXPECT_TRUE(data.HasLines(U("course.mutex.line"), kSlotRule, 0));
    EXPECT_FALSE(data.HasLines(U("course.mutex.line"), kEmptyRule, 0));
}

TEST_F(MutexGrid, PicturesOfOneAndTwoGrids)
{
    grid->SelectGroup(kSlotRule, U("<张老师>|<李老师>"), 0, 0);
    toggle(302, 4);
    grid->LocateCell(302, 4);
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage one = Screenshot::save(host.get(), U("grids_mutex_one"));
    EXPECT_TRUE(Screenshot::notBlank(one));
    // Cell rectangles are relative to the viewport, the picture to the host; the offset converts
    // one into the other.
    const QPoint offset = grid->viewport()->mapTo(host.get(), QPoint());
    auto colourAt = [&](const QImage &img, int period, int weekday) {
        const QRect r = grid->CellRect(cellOf(grid, period, weekday).x(), cellOf(grid, period, weekday).y());
        return img.pixelColor(offset + r.topLeft() + QPoint(6, 6));
    };
    // The school's slot has to stand out from 204/4, which has no mark here.
    EXPECT_NE(colourAt(one, kSchoolPeriod, kSchoolDay), colourAt(one, 204, 4));

    TMutexGrid *second = addGrid(2201);
    grid->SetRuleSource(U("course.mutex.line"), 2201);
    grid->SelectGroup(kPeriodRule, U("张老师;李老师等等"), 0, 1);
    second->SelectGroup(kPeriodRule, U("张老师;李老师等等"), 0, 2);
    // The host is widened from 820 because the layout now has to place two grids side by side.
    host->resize(1280, 480);
    QApplication::processEvents();
    const QImage two = Screenshot::save(host.get(), U("grids_mutex_two"));
    EXPECT_TRUE(Screenshot::notBlank(two));
}

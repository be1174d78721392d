// Undo and redo of the timetable grid over the working timetable and the
// stored rows of course_timetable.
#include "ScheduleGridFixture.h"

#include <QTest>
#include <QUndoStack>

using ScheduleGridHistory = ScheduleGridFixture;

namespace
{

// Places, swaps, undoes and redoes lessons and checks after the steps that the working timetable
// and the rows of course_timetable still agree. placeAt turns a period and weekday into cell
// indexes and places the chosen lesson there, so chosen must be set first; its assertion ends the
// helper alone, not the calling test. UndoRedo(true) undoes and UndoRedo(false) redoes. A step is
// refused when its cell no longer holds what the step left there, and a failed write must leave
// both sides as they were.
void placeAt(TScheduleGrid &grid, int period, int weekday)
{
    int w = 0, p = 0;
    ASSERT_TRUE(grid.GetCellData().FindCellIndexes(period, weekday, w, p));
    grid.PlaceAt(w, p, 2);
}

} // namespace

TEST_F(ScheduleGridHistory, UndoAndRedoKeepTheRowsEqualToMemory)
{
    chosen = Math1;
    placeAt(*grid, Am1, 4);
    placeAt(*grid, Pm2, 4);
    ASSERT_EQ(gene(Class1, Pm2, 4), Math1);
    ASSERT_EQ(grid->UndoStack().count(), 2);
    expectRowsMatchMemory(Class1);

    // Undo runs backwards: Pm2 was placed last and goes first, then Am1.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gene(Class1, Pm2, 4), 0);
    EXPECT_EQ(stored(Class1, Pm2, 4), 0);
    // Undo also moves the cursor to the cell it changed.
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), cellOf(Pm2, 4));
    expectRowsMatchMemory(Class1);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gene(Class1, Am1, 4), 0);
    expectRowsMatchMemory(Class1);
    EXPECT_FALSE(grid->CanUndo());

    // An empty stack changes nothing but still reports.
    int changes = 0;
    grid->OnChange = [&](TScheduleGrid *) { ++changes; };
    EXPECT_FALSE(grid->UndoRedo(true));
    EXPECT_EQ(changes, 1);

    // Redo starts with the step undone last, so Am1 returns while Pm2 still waits on the redo
    // side. The placement further down is what discards it.
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(gene(Class1, Am1, 4), Math1);
    EXPECT_EQ(stored(Class1, Am1, 4), Math1);
    expectRowsMatchMemory(Class1);

    // A new change empties the redo side.
    placeAt(*grid, Am3, 4);
    EXPECT_FALSE(grid->CanRedo());
    expectRowsMatchMemory(Class1);

    // A swap and its undo and redo in a class of its own.
    show(ScheduleObject::Class, Class4, ScheduleMode::Scheduled);
    int sw = 0, sp = 0, dw = 0, dp = 0;
    grid->GetCellData().FindCellIndexes(Reading, 2, sw, sp);
    grid->GetCellData().FindCellIndexes(Reading, 5, dw, dp);
    int col = 0, row = 0, col2 = 0, row2 = 0;
    // SwapCells takes grid columns and rows, so the indexes of the cell data are mapped first.
    grid->MapCell(sw, sp, col, row);
    grid->MapCell(dw, dp, col2, row2);
    ASSERT_TRUE(grid->SwapCells(QPoint(col, row), QPoint(col2, row2)));
    EXPECT_EQ(gene(Class4, Reading, 5), Chinese4);
    expectRowsMatchMemory(Class4);
    ASSERT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);
    EXPECT_EQ(gene(Class4, Reading, 5), 0);
    // Undoing a swap puts the cursor on the source cell; redoing it puts the cursor on the target.
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(col, row));
    expectRowsMatchMemory(Class4);
    ASSERT_TRUE(grid->UndoRedo(false));
    EXPECT_EQ(gene(Class4, Reading, 5), Chinese4);
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), QPoint(col2, row2));
    expectRowsMatchMemory(Class4);
}

TEST_F(ScheduleGridHistory, RowChangedByAnotherWriterRefusesAndEmptiesTheStack)
{
    chosen = Math1;
    placeAt(*grid, Am1, 4);
    placeAt(*grid, Pm2, 4);
    ASSERT_EQ(grid->UndoStack().count(), 2);
    // Changes the row behind the grid's back while the working timetable still holds Math1, so the
    // two disagree about the very cell that the next undo would touch.
    exec(QStringLiteral("update course_timetable set class_hours_id=0 where schedule_type=2 and class_id=2001"
                        " and section_period_id=%1 and weekly_id=4")
             .arg(int(Pm2)));
    EXPECT_FALSE(grid->UndoRedo(true));
    const QString text = QStringLiteral("【%1】已在其他窗口修改，不能撤销，操作被取消").arg(caption(Pm2, 4));
    EXPECT_EQ(grid->LastHint(), text);
    // The refusal drops the whole history, including the step for Am1, whose cell nobody touched.
    // Both lessons stay in memory.
    EXPECT_FALSE(grid->CanUndo());
    EXPECT_FALSE(grid->CanRedo());
    EXPECT_EQ(gene(Class1, Pm2, 4), Math1);
    EXPECT_EQ(gene(Class1, Am1, 4), Math1);

    // The working timetable changed behind the grid: the same refusal.
    placeAt(*grid, Am3, 5);
    ASSERT_EQ(gene(Class1, Am3, 5), Math1);
    // The step left Math1 in this cell, but memory now holds 0, so undoing it would overwrite a
    // change the step knows nothing of.
    ASSERT_TRUE(core->SetCellValue(Class1, Am3, 5, 0));
    EXPECT_FALSE(grid->UndoRedo(true));
    EXPECT_EQ(grid->LastHint(),
              QStringLiteral("【%1】已在其他窗口修改，不能撤销，操作被取消").arg(caption(Am3, 5)));
    EXPECT_FALSE(grid->CanUndo());
}

TEST_F(ScheduleGridHistory, FailedWriteLeavesMemoryAndRowsAsBefore)
{
    // In SQLite raise(abort) makes the statement fail and takes back what it did. Two triggers are
    // needed because a cell without a row is written by an insert and one with a row by an update.
    exec(QStringLiteral("create trigger no_rows before insert on course_timetable"
                        " begin select raise(abort,'课表只读'); end;"
                        "create trigger no_changes before update on course_timetable"
                        " begin select raise(abort,'课表只读'); end;"));
    int notified = 0;
    grid->OnTimetableChanged = [&](TScheduleGrid *) { ++notified; };
    chosen = Math1;
    placeAt(*grid, Am1, 4);
    EXPECT_EQ(gene(Class1, Am1, 4), 0);
    EXPECT_EQ(cell(Am1, 4)->ClassHoursId, 0);
    // No row came into being, so the answer is -9 and not 0.
    EXPECT_EQ(stored(Class1, Am1, 4), -9);
    // The failure is reported in a message box, but there is no undo step and no change
    // notification.
    EXPECT_FALSE(boxes.isEmpty());
    EXPECT_EQ(grid->UndoStack().count(), 0);
    EXPECT_EQ(notified, 0);

    // A swap too.
    show(ScheduleObject::Class, Class4, ScheduleMode::Scheduled);
    int sw = 0, sp = 0, dw = 0, dp = 0, col = 0, row = 0, col2 = 0, row2 = 0;
    grid->GetCellData().FindCellIndexes(Reading, 2, sw, sp);
    grid->GetCellData().FindCellIndexes(Reading, 4, dw, dp);
    grid->MapCell(sw, sp, col, row);
    grid->MapCell(dw, dp, col2, row2);
    EXPECT_FALSE(grid->SwapCells(QPoint(col, row), QPoint(col2, row2)));
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);
    EXPECT_EQ(gene(Class4, Reading, 4), 0);
    // The grid's own cells must be back as well, not just the working timetable.
    EXPECT_EQ(cell(Reading, 2)->ClassHoursId, Chinese4);
    EXPECT_EQ(cell(Reading, 4)->ClassHoursId, 0);
    EXPECT_EQ(stored(Class4, Reading, 2), Chinese4);
    EXPECT_EQ(grid->UndoStack().count(), 0);
}

// Loading the same class again keeps the undo steps; loading another class clears them, since they
// belong to a timetable no longer shown.
TEST_F(ScheduleGridHistory, HistorySurvivesAReloadOfTheSameClassOnly)
{
    chosen = Math1;
    placeAt(*grid, Am1, 4);
    grid->LoadClassTimetable(Class1);
    EXPECT_TRUE(grid->CanUndo());
    grid->LoadClassTimetable(Class4);
    EXPECT_FALSE(grid->CanUndo());
}

// The grid shows a teacher, but lessons are kept by class, so the changes are checked in Class2
// and in the teacher's cells.
TEST_F(ScheduleGridHistory, TeacherGridSwapWritesTheClassAndUndoes)
{
    // 赵老师's 2班 数学 moves from Tuesday to Thursday's third morning lesson.
    show(ScheduleObject::Teacher, Zhao, ScheduleMode::Scheduled);
    int sw = 0, sp = 0, dw = 0, dp = 0, col = 0, row = 0, col2 = 0, row2 = 0;
    grid->GetCellData().FindCellIndexes(Am1, 2, sw, sp);
    grid->GetCellData().FindCellIndexes(Am3, 4, dw, dp);
    grid->MapCell(sw, sp, col, row);
    grid->MapCell(dw, dp, col2, row2);
    // Makes sure the swap starts from the lesson the later checks look for.
    ASSERT_EQ(cell(Am1, 2)->ClassHoursId, Math2);
    ASSERT_TRUE(grid->SwapCells(QPoint(col, row), QPoint(col2, row2)));
    EXPECT_EQ(gene(Class2, Am3, 4), Math2);
    EXPECT_EQ(gene(Class2, Am1, 2), 0);
    EXPECT_EQ(cell(Am3, 4)->ClassHoursId, Math2);
    expectRowsMatchMemory(Class2);
    ASSERT_TRUE(grid->UndoRedo(true));
    EXPECT_EQ(gene(Class2, Am1, 2), Math2);
    EXPECT_EQ(cell(Am1, 2)->ClassHoursId, Math2);
    EXPECT_EQ(cell(Am3, 4)->ClassHoursId, 0);
    expectRowsMatchMemory(Class2);
    ASSERT_TRUE(grid->UndoRedo(false));
    EXPECT_EQ(gene(Class2, Am3, 4), Math2);
    expectRowsMatchMemory(Class2);
}

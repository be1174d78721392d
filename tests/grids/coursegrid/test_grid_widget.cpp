// The slot-rule grid driven by mouse and keys in a host widget.
#include "CourseGridFixture.h"

#include "grids/base/HintPopup.h"
#include "grids/course/CourseGridUI.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

namespace
{

// Sends a single event at once, so a test can stop in the middle of a drag and look at the grid's
// state. For a move, button is NoButton and the held button goes in buttons; for a release,
// buttons no longer contains it.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

using CourseGridWidget = CourseGridFixture;

TEST_F(CourseGridWidget, SingleClickIsInertDoubleClickAndSpaceToggle)
{
    // Mouse events go to the viewport, whose coordinates centre() uses; key events go to the grid
    // itself.
    QWidget *vp = grid->viewport();
    int clicks = 0;
    grid->OnCellClick = [&](TCourseGrid *) { ++clicks; };
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(201, 1));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(grid->Clicks, 1); // the kind saw the click
    // The click moves the cursor but leaves no mark, and the -1 below shows that no line was
    // written either.
    EXPECT_EQ(mark(201, 1), 0);
    EXPECT_EQ(stored(201, 1), -1);
    EXPECT_EQ(current(), cellOf(201, 1));

    QTest::mouseDClick(vp, Qt::LeftButton, {}, centre(201, 1));
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_EQ(stored(201, 1), 1);

    grid->setFocus();
    // Space acts on the current cell, so the cursor is placed first.
    grid->SetCurrentCell(cellOf(303, 5).x(), cellOf(303, 5).y());
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(mark(303, 5), 1);
    EXPECT_EQ(stored(303, 5), 1);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mark(303, 5), 0);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(mark(303, 5), 1);
    // The double click and the space are the two entries. The single click added none, and an
    // undone and redone change still counts once.
    EXPECT_EQ(grid->UndoStack().count(), 2);
}

TEST_F(CourseGridWidget, ArrowsAndWheelNeverRestOnTheBreak)
{
    grid->setFocus();
    // Down from the last morning lesson crosses the break to the afternoon.
    grid->SetCurrentCell(cellOf(204, 2).x(), cellOf(204, 2).y());
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(current(), cellOf(301, 2));
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(current(), cellOf(204, 2));

    // One wheel notch is 120, negative for down. It moves the current cell as the arrow key does,
    // and it starts from 204 because Key_Up has just brought the cursor back there.
    QWheelEvent down(QPointF(centre(204, 2)), QPointF(grid->viewport()->mapToGlobal(centre(204, 2))),
                     QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(current(), cellOf(301, 2));
    QWheelEvent up(QPointF(centre(301, 2)), QPointF(grid->viewport()->mapToGlobal(centre(301, 2))), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &up);
    EXPECT_EQ(current(), cellOf(204, 2));

    // With the periods across the columns the break is a column.
    exec(QStringLiteral("update res_config set keyvalue='periodcol' where keyname='ascoursegrid'"));
    // The orientation is read from the settings during Reload, so cellOf gives the new positions
    // only after it.
    ASSERT_TRUE(grid->Reload());
    // Period 204 is the fourth period and lands in column 4; weekday 2 lands in row 3. The break
    // follows in column 5, so Key_Right has to go on to column 6.
    ASSERT_EQ(cellOf(204, 2), QPoint(4, 3));
    grid->SetCurrentCell(cellOf(204, 2).x(), cellOf(204, 2).y());
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(current(), cellOf(301, 2));
    // Toggling must reach the right slot in this orientation too, in memory and in the database.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(mark(301, 2), 1);
    EXPECT_EQ(stored(301, 2), 1);
}

TEST_F(CourseGridWidget, DragOverSchoolMarkHintsAndCannotDrop)
{
    toggle(201, 3);
    ASSERT_EQ(mark(201, 3), 1);
    QWidget *vp = grid->viewport();
    // All three cells are on weekday 3, in periods 201, 202 and 203, so the drag runs straight
    // down one column.
    const QPoint from = centre(201, 3), school = centre(kSchoolPeriod, kSchoolDay), free = centre(203, 3);

    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, school, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(grid->Dragging());
    EXPECT_FALSE(grid->MoveAllowed());
    // The refusal names the target cell by its caption, not the cell being dragged.
    const QString refusal =
        QStringLiteral("【%1】已设置【全校禁排】,不能移动到该位置中").arg(caption(kSchoolPeriod, kSchoolDay));
    EXPECT_EQ(grid->HintText(), refusal);
    // A fatal check, since the next lines use the pointer.
    ASSERT_NE(grid->GetGridUI().Hint(), nullptr);
    EXPECT_TRUE(grid->GetGridUI().Hint()->isVisible());
    EXPECT_EQ(grid->GetGridUI().Hint()->text(), refusal);
    sendMouse(vp, QEvent::MouseButtonRelease, school, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(grid->Dragging());
    EXPECT_EQ(mark(201, 3), 1);
    EXPECT_EQ(mark(kSchoolPeriod, kSchoolDay), 1);
    // Only the toggle at the start is in the history; the refused drop added nothing.
    EXPECT_EQ(grid->UndoStack().count(), 1);

    // Dropped back on itself, nothing happens.
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The pointer first leaves for a free cell, so the target really changes before it returns to
    // the source, where a move is not allowed.
    sendMouse(vp, QEvent::MouseMove, free, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(grid->MoveAllowed());
    sendMouse(vp, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(mark(201, 3), 1);
    EXPECT_EQ(grid->UndoStack().count(), 1);

    // Over a free cell the move is allowed, and Esc cancels the drag.
    grid->setFocus();
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, free, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(grid->MoveAllowed());
    EXPECT_EQ(grid->HoverCell(), cellOf(203, 3));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(grid->Dragging());
    // The button is still down when Esc ends the drag. This late release over a free cell must not
    // count as a drop.
    sendMouse(vp, QEvent::MouseButtonRelease, free, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(mark(201, 3), 1);
    EXPECT_EQ(mark(203, 3), 0);

    // Dropped there, the mark moves and is written.
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, free, Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, free, Qt::LeftButton, Qt::NoButton);
    // The source is cleared, the target is marked and stored, and the cursor follows the mark.
    EXPECT_EQ(mark(201, 3), 0);
    EXPECT_EQ(mark(203, 3), 1);
    EXPECT_EQ(stored(203, 3), 1);
    EXPECT_EQ(current(), cellOf(203, 3));
}

TEST_F(CourseGridWidget, PictureShowsSchoolOwnAndExclusionMarks)
{
    grid->SetTitle(QStringLiteral("1班"));
    toggle(201, 1);
    toggle(301, 2);
    TCourseGridData rec;
    ASSERT_TRUE(grid->GetCellData().GetCellByKey(303, 4, rec));
    // Puts the exclusion mark straight into the cell store, so no line is written and no history
    // entry is made. The refresh that follows brings it to the screen.
    grid->GetCellData().SetCellMark(rec, 303, QStringLiteral("互斥"), 1, 2001, 4);
    grid->RefreshAfterChange(true);
    // The cursor is parked on a cell that is not sampled below, so the look of the current cell
    // can't cause any of the differences.
    grid->LocateCell(301, 2);
    // Lets pending paint and layout events run before the picture is taken.
    QApplication::processEvents();
    const QImage img = Screenshot::save(host.get(), QStringLiteral("grids_course"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // The own mark, the school mark and the exclusion mark differ from an empty cell.
    const QPoint offset = grid->viewport()->mapTo(host.get(), QPoint());
    // CellRect is relative to the viewport but the picture shows the whole host, hence the offset.
    // The sample point lies six pixels inside the cell's top left corner, clear of its border.
    auto colourAt = [&](int period, int weekday) {
        const QRect r = grid->CellRect(cellOf(period, weekday).x(), cellOf(period, weekday).y());
        return img.pixelColor(offset + r.topLeft() + QPoint(6, 6));
    };
    // Slot 204 on weekday 5 carries no mark and serves as the reference.
    const QColor empty = colourAt(204, 5);
    EXPECT_NE(colourAt(201, 1), empty);
    EXPECT_NE(colourAt(kSchoolPeriod, kSchoolDay), empty);
    EXPECT_NE(colourAt(303, 4), empty);
}

TEST_F(CourseGridWidget, HeaderCellsOpenThePeriodAndWeekdayEditors)
{
    // The editors are not registered here: asking for one shows "该功能尚未完成".
    int edited = 0;
    grid->OnHeaderEdited = [&](TCourseGrid *) { ++edited; };
    // The row of period 201 and the column of weekday 1 lead to the header cells: captions are in
    // columns 0 and 1 of that row, the weekday title in row 0 of that column.
    const int row201 = cellOf(201, 1).y(), col1 = cellOf(201, 1).x();
    const struct {
        const char *name;
        int col, row;
        bool asks;
    } cases[] = {
        {"corner", 0, 0, false},
        {"time-type caption", 0, row201, false},
        {"period caption", 1, row201, true},
        {"weekday title", col1, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison covers exactly the boxes of one click and also
        // catches an unwanted second one.
        boxes.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c.col, c.row).center());
        EXPECT_EQ(boxes, c.asks ? QStringList{QStringLiteral("该功能尚未完成")} : QStringList{});
        EXPECT_FALSE(grid->FocusVisible());
    }
    // A click that opened no editor must not report an edit or leave anything to undo.
    EXPECT_EQ(edited, 0);
    EXPECT_FALSE(grid->CanUndo());
}

/*
 * Turns mouse, key and wheel input on a week grid into actions on a weekday and a period. A
 * viewport point becomes a cell through MouseToCell, MapCell turns that into the index pair, and
 * the virtual hooks of the concrete grid do the work. Press, move and release share the drag
 * fields: the press picks the source, the moves test the hovered cell, and the release drops or
 * counts as a click. Layout questions, the focus frame and the hint window go to the attached week
 * UI, so AttachWeekUI has to run before input or painting arrives.
 */
#include "grids/base/WeekGridControl.h"

#include "grids/base/GridPainting.h"
#include "grids/base/HintPopup.h"
#include "grids/base/WeekGridUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUndoStack>
#include <QWheelEvent>

TWeekGridControl::TWeekGridControl(QWidget *parent) : TMCStringGrid(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows fill the height down to what their texts need; below that
    // the week scrolls rather than cut a lesson.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    SetColSpanning(true);
}

TWeekGridControl::~TWeekGridControl() = default;

void TWeekGridControl::AttachWeekUI(TWeekGridUI *ui, const TControlStyle &style)
{
    FWeekUI = ui;
    FStyle = style;
    FWeekUI->SetGrid(this);
    // The handler looks up FWeekUI each time it runs, so the merge ranges come from the layout
    // attached at that moment.
    OnMergeCells = [this](TMCStringGrid *, int ACol, int ARow, int &ALeft, int &ATop, int &ARight,
                          int &ABottom) {
        FWeekUI->GetMergedRange(ACol, ARow, ALeft, ATop, ARight, ABottom);
    };
}

void TWeekGridControl::ResetSize()
{
    SetRowCount(30);
    SetColCount(35);
}

void TWeekGridControl::SetTitle(const QString &text)
{
    FTitle = text;
    SetCells(0, 0, text);
}

void TWeekGridControl::SetShowTotals(bool on)
{
    FWeekUI->SetShowTotals(on);
}

bool TWeekGridControl::ShowTotals() const
{
    return FWeekUI->ShowTotals();
}

bool TWeekGridControl::FocusVisible() const
{
    return FWeekUI->FocusFrameOn();
}

bool TWeekGridControl::CanUndo() const
{
    return UndoStack().canUndo();
}

bool TWeekGridControl::CanRedo() const
{
    return UndoStack().canRedo();
}

void TWeekGridControl::ClearUndo()
{
    UndoStack().clear();
}

void TWeekGridControl::MapCell(int col, int row, int &weekdayIndex, int &periodIndex) const
{
    FWeekUI->MapToGrid(col, row, weekdayIndex, periodIndex);
}

// ---- hints and cells -------------------------------------------------------------

void TWeekGridControl::ShowHint(int col, int row, const QString &text)
{
    // Recorded apart from the window, so LastHint still gives the text after the hint is hidden.
    FLastHint = text;
    FWeekUI->ShowCellHint(col, row, text);
}

void TWeekGridControl::ShowRefusal(bool found, int weekdayIndex, int periodIndex, const QString &text)
{
    int col = Col(), row = Row();
    // MapCell swaps the same way in both directions, so here it takes the index pair and yields
    // the grid cell, replacing the cursor position set above.
    if (found)
        MapCell(weekdayIndex, periodIndex, col, row);
    if (col >= 0 && row >= 0)
        ShowHint(col, row, text);
    else
        FLastHint = text;
}

QString TWeekGridControl::ShownHint() const
{
    const THintPopup *popup = FWeekUI ? FWeekUI->Hint() : nullptr;
    return popup && popup->isVisible() ? popup->text() : QString();
}

void TWeekGridControl::HideHint()
{
    FWeekUI->HideHint();
}

QString TWeekGridControl::HintAt(const QPoint &viewportPos) const
{
    if (FPressed || FDragging)
        return QString();
    const int image = ImageIndexAt(viewportPos);
    // A picture wins over the cell beneath it even when its hint is empty; the cell text is then
    // not used instead.
    if (image >= 0)
        return ImageHint(Image(image));
    int col = -1, row = -1;
    if (!MouseToCell(viewportPos, col, row) || col >= ColCount() || row >= RowCount())
        return QString();
    return CellHint(col, row);
}

QString TWeekGridControl::CellHint(int col, int row) const
{
    // The cell shows its text without the carriage returns.
    return Cells(col, row).remove(QLatin1Char('\r')).trimmed();
}

bool TWeekGridControl::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return TMCStringGrid::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = HintAt(help->pos());
    // Returning true ends the handling here, so the base view shows no tooltip of its own; an
    // older tip is taken down first.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    int col = -1, row = -1;
    QRect area;
    // Same order as in HintAt, picture before cell, so the rectangle belongs to the text shown. Qt
    // hides the tip once the pointer leaves that rectangle.
    if (const int image = ImageIndexAt(help->pos()); image >= 0)
        area = GetImageRect(image);
    else if (MouseToCell(help->pos(), col, row))
        area = CellRect(col, row);
    QToolTip::showText(help->globalPos(), text, viewport(), area);
    return true;
}

bool TWeekGridControl::IsDataCell(int col, int row) const
{
    // A missing current cell, given as -1, fails the first tests, so callers can pass Col() and
    // Row() unchecked.
    return col >= FixedCols() && row >= FixedRows() && col < ColCount() && row < RowCount() &&
           FWeekUI->IsDataRow(row);
}

// ---- mouse -----------------------------------------------------------------------

void TWeekGridControl::HandleClick(const QPoint &pos, int action)
{
    // Runs before the action, so a hint that the action itself raises is not taken down again.
    if (!FDropAllowed)
        HideHint();
    int col = -1, row = -1;
    if (!MouseToCell(pos, col, row) || !CellRect(col, row).contains(pos))
        return;
    int w = 0, p = 0;
    MapCell(col, row, w, p);
    if (col < FixedCols() || row < FixedRows()) {
        FWeekUI->SetFocusFrameOn(false);
        viewport()->update();
        // A double click's first press already ran the header rule.
        if (action == 1)
            HandleHeaderClick(w, p, pos);
        return;
    }
    // Rows below the header that hold no periods, such as totals, take no clicks.
    if (!FWeekUI->IsDataRow(row))
        return;
    // A break loses the focus frame but its click still reaches ActOnCell, which has to cope with
    // a period that is no lesson.
    FWeekUI->SetFocusFrameOn(FWeekUI->IsLessonPeriod(p));
    ActOnCell(w, p, action);
}

void TWeekGridControl::HandleHeaderClick(int weekdayIndex, int periodIndex, const QPoint &pos)
{
    // With two fixed columns and one fixed row, (1, 3) edits period 3 and (3, 0) edits weekday 3,
    // while (0, 3) and (1, 0) do nothing. HeaderEdited runs only when the editor reports a change.
    const int f = FixedCols(), r = FixedRows();
    if (weekdayIndex == 0 && periodIndex == 0) {
        CornerClicked(pos);
        return;
    }
    bool edited = false;
    if (weekdayIndex < f && periodIndex > 0) {
        if (weekdayIndex >= 1)
            edited = FWeekUI->EditPeriodAt(periodIndex);
    } else if (periodIndex < r && weekdayIndex > 0) {
        if (weekdayIndex >= 2)
            edited = FWeekUI->EditWeekdayAt(weekdayIndex);
    }
    if (edited)
        HeaderEdited();
}

void TWeekGridControl::mousePressEvent(QMouseEvent *event)
{
    // Everything left from the previous gesture is reset before the new one is judged, so an old
    // permission to drop can't carry over.
    FHintText.clear();
    FHoverCol = FHoverRow = -1;
    FDropAllowed = false;
    FDragging = false;
    FPressed = event->button() == Qt::LeftButton;
    FPressPos = event->position().toPoint();
    FDragSource = QPoint(-1, -1);
    int col = -1, row = -1;
    if (FPressed && MouseToCell(FPressPos, col, row) && IsDataCell(col, row)) {
        int w = 0, p = 0;
        MapCell(col, row, w, p);
        // Only a lesson period becomes a drag source; from any other cell the source stays (-1,
        // -1) and no drag can start. The frame is switched on because mouseMoveEvent tests drops
        // only while it is.
        if (FWeekUI->IsLessonPeriod(p)) {
            FDragSource = QPoint(col, row);
            FWeekUI->SetFocusFrameOn(true);
        }
    }
    TMCStringGrid::mousePressEvent(event);
}

void TWeekGridControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool left = event->buttons() & Qt::LeftButton;
    // Small jitter remains a click. With a start distance of 10, moving 6 across and 4 down adds
    // up to 10 and starts the drag.
    if (FPressed && left && !FDragging && FDragSource.x() >= 0 &&
        (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
        FDragging = true;
    // Cleared before any early return: once the pointer is off the data rows there is no hover
    // cell, and the release finds no match and refuses the drop, whatever FDropAllowed still says.
    FHoverCol = FHoverRow = -1;
    unsetCursor();
    int col = -1, row = -1;
    if (!MouseToCell(pos, col, row) || col >= ColCount() || row < 0 || !FWeekUI->IsDataRow(row)) {
        // While the button is down the base view doesn't see the move, so it can't start a
        // selection drag of its own.
        if (!FPressed)
            TMCStringGrid::mouseMoveEvent(event);
        return;
    }
    if (col < FixedCols() || row < FixedRows()) {
        setCursor(Qt::PointingHandCursor);
        if (FStyle.HeaderHoverStops && !FDragging)
            return;
    }
    if (FDragging && FWeekUI->FocusFrameOn()) {
        FHoverCol = col;
        FHoverRow = row;
        // Back over its own source the drag has no target, so both the permission and any refusal
        // on display are dropped.
        if (QPoint(col, row) == FDragSource) {
            FDropAllowed = false;
            FHintText.clear();
            HideHint();
        } else if (IsDataCell(col, row)) {
            // CheckDropAt fills FDropAllowed and FHintText for this cell; an empty text means
            // there is no refusal to show.
            CheckDropAt(col, row);
            const QPoint at = FStyle.HintAtSource ? FDragSource : QPoint(col, row);
            if (!FHintText.isEmpty())
                ShowHint(at.x(), at.y(), FHintText);
            else
                HideHint();
        } else {
            FDropAllowed = false;
        }
        // The drop frame follows the hovered cell, so each move of a drag repaints.
        viewport()->update();
        return;
    }
    if (!FPressed) {
        if (IsImageAt(pos.x(), pos.y()))
            setCursor(Qt::PointingHandCursor);
        TMCStringGrid::mouseMoveEvent(event);
    }
}

void TWeekGridControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool wasPressed = FPressed;
    // Cleared first, since HintAt answers nothing while it is set; the old value is kept to tell a
    // click from a stray release.
    FPressed = false;
    if (FDragging) {
        int col = -1, row = -1;
        // A drop is taken only where the hovered test allowed it.
        const bool drops = FDropAllowed && MouseToCell(pos, col, row) && IsDataCell(col, row) &&
                           QPoint(col, row) != FDragSource &&
                           QPoint(col, row) == QPoint(FHoverCol, FHoverRow);
        // Copied because EndDrag resets FDragSource before the drop needs it.
        const QPoint source = FDragSource;
        // The drag ends before the drop, whose own note ("…连堂被拆开", a
        // refusal) must stay on the screen.
        EndDrag();
        if (drops)
            DropCell(source, QPoint(col, row));
        return;
    }
    TMCStringGrid::mouseReleaseEvent(event);
    // False after a double click or an Escape, both of which clear FPressed, so their trailing
    // release isn't taken for another single click.
    if (wasPressed && event->button() == Qt::LeftButton) {
        CellClicked();
        HandleClick(pos, 1);
    }
}

void TWeekGridControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TMCStringGrid::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends press, release, double click, release: the first release already ran action 1, and
    // the last one must not run it again.
    FPressed = false;
    HandleClick(event->position().toPoint(), 2);
}

void TWeekGridControl::EndDrag()
{
    // Only the hint of an allowed drop is hidden. After a refused one the reason stays on the
    // screen, which is why Escape calls HideHint itself.
    if (FDropAllowed)
        HideHint();
    FHintText.clear();
    FDropAllowed = false;
    FDragging = false;
    FDragSource = QPoint(-1, -1);
    FHoverCol = FHoverRow = -1;
    viewport()->update();
}

void TWeekGridControl::leaveEvent(QEvent *event)
{
    // A drag goes on outside the viewport while the button is held, so its state must survive the
    // leave.
    if (!FDragging) {
        HideHint();
        FDropAllowed = false;
        FHoverCol = FHoverRow = -1;
        viewport()->update();
    }
    TMCStringGrid::leaveEvent(event);
}

// ---- keys and wheel -----------------------------------------------------------

bool TWeekGridControl::IsPeriodKey(int key) const
{
    // Periods run down the rows when weekdays are columns, and across the columns otherwise; the
    // other two arrows are left to the base view.
    return FWeekUI->WeekdaysAsColumns() ? key == Qt::Key_Up || key == Qt::Key_Down
                                        : key == Qt::Key_Left || key == Qt::Key_Right;
}

void TWeekGridControl::StepAlongPeriods(int step)
{
    int col = Col(), row = Row();
    if (col < 0 || row < 0)
        return;
    const bool vertical = FWeekUI->WeekdaysAsColumns();
    for (;;) {
        (vertical ? row : col) += step;
        // Reaching a header, the edge or a row without periods returns before SetCurrentCell, so
        // the cursor stays where it was.
        if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount() ||
            !FWeekUI->IsDataRow(row))
            return;
        // Hidden rows or columns are passed over like breaks. From row 4, with row 5 a break and
        // row 6 a lesson, a step of 1 lands on row 6.
        if (vertical ? RowHidden(row) : ColHidden(col))
            continue;
        int w = 0, p = 0;
        MapCell(col, row, w, p);
        if (FWeekUI->IsLessonPeriod(p))
            break;
    }
    SetCurrentCell(col, row);
    FWeekUI->SetFocusFrameOn(true);
    viewport()->update();
}

void TWeekGridControl::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_Z) {
        UndoRedo(true);
        return;
    }
    if (ctrl && event->key() == Qt::Key_Y) {
        UndoRedo(false);
        return;
    }
    if (event->key() == Qt::Key_Escape && FDragging) {
        // The button is still down at this point; without this its release would count as a click
        // on the cell below.
        FPressed = false;
        HideHint();
        EndDrag();
        return;
    }
    if (event->key() == Qt::Key_Space && (FStyle.SpaceOnRelease || !event->isAutoRepeat())) {
        // With SpaceOnRelease the press is swallowed without acting, repeats included, and
        // keyReleaseEvent does the work.
        if (!FStyle.SpaceOnRelease && IsDataCell(Col(), Row())) {
            int w = 0, p = 0;
            MapCell(Col(), Row(), w, p);
            ActOnCell(w, p, 2);
        }
        return;
    }
    if (IsPeriodKey(event->key()) && event->modifiers() == Qt::NoModifier) {
        const bool forward = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
        StepAlongPeriods(forward ? 1 : -1);
        return;
    }
    TMCStringGrid::keyPressEvent(event);
}

void TWeekGridControl::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated releases; in the SpaceOnRelease style these are passed over, so
    // Space acts once, when it is really let go.
    if (IsDataCell(Col(), Row()) && !(FStyle.SpaceOnRelease && event->isAutoRepeat())) {
        int w = 0, p = 0;
        MapCell(Col(), Row(), w, p);
        if (FStyle.SpaceOnRelease && event->key() == Qt::Key_Space) {
            ActOnCell(w, p, 2);
            return;
        }
        // Whatever moved the cursor, it never rests on a break.
        if (IsPeriodKey(event->key()) && !FWeekUI->IsLessonPeriod(p))
            StepAlongPeriods(event->key() == Qt::Key_Down || event->key() == Qt::Key_Right ? 1 : -1);
    }
    TMCStringGrid::keyReleaseEvent(event);
}

void TWeekGridControl::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0 && IsDataCell(Col(), Row())) {
        // Turning the wheel towards the user gives a negative delta and moves forward. One event
        // is one step however large its delta: -120 and -240 both move by one lesson.
        StepAlongPeriods(delta < 0 ? 1 : -1);
        event->accept();
        return;
    }
    // Without a current lesson cell the wheel scrolls a week taller than
    // the grid.
    if (verticalScrollBar()->maximum() > 0)
        TMCStringGrid::wheelEvent(event);
    else
        event->accept();
}

// ---- painting --------------------------------------------------------------------

void TWeekGridControl::DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect,
                                TGridDrawState AState)
{
    const QString text = Cells(ACol, ARow);
    if (ACol < FixedCols() || ARow < FixedRows()) {
        DrawGradientBackground(painter, ARect);
        DrawRaisedFrame(painter, ARect);
        // The corner lies in a fixed column, so its title is painted here and not by the column
        // title branch.
        if (ACol < FixedCols()) {
            FWeekUI->DrawFixedColumnText(painter, ACol, ARow, ARect, text);
        } else if (OnDrawCelLText) {
            DrawCellText(painter, ACol, ARow, ARect, AState, text);
        } else {
            // Column titles sit in the middle of their cells.
            painter.save();
            painter.setPen(Qt::black);
            painter.drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, text);
            painter.restore();
        }
        return;
    }
    if (FWeekUI->IsDataRow(ARow)) {
        // The order matters: the cell's own painting comes first, the grid lines go over it, and
        // the focus frame goes on top of both.
        DrawDataCell(painter, ACol, ARow, ARect, text);
        painter.save();
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        // Only the right and bottom edges are drawn; the left and top lines come from the
        // neighbouring cells.
        painter.drawLine(ARect.topRight(), ARect.bottomRight());
        painter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
        painter.restore();
        if (ACol == Col() && ARow == Row())
            FWeekUI->DrawFocusFrame(painter, ACol, ARow, ARect);
        return;
    }
    // Rows that hold no periods end up here; the base painting runs only when the week UI reports
    // that it did not draw the cell.
    if (!FWeekUI->DrawTotalRowText(painter, ACol, ARow, ARect, text))
        TMCStringGrid::DrawCell(painter, ACol, ARow, ARect, AState);
}

#include "grids/course/CourseGrid.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "grids/base/GridPainting.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridUI.h"
#include "grids/course/CourseGridUnRedo.h"
#include "shell/session/Lookups.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>
#include <QWheelEvent>

TCourseGrid::TCourseGrid(QWidget *parent)
    : TMCStringGrid(parent), FCellData(std::make_unique<TCourseCellData>()),
      FGridUI(std::make_unique<TCourseGridUI>())
{
    FGridUI->SetGrid(this);
    FGridUI->SetCellData(FCellData.get());
    FUnRedo = std::make_unique<TCourseGridUnRedo>(*this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("时段规则表"));
    SetColSpanning(true);
    OnMergeCells = [this](TMCStringGrid *, int ACol, int ARow, int &ALeft, int &ATop, int &ARight, int &ABottom) {
        FGridUI->GetMergedRange(ACol, ARow, ALeft, ATop, ARight, ABottom);
    };
}

TCourseGrid::~TCourseGrid() = default;

void TCourseGrid::ResetSize()
{
    SetRowCount(30);
    SetColCount(35);
}

bool TCourseGrid::LoadAndBuild()
{
    TSettings::Load();
    const bool weekend = TSettings::GetStr(QStringLiteral("asweektype")) == QLatin1String("weekend");
    FCellData->LoadPeriods();
    FCellData->LoadWeekdays(weekend);
    if (FCellData->Periods().RecordCount() <= 0)
        return false;
    BuildLayout(TSettings::GetStr(QStringLiteral("ascoursegrid")) == QLatin1String("datecol"));
    return true;
}

void TCourseGrid::BuildLayout(bool weekdaysAsColumns)
{
    FGridUI->BuildLayout(weekdaysAsColumns, FCellData->Periods(), FCellData->Weekdays());
}

void TCourseGrid::UpdateLayout()
{
    FGridUI->UpdateLayout();
}

void TCourseGrid::SetShowTotals(bool on)
{
    FShowTotals = on;
    FGridUI->SetShowTotals(on);
}

void TCourseGrid::SetTotalRowText(const QString &text)
{
    FGridUI->SetSummaryText(text);
}

void TCourseGrid::SetTitle(const QString &text)
{
    FTitle = text;
    SetCells(0, 0, text);
}

bool TCourseGrid::GetCurrentCell(TCourseGridData &rec) const
{
    if (Col() < 0 || Row() < 0)
        return false;
    int w = 0, p = 0;
    MapCell(Col(), Row(), w, p);
    return FCellData->GetCellByIndex(w, p, rec);
}

bool TCourseGrid::LocateCell(int sectionPeriodId, int weeklyId)
{
    int p = 0, w = 0;
    if (!FCellData->IdsToIndexes(sectionPeriodId, weeklyId, p, w))
        return false;
    FGridUI->Locate(w, p);
    AfterLocate();
    return true;
}

void TCourseGrid::MapCell(int col, int row, int &weekdayIndex, int &periodIndex) const
{
    FGridUI->MapToGrid(col, row, weekdayIndex, periodIndex);
}

bool TCourseGrid::CanUndo() const
{
    return FUnRedo->CanUndo();
}

bool TCourseGrid::CanRedo() const
{
    return FUnRedo->CanRedo();
}

void TCourseGrid::ClearUndo()
{
    FUnRedo->Clear();
}

QUndoStack &TCourseGrid::UndoStack() const
{
    return FUnRedo->Stack();
}

bool TCourseGrid::FocusVisible() const
{
    return FGridUI->FocusFrameOn();
}

void TCourseGrid::RefreshAfterChange(bool focusVisible)
{
    FGridUI->SetFocusFrameOn(focusVisible);
    if (!focusVisible)
        HideImagesByTag(1);
    FGridUI->RefreshCellTexts();
}

bool TCourseGrid::AfterCellChange(const QList<TCourseGridData> &, int, int, QString &)
{
    return true;
}

bool TCourseGrid::CellClick(int, int, int)
{
    return false;
}

bool TCourseGrid::StoredCellsMatch(const QList<TCourseGridData> &, int &firstDiffering)
{
    firstDiffering = -1;
    return true;
}

bool TCourseGrid::WriteCells(const QList<TCourseGridData> &cells, int reason, int clickMoveType)
{
    QString message;
    if (!AfterCellChange(cells, reason, clickMoveType, message)) {
        if (!message.isEmpty())
            ShowMessageBox(message);
        return false;
    }
    if (FNotifyOnWrite)
        NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    return true;
}

// ---- changes -------------------------------------------------------------------

void TCourseGrid::ToggleAt(int weekdayIndex, int periodIndex, int action)
{
    if (CellClick(weekdayIndex, periodIndex, action))
        return;
    FMoveAllowed = false;
    if (action != 2)
        return;
    QString message;
    TCourseGridData after, before;
    int sectionPeriodId = 0, weeklyId = 0;
    if (!FCellData->ToggleCell(weekdayIndex, periodIndex, message, after, before, sectionPeriodId)) {
        if (!message.isEmpty()) {
            int col = 0, row = 0;
            MapCell(weekdayIndex, periodIndex, col, row);
            ShowHint(col, row, message);
        }
        return;
    }
    if (!FCellData->IndexToWeekday(weekdayIndex, weeklyId)) {
        FCellData->StoreCell(sectionPeriodId, before.weekly_id, before);
        return;
    }
    before.section_period_id = after.section_period_id = sectionPeriodId;
    before.weekly_id = after.weekly_id = weeklyId;
    if (!WriteCells({after}, 1, 1)) {
        // The cell keeps what the database still holds.
        FCellData->StoreCell(sectionPeriodId, weeklyId, before);
        RefreshAfterChange(true);
        return;
    }
    FUnRedo->PushToggle(before, after);
    RefreshAfterChange(true);
    AfterChange();
    MarksChanged();
}

void TCourseGrid::CheckMoveAt(int col, int row)
{
    int sw = 0, sp = 0, dw = 0, dp = 0;
    MapCell(FDragSource.x(), FDragSource.y(), sw, sp);
    MapCell(col, row, dw, dp);
    bool allowed = FMoveAllowed;
    QString message;
    FCellData->CheckMove(TCellIndex{sw, sp}, TCellIndex{dw, dp}, allowed, message);
    FMoveAllowed = allowed;
    FHintText = message;
}

bool TCourseGrid::MoveMark(const QPoint &sourceCell, const QPoint &destCell)
{
    int sw = 0, sp = 0, dw = 0, dp = 0;
    MapCell(sourceCell.x(), sourceCell.y(), sw, sp);
    MapCell(destCell.x(), destCell.y(), dw, dp);
    TCourseGridData sourceBefore, destBefore;
    TSlotIds sourceIds, destIds;
    bool moved = false;
    if (FCellData->MoveCell(TCellIndex{sw, sp}, TCellIndex{dw, dp}, sourceBefore, destBefore, sourceIds, destIds)) {
        TCourseGridData sourceAfter, destAfter;
        FCellData->GetCellByKey(sourceIds.section_period_id, sourceIds.weekly_id, sourceAfter);
        FCellData->GetCellByKey(destIds.section_period_id, destIds.weekly_id, destAfter);
        sourceBefore.section_period_id = sourceIds.section_period_id;
        sourceBefore.weekly_id = sourceIds.weekly_id;
        destBefore.section_period_id = destIds.section_period_id;
        destBefore.weekly_id = destIds.weekly_id;
        if (WriteCells({sourceAfter, destAfter}, 2, 2)) {
            FGridUI->Locate(dw, dp);
            FUnRedo->PushMove(sourceBefore, destBefore, sourceAfter, destAfter);
            moved = true;
        } else {
            FCellData->StoreCell(sourceIds.section_period_id, sourceIds.weekly_id, sourceBefore);
            FCellData->StoreCell(destIds.section_period_id, destIds.weekly_id, destBefore);
        }
    }
    RefreshAfterChange(true);
    viewport()->update();
    return moved;
}

bool TCourseGrid::UndoRedo(bool undo)
{
    QString message;
    const bool done = undo ? FUnRedo->Undo(message) : FUnRedo->Redo(message);
    if (done) {
        FGridUI->RefreshCellTexts();
    } else if (!message.isEmpty()) {
        // Above the slot the refusal is about, else above the cursor.
        const TCourseGridData &at = FUnRedo->RefusedCell();
        int p = 0, w = 0, col = Col(), row = Row();
        if (FCellData->IdsToIndexes(at.section_period_id, at.weekly_id, p, w))
            MapCell(w, p, col, row);
        if (col >= 0 && row >= 0)
            ShowHint(col, row, message);
        else
            FLastHint = message;
    }
    AfterChange();
    MarksChanged();
    return done;
}

bool TCourseGrid::RestoreCell(const TCourseGridData &rec)
{
    FCellData->StoreCell(rec.section_period_id, rec.weekly_id, rec);
    return LocateCell(rec.section_period_id, rec.weekly_id);
}

void TCourseGrid::RestoreMove(const TCourseGridData &sourceRec, const TCourseGridData &destRec, bool locateSource)
{
    FCellData->StoreCell(sourceRec.section_period_id, sourceRec.weekly_id, sourceRec);
    FCellData->StoreCell(destRec.section_period_id, destRec.weekly_id, destRec);
    const TCourseGridData &at = locateSource ? sourceRec : destRec;
    LocateCell(at.section_period_id, at.weekly_id);
}

void TCourseGrid::MarksChanged()
{
    if (OnMarksChanged)
        OnMarksChanged(this);
}

// ---- hints and cells -------------------------------------------------------------

void TCourseGrid::ShowHint(int col, int row, const QString &text)
{
    FLastHint = text;
    FGridUI->ShowCellHint(col, row, text);
}

void TCourseGrid::HideHint()
{
    FGridUI->HideHint();
}

bool TCourseGrid::IsDataCell(int col, int row) const
{
    return col >= FixedCols() && row >= FixedRows() && col < ColCount() && row < RowCount() &&
           FGridUI->IsDataRow(row);
}

bool TCourseGrid::IsCoursePeriodIndex(int periodIndex) const
{
    return FGridUI->Layout().IsLessonPeriod(periodIndex);
}

// ---- mouse -----------------------------------------------------------------------

void TCourseGrid::HandleClick(const QPoint &pos, int action)
{
    if (!FMoveAllowed)
        HideHint();
    int col = -1, row = -1;
    if (!MouseToCell(pos, col, row) || !CellRect(col, row).contains(pos))
        return;
    int w = 0, p = 0;
    MapCell(col, row, w, p);
    if (col < FixedCols() || row < FixedRows()) {
        FGridUI->SetFocusFrameOn(false);
        viewport()->update();
        // A double click's first press already ran the header rule.
        if (action == 1)
            HandleHeaderClick(w, p);
        return;
    }
    if (!FGridUI->IsDataRow(row))
        return;
    FGridUI->SetFocusFrameOn(IsCoursePeriodIndex(p));
    ToggleAt(w, p, action);
}

void TCourseGrid::HandleHeaderClick(int weekdayIndex, int periodIndex)
{
    const int f = FixedCols(), r = FixedRows();
    if (weekdayIndex == 0 && periodIndex == 0)
        return;
    bool edited = false;
    if (weekdayIndex < f && periodIndex > 0) {
        if (weekdayIndex >= 1)
            edited = FGridUI->EditPeriodAt(periodIndex);
    } else if (periodIndex < r && weekdayIndex > 0) {
        if (weekdayIndex >= 2)
            edited = FGridUI->EditWeekdayAt(weekdayIndex);
    }
    if (edited && OnHeaderEdited)
        OnHeaderEdited(this);
}

void TCourseGrid::mousePressEvent(QMouseEvent *event)
{
    FHintText.clear();
    FHoverCol = FHoverRow = -1;
    FMoveAllowed = false;
    FDragging = false;
    FPressed = event->button() == Qt::LeftButton;
    FPressPos = event->position().toPoint();
    int col = -1, row = -1;
    FDragSource = QPoint(-1, -1);
    if (FPressed && MouseToCell(FPressPos, col, row) && IsDataCell(col, row)) {
        int w = 0, p = 0;
        MapCell(col, row, w, p);
        if (IsCoursePeriodIndex(p)) {
            FDragSource = QPoint(col, row);
            FGridUI->SetFocusFrameOn(true);
        }
    }
    TMCStringGrid::mousePressEvent(event);
}

void TCourseGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool left = event->buttons() & Qt::LeftButton;
    if (FPressed && left && !FDragging && FDragSource.x() >= 0 &&
        (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
        FDragging = true;
    FHoverCol = FHoverRow = -1;
    unsetCursor();
    int col = -1, row = -1;
    if (!MouseToCell(pos, col, row) || col >= ColCount() || row < 0 || !FGridUI->IsDataRow(row)) {
        if (!FPressed)
            TMCStringGrid::mouseMoveEvent(event);
        return;
    }
    if (col < FixedCols() || row < FixedRows())
        setCursor(Qt::PointingHandCursor);
    if (FDragging && FGridUI->FocusFrameOn()) {
        FHoverCol = col;
        FHoverRow = row;
        if (QPoint(col, row) == FDragSource) {
            FMoveAllowed = false;
            FHintText.clear();
            HideHint();
        } else if (IsDataCell(col, row)) {
            CheckMoveAt(col, row);
            if (!FHintText.isEmpty())
                ShowHint(col, row, FHintText);
            else
                HideHint();
        } else {
            FMoveAllowed = false;
        }
        viewport()->update();
        return;
    }
    if (!FPressed) {
        if (IsImageAt(pos.x(), pos.y()))
            setCursor(Qt::PointingHandCursor);
        TMCStringGrid::mouseMoveEvent(event);
    }
}

void TCourseGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool wasPressed = FPressed;
    FPressed = false;
    if (FDragging) {
        int col = -1, row = -1;
        // A drop is taken only where the hovered test allowed it.
        if (FMoveAllowed && MouseToCell(pos, col, row) && IsDataCell(col, row) && QPoint(col, row) != FDragSource &&
            QPoint(col, row) == QPoint(FHoverCol, FHoverRow)) {
            MoveMark(FDragSource, QPoint(col, row));
            AfterChange();
            MarksChanged();
        }
        EndDrag();
        return;
    }
    TMCStringGrid::mouseReleaseEvent(event);
    if (wasPressed && event->button() == Qt::LeftButton) {
        if (OnCellClick)
            OnCellClick(this);
        HandleClick(pos, 1);
    }
}

void TCourseGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TMCStringGrid::mouseDoubleClickEvent(event);
        return;
    }
    FPressed = false;
    HandleClick(event->position().toPoint(), 2);
}

void TCourseGrid::EndDrag()
{
    if (FMoveAllowed)
        HideHint();
    FHintText.clear();
    FMoveAllowed = false;
    FDragging = false;
    FDragSource = QPoint(-1, -1);
    FHoverCol = FHoverRow = -1;
    viewport()->update();
}

void TCourseGrid::leaveEvent(QEvent *event)
{
    if (!FDragging) {
        HideHint();
        FMoveAllowed = false;
        FHoverCol = FHoverRow = -1;
        viewport()->update();
    }
    TMCStringGrid::leaveEvent(event);
}

// ---- keys and wheel -----------------------------------------------------------

bool TCourseGrid::IsPeriodKey(int key) const
{
    return FGridUI->WeekdaysAsColumns() ? key == Qt::Key_Up || key == Qt::Key_Down
                                         : key == Qt::Key_Left || key == Qt::Key_Right;
}

void TCourseGrid::StepAlongPeriods(int step)
{
    int col = Col(), row = Row();
    if (col < 0 || row < 0)
        return;
    const bool vertical = FGridUI->WeekdaysAsColumns();
    for (;;) {
        (vertical ? row : col) += step;
        if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount() ||
            !FGridUI->IsDataRow(row))
            return;
        if (vertical ? RowHidden(row) : ColHidden(col))
            continue;
        int w = 0, p = 0;
        MapCell(col, row, w, p);
        if (IsCoursePeriodIndex(p))
            break;
    }
    SetCurrentCell(col, row);
    FGridUI->SetFocusFrameOn(true);
    viewport()->update();
}

void TCourseGrid::keyPressEvent(QKeyEvent *event)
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
        FPressed = false;
        HideHint();
        EndDrag();
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (IsDataCell(Col(), Row())) {
            int w = 0, p = 0;
            MapCell(Col(), Row(), w, p);
            ToggleAt(w, p, 2);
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

void TCourseGrid::keyReleaseEvent(QKeyEvent *event)
{
    // Whatever moved the cursor, it never rests on a break.
    if (IsPeriodKey(event->key()) && IsDataCell(Col(), Row())) {
        int w = 0, p = 0;
        MapCell(Col(), Row(), w, p);
        if (!IsCoursePeriodIndex(p))
            StepAlongPeriods(event->key() == Qt::Key_Down || event->key() == Qt::Key_Right ? 1 : -1);
    }
    TMCStringGrid::keyReleaseEvent(event);
}

void TCourseGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0 && IsDataCell(Col(), Row()))
        StepAlongPeriods(delta < 0 ? 1 : -1);
    event->accept();
}

void TCourseGrid::resizeEvent(QResizeEvent *event)
{
    TMCStringGrid::resizeEvent(event);
    if (ColCount() > 0 && FCellData->Periods().RecordCount() > 0)
        UpdateLayout();
}

// ---- painting --------------------------------------------------------------------

void TCourseGrid::DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    const QString text = Cells(ACol, ARow);
    if (ACol < FixedCols() || ARow < FixedRows()) {
        DrawGradientBackground(painter, ARect);
        DrawRaisedFrame(painter, ARect);
        if (ACol < FixedCols()) {
            FGridUI->DrawFixedColumnText(painter, ARow, ARect, text);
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
    if (FGridUI->IsDataRow(ARow)) {
        FGridUI->DrawRuleCell(painter, ACol, ARow, FMoveAllowed, text, ARect, FHoverRow, FHoverCol);
        painter.save();
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawLine(ARect.topRight(), ARect.bottomRight());
        painter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
        painter.restore();
        if (ACol == Col() && ARow == Row())
            FGridUI->DrawFocusFrame(painter, ACol, ARow, ARect);
        return;
    }
    if (!FGridUI->DrawTotalRowText(painter, ACol, ARow, ARect, text))
        TMCStringGrid::DrawCell(painter, ACol, ARow, ARect, AState);
}

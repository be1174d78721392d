#include "grids/schedule/ScheduleGrid.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/base/GridPainting.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "grids/schedule/ScheduleGridUnRedo.h"
#include "shell/session/Lookups.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QUndoStack>
#include <QWheelEvent>

namespace
{

// The lessons a snapshot held; the cell's ids, marks and rule stay.
void RestoreContent(TScheduleGridData &cell, const TScheduleGridData &snapshot)
{
    cell.ClassHoursId = snapshot.ClassHoursId;
    cell.Lessons = snapshot.Lessons;
}

} // namespace

TScheduleGrid::TScheduleGrid(QWidget *parent)
    : TMCStringGrid(parent), FCellData(std::make_unique<TScheduleCellData>()),
      FGridUI(std::make_unique<TScheduleGridUI>())
{
    FGridUI->SetGrid(this);
    FGridUI->SetCellData(FCellData.get());
    FUnRedo = std::make_unique<TScheduleGridUnRedo>(*this);
    FCellData->OnCellImage = [this](int x, int y, int kind, int tag) { PutPicture(x, y, kind, tag); };
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("课表"));
    SetColSpanning(true);
    OnMergeCells = [this](TMCStringGrid *, int ACol, int ARow, int &ALeft, int &ATop, int &ARight,
                          int &ABottom) { FGridUI->MergeCells(ACol, ARow, ALeft, ATop, ARight, ABottom); };
}

TScheduleGrid::~TScheduleGrid() = default;

// ---- set-up ------------------------------------------------------------------------

void TScheduleGrid::ResetSize()
{
    SetRowCount(30);
    SetColCount(35);
}

bool TScheduleGrid::BuildLayout()
{
    TSettings::Load();
    const bool weekend = TSettings::GetStr(QStringLiteral("asweektype")) == QLatin1String("weekend");
    FCellData->LoadPeriods();
    FCellData->LoadWeekdays(weekend);
    const bool hasPeriods = !FCellData->PeriodRows().isEmpty();
    if (hasPeriods)
        FGridUI->BuildLayout(TSettings::GetStr(QStringLiteral("ascoursegrid")) == QLatin1String("datecol"));
    UpdateLayout();
    if (hasPeriods) {
        // The layout emptied the cells: the corner keeps its title and lock.
        SetCells(0, 0, FTitle);
        SetLocked(FLocked);
    }
    return hasPeriods;
}

void TScheduleGrid::UpdateLayout()
{
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    FGridUI->UpdateSizes();
    setUpdatesEnabled(updates);
}

void TScheduleGrid::SetTitle(const QString &text)
{
    FTitle = text;
    SetCells(0, 0, text);
}

void TScheduleGrid::SetShowTotals(bool on)
{
    FShowTotals = on;
    FGridUI->SetShowTotals(on);
}

void TScheduleGrid::SetScheduleCore(TScheduleCore *core)
{
    if (core == FCore)
        return;
    FCore = core;
    FCellData->Core = core;
}

void TScheduleGrid::SetObjectKind(int kind)
{
    if (kind == FObjectKind)
        return;
    FObjectKind = kind;
    FCellData->ObjectKind = kind;
}

void TScheduleGrid::SetScheduleMode(int mode)
{
    FCellData->ScheduleMode = mode;
}

void TScheduleGrid::SetLocked(bool locked)
{
    FLocked = locked;
    if (ColCount() > 0 && RowCount() > 0)
        AddImageFromResource(
            SchedulePicture::Name(locked ? SchedulePicture::Locked : SchedulePicture::Unlock), 0, 0, 2, 2, 3,
            24);
}

// ---- the cursor ----------------------------------------------------------------------

void TScheduleGrid::MapCell(int a, int b, int &x, int &y) const
{
    FGridUI->MapCell(a, b, x, y);
}

bool TScheduleGrid::GetCurrentClassHoursId(int &lesson) const
{
    lesson = 0;
    if (Col() < 0 || Row() < 0)
        return false;
    int w = 0, p = 0;
    MapCell(Col(), Row(), w, p);
    const TScheduleGridData *cell = FCellData->GetCellAt(w, p);
    if (!cell)
        return false;
    lesson = cell->ClassHoursId;
    return true;
}

bool TScheduleGrid::GetCurrentCellInfo(int &sectionPeriodId, int &weeklyId, int &lesson) const
{
    sectionPeriodId = weeklyId = lesson = 0;
    if (Col() < 0 || Row() < 0)
        return false;
    int w = 0, p = 0;
    MapCell(Col(), Row(), w, p);
    return FCellData->GetCellIds(w, p, sectionPeriodId, weeklyId, lesson);
}

bool TScheduleGrid::LocateCell(int sectionPeriodId, int weeklyId)
{
    int w = 0, p = 0;
    if (!FCellData->FindCellIndexes(sectionPeriodId, weeklyId, w, p))
        return false;
    FGridUI->SelectCell(w, p);
    AfterLocate(w, p);
    return true;
}

// ---- changes --------------------------------------------------------------------------

void TScheduleGrid::AfterChange()
{
    if (OnChange)
        OnChange(this);
}

void TScheduleGrid::TimetableChanged()
{
    if (OnTimetableChanged)
        OnTimetableChanged(this);
}

bool TScheduleGrid::CellClick(int, int, int)
{
    if (FCellData->ScheduleMode == ScheduleMode::TempSwap)
        return true;
    if (!OnGetChosenLesson)
        return false;
    int lesson = 0;
    OnGetChosenLesson(this, lesson);
    FCellData->SetChosenLesson(lesson);
    return lesson <= 0;
}

QString TScheduleGrid::LockText() const
{
    return FObjectKind == ScheduleObject::Teacher ? QStringLiteral("该教师课表已锁定，操作被取消")
                                                  : QStringLiteral("该班级课表已锁定，操作被取消");
}

int TScheduleGrid::ClassValueAt(int classId, const TScheduleSlot &slot) const
{
    int day = 0, period = 0;
    if (!FCore || classId <= 0 ||
        !FCore->RuleStore().IdsToDayPeriod(slot.WeeklyId, slot.SectionPeriodId, day, period))
        return 0;
    return FCore->Individual().GetGene(classId, day, period);
}

void TScheduleGrid::PlaceAt(int weekdayIndex, int periodIndex, int action)
{
    if (CellClick(weekdayIndex, periodIndex, action))
        return;
    FDragAccept = false;
    if (action != 2)
        return;
    if (FCellData->ScheduleMode == ScheduleMode::Substitute) {
        TimetableChanged();
        return;
    }
    int col = 0, row = 0;
    MapCell(weekdayIndex, periodIndex, col, row);
    if (FLocked) {
        ShowHint(col, row, LockText());
        return;
    }
    QString message;
    if (!PlaceLesson(FCellData->ChosenLesson(), weekdayIndex, periodIndex, true, message)) {
        if (!message.isEmpty())
            ShowHint(col, row, message);
        return;
    }
    RefreshAfterChange(true);
    AfterChange();
    TimetableChanged();
}

bool TScheduleGrid::PlaceLesson(int lesson, int weekdayIndex, int periodIndex, bool record, QString &message)
{
    message.clear();
    TScheduleGridData *cell = FCellData->GetCellAt(weekdayIndex, periodIndex);
    if (!cell || !FCore)
        return false;
    if (FLocked) {
        message = LockText();
        return false;
    }
    const TScheduleSlot slot{cell->SectionPeriodId, cell->WeeklyId};
    int classId = 0;
    const bool hasClass = FCore->RuleStore().TryGetLessonClass(lesson, classId);
    const int beforeValue = hasClass ? ClassValueAt(classId, slot) : 0;
    const int chosen = FCellData->ChosenLesson();
    FCellData->SetChosenLesson(lesson);
    TScheduleGridData before, after;
    int sectionPeriodId = 0;
    const bool changed =
        FCellData->PlaceChosenLesson(weekdayIndex, periodIndex, sectionPeriodId, before, after, message);
    FCellData->SetChosenLesson(chosen);
    if (!changed || !hasClass)
        return false;
    const int afterValue = ClassValueAt(classId, slot);
    const bool placed = afterValue == lesson;
    if (!WriteChange(1, ScheduleAction::Place, slot, slot, placed ? lesson : 0, placed ? 0 : lesson)) {
        // Memory keeps what the rows still hold.
        FCore->SetCellValue(classId, slot.SectionPeriodId, slot.WeeklyId, beforeValue);
        RestoreContent(*cell, before);
        message.clear();
        RefreshAfterChange(true);
        return false;
    }
    if (record)
        FUnRedo->Push(new TPlaceLessonCommand(classId, lesson, slot, beforeValue, afterValue));
    return true;
}

bool TScheduleGrid::SwapLessons(int srcWeekday, int srcPeriod, int destWeekday, int destPeriod, bool record,
                                QString &message, int *srcLesson, int *destLesson)
{
    message.clear();
    TScheduleGridData *src = FCellData->GetCellAt(srcWeekday, srcPeriod);
    TScheduleGridData *dest = FCellData->GetCellAt(destWeekday, destPeriod);
    if (!src || !dest || src == dest || !FCore)
        return false;
    if (FLocked) {
        message = LockText();
        return false;
    }
    bool accept = false;
    if (FCellData->CanSwapAt(srcWeekday, srcPeriod, destWeekday, destPeriod, message, accept) || !accept)
        return false;
    message.clear();
    int classId = 0;
    const int known = src->ClassHoursId > 0 ? src->ClassHoursId : dest->ClassHoursId;
    if (!FCore->RuleStore().TryGetLessonClass(known, classId))
        return false;
    const TScheduleSlot a{src->SectionPeriodId, src->WeeklyId};
    const TScheduleSlot b{dest->SectionPeriodId, dest->WeeklyId};
    const QList<int> beforeValues{ClassValueAt(classId, a), ClassValueAt(classId, b)};
    int sp = 0, dp = 0, sw = 0, dw = 0, sl = 0, dl = 0;
    TScheduleGridData srcBefore, destBefore;
    if (!FCellData->SwapAt(srcWeekday, srcPeriod, destWeekday, destPeriod, sp, dp, sw, dw, sl, dl, srcBefore,
                           destBefore))
        return false;
    const QList<int> afterValues{ClassValueAt(classId, a), ClassValueAt(classId, b)};
    // The class is the moved lesson's (or the other one's when none moved).
    const int newLesson = sl > 0 ? sl : known;
    if (!WriteChange(2, ScheduleAction::Swap, a, b, newLesson, dl)) {
        FCore->SetCellValue(classId, a.SectionPeriodId, a.WeeklyId, beforeValues.at(0));
        FCore->SetCellValue(classId, b.SectionPeriodId, b.WeeklyId, beforeValues.at(1));
        RestoreContent(*src, srcBefore);
        RestoreContent(*dest, destBefore);
        return false;
    }
    if (record)
        FUnRedo->Push(new TSwapLessonsCommand(classId, a, b, beforeValues, afterValues));
    if (srcLesson)
        *srcLesson = sl;
    if (destLesson)
        *destLesson = dl;
    return true;
}

bool TScheduleGrid::WriteChange(int cellCount, int action, const TScheduleSlot &a, const TScheduleSlot &b,
                                int newLesson, int oldLesson)
{
    const int mode = FCellData->ScheduleMode;
    if (mode != ScheduleMode::Fixed && mode != ScheduleMode::Scheduled)
        return true;
    // The data layer shows its own message when the write fails.
    if (!FCellData->SaveCellChange(cellCount, action, a.SectionPeriodId, a.WeeklyId, b.SectionPeriodId,
                                   b.WeeklyId, newLesson, oldLesson))
        return false;
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    return true;
}

bool TScheduleGrid::StoredCellsMatch(int classId, const QList<TScheduleSlot> &slotList,
                                     const QList<int> &values, int &firstDiffering)
{
    firstDiffering = -1;
    const int mode = FCellData->ScheduleMode;
    if (mode != ScheduleMode::Fixed && mode != ScheduleMode::Scheduled)
        return true;
    QStringList slotWhere;
    for (const TScheduleSlot &s : slotList)
        slotWhere << QStringLiteral("(section_period_id=%1 and weekly_id=%2)")
                         .arg(s.SectionPeriodId)
                         .arg(s.WeeklyId);
    TRemoteApi api;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("schedule_type=%1 and class_id=%2 and (%3)")
                          .arg(mode)
                          .arg(classId)
                          .arg(slotWhere.join(QStringLiteral(" or "))));
    api.AddQueryModel(QStringLiteral("course.timetable"));
    api.AddQueryFields(QStringLiteral("section_period_id,weekly_id,class_hours_id"));
    TQMemTable rows;
    QString msg;
    firstDiffering = 0;
    if (!api.Query({&rows}, msg, false))
        return false;
    const int periodField = rows.FieldIndex(QStringLiteral("section_period_id"));
    const int weeklyField = rows.FieldIndex(QStringLiteral("weekly_id"));
    const int lessonField = rows.FieldIndex(QStringLiteral("class_hours_id"));
    for (int i = 0; i < slotList.size(); ++i) {
        int stored = 0;
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.RowValue(r, periodField).toInt() == slotList[i].SectionPeriodId &&
                rows.RowValue(r, weeklyField).toInt() == slotList[i].WeeklyId)
                stored = qMax(0, rows.RowValue(r, lessonField).toInt());
        if (stored != qMax(0, values.value(i))) {
            firstDiffering = i;
            return false;
        }
    }
    firstDiffering = -1;
    return true;
}

void TScheduleGrid::CheckMoveAt(int srcWeekday, int srcPeriod, int destWeekday, int destPeriod)
{
    FHintText.clear();
    FDragAccept = false;
    // Substitute teaching takes no drop.
    if (FCellData->ScheduleMode == ScheduleMode::Substitute)
        return;
    if (FLocked) {
        FHintText = LockText();
        return;
    }
    bool accept = false;
    QString message;
    if (FCellData->CanSwapAt(srcWeekday, srcPeriod, destWeekday, destPeriod, message, accept)) {
        FHintText = message;
        return;
    }
    FDragAccept = accept;
}

bool TScheduleGrid::SwapCells(const QPoint &sourceCell, const QPoint &destCell)
{
    int sw = 0, sp = 0, dw = 0, dp = 0;
    MapCell(sourceCell.x(), sourceCell.y(), sw, sp);
    MapCell(destCell.x(), destCell.y(), dw, dp);
    QString message;
    int sl = 0, dl = 0;
    const bool swapped = SwapLessons(sw, sp, dw, dp, true, message, &sl, &dl);
    if (swapped) {
        FGridUI->SelectCell(dw, dp);
        AfterLocate(dw, dp);
        const TScheduleGridData *src = FCellData->GetCellAt(sw, sp);
        const TScheduleGridData *dest = FCellData->GetCellAt(dw, dp);
        if (OnSwapped && src && dest)
            OnSwapped(this, src->SectionPeriodId, src->WeeklyId, sl, dest->SectionPeriodId, dest->WeeklyId,
                      dl);
    } else if (!message.isEmpty()) {
        ShowHint(sourceCell.x(), sourceCell.y(), message);
    }
    RefreshAfterChange(true);
    viewport()->update();
    return swapped;
}

bool TScheduleGrid::CanUndo() const
{
    return FUnRedo->CanUndo();
}

bool TScheduleGrid::CanRedo() const
{
    return FUnRedo->CanRedo();
}

void TScheduleGrid::ClearUndo()
{
    FUnRedo->Clear();
}

QUndoStack &TScheduleGrid::UndoStack() const
{
    return FUnRedo->Stack();
}

bool TScheduleGrid::UndoRedo(bool undo)
{
    QString message;
    const bool done = undo ? FUnRedo->Undo(message) : FUnRedo->Redo(message);
    if (done) {
        HideImagesByTag(1);
        HideImagesByTag(2);
        FGridUI->RefreshCells();
    } else if (!message.isEmpty()) {
        // Above the slot the refusal is about, else above the cursor.
        const TScheduleSlot &at = FUnRedo->RefusedSlot();
        int w = 0, p = 0, col = Col(), row = Row();
        if (FCellData->FindCellIndexes(at.SectionPeriodId, at.WeeklyId, w, p))
            MapCell(w, p, col, row);
        if (col >= 0 && row >= 0)
            ShowHint(col, row, message);
        else
            FLastHint = message;
    }
    AfterChange();
    TimetableChanged();
    return done;
}

bool TScheduleGrid::FocusVisible() const
{
    return FGridUI->FocusFrameOn();
}

void TScheduleGrid::RefreshAfterChange(bool focusVisible)
{
    FGridUI->SetFocusFrameOn(focusVisible);
    HideImagesByTag(1);
    HideImagesByTag(2);
    FGridUI->RefreshCells();
}

void TScheduleGrid::PutPicture(int weekdayIndex, int periodIndex, int kind, int tag)
{
    int col = 0, row = 0;
    MapCell(weekdayIndex, periodIndex, col, row);
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    AddImageFromResource(SchedulePicture::Name(kind), col, row, 2, 2, tag, 24);
}

// ---- hints and cells --------------------------------------------------------------------

void TScheduleGrid::ShowHint(int col, int row, const QString &text)
{
    FLastHint = text;
    FGridUI->ShowHintAt(col, row, text);
}

void TScheduleGrid::HideHint()
{
    FGridUI->HideHint();
}

bool TScheduleGrid::IsDataCell(int col, int row) const
{
    return col >= FixedCols() && row >= FixedRows() && col < ColCount() && row < RowCount() &&
           FGridUI->IsDataRow(row);
}

// ---- mouse -----------------------------------------------------------------------------

void TScheduleGrid::HandleClick(const QPoint &pos, int action)
{
    if (!FDragAccept)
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
            HandleHeaderClick(w, p, pos);
        return;
    }
    if (!FGridUI->IsDataRow(row))
        return;
    FGridUI->SetFocusFrameOn(FGridUI->IsTeachingPeriod(p));
    PlaceAt(w, p, action);
}

void TScheduleGrid::HandleHeaderClick(int weekdayIndex, int periodIndex, const QPoint &pos)
{
    const int f = FixedCols(), r = FixedRows();
    bool edited = false;
    if (weekdayIndex == 0 && periodIndex == 0) {
        if (!IsImageAt(pos.x(), pos.y()))
            return;
        if (FCellData->SetLockState(ObjectId, !FLocked) && OnLockChanged)
            OnLockChanged(this);
        return;
    }
    if (weekdayIndex < f && periodIndex > 0) {
        if (weekdayIndex >= 1)
            edited = FGridUI->EditPeriod(periodIndex);
    } else if (periodIndex < r && weekdayIndex > 0) {
        if (weekdayIndex >= 2)
            edited = FGridUI->EditWeekday(weekdayIndex);
    }
    if (edited && OnHeaderEdited)
        OnHeaderEdited(this);
}

void TScheduleGrid::mousePressEvent(QMouseEvent *event)
{
    FHintText.clear();
    FHoverCol = FHoverRow = -1;
    FDragAccept = false;
    FDragging = false;
    FPressed = event->button() == Qt::LeftButton;
    FPressPos = event->position().toPoint();
    FDragSource = QPoint(-1, -1);
    int col = -1, row = -1;
    if (FPressed && MouseToCell(FPressPos, col, row) && IsDataCell(col, row)) {
        int w = 0, p = 0;
        MapCell(col, row, w, p);
        if (FGridUI->IsTeachingPeriod(p)) {
            FDragSource = QPoint(col, row);
            FGridUI->SetFocusFrameOn(true);
        }
    }
    TMCStringGrid::mousePressEvent(event);
}

void TScheduleGrid::mouseMoveEvent(QMouseEvent *event)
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
    if (col < FixedCols() || row < FixedRows()) {
        setCursor(Qt::PointingHandCursor);
        if (!FDragging)
            return;
    }
    if (FDragging && FGridUI->FocusFrameOn()) {
        FHoverCol = col;
        FHoverRow = row;
        if (QPoint(col, row) == FDragSource) {
            FDragAccept = false;
            FHintText.clear();
            HideHint();
        } else if (IsDataCell(col, row)) {
            int sw = 0, sp = 0, dw = 0, dp = 0;
            MapCell(FDragSource.x(), FDragSource.y(), sw, sp);
            MapCell(col, row, dw, dp);
            CheckMoveAt(sw, sp, dw, dp);
            // Above the dragged cell.
            if (!FHintText.isEmpty())
                ShowHint(FDragSource.x(), FDragSource.y(), FHintText);
            else
                HideHint();
        } else {
            FDragAccept = false;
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

void TScheduleGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool wasPressed = FPressed;
    FPressed = false;
    if (FDragging) {
        int col = -1, row = -1;
        // A drop is taken only where the hovered test allowed it.
        if (FDragAccept && MouseToCell(pos, col, row) && IsDataCell(col, row) &&
            QPoint(col, row) != FDragSource && QPoint(col, row) == QPoint(FHoverCol, FHoverRow)) {
            SwapCells(FDragSource, QPoint(col, row));
            AfterChange();
            TimetableChanged();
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

void TScheduleGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TMCStringGrid::mouseDoubleClickEvent(event);
        return;
    }
    FPressed = false;
    HandleClick(event->position().toPoint(), 2);
}

void TScheduleGrid::EndDrag()
{
    if (FDragAccept)
        HideHint();
    FHintText.clear();
    FDragAccept = false;
    FDragging = false;
    FDragSource = QPoint(-1, -1);
    FHoverCol = FHoverRow = -1;
    viewport()->update();
}

void TScheduleGrid::leaveEvent(QEvent *event)
{
    if (!FDragging) {
        HideHint();
        FDragAccept = false;
        FHoverCol = FHoverRow = -1;
        viewport()->update();
    }
    TMCStringGrid::leaveEvent(event);
}

// ---- keys and wheel -----------------------------------------------------------------

bool TScheduleGrid::IsPeriodKey(int key) const
{
    return FGridUI->DateCol() ? key == Qt::Key_Up || key == Qt::Key_Down
                              : key == Qt::Key_Left || key == Qt::Key_Right;
}

void TScheduleGrid::StepAlongPeriods(int step)
{
    int col = Col(), row = Row();
    if (col < 0 || row < 0)
        return;
    const bool vertical = FGridUI->DateCol();
    for (;;) {
        (vertical ? row : col) += step;
        if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount() ||
            !FGridUI->IsDataRow(row))
            return;
        if (vertical ? RowHidden(row) : ColHidden(col))
            continue;
        int w = 0, p = 0;
        MapCell(col, row, w, p);
        if (FGridUI->IsTeachingPeriod(p))
            break;
    }
    SetCurrentCell(col, row);
    FGridUI->SetFocusFrameOn(true);
    viewport()->update();
}

void TScheduleGrid::keyPressEvent(QKeyEvent *event)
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
    // Space acts on release.
    if (event->key() == Qt::Key_Space)
        return;
    if (IsPeriodKey(event->key()) && event->modifiers() == Qt::NoModifier) {
        const bool forward = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
        StepAlongPeriods(forward ? 1 : -1);
        return;
    }
    TMCStringGrid::keyPressEvent(event);
}

void TScheduleGrid::keyReleaseEvent(QKeyEvent *event)
{
    if (IsDataCell(Col(), Row()) && !event->isAutoRepeat()) {
        int w = 0, p = 0;
        MapCell(Col(), Row(), w, p);
        if (event->key() == Qt::Key_Space) {
            PlaceAt(w, p, 2);
            return;
        }
        // Whatever moved the cursor, it never rests on a break.
        if (IsPeriodKey(event->key()) && !FGridUI->IsTeachingPeriod(p))
            StepAlongPeriods(event->key() == Qt::Key_Down || event->key() == Qt::Key_Right ? 1 : -1);
    }
    TMCStringGrid::keyReleaseEvent(event);
}

void TScheduleGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0 && IsDataCell(Col(), Row()))
        StepAlongPeriods(delta < 0 ? 1 : -1);
    event->accept();
}

void TScheduleGrid::resizeEvent(QResizeEvent *event)
{
    TMCStringGrid::resizeEvent(event);
    if (ColCount() > 0 && !FCellData->PeriodRows().isEmpty())
        UpdateLayout();
}

// ---- painting ------------------------------------------------------------------------

void TScheduleGrid::DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    const QString text = Cells(ACol, ARow);
    if (ACol < FixedCols() || ARow < FixedRows()) {
        DrawGradientBackground(painter, ARect);
        DrawRaisedFrame(painter, ARect);
        if (ACol < FixedCols()) {
            FGridUI->DrawFixedColText(painter, ARow, ARect, text);
        } else {
            painter.save();
            painter.setPen(Qt::black);
            painter.drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, text);
            painter.restore();
        }
        return;
    }
    if (FGridUI->IsDataRow(ARow)) {
        FGridUI->DrawDataCell(painter, ACol, ARow, FDragAccept, text, ARect, FHoverCol, FHoverRow);
        painter.save();
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawLine(ARect.topRight(), ARect.bottomRight());
        painter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
        painter.restore();
        if (ACol == Col() && ARow == Row())
            FGridUI->DrawFocus(painter, ACol, ARow, ARect);
        return;
    }
    if (!FGridUI->DrawTotals(painter, ACol, ARow, text, ARect))
        TMCStringGrid::DrawCell(painter, ACol, ARow, ARect, AState);
}

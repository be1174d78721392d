/*
 * Shows one week as a grid and turns clicks, drags and undo steps into changes of the timetable. A
 * change is checked by the cell data, compared with the stored rows, made in memory and then
 * written; if the write fails, memory is put back, and a change that holds can be recorded for
 * undo. The comparison and the write touch the database in the fixed and scheduled modes alone; in
 * other modes changes stay in memory. The core comes from outside and must be set before lessons
 * can be placed or swapped. Screen columns and rows differ from weekday and period indexes, and
 * MapCell converts between them.
 */
#include "grids/schedule/ScheduleGrid.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "grids/schedule/ScheduleGridUnRedo.h"
#include "shell/session/Lookups.h"

#include <QPainter>
#include <QStringList>
#include <QUndoStack>

namespace
{

// The side of a lesson cell's marker (合班, 跨班, 固排): small enough that
// the text beside or below it keeps its lines.
constexpr int kMarkerSide = 12;

// The lessons a snapshot held; the cell's ids, marks and rule stay.
void RestoreContent(TScheduleGridData &cell, const TScheduleGridData &snapshot)
{
    cell.ClassHoursId = snapshot.ClassHoursId;
    cell.Lessons = snapshot.Lessons;
}

} // namespace

TScheduleGrid::TScheduleGrid(QWidget *parent)
    : TWeekGridControl(parent), FCellData(std::make_unique<TScheduleCellData>()),
      FGridUI(std::make_unique<TScheduleGridUI>())
{
    TControlStyle style;
    style.HintAtSource = true;
    style.HeaderHoverStops = true;
    style.SpaceOnRelease = true;
    AttachWeekUI(FGridUI.get(), style);
    FGridUI->SetCellData(FCellData.get());
    FUnRedo = std::make_unique<TScheduleGridUnRedo>(*this);
    // The cell data knows weekday and period indexes, not screen cells, so it hands its markers to
    // the grid to be placed. Capturing this is sound because the grid owns the cell data that
    // holds the callback.
    FCellData->OnCellImage = [this](int x, int y, int kind, int tag) { PutPicture(x, y, kind, tag); };
    setAccessibleName(QStringLiteral("课表"));
}

TScheduleGrid::~TScheduleGrid() = default;

// ---- set-up ------------------------------------------------------------------------

bool TScheduleGrid::BuildLayout()
{
    TSettings::Load();
    const bool weekend = TSettings::GetStr(QStringLiteral("asweektype")) == QLatin1String("weekend");
    // Periods and weekdays must be loaded before the layout is built from them. Without any period
    // no layout is built, and the method returns false.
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
    // The widget's own setting: a hidden or frozen parent must not stick to it.
    const bool updates = !testAttribute(Qt::WA_ForceUpdatesDisabled);
    setUpdatesEnabled(false);
    FGridUI->UpdateSizes();
    setUpdatesEnabled(updates);
}

void TScheduleGrid::SetScheduleCore(TScheduleCore *core)
{
    if (core == FCore)
        return;
    // The pointer is kept here and in the cell data, and both must name the same core: checks run
    // through one, while reads of values and rollbacks run through the other. Neither place takes
    // ownership.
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
    // Set the mode before SetLocked: the lock looks at the mode at the moment of its call and is
    // not worked out again when the mode changes later.
    FCellData->ScheduleMode = mode;
}

void TScheduleGrid::SetLocked(bool locked)
{
    // A temporary swap never writes the timetable, so a lock does not stop it.
    FLocked = locked && FCellData->ScheduleMode != ScheduleMode::TempSwap;
    // The picture follows the requested state, not FLocked, so a temporary swap can show a closed
    // lock and still accept moves. Tag 3 keeps it apart from tags 1 and 2, which are hidden at
    // each refresh.
    if (ColCount() > 0 && RowCount() > 0)
        AddImageFromResource(
            SchedulePicture::Name(locked ? SchedulePicture::Locked : SchedulePicture::Unlock), 0, 0, 2, 2, 3,
            24);
}

// ---- the cursor ----------------------------------------------------------------------

bool TScheduleGrid::GetCurrentClassHoursId(int &lesson) const
{
    // False means there is no cell under the cursor, as on a header. An empty cell gives true with
    // lesson 0, so callers must look at both.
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
    // A slot that is not in this grid leaves the cursor where it was.
    if (!FCellData->FindCellIndexes(sectionPeriodId, weeklyId, w, p))
        return false;
    FGridUI->Locate(w, p);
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
    // True tells PlaceAt that the click is finished. That is so in a temporary swap, which places
    // nothing by click, and when the handler reports no chosen lesson. Without a handler the
    // lesson chosen earlier stays in force and the click goes on.
    if (FCellData->ScheduleMode == ScheduleMode::TempSwap)
        return true;
    if (!OnGetChosenLesson)
        return false;
    int lesson = 0;
    OnGetChosenLesson(this, lesson);
    FCellData->SetChosenLesson(lesson);
    return lesson <= 0;
}

QString TScheduleGrid::ImageHint(const TImageData &image) const
{
    // Pictures in the last row belong to the totals when these are shown. The test for a row above
    // 0 keeps the corner's lock picture from being taken for one when the grid has a single row.
    if (ShowTotals() && image.Row == RowCount() - 1 && image.Row > 0)
        return FStatusHint;
    return SchedulePicture::Hint(image.Name);
}

QString TScheduleGrid::CellHint(int col, int row) const
{
    QString hint = TWeekGridControl::CellHint(col, row);
    int w = 0, p = 0;
    MapCell(col, row, w, p);
    // The slot's note goes on a line of its own below the usual hint, or stands alone when there
    // is no other hint.
    if (const TScheduleGridData *cell = FCellData->GetCellAt(w, p))
        if (const QString note =
                FCellData->SlotNotes.value(ScheduleCellKey(cell->SectionPeriodId, cell->WeeklyId));
            !note.isEmpty())
            hint += (hint.isEmpty() ? QString() : QStringLiteral("\n")) + note;
    return hint;
}

QString TScheduleGrid::LockText() const
{
    return FObjectKind == ScheduleObject::Teacher ? QStringLiteral("该教师课表已锁定，操作被取消")
                                                  : QStringLiteral("该班级课表已锁定，操作被取消");
}

int TScheduleGrid::ClassValueAt(int classId, const TScheduleSlot &slot) const
{
    // Returns 0 for a free cell and also when the core, the class or the slot is unknown;
    // forbidden cells give their negative mark. The callers take it before and after a change to
    // find out what really happened.
    int day = 0, period = 0;
    if (!FCore || classId <= 0 ||
        !FCore->RuleStore().IdsToDayPeriod(slot.WeeklyId, slot.SectionPeriodId, day, period))
        return 0;
    return FCore->Individual().GetGene(classId, day, period);
}

void TScheduleGrid::PlaceAt(int weekdayIndex, int periodIndex, int action)
{
    // CellClick runs first for every action, because it also takes over the chosen lesson.
    if (CellClick(weekdayIndex, periodIndex, action))
        return;
    FDropAllowed = false;
    // Other actions end here: they have updated the chosen lesson and cleared the drop state, but
    // place nothing.
    if (action != 2)
        return;
    // In substitute mode the listeners are told of the action and the timetable is left alone.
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
        // An empty message means there is nothing to add, for instance after a failed write, which
        // the data layer has already reported.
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
    // Puts the lesson in or takes it out; which of the two happened is read from the cell
    // afterwards. The cell data works on its chosen lesson, so the given one takes that place for
    // the duration of the call, and each way out from there restores the former choice.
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
    // Kept for three uses: the comparison with the stored row, the way back after a failed write,
    // and the undo step.
    const int beforeValue = hasClass ? ClassValueAt(classId, slot) : 0;
    const int chosen = FCellData->ChosenLesson();
    FCellData->SetChosenLesson(lesson);
    // Once the checks let the lesson in or out, the stored cell must still be
    // what this grid shows. What the change does to the week (orders of days
    // to come among it) is the week gate's question when it is written.
    if (hasClass) {
        QString refusal;
        // CheckPlaceLesson returns true for a refusal. In that case the database is not asked, and
        // PlaceChosenLesson below supplies the message for the user.
        if (!FCellData->CheckPlaceLesson(*cell, refusal) &&
            !StoredCellsCurrent(classId, {slot}, {beforeValue}, message)) {
            FCellData->SetChosenLesson(chosen);
            return false;
        }
    }
    TScheduleGridData before, after;
    int sectionPeriodId = 0;
    const bool changed =
        FCellData->PlaceChosenLesson(weekdayIndex, periodIndex, sectionPeriodId, before, after, message);
    FCellData->SetChosenLesson(chosen);
    if (!changed || !hasClass)
        return false;
    const int afterValue = ClassValueAt(classId, slot);
    // If lesson 12 now stands in the cell, 12 is written as the new lesson and 0 as the old; if it
    // does not, it was taken out, and 0 is written as new and 12 as old.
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
    // Works on weekday and period indexes. On failure the two lesson outputs are not written, so
    // callers should set them beforehand.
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
    // CanSwapAt returns true for a refusal, with the reason in message. False without accept also
    // stops the swap: the move is not refused, but it is no valid drop either.
    if (FCellData->CanSwapAt(srcWeekday, srcPeriod, destWeekday, destPeriod, message, accept) || !accept)
        return false;
    message.clear();
    int classId = 0;
    // One of the cells may be free. With 0 in the source and 8 in the target, lesson 8 tells the
    // class; if neither holds a lesson, the class lookup decides whether to go on.
    const int known = src->ClassHoursId > 0 ? src->ClassHoursId : dest->ClassHoursId;
    if (!FCore->RuleStore().TryGetLessonClass(known, classId))
        return false;
    const TScheduleSlot a{src->SectionPeriodId, src->WeeklyId};
    const TScheduleSlot b{dest->SectionPeriodId, dest->WeeklyId};
    // Both values are read before SwapAt, because the comparison with the stored rows and the
    // rollback need the state as it was.
    const QList<int> beforeValues{ClassValueAt(classId, a), ClassValueAt(classId, b)};
    if (!StoredCellsCurrent(classId, {a, b}, beforeValues, message))
        return false;
    int sp = 0, dp = 0, sw = 0, dw = 0, sl = 0, dl = 0;
    TScheduleGridData srcBefore, destBefore;
    if (!FCellData->SwapAt(srcWeekday, srcPeriod, destWeekday, destPeriod, sp, dp, sw, dw, sl, dl, srcBefore,
                           destBefore))
        return false;
    const QList<int> afterValues{ClassValueAt(classId, a), ClassValueAt(classId, b)};
    // The class is the moved lesson's (or the other one's when none moved).
    const int newLesson = sl > 0 ? sl : known;
    if (!WriteChange(2, ScheduleAction::Swap, a, b, newLesson, dl)) {
        // Both cells go back, in the timetable and on the screen, since a swap undone on one side
        // would double or lose a lesson.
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

bool TScheduleGrid::StoredCellsCurrent(int classId, const QList<TScheduleSlot> &slotList,
                                       const QList<int> &values, QString &message)
{
    // Stops a change based on an outdated view: when another window has altered one of the slots,
    // the message names that slot and asks for a refresh.
    int differing = -1;
    if (StoredCellsMatch(classId, slotList, values, differing))
        return true;
    // When the rows could not be read, the index is 0 and the first slot is named. The bounds keep
    // the index inside the list.
    const TScheduleSlot &at = slotList.value(qBound(0, differing, int(slotList.size()) - 1));
    message = QStringLiteral("【%1】已在其他窗口修改，请刷新后再操作，操作被取消")
                  .arg(FCellData->GetSlotCaption(at.SectionPeriodId, at.WeeklyId));
    return false;
}

bool TScheduleGrid::WriteChange(int cellCount, int action, const TScheduleSlot &a, const TScheduleSlot &b,
                                int newLesson, int oldLesson)
{
    const int mode = FCellData->ScheduleMode;
    // Modes without stored rows report success, so the caller keeps the change in memory and goes
    // on as after a write.
    if (mode != ScheduleMode::Fixed && mode != ScheduleMode::Scheduled)
        return true;
    // The data layer shows its own message when the write fails.
    if (!FCellData->SaveCellChange(cellCount, action, a.SectionPeriodId, a.WeeklyId, b.SectionPeriodId,
                                   b.WeeklyId, newLesson, oldLesson))
        return false;
    // Sent after the write has succeeded, so that views reading again find the new rows.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    return true;
}

bool TScheduleGrid::StoredCellsMatch(int classId, const QList<TScheduleSlot> &slotList,
                                     const QList<int> &values, int &firstDiffering)
{
    firstDiffering = -1;
    const int mode = FCellData->ScheduleMode;
    // The mode itself serves as schedule_type in the query below, so the values of these two modes
    // must stay equal to the stored types. Other modes have nothing to compare and count as
    // matching.
    if (mode != ScheduleMode::Fixed && mode != ScheduleMode::Scheduled)
        return true;
    QStringList slotWhere;
    for (const TScheduleSlot &s : slotList)
        slotWhere << QStringLiteral("(section_period_id=%1 and weekly_id=%2)")
                         .arg(s.SectionPeriodId)
                         .arg(s.WeeklyId);
    TRemoteApi api;
    api.ClearQuery();
    // Two slots give "(section_period_id=3 and weekly_id=1) or (section_period_id=4 and
    // weekly_id=1)". The brackets around the whole list are needed because "and" binds tighter
    // than "or": without them the second slot would match rows of other classes and types.
    api.AddQueryWhere(QStringLiteral("schedule_type=%1 and class_id=%2 and (%3)")
                          .arg(mode)
                          .arg(classId)
                          .arg(slotWhere.join(QStringLiteral(" or "))));
    api.AddQueryModel(QStringLiteral("course.timetable"));
    api.AddQueryFields(QStringLiteral("section_period_id,weekly_id,class_hours_id"));
    TQMemTable rows;
    QString msg;
    // Set before the query so that a failed read counts as a difference at the first slot; a
    // change must not go ahead on unread rows.
    firstDiffering = 0;
    if (!api.Query({&rows}, msg, false))
        return false;
    const int periodField = rows.FieldIndex(QStringLiteral("section_period_id"));
    const int weeklyField = rows.FieldIndex(QStringLiteral("weekly_id"));
    const int lessonField = rows.FieldIndex(QStringLiteral("class_hours_id"));
    for (int i = 0; i < slotList.size(); ++i) {
        // A slot without a row counts as 0, the same as an empty cell. If several rows share the
        // slot, the last one read decides.
        int stored = 0;
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.RowValue(r, periodField).toInt() == slotList[i].SectionPeriodId &&
                rows.RowValue(r, weeklyField).toInt() == slotList[i].WeeklyId)
                stored = qMax(0, rows.RowValue(r, lessonField).toInt());
        // Negative values are raised to 0 on both sides, because a forbidden mark is not a lesson:
        // -1 in memory and no stored row are equal, while 12 in memory and no row differ.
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
    // Both results are cleared first, so the answer for the cell the drag passed before cannot
    // remain. Afterwards either the hint holds the refusal or FDropAllowed says whether the cell
    // takes the drop; both may stay empty.
    FHintText.clear();
    FDropAllowed = false;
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
    FDropAllowed = accept;
}

bool TScheduleGrid::SwapCells(const QPoint &sourceCell, const QPoint &destCell)
{
    int sw = 0, sp = 0, dw = 0, dp = 0;
    MapCell(sourceCell.x(), sourceCell.y(), sw, sp);
    MapCell(destCell.x(), destCell.y(), dw, dp);
    // A move may split a block: allowed, and said once it stands.
    int classId = 0;
    const TScheduleGridData *from = FCellData->GetCellAt(sw, sp);
    const TScheduleGridData *to = FCellData->GetCellAt(dw, dp);
    if (FCore && from && to)
        FCore->RuleStore().TryGetLessonClass(from->ClassHoursId > 0 ? from->ClassHoursId : to->ClassHoursId,
                                             classId);
    // Taken before the swap, so that SplitBlocksNote can compare and report the blocks this move
    // has split, not those missing before.
    const QMap<int, int> blocksBefore = MissingBlocks(ScheduleObject::Class, classId);
    QString message;
    int sl = 0, dl = 0;
    const bool swapped = SwapLessons(sw, sp, dw, dp, true, message, &sl, &dl);
    if (swapped) {
        FGridUI->Locate(dw, dp);
        AfterLocate(dw, dp);
        const TScheduleGridData *src = FCellData->GetCellAt(sw, sp);
        const TScheduleGridData *dest = FCellData->GetCellAt(dw, dp);
        // The handler runs after the cursor has moved and before the refresh below, so whatever it
        // changes is drawn as well.
        if (OnSwapped && src && dest)
            OnSwapped(this, src->SectionPeriodId, src->WeeklyId, sl, dest->SectionPeriodId, dest->WeeklyId,
                      dl);
    } else if (!message.isEmpty()) {
        // A refusal is shown at the source cell, where the lesson still is; the note about a split
        // block goes to the target.
        ShowHint(sourceCell.x(), sourceCell.y(), message);
    }
    RefreshAfterChange(true);
    viewport()->update();
    // The view may have taken the swap back.
    const QString split = swapped ? SplitBlocksNote(classId, blocksBefore) : QString();
    if (!split.isEmpty())
        ShowHint(destCell.x(), destCell.y(), split);
    return swapped;
}

QUndoStack &TScheduleGrid::UndoStack() const
{
    return FUnRedo->Stack();
}

bool TScheduleGrid::UndoRedo(bool undo)
{
    QString message;
    const bool done = undo ? FUnRedo->Undo(message) : FUnRedo->Redo(message);
    // The commands change the timetable without passing through RefreshAfterChange, so the markers
    // and cells are renewed here.
    if (done) {
        HideImagesByTag(1);
        HideImagesByTag(2);
        FGridUI->RefreshCells();
    } else if (!message.isEmpty()) {
        const TScheduleSlot &at = FUnRedo->RefusedSlot();
        int w = 0, p = 0;
        ShowRefusal(FCellData->FindCellIndexes(at.SectionPeriodId, at.WeeklyId, w, p), w, p, message);
    }
    // Both handlers are called even when the step was refused or there was none, so listeners must
    // not take the call as proof of a change.
    AfterChange();
    TimetableChanged();
    return done;
}

void TScheduleGrid::RefreshAfterChange(bool focusVisible)
{
    FGridUI->SetFocusFrameOn(focusVisible);
    // The markers go before the cells are refreshed, so that none stays on a cell whose lesson has
    // left. The corner's lock has tag 3 and is not affected.
    HideImagesByTag(1);
    HideImagesByTag(2);
    FGridUI->RefreshCells();
}

void TScheduleGrid::PutPicture(int weekdayIndex, int periodIndex, int kind, int tag)
{
    int col = 0, row = 0;
    MapCell(weekdayIndex, periodIndex, col, row);
    // A slot that maps outside the present layout is passed over, as its picture would have no
    // cell.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    // A marker keeps to its corner; the text goes beside or below it.
    AddImageFromResource(SchedulePicture::Name(kind), col, row, 1, 1, tag, kMarkerSide);
}

// ---- the control's hooks -----------------------------------------------------------

void TScheduleGrid::ActOnCell(int weekdayIndex, int periodIndex, int action)
{
    PlaceAt(weekdayIndex, periodIndex, action);
}

void TScheduleGrid::CheckDropAt(int col, int row)
{
    // The source was remembered in screen cells when the drag began, so both ends are mapped
    // before the check.
    int sw = 0, sp = 0, dw = 0, dp = 0;
    MapCell(FDragSource.x(), FDragSource.y(), sw, sp);
    MapCell(col, row, dw, dp);
    CheckMoveAt(sw, sp, dw, dp);
}

void TScheduleGrid::DropCell(const QPoint &sourceCell, const QPoint &destCell)
{
    // The result is not looked at: the handlers below are told after a refused drop as well.
    SwapCells(sourceCell, destCell);
    AfterChange();
    TimetableChanged();
}

void TScheduleGrid::CellClicked()
{
    if (OnCellClick)
        OnCellClick(this);
}

void TScheduleGrid::CornerClicked(const QPoint &pos)
{
    // A click in the corner beside the lock picture does nothing.
    if (!IsImageAt(pos.x(), pos.y()))
        return;
    // Asks the cell data to store the opposite state. FLocked and the picture keep their old state
    // until SetLocked is called, so the handler is told only when the new state was accepted.
    if (FCellData->SetLockState(ObjectId, !FLocked) && OnLockChanged)
        OnLockChanged(this);
}

void TScheduleGrid::HeaderEdited()
{
    if (OnHeaderEdited)
        OnHeaderEdited(this);
}

void TScheduleGrid::resizeEvent(QResizeEvent *event)
{
    TMCStringGrid::resizeEvent(event);
    // A resize can arrive before the grid has columns or periods; there is nothing to size until
    // BuildLayout has run.
    if (ColCount() > 0 && !FCellData->PeriodRows().isEmpty())
        UpdateLayout();
}

// ---- painting ------------------------------------------------------------------------

void TScheduleGrid::DrawDataCell(QPainter &painter, int col, int row, const QRect &rect, const QString &text)
{
    // FDropAllowed carries the answer of the latest drag check into the painting, together with
    // the hovered cell.
    FGridUI->DrawDataCell(painter, col, row, FDropAllowed, text, rect, FHoverCol, FHoverRow);
}

/*
 * Connects the user's clicks, drags and undo requests to the cell store, the layout object and the
 * history. A change is made in the store first, then handed to the kind's writer, and enters the
 * history only once the writer accepts it; a failed write puts the old records back. Grid columns
 * and rows are turned into weekday and period indexes by MapCell, while the writer and the history
 * address slots by their ids. LoadAndBuild has to succeed before there are cells to work on.
 */
#include "grids/course/CourseGrid.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridUI.h"
#include "grids/course/CourseGridUnRedo.h"
#include "shell/session/Lookups.h"

#include <QPainter>
#include <QUndoStack>

TCourseGrid::TCourseGrid(QWidget *parent)
    : TWeekGridControl(parent), FCellData(std::make_unique<TCourseCellData>()),
      FGridUI(std::make_unique<TCourseGridUI>())
{
    AttachWeekUI(FGridUI.get(), {});
    FGridUI->SetCellData(FCellData.get());
    FUnRedo = std::make_unique<TCourseGridUnRedo>(*this);
    setAccessibleName(QStringLiteral("时段规则表"));
}

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares those classes.
TCourseGrid::~TCourseGrid() = default;

bool TCourseGrid::LoadAndBuild()
{
    TSettings::Load();
    const bool weekend = TSettings::GetStr(QStringLiteral("asweektype")) == QLatin1String("weekend");
    FCellData->LoadPeriods();
    FCellData->LoadWeekdays(weekend);
    // Leaves before BuildLayout, so an earlier layout stays in place when no periods were loaded.
    if (FCellData->Periods().RecordCount() <= 0)
        return false;
    // Only the exact value "datecol" puts weekdays in columns; any other setting, an empty one
    // included, puts them in rows.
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

void TCourseGrid::SetTotalRowText(const QString &text)
{
    FGridUI->SetSummaryText(text);
}

bool TCourseGrid::GetCurrentCell(TCourseGridData &rec) const
{
    // Without a current column and row there is nothing to map, and the record is left untouched.
    if (Col() < 0 || Row() < 0)
        return false;
    int w = 0, p = 0;
    MapCell(Col(), Row(), w, p);
    return FCellData->GetCellByIndex(w, p, rec);
}

bool TCourseGrid::LocateCell(int sectionPeriodId, int weeklyId)
{
    int p = 0, w = 0;
    // Mind the order: IdsToIndexes fills the period before the weekday, while Locate takes the
    // weekday first. Both are plain ints, so the compiler would not notice a mix-up.
    if (!FCellData->IdsToIndexes(sectionPeriodId, weeklyId, p, w))
        return false;
    FGridUI->Locate(w, p);
    AfterLocate();
    return true;
}

QUndoStack &TCourseGrid::UndoStack() const
{
    return FUnRedo->Stack();
}

void TCourseGrid::RefreshAfterChange(bool focusVisible)
{
    FGridUI->SetFocusFrameOn(focusVisible);
    if (!focusVisible)
        HideImagesByTag(1);
    FGridUI->RefreshCellTexts();
}

// The default writer accepts everything, so a kind that does not override it changes only the
// cells in memory.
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
    // Reached only after the writer accepted the cells, so other views are not told of a change
    // that was not stored.
    if (FNotifyOnWrite)
        NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    return true;
}

// ---- changes -------------------------------------------------------------------

void TCourseGrid::ToggleAt(int weekdayIndex, int periodIndex, int action)
{
    // The kind sees the click before anything else happens, single clicks included, and can end it
    // here.
    if (CellClick(weekdayIndex, periodIndex, action))
        return;
    FDropAllowed = false;
    if (action != 2)
        return;
    QString message;
    TCourseGridData after, before;
    int sectionPeriodId = 0, weeklyId = 0;
    if (!FCellData->ToggleCell(weekdayIndex, periodIndex, message, after, before, sectionPeriodId)) {
        if (!message.isEmpty()) {
            int col = 0, row = 0;
            // MapCell is used in the opposite direction here, from indexes back to the grid column
            // and row the hint needs.
            MapCell(weekdayIndex, periodIndex, col, row);
            ShowHint(col, row, message);
        }
        return;
    }
    // The store already holds the toggled record at this point, so a failed lookup must put the
    // old one back before leaving.
    if (!FCellData->IndexToWeekday(weekdayIndex, weeklyId)) {
        FCellData->StoreCell(sectionPeriodId, before.weekly_id, before);
        return;
    }
    // Both records need the slot's ids, because RestoreCell finds the slot by the ids inside the
    // record it is given.
    before.section_period_id = after.section_period_id = sectionPeriodId;
    before.weekly_id = after.weekly_id = weeklyId;
    // Written before PushToggle, so undo never meets a change the writer turned down. After a
    // failure neither AfterChange nor OnMarksChanged runs, unlike a failed drop.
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
    // Starts from the present state because CheckMove leaves it alone when the drag source has no
    // record.
    bool allowed = FDropAllowed;
    QString message;
    FCellData->CheckMove(TCellIndex{sw, sp}, TCellIndex{dw, dp}, allowed, message);
    FDropAllowed = allowed;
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
    if (FCellData->MoveCell(TCellIndex{sw, sp}, TCellIndex{dw, dp}, sourceBefore, destBefore, sourceIds,
                            destIds)) {
        TCourseGridData sourceAfter, destAfter;
        // MoveCell hands back only the earlier records, so the new ones are read from the store
        // for the writer and for redo.
        FCellData->GetCellByKey(sourceIds.section_period_id, sourceIds.weekly_id, sourceAfter);
        FCellData->GetCellByKey(destIds.section_period_id, destIds.weekly_id, destAfter);
        sourceBefore.section_period_id = sourceIds.section_period_id;
        sourceBefore.weekly_id = sourceIds.weekly_id;
        destBefore.section_period_id = destIds.section_period_id;
        destBefore.weekly_id = destIds.weekly_id;
        // Both slots go to the writer in one call, so the move is accepted or rolled back as a
        // whole. The cursor follows the mark only on success.
        if (WriteCells({sourceAfter, destAfter}, 2, 2)) {
            FGridUI->Locate(dw, dp);
            FUnRedo->PushMove(sourceBefore, destBefore, sourceAfter, destAfter);
            moved = true;
        } else {
            FCellData->StoreCell(sourceIds.section_period_id, sourceIds.weekly_id, sourceBefore);
            FCellData->StoreCell(destIds.section_period_id, destIds.weekly_id, destBefore);
        }
    }
    // Runs after refused and failed moves too, so the texts again match the store.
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
        const TCourseGridData &at = FUnRedo->RefusedCell();
        int p = 0, w = 0;
        ShowRefusal(FCellData->IdsToIndexes(at.section_period_id, at.weekly_id, p, w), w, p, message);
    }
    AfterChange();
    MarksChanged();
    return done;
}

bool TCourseGrid::RestoreCell(const TCourseGridData &rec)
{
    // The record is stored even if the cursor cannot be placed; the result tells only about the
    // cursor.
    FCellData->StoreCell(rec.section_period_id, rec.weekly_id, rec);
    return LocateCell(rec.section_period_id, rec.weekly_id);
}

void TCourseGrid::RestoreMove(const TCourseGridData &sourceRec, const TCourseGridData &destRec,
                              bool locateSource)
{
    // Both slots are stored before the cursor moves, since LocateCell calls AfterLocate and a
    // kind's override should find the finished state there.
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

// ---- the control's hooks ----------------------------------------------------------

void TCourseGrid::ActOnCell(int weekdayIndex, int periodIndex, int action)
{
    ToggleAt(weekdayIndex, periodIndex, action);
}

void TCourseGrid::CheckDropAt(int col, int row)
{
    CheckMoveAt(col, row);
}

void TCourseGrid::DropCell(const QPoint &sourceCell, const QPoint &destCell)
{
    // The result is ignored on purpose of the two calls below, which follow every drop, moved or
    // not.
    MoveMark(sourceCell, destCell);
    AfterChange();
    MarksChanged();
}

void TCourseGrid::CellClicked()
{
    if (OnCellClick)
        OnCellClick(this);
}

void TCourseGrid::HeaderEdited()
{
    if (OnHeaderEdited)
        OnHeaderEdited(this);
}

void TCourseGrid::resizeEvent(QResizeEvent *event)
{
    TMCStringGrid::resizeEvent(event);
    // A resize can arrive before LoadAndBuild, when there are no columns or periods to size.
    if (ColCount() > 0 && FCellData->Periods().RecordCount() > 0)
        UpdateLayout();
}

// ---- painting --------------------------------------------------------------------

void TCourseGrid::DrawDataCell(QPainter &painter, int col, int row, const QRect &rect, const QString &text)
{
    FGridUI->DrawRuleCell(painter, col, row, FDropAllowed, text, rect, FHoverRow, FHoverCol);
}

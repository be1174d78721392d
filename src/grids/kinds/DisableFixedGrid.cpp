/*
 * Shows and edits the marks of one rule: the base grid draws the cells, the data object reads and
 * writes the lines, and this class joins them through the current rule id, line model and key
 * field. A load builds the layout, then applies the school-wide marks and after them the object's
 * own. An edit runs the other way, from the brush set by a click to the data object's writer. The
 * rule source has to be bound before a rule is selected, since stored lines are looked up by its
 * model and key field.
 */
#include "grids/kinds/DisableFixedGrid.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGridUI.h"
#include "grids/kinds/CourseDisableFixedData.h"
#include "grids/launch/ToolDialogLaunchers.h"

TDisableFixedGrid::TDisableFixedGrid(QWidget *parent)
    : TCourseGrid(parent), FData(std::make_unique<TCourseDisableFixedData>())
{
    GetCellData().SetKindCode(CourseGridKind::DisableFixed);
    GetCellData().LoadCourses();
    FData->SetCellData(&GetCellData());
    setAccessibleName(QStringLiteral("禁排固排表"));
}

// Defined here, where the data class is complete; the header only forward-declares it and the
// unique_ptr must be able to delete it.
TDisableFixedGrid::~TDisableFixedGrid() = default;

// The rule kind has no field of its own: SetRuleSource puts it into the cell store as the object
// code, and it is read back from there.
int TDisableFixedGrid::DisableType() const
{
    return GetCellData().ObjectCode();
}

void TDisableFixedGrid::SetRuleSource(const QString &lineModel, const QString &keyField,
                                      const QString &kindCaption, int disableType)
{
    GetCellData().SetObjectCode(disableType);
    FLineModel = lineModel;
    FKeyField = keyField;
    FKindCaption = kindCaption;
    UndoRedo(true);
    LoadMarks(FRuleId);
}

void TDisableFixedGrid::SelectObject(int ruleId, const QString &caption)
{
    FRuleId = ruleId;
    FObjectCaption = caption;
    Reload();
}

void TDisableFixedGrid::Reload()
{
    LoadMarks(FRuleId);
    SetTitle(FObjectCaption);
    // The old commands describe cells from before this load. They go before AfterChange, so that
    // an OnChange handler setting undo buttons finds the history already empty.
    ClearUndo();
    AfterChange();
}

void TDisableFixedGrid::ReloadKeepingHistory()
{
    LoadMarks(FRuleId);
    SetTitle(FObjectCaption);
    AfterChange();
}

// Without a layout nothing further is done. When only the lines cannot be loaded, the rebuilt
// cells are still refreshed, but no marks are applied to them.
void TDisableFixedGrid::LoadMarks(int ruleId)
{
    if (!LoadAndBuild())
        return;
    UpdateLayout();
    if (FData->LoadLines(ruleId)) {
        FData->ApplySchoolMarks();
        FData->ApplyObjectMarks();
    }
    RefreshAfterChange(false);
}

// Any state but Same is treated alike: the reload replaces the cells and drops the history.
bool TDisableFixedGrid::SyncWithStored()
{
    using State = TCourseDisableFixedData::TStoredState;
    const State state = FData->CompareStoredMarks(FLineModel, FKeyField, FRuleId);
    if (state == State::Same)
        return true;
    // Another window changed or deleted the rule: what is stored wins.
    Reload();
    return false;
}

bool TDisableFixedGrid::SaveChanges()
{
    if (FRuleId <= 0)
        return false;
    const bool same = SyncWithStored();
    UpdateLayout();
    return same;
}

// Asks for the rule's own lines instead of counting marked cells, because school-wide marks stand
// in the cells too.
bool TDisableFixedGrid::HasMarks()
{
    return FData->HasLines(FLineModel, FKeyField, FRuleId);
}

void TDisableFixedGrid::ClearObjectRules()
{
    if (FRuleId <= 0)
        return;
    // Both texts go into one arg call, so a "%1" inside the title stays text.
    if (ConfirmDeclined(QStringLiteral("是否确认该%1[%2]所有禁排?").arg(FKindCaption, Title()), 0))
        return;
    if (FData->ClearLines(FLineModel, FKeyField, FRuleId))
        Reload();
}

// The dialog gets the rule kind, not the current rule, so no rule has to be chosen. The shown rule
// may be among those cleared, hence the reload.
void TDisableFixedGrid::ShowClearRulesDialog()
{
    if (ShowClearDisableDialog(DisableType()))
        Reload();
}

void TDisableFixedGrid::CopyRulesToObjects()
{
    if (FRuleId <= 0)
        return;
    // Synchronised before the check and the question, so that the user decides on the marks as
    // they are stored.
    SyncWithStored();
    if (!HasMarks()) {
        ShowMessageBox(QStringLiteral("该%1[%2]无禁排，操作被取消").arg(FKindCaption, Title()));
        return;
    }
    if (ConfirmDeclined(
            QStringLiteral("是否确认该%1[%2]所有禁排复制到其它%3?").arg(FKindCaption, Title(), FKindCaption),
            0))
        return;
    ShowCopyDisableGroupDialog(FRuleId, DisableType(), Title());
}

bool TDisableFixedGrid::ShowBatchAddSections()
{
    if (FRuleId <= 0)
        return false;
    const bool added = ShowBatchAddSectionDialog(FRuleId);
    // The dialog wrote lines the cells do not hold yet.
    if (added)
        Reload();
    return added;
}

bool TDisableFixedGrid::DeleteRules(TQMemTable &ruleList)
{
    return FData->DeleteRules(ruleList);
}

void TDisableFixedGrid::AfterChange()
{
    if (ShowTotals())
        GetGridUI().ShowFreeSlotSummary();
    if (OnChange)
        OnChange(this);
}

bool TDisableFixedGrid::AfterCellChange(const QList<TCourseGridData> &cells, int reason, int clickMoveType,
                                        QString &message)
{
    if (FRuleId <= 0 || cells.isEmpty())
        return false;
    // No lines for a rule another window deleted.
    if (!FData->RuleExists(FRuleId)) {
        message = QStringLiteral("该%1[%2]已在其他窗口删除，操作被取消").arg(FKindCaption, Title());
        return false;
    }
    // Only a move with exactly two cells goes to the writer as type 2. Anything else goes as type
    // 1, with the first cell filling both cell parameters.
    if (clickMoveType == 2 && cells.size() == 2) {
        TCourseGridData first = cells.at(0), second = cells.at(1);
        if (reason == 2) {
            // The grid hands over the cells after the move; the writer
            // takes them as they were before it and exchanges the values.
            SwapCellRecords(first, second);
        }
        return FData->SaveCellChange(FLineModel, FKeyField, FRuleId, 2, reason, first, second, message);
    }
    return FData->SaveCellChange(FLineModel, FKeyField, FRuleId, 1, reason, cells.first(), cells.first(),
                                 message);
}

bool TDisableFixedGrid::CellClick(int, int, int)
{
    if (FRuleId <= 0)
        return true;
    // Without a handler the brush stays at 1 with no course name, the plain "禁排" mark.
    int disableType = 1;
    QString courseName;
    if (OnGetDisableType)
        OnGetDisableType(disableType, courseName);
    TCourseCellData &cells = GetCellData();
    cells.ClearBrush();
    cells.SetBrushInt(QStringLiteral("disable_type"), disableType);
    cells.SetBrushString(QStringLiteral("course_name"), courseName);
    return false;
}

bool TDisableFixedGrid::StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering)
{
    return FData->StoredCellsMatch(FLineModel, FKeyField, FRuleId, expected, firstDiffering);
}

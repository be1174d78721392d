/*
 * Shows and edits one group of mutual-exclusion marks, with the line model, rule id and group
 * index together naming the stored lines. Selecting a rule sets these and reloads: layout,
 * school-wide marks, the group's marks, then title and history. Each edit passes AfterCellChange,
 * which refuses it when no rule is chosen, the rule is global or the rule no longer exists, and
 * otherwise has the data object store it at once. Saving therefore only compares, and reloads when
 * the stored lines differ.
 */
#include "grids/kinds/MutexGrid.h"

#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "grids/course/CourseCellData.h"
#include "grids/kinds/CourseMutexData.h"
#include "grids/launch/ToolDialogLaunchers.h"
#include "shell/session/Lookups.h"

namespace
{

// One text for both ways of editing a global rule: a click shows it in a window, a drag returns it
// as the message.
QString GlobalRuleText()
{
    return QStringLiteral("设置全局互斥，不需要设置时段，当前操作被取消");
}

} // namespace

TMutexGrid::TMutexGrid(QWidget *parent) : TCourseGrid(parent), FData(std::make_unique<TCourseMutexData>())
{
    GetCellData().SetKindCode(CourseGridKind::Mutex);
    FData->SetCellData(&GetCellData());
    setAccessibleName(QStringLiteral("互斥时段表"));
}

TMutexGrid::~TMutexGrid() = default;

void TMutexGrid::SetRuleSource(const QString &lineModel, int mutexType)
{
    FLineModel = lineModel;
    FMutexType = mutexType;
    GetCellData().SetObjectCode(mutexType);
    UndoRedo(true);
    LoadMarks();
}

void TMutexGrid::SelectGroup(int ruleId, const QString &caption, int isGlobal, int groupIndex)
{
    FRuleId = ruleId;
    // An index below 1 leaves the kept group as it was, 0 on a new grid. The caption follows the
    // index passed in: "A" with index 2 gives "A", a line break and "节次组2", while with index 0 it
    // stays "A".
    if (groupIndex >= 1)
        FGroupIndex = groupIndex;
    SetCaption(caption, isGlobal, groupIndex);
    Reload();
}

void TMutexGrid::ReloadKeepingHistory(const QString &caption, int isGlobal)
{
    // The kept group index is used again, so the new caption names the same group as before.
    SetCaption(caption, isGlobal, FGroupIndex);
    LoadMarks();
    SetTitle(FCaption);
    AfterChange();
}

void TMutexGrid::SetCaption(const QString &caption, int isGlobal, int groupIndex)
{
    FIsGlobal = isGlobal;
    if (groupIndex >= 1) {
        // One pass, so that a "%" in the caption stays text.
        FCaption =
            QStringLiteral("%1%2节次组%3").arg(caption, QStringLiteral("\n"), QString::number(groupIndex));
    } else {
        FCaption = caption;
    }
}

void TMutexGrid::LoadMarks()
{
    if (!LoadAndBuild())
        return;
    UpdateLayout();
    // Rule and group both narrow the load, so two grids bound to the same rule can each show their
    // own group.
    if (FData->LoadLines(FLineModel, FRuleId, FGroupIndex)) {
        FData->ApplySchoolMarks();
        FData->ApplyMutexMarks();
    }
    RefreshAfterChange(false);
}

void TMutexGrid::Reload()
{
    LoadMarks();
    // Building the layout rewrote the corner cell.
    SetTitle(FCaption);
    ClearUndo();
    AfterChange();
}

void TMutexGrid::ReloadAndLayout()
{
    Reload();
    // Reload sets the title after its own layout pass; this second pass runs with the title in
    // place.
    UpdateLayout();
}

bool TMutexGrid::SaveAllMarks()
{
    if (FRuleId <= 0)
        return false;
    using State = TCourseMutexData::TStoredState;
    if (FData->CompareStoredMarks(FLineModel, FRuleId, FGroupIndex) == State::Same)
        return true;
    // Another window changed or deleted the rule: what is stored wins.
    Reload();
    return false;
}

// Looks at the kept group only, so marks in another group of the same rule do not count here.
bool TMutexGrid::HasMarks()
{
    return FData->HasLines(FLineModel, FRuleId, FGroupIndex);
}

void TMutexGrid::ClearAllRules()
{
    if (FRuleId <= 0)
        return;
    if (ConfirmDeclined(QStringLiteral("是否确认该【%1】所有互斥?").arg(Title()), 0))
        return;
    if (DeleteGroupLines(FLineModel, FRuleId, FGroupIndex)) {
        // This grid is brought up to date before the other views are told. A failed delete leaves
        // the cells and the history alone and sends no notice.
        Reload();
        NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    }
}

// Works on the rule and group passed in, not on the current ones. It neither asks nor reloads, so
// both are up to the caller.
bool TMutexGrid::DeleteGroupLines(const QString &lineModel, int ruleId, int groupIndex)
{
    return FData->ClearLines(lineModel, ruleId, groupIndex);
}

bool TMutexGrid::DeleteRules(TQMemTable &ruleList)
{
    return FData->DeleteRules(ruleList);
}

void TMutexGrid::ShowClearRulesDialog()
{
    if (ShowClearMutexDialog(FMutexType))
        Reload();
}

void TMutexGrid::CopyRulesToGroups()
{
    if (FRuleId <= 0)
        return;
    // The result is not needed: whether the marks matched or were just reloaded, the grid now
    // shows the stored ones, and the check below decides if there is anything to copy.
    SaveAllMarks();
    if (!HasMarks()) {
        ShowMessageBox(QStringLiteral("该【%1】无互斥，操作被取消").arg(Title()));
        return;
    }
    if (ConfirmDeclined(QStringLiteral("是否确认该【%1】所有互斥复制到选择互斥组?").arg(Title()), 0))
        return;
    ShowCopyMutexGroupDialog(FRuleId, FMutexType, Title());
}

void TMutexGrid::AfterChange()
{
    if (OnChange)
        OnChange(this);
}

bool TMutexGrid::AfterCellChange(const QList<TCourseGridData> &cells, int reason, int clickMoveType,
                                 QString &message)
{
    // Returns false without a message, as there is no rule to name.
    if (FRuleId <= 0 || cells.isEmpty())
        return false;
    // A drag reaches the writer without a click.
    if (FIsGlobal != 0) {
        message = GlobalRuleText();
        return false;
    }
    // No lines for a rule another window deleted.
    if (!FData->RuleExists(FRuleId)) {
        message = QStringLiteral("该【%1】已在其他窗口删除，操作被取消").arg(Title());
        return false;
    }
    // A two-cell move goes out as type 2. A change in place goes out as type 1 with the same cell
    // given twice, since the writer's signature takes a pair.
    if (clickMoveType == 2 && cells.size() == 2) {
        TCourseGridData first = cells.at(0), second = cells.at(1);
        if (reason == 2) {
            // The grid hands over the cells after the move; the writer
            // takes them as they were before it and exchanges the values.
            SwapCellRecords(first, second);
        }
        return FData->SaveCellChange(FLineModel, FRuleId, FGroupIndex, 2, reason, first, second, message);
    }
    return FData->SaveCellChange(FLineModel, FRuleId, FGroupIndex, 1, reason, cells.first(), cells.first(),
                                 message);
}

// Returns true where the click must not mark anything. No brush is set, because the grid has a
// single kind of mark of its own.
bool TMutexGrid::CellClick(int, int, int)
{
    if (FRuleId <= 0)
        return true;
    if (FIsGlobal != 0) {
        ShowTextWindow(BulletLine(GlobalRuleText()));
        return true;
    }
    return false;
}

// Adds the current model, rule and group to the cells the base grid wants compared with the stored
// lines.
bool TMutexGrid::StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering)
{
    return FData->StoredCellsMatch(FLineModel, FRuleId, FGroupIndex, expected, firstDiffering);
}

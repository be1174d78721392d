/*
 * Replays timetable changes backwards or forwards through the grid's own routines. Step picks the
 * command next to the stack's index, compares the grid and the stored rows with what the command
 * recorded, lets Apply make the change, checks the result, and only then moves the stack. The
 * commands hold slot ids and lesson values; Apply turns the ids into cell indexes each time it
 * runs.
 */
#include "grids/schedule/ScheduleGridUnRedo.h"

#include "grids/schedule/ScheduleCellData.h"

namespace
{

QString StaleText(bool undo)
{
    return undo ? QStringLiteral("【%1】已在其他窗口修改，不能撤销，操作被取消")
                : QStringLiteral("【%1】已在其他窗口修改，不能恢复，操作被取消");
}

} // namespace

TScheduleGridCommand::TScheduleGridCommand(int classId, QList<TScheduleSlot> slotList, QList<int> before,
                                           QList<int> after, const QString &text)
    : QUndoCommand(text), FClassId(classId), FSlots(std::move(slotList)), FBefore(std::move(before)),
      FAfter(std::move(after))
{
}

TPlaceLessonCommand::TPlaceLessonCommand(int classId, int lesson, const TScheduleSlot &slot, int before,
                                         int after)
    : TScheduleGridCommand(classId, {slot}, {before}, {after}, QStringLiteral("排课")), FLesson(lesson)
{
}

// The direction is ignored because placing is a toggle: the call that put the lesson in takes it
// out again when repeated.
bool TPlaceLessonCommand::Apply(TScheduleGrid &grid, bool, QString &message)
{
    int w = 0, p = 0;
    if (!grid.GetCellData().FindCellIndexes(FSlots.first().SectionPeriodId, FSlots.first().WeeklyId, w, p))
        return false;
    // The same toggle as a double click, with its checks.
    return grid.PlaceLesson(FLesson, w, p, false, message);
}

TSwapLessonsCommand::TSwapLessonsCommand(int classId, const TScheduleSlot &source, const TScheduleSlot &dest,
                                         QList<int> before, QList<int> after)
    : TScheduleGridCommand(classId, {source, dest}, std::move(before), std::move(after),
                           QStringLiteral("对调"))
{
}

bool TSwapLessonsCommand::Apply(TScheduleGrid &grid, bool undo, QString &message)
{
    int sw = 0, sp = 0, dw = 0, dp = 0;
    TScheduleCellData &cells = grid.GetCellData();
    // Both slots must be found before anything is exchanged; otherwise the step ends with the
    // message left as it was.
    if (!cells.FindCellIndexes(FSlots.at(0).SectionPeriodId, FSlots.at(0).WeeklyId, sw, sp) ||
        !cells.FindCellIndexes(FSlots.at(1).SectionPeriodId, FSlots.at(1).WeeklyId, dw, dp))
        return false;
    // Undo drags the moved lesson back from the destination.
    return undo ? grid.SwapLessons(dw, dp, sw, sp, false, message)
                : grid.SwapLessons(sw, sp, dw, dp, false, message);
}

TScheduleGridUnRedo::TScheduleGridUnRedo(TScheduleGrid &grid) : FGrid(grid) {}

void TScheduleGridUnRedo::Push(TScheduleGridCommand *command)
{
    // The stack takes ownership of the command and calls its redo, which is empty, so the change
    // is not made twice.
    FStack.push(command);
}

bool TScheduleGridUnRedo::Undo(QString &message)
{
    return Step(true, message);
}

bool TScheduleGridUnRedo::Redo(QString &message)
{
    return Step(false, message);
}

bool TScheduleGridUnRedo::Step(bool undo, QString &message)
{
    message.clear();
    FRefused = TScheduleSlot();
    if (undo ? !FStack.canUndo() : !FStack.canRedo())
        return false;
    // With three commands and index 2, undo takes command 1 and redo takes command 2. The cast
    // relies on the stack holding only TScheduleGridCommand objects, also when it is reached
    // through Stack().
    auto *cmd = static_cast<TScheduleGridCommand *>(
        const_cast<QUndoCommand *>(FStack.command(undo ? FStack.index() - 1 : FStack.index())));
    // For a lesson 7 put into an empty cell, undo expects to find 7 and to leave 0; redo expects
    // the reverse.
    const QList<int> &left = undo ? cmd->After() : cmd->Before();
    const QList<int> &target = undo ? cmd->Before() : cmd->After();
    auto stale = [&](int i) {
        // The bound turns a differing index still at -1 into the first slot. The slot is copied
        // because clearing the stack deletes cmd.
        FRefused = cmd->Slots().value(qBound(0, i, int(cmd->Slots().size()) - 1));
        message = StaleText(undo).arg(
            FGrid.GetCellData().GetSlotCaption(FRefused.SectionPeriodId, FRefused.WeeklyId));
        // Nothing older can be trusted either.
        FStack.clear();
        return false;
    };
    for (int i = 0; i < cmd->Slots().size(); ++i)
        if (FGrid.ClassValueAt(cmd->ClassId(), cmd->Slots().at(i)) != left.at(i))
            return stale(i);
    int differing = -1;
    if (!FGrid.StoredCellsMatch(cmd->ClassId(), cmd->Slots(), left, differing))
        return stale(differing);

    // A refusal keeps the history and its index, so the same step can be tried again later.
    if (!cmd->Apply(FGrid, undo, message)) {
        FRefused = cmd->CursorSlot(undo);
        return false;
    }
    // The routine must have left what the command recorded.
    for (int i = 0; i < cmd->Slots().size(); ++i)
        if (FGrid.ClassValueAt(cmd->ClassId(), cmd->Slots().at(i)) != target.at(i)) {
            // The change has been made, hence true, but the recorded values no longer describe the
            // grid. Clearing deletes cmd, so the loop must not go on.
            FStack.clear();
            return true;
        }
    const TScheduleSlot at = cmd->CursorSlot(undo);
    if (undo)
        FStack.undo();
    else
        FStack.redo();
    FGrid.LocateCell(at.SectionPeriodId, at.WeeklyId);
    return true;
}

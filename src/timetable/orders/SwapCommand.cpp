#include "timetable/orders/SwapCommand.h"

#include <QUndoStack>

TSwapListCommand::TSwapListCommand(const TScheduleGridCommand &gridSwap, TSwapList &list,
                                   const TSwapLine &line)
    : TSwapLessonsCommand(gridSwap.ClassId(), gridSwap.Slots().value(0), gridSwap.Slots().value(1),
                          gridSwap.Before(), gridSwap.After()),
      FList(list), FLine(line)
{
}

void TSwapListCommand::undo()
{
    FTakenByUndo = FList.Remove(FLine);
}

void TSwapListCommand::redo()
{
    if (!FListed) {
        FListed = true;
        FList.Append(FLine);
        return;
    }
    if (FTakenByUndo) {
        FList.Append(FLine);
        FTakenByUndo = false;
    }
}

bool TSwapListCommand::Record(TScheduleGrid &grid, TSwapList &list, const TSwapLine &line)
{
    QUndoStack &stack = grid.UndoStack();
    if (stack.index() <= 0)
        return false;
    const auto *made = dynamic_cast<const TScheduleGridCommand *>(stack.command(stack.index() - 1));
    if (!made || made->Slots().size() != 2)
        return false;
    auto *command = new TSwapListCommand(*made, list, line);
    // The grid's commands do their work before the stack steps, so stepping
    // back changes nothing; the push then drops the grid's record and lists
    // the row.
    stack.undo();
    stack.push(command);
    return true;
}

void TSwapListCommand::ForgetUndone(TScheduleGrid &grid)
{
    QUndoStack &stack = grid.UndoStack();
    if (stack.index() >= stack.count())
        return;
    // A push empties the redo side; an obsolete command is not kept itself.
    auto *nothing = new QUndoCommand;
    nothing->setObsolete(true);
    stack.push(nothing);
}

#pragma once
// One recorded swap in the grid's history: the exchange on the grid and its
// row in the swap list. Undo takes the row out of the list, redo puts it back
// (only a row its own undo took out: one deleted, cleared or saved stays so).
#include "grids/schedule/ScheduleGridUnRedo.h"
#include "timetable/orders/SwapList.h"

class TSwapListCommand : public TSwapLessonsCommand
{
public:
    TSwapListCommand(const TScheduleGridCommand &gridSwap, TSwapList &list, const TSwapLine &line);

    void undo() override;
    void redo() override;

    // Replaces the grid's own record of the swap just made (the newest
    // command of its history) by one that also holds the list row, and
    // lists the row; false (nothing listed) when the newest command is no
    // swap.
    static bool Record(TScheduleGrid &grid, TSwapList &list, const TSwapLine &line);
    // Drops the grid's record of a swap just undone, so it cannot be redone.
    static void ForgetUndone(TScheduleGrid &grid);

private:
    TSwapList &FList;
    TSwapLine FLine;
    bool FListed = false;      // the first redo (the push) lists the row
    bool FTakenByUndo = false; // the row is out of the list by this command's undo
};

#pragma once
// The repair's moves inside a class's row: a missing period of a lesson
// goes to a free cell of its row, or to a cell whose lesson moves on in
// turn, in chains a few moves deep (blocks move as a whole); every step that
// leads nowhere is undone. Also the rule of what the repair leaves where it
// stands, which crossover and mutation follow as well.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/PeriodType.h"

namespace engine
{

class TClassManager;
class TIndividual;

namespace rowrepair
{

// How deep a chain of moves may go.
constexpr int kChainDepth = 3;

struct TRepairContext {
    TIndividual &Ind;
    const TClassManager &Rs;
    int32_t First = 0;
    int32_t Last = 0;
    int Budget = 0;
    // Gene writes of the current attempt (index, value before), so a whole
    // attempt can be taken back.
    std::vector<std::pair<int32_t, int32_t>> Journal;
};

// Before the timetable's repair, crossover or mutation: the notes behind
// IsPinned follow the run's numbering the timetable describes.
void BeginPinNotes(const TIndividual &ind);
// The lesson stays at the cell (fixed, kept, in a group, or part of a block
// it needs).
bool IsPinned(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period, TPeriodType type);
// A cell the school fixed for the lesson, or one kept from an earlier run.
bool IsKeptOrFixedAt(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period);
// One more period of the lesson passes the builder's checks at a free cell;
// counts against the budget.
bool Fits(TRepairContext &c, int32_t lesson, int32_t day, int32_t period);
// One period of the lesson placed in its class's row, `depth` moves deep at most.
bool Relocate(TRepairContext &c, int32_t lesson, int32_t rowBase, TPeriodType type, int depth);
// Periods of the lesson the type's week can hold at all.
int32_t WeekRoom(const TRepairContext &c, int32_t lesson, int32_t classId, int32_t classIndex,
                 std::vector<int32_t> &openCells);

} // namespace rowrepair
} // namespace engine

#pragma once
// Blocks a class's free cells cannot hold. A block needs a run of joined
// cells on one day; the cells closed to the class and the periods fixed or
// kept there (lessons without blocks, which no block can pass through) may
// leave it fewer such runs than its lessons have blocks, and then some
// block stays out of every week. Found before the search, so that a week
// leaving out only those ends the run at once, as at the pre-run check's
// floor, instead of asking the exact stage to prove it.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/PeriodType.h"
#include "engine/rules/PlanShortfall.h"

namespace engine
{

class TIndividual;

// A class and type whose free cells hold fewer blocks of Length periods or
// more than its lessons have.
struct TBlockRoomShortfall {
    int32_t ClassId = 0;
    TPeriodType Type = ptRegular;
    int32_t Length = 0; // the shortest block counted
    int32_t Blocks = 0; // blocks of that length or longer its lessons have
    int32_t Room = 0;   // such blocks its free runs of cells hold
    // The least penalty the blocks left out cost (see Fitness.h).
    int32_t Penalty = 0;
};

// Over the run classes and the given types of `given`, a week holding only
// the cells closed to classes and the lessons fixed or kept by hand: a cell
// counts for a lesson where that week lets it stand (its teachers, place
// and rules too). A
// lesson the pre-run check names (`named`) and a merged group's member are
// not counted: the first costs at that floor already, the second as its
// group. Per class and type, the count that costs the most: over the
// blocks of each length and longer, or each lesson alone (Length 0).
std::vector<TBlockRoomShortfall> FindBlockRoomShortfalls(TIndividual &given,
                                                         std::span<const TPeriodType> types,
                                                         std::span<const TPlanShortfall> named);

} // namespace engine

#pragma once
// A lesson over the days of the week. Its units in a period type are its
// blocks and its single periods; where it has no more units than days with
// a cell open to it (and to every member of its merged group), each unit
// takes a day of its own, as the builder places them (it never puts a
// second period of a lesson on a day that holds it). A further unit on such
// a day is a clump. Where it has more units than open days, each open day
// takes one before any day takes a second: an open day without it, while
// another holds two, is a clump. A school that allows a course twice a day
// (DailyDuplicateCourse) has none.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/PeriodType.h"

namespace engine
{

class TClassManager;
class TIndividual;
class TMergedGroup;

struct TLessonUnits {
    int32_t Units = 0;  // blocks and single periods
    int32_t Blocks = 0; // of them, blocks
    int32_t Length = 1; // periods a block
};

// The merged group the lesson stands in, where the type requires the group.
const TMergedGroup *RequiredMergedGroup(const TClassManager &rs, int32_t lesson, TPeriodType type);

// The lesson's units in the type: its own blocks, or its merged group's
// where the group takes the type.
TLessonUnits GetLessonUnits(const TClassManager &rs, int32_t lesson, TPeriodType type);

// The lesson's units are to stand on days of their own in the type.
bool WantsSpread(const TClassManager &rs, int32_t lesson, TPeriodType type);

// Units of the lesson beyond the first on each day, where it wants spread;
// where it fills every day, the open days without it.
int32_t CountLessonClumps(const TIndividual &ind, int32_t lesson, TPeriodType type);
// Over the run's lessons and the given types; a merged group counts once, as
// its members stand in the same cells.
int32_t CountClumps(const TIndividual &ind, std::span<const TPeriodType> types);
// The run classes that hold a clump.
std::vector<int32_t> ClassesWithClumps(const TIndividual &ind, std::span<const TPeriodType> types);

} // namespace engine

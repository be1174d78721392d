#pragma once
// Spreading a finished week's merged groups over the days. A group stands
// in the same cells of every member class, so a period of it moves only
// whole: to a day without the group, into a cell free in every member
// class, or one whose lesson in a member class moves on in its own class (a
// block whole; a single period to a free cell, or to another lesson's cell
// while that one takes a free cell), or one another group of the same
// classes holds, which takes the group's cell in turn.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/PeriodType.h"

namespace engine
{

class TIndividual;
class TGeneJournal;

// Takes clumps of the type's merged groups apart, one single period at a
// time. Each move passes the builder's checks for every member, makes no
// clump elsewhere and leaves every group its whole runs; when the week would
// score worse, every move of the pass is taken back. Each gene written goes
// to `journal` (index, value before); `clumps` holds the clumps of the run
// lessons that have any and is kept as the week stands. Deterministic.
// Answers the moves kept.
int32_t SpreadMergedGroups(TIndividual &ind, TPeriodType type, TGeneJournal &journal,
                           std::unordered_map<int32_t, int32_t> &clumps);

} // namespace engine

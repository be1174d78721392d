#pragma once
// Spreading a finished week's lessons over the days (see LessonUnits.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "engine/base/PeriodType.h"

namespace engine
{

class TGeneJournal;
class TIndividual;

// Takes clumps of a finished week apart where a unit (a single period, else
// a whole block) can go to a day of its own: into a free cell of its class,
// by trading cells with other lessons of the class, or (`acrossClasses`)
// by moving another lesson's block whole to a day of its own or, where a
// lesson of another class keeps it out through a shared teacher or place,
// by that lesson trading cells in its own class in turn. Each move passes the
// builder's checks, makes no clump elsewhere and breaks no needed block;
// when the week as a whole would score worse, every move is taken back.
// Answers the clumps taken apart.
int32_t SpreadLessons(TIndividual &ind, std::span<const TPeriodType> types, bool acrossClasses = true);

// Whether a spreading move, written to `journal` since `mark`, is worth
// keeping: `lead` has fewer clumps in the type than `clumps` notes, and no
// other lesson it wrote or displaced more. When it is, `clumps` takes their
// counts as the week now stands.
bool MoveTakesClumpApart(const TIndividual &ind, TPeriodType type, const TGeneJournal &journal, size_t mark,
                         int32_t lead, std::unordered_map<int32_t, int32_t> &clumps);

} // namespace engine

#pragma once
// Spreading a finished week's lessons over the days (see LessonUnits.h).

#include <cstdint>
#include <span>

#include "engine/base/PeriodType.h"

namespace engine
{

class TIndividual;

// Takes clumps of a finished week apart where a single period can go to a
// day of its own: into a free cell of its class, or by trading cells with
// another lesson of the class. Each move passes the builder's checks and
// makes no clump elsewhere; when the week as a whole would score worse,
// every move is taken back. Answers the clumps taken apart.
int32_t SpreadLessons(TIndividual &ind, std::span<const TPeriodType> types);

} // namespace engine

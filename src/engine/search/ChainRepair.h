#pragma once
// Places the cross-class chains a timetable still lacks, each as one unit.
// The class repair and the ejection search leave chain links where they
// stand, so a chain the builder found no room for stays missing otherwise.
// A missing chain goes back to back on a day and at a start the builder's
// chain pass would take; the lessons in its way (never the school's fixed
// cells, kept or locked lessons) leave and the ejection search places them
// again; another chain in the way moves as a whole to a start of its own,
// and a link standing alone joins its chain. The chain stays only when
// fewer lesson-periods are missing than before and the penalty is lower;
// otherwise the timetable is put back exactly as it was.

#include <cstdint>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;
class TEjectionCache;

// Lesson-periods gained; `steps` bounds each ejection search it runs. Draws
// on the engine's random generator of the calling thread; when nothing is
// gained the generator is left as it was found.
int32_t PlaceMissingChains(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache = nullptr);

} // namespace engine

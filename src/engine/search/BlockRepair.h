#pragma once
// Gives lessons back the double periods (blocks) they lost. The class
// repair and the ejection search place a missing period of a block lesson
// as a single, and take blocks apart when that is the only way to fit a
// period, so a lesson may end with all its periods but without its block.
// A block goes to two (or more) adjacent cells of its class on one day:
// the lesson's periods standing alone or still missing fill it, what stands
// in its way (never the school's fixed cells, kept or locked lessons, nor a
// cross-class chain) leaves and the ejection search places it again. The
// block stays only when no more lesson-periods are missing than before and
// the penalty is lower; otherwise the timetable is put back exactly as it
// was.

#include <cstdint>
#include <vector>

#include "engine/base/TimeSlot.h"
#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;
class TEjectionCache;

// Lesson-periods gained (a restored block may gain none and still stay);
// `steps` bounds each ejection search it runs. Draws on the engine's random
// generator of the calling thread; when nothing stays the generator is left
// as it was found.
int32_t RestoreBlocks(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache = nullptr);

// The lesson's complete blocks of `length` periods in the type, as the
// builder counts them: each run of its joined cells on a day (BlockJoins)
// holds as many as fit in it whole. `loose` receives its cells outside
// them; `without` names a cell left out of the count.
int32_t CountLessonBlocks(const TIndividual &ind, int32_t lesson, TPeriodType type, int32_t length,
                          std::vector<TTimeSlot> *loose = nullptr, const TTimeSlot *without = nullptr);

} // namespace engine

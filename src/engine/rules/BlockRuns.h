#pragma once
// What makes a block (连堂) whole: its periods follow one another on one day
// within one period type, and it crosses the lunch or supper break only when
// the run allows blocks across it. Every count of blocks (penalty, repairs,
// the job's report) asks these, so a block the builder would refuse never
// counts as placed.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/PeriodType.h"
#include "engine/base/TimeSlot.h"

namespace engine
{

class TClassManager;

// The periods may stand next to each other in one block.
bool BlockJoins(const TClassManager &rs, int32_t period, int32_t next);

// A run of `length` periods from `start` does not cross the lunch or supper
// break, unless the run allows blocks across it.
bool RunStaysInBreaks(const TClassManager &rs, int32_t start, int32_t length);

// The lesson's blocks in the type as the builder builds them: false when it
// has none, and when they are longer than its daily maximum (never built).
bool TryGetBuiltBlocks(const TClassManager &rs, int32_t lesson, TPeriodType type, int32_t &blocks,
                       int32_t &length);

// Whole blocks of `length` in slots sorted by day, then period: each run of
// joined cells on a day holds as many as fit in it whole. `loose` receives
// the cells outside them; `without` names a cell left out of the count.
int32_t CountWholeBlocks(const TClassManager &rs, std::span<const TTimeSlot> sorted, int32_t length,
                         std::vector<TTimeSlot> *loose = nullptr, const TTimeSlot *without = nullptr);

// Of `placed` periods of a lesson planned at `planned` in blocks x length,
// those that count as not placed because `whole` blocks stand: the periods
// of each missing block, never more than are placed.
int32_t BrokenBlockPeriods(int32_t planned, int32_t placed, int32_t blocks, int32_t length, int32_t whole);

} // namespace engine

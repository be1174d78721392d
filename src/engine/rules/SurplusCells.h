#pragma once
// The cells a class gives up in a period type when it has fewer planned
// periods than the type has cells: as many as the class has spare, so that
// its usable cells match its periods. They are taken from the end of each day
// in turn (the last period of the last day, of the day before, ..., then the
// periods before those), so every day keeps its first periods and no day has
// a hole. A cell is kept when closing it would leave a lesson or a merged
// group fewer usable cells than periods, when the class's lessons, or those
// of a teacher of them, could no longer each get cells of their own (a
// matching of periods to cells, not a count: one teacher of many small
// classes needs different cells in each), or when a fixed or kept lesson
// needs it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/TimeSlot.h"
#include "engine/rules/TimeModel.h"

namespace engine
{

class TClassManager;

// Class id -> the cells to close, in the order taken. Empty once the store's
// surplus cells are marked.
using TSurplusPlan = std::unordered_map<int32_t, std::vector<TTimeSlot>>;
TSurplusPlan PlanSurplusCells(const TClassManager &store, TPeriodType type);

} // namespace engine

#pragma once
// The week every generated school shares: its days and periods with their
// names, and the cells closed to the whole school (the afternoon off, then
// the school meeting in the last two afternoon periods of the last day).

#include <vector>

#include "engine/rules/TimeModel.h"
#include "engine/sample/SchoolGenerator.h"

namespace schoolgen
{

// Registers the days and periods in an empty rule store; answers the
// school-wide closed cells as (day, period) pairs, each once.
std::vector<engine::TByteArray> SetUpGeneratedWeek(const TSchoolParams &params, engine::TClassManager &store);

} // namespace schoolgen

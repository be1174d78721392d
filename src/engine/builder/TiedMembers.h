#pragma once
// The run's members of merged groups with a member outside the run (see
// MergedPartners.h): placed where the outside members stand, and what keeps
// them from a cell there, for the log.

#include <cstdint>
#include <string>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;

// Each tied member of the type, as a fixed lesson, at the cells of the type
// where every outside member of its group stands and where it may stand
// itself, up to its planned periods. A cell it may not take is left: its
// group is never split.
void PlaceTiedMembers(TIndividual &ind, TPeriodType type);

// Why a tied lesson has fewer periods of the type than planned: the outside
// members ("合班的初一(1)班已锁定") and each of their cells it misses with
// its reason. Empty for a lesson that is not tied.
std::string TiedShortReason(TIndividual &ind, int32_t lesson, TPeriodType type);

} // namespace engine

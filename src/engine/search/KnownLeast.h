#pragma once
// The periods the pre-run check proves no week places (see
// LeastMissingPeriods in BlockRoom.h), held against a week: one that leaves
// out no more places all any week can, and the search need not look for
// more.

#include <cstdint>
#include <span>

#include "engine/base/PeriodType.h"
#include "engine/rules/PlanShortfall.h"

namespace engine
{

class TIndividual;

// The week breaks no rule and leaves out, in each of the types, no more
// periods than `least` names for it (by type): the periods not placed, a
// broken block's counted as not placed. False when `least` is empty.
bool LeavesOutOnlyLeast(const TIndividual &ind, std::span<const TPeriodType> types,
                        std::span<const int32_t> least);

// `least` names more in one of the types than the plan shortfalls do: a
// week that leaves out only those has no answer.
bool LeastBeyondShortfalls(std::span<const TPeriodType> types, std::span<const int32_t> least,
                           std::span<const TPlanShortfall> shortfalls);

} // namespace engine

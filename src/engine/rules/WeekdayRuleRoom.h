#pragma once
// Weekday exclusions no week can keep: the lessons a rule keeps apart need
// more of its days than it names. A lesson needs as many of the rule's days
// as its periods need beyond what the other days can hold (each day as much
// as its daily maximum and open cells allow); two sides kept apart need the
// sum of their largest needs. Checked before a run, so the user learns which
// rule the week will break.

#include <cstdint>
#include <vector>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TClassManager;

struct TCrowdedWeekdayRule {
    int32_t RuleId = 0;
    int32_t Kind = 0;
    int32_t Needed = 0; // days of the rule its lessons need, at least
    int32_t Days = 0;   // days the rule names
};

// One entry per rule (the first of its parts that cannot be kept), in the
// order the rules were loaded; the lessons of every class count, in the
// types the run schedules.
std::vector<TCrowdedWeekdayRule> FindCrowdedWeekdayRules(const TClassManager &store,
                                                         const TPeriodTypeSet &types);

} // namespace engine

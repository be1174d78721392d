#pragma once
// Weekday exclusions no week can keep. Either the lessons a rule keeps apart
// need more of its days than it names: a lesson needs as many of the rule's
// days as its periods need beyond what the other days can hold (each day as
// much as its daily maximum and open cells allow), and two sides kept apart
// need the sum of their largest needs. Or the days each side may use cannot
// be shared out: no split of the rule's days gives each side days enough
// for the periods of each of its lessons, and of each teacher's lessons
// together. Checked before a run, so the user learns which rule the week
// will break.

#include <cstdint>
#include <string>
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
    // The rule's days are enough in number, but the sides' free days cannot
    // be split between them.
    bool Split = false;
    // The two sides of the part that cannot be kept (a rule of one list:
    // its lessons, on the first side), and for a split the days (1..D)
    // each side has room on.
    std::vector<int32_t> Sides[2];
    std::vector<int32_t> SideDays[2];

    bool Names(int32_t lesson) const;
};

// One entry per rule (the first of its parts that cannot be kept), in the
// order the rules were loaded; the lessons of every class count, in the
// types the run schedules.
std::vector<TCrowdedWeekdayRule> FindCrowdedWeekdayRules(const TClassManager &store,
                                                         const TPeriodTypeSet &types);

// The teacher, course or place a side stands for, as the rule's kind names
// its objects, when all its lessons share one; empty otherwise.
std::string WeekdayRuleSideName(const TClassManager &store, const TCrowdedWeekdayRule &rule, int side);

} // namespace engine

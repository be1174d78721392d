#pragma once
// The penalty of a candidate timetable against the rule store of its run:
// a non-negative integer, lower is better, 0 breaks no rule.

#include <array>
#include <cstdint>
#include <span>

#include "engine/base/TimeSlot.h"

namespace engine
{

class TIndividual;

int32_t CalcFitness(const TIndividual &individual);

// The eight terms (each non-negative).
int32_t SlotConflictPenalty(const TIndividual &individual);
int32_t PlanCountPenalty(const TIndividual &individual);
int32_t MergedGroupPenalty(const TIndividual &individual);
int32_t ConsecutiveBlockPenalty(const TIndividual &individual);
int32_t ForbiddenSlotPenalty(const TIndividual &individual);
int32_t FixedPlacementPenalty(const TIndividual &individual);
int32_t FixedConstraintPenalty(const TIndividual &individual);
int32_t PlaceCapacityPenalty(const TIndividual &individual);
int32_t DailyLimitPenalty(const TIndividual &individual);
// Periods beyond the day and period caps of the limit rules (lessons,
// courses, teachers); part of the daily-limit term.
int32_t LimitRulePenalty(const TIndividual &individual);
int32_t RuleStorePenalty(const TIndividual &individual);

// The terms that count rules broken (the others count what is left out):
// slot conflicts, merged groups, fixed cells, places, daily limits and the
// rule store's rules.
std::array<int32_t, 6> RuleBreakTerms(const TIndividual &individual);

// Greedy count of non-overlapping runs of `length` consecutive periods on one
// day in a list of slots sorted by day, then period.
int32_t CountBlocks(std::span<const TTimeSlot> sorted, int32_t length);

} // namespace engine

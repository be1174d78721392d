/*
 * Scores a timetable by summing independent penalty terms, where each term reads the individual's
 * slot tables and genes and compares them with the rule store it points to. CalcFitness adds the
 * terms into the value the search minimises, while RuleBreakTerms returns a subset of them
 * separately. Nothing here changes the individual or keeps state between calls, so the terms may
 * run in any order. They do rely on the individual's cached slot lists and counts matching its
 * genes, since most terms read only those. The weights are relative to each other: changing one
 * shifts which compromises the search prefers.
 */
#include "engine/search/Fitness.h"

#include <algorithm>
#include <vector>

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/search/BlockRepair.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// A period of a lesson beyond its daily maximum: twice the dearest period
// left out.
constexpr int32_t kOverDailyMaxWeight = 100;

// The active scheduled types in their fixed order.
TPeriodTypeList ActiveTypes(const TClassManager &rs)
{
    // The order comes from kScheduledTypes and the set only filters it, so the terms visit types
    // in the same order on every call.
    TPeriodTypeList list;
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (TPeriodType t : kScheduledTypes)
        if (active.Contains(t))
            list.Add(t);
    return list;
}

} // namespace

// Scans from the left and jumps past each run it finds, so no slot counts twice. With length 2,
// periods 1, 2, 3, 4, 5 of one day give two runs (1-2 and 3-4) and 5 is left over; periods 1, 3, 4
// give one, because the failed start at 1 moves on by a single slot. The input must be sorted by
// day, then period: a run is recognised only between neighbours in the list. A length of zero or
// less gives 0.
int32_t CountBlocks(std::span<const TTimeSlot> sorted, int32_t length)
{
    const int32_t count = static_cast<int32_t>(sorted.size());
    int32_t a = 0;
    int32_t n = 0;
    if (length <= 0)
        return 0;
    while (a <= count - length) {
        int32_t run = 1;
        for (int32_t k = 1; k < length && a + k < count; ++k) {
            const TTimeSlot &s = sorted[size_t(a + k)];
            // Compared with the run's first slot, not the previous one: the slot k places on must
            // lie exactly k periods later on the same day.
            if (s.Day != sorted[size_t(a)].Day || s.Period != sorted[size_t(a)].Period + k)
                break;
            ++run;
        }
        if (run >= length) {
            ++n;
            a += length;
        } else {
            ++a;
        }
    }
    return n;
}

// A flat 200 for each occupied slot with a conflict, however many lessons clash in it. The empty
// check comes first, so free slots skip the conflict test.
int32_t SlotConflictPenalty(const TIndividual &ind)
{
    int32_t total = 0;
    for (int32_t d = 1; d <= ind.Days(); ++d)
        for (int32_t p = 1; p <= ind.Periods(); ++p)
            if (!ind.SlotLessons[size_t(d)][size_t(p)].IsEmpty() && ind.HasMutexConflictAt(d, p))
                total += 200;
    return total;
}

// Compares planned and placed periods per lesson and active type, with separate weights for too
// few and too many. A lesson planned for 5 and placed 3 times costs twice the shortfall weight of
// that type. Types are compared one by one, so an excess in one never offsets a shortfall in
// another.
int32_t PlanCountPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    const TPeriodTypeList types = ActiveTypes(rs);
    int32_t total = 0;
    for (const auto &[lesson, entry] : rs.GetLessonEntryMap()) {
        for (TPeriodType t : types) {
            const int32_t planned = GetEntryHours(t, entry);
            const int32_t placed = ind.CountLessonTypeSlots(lesson, t);
            const int32_t diff = planned - placed;
            if (diff > 0)
                total += diff * GetShortfallWeight(t);
            else if (diff < 0)
                total += -diff * GetExcessWeight(t);
        }
    }
    return total;
}

// Charges a merged group per active type for missing common slots, missing whole blocks and
// members out of step with the group. Take 2 blocks of 2 plus 1 single, so 5 slots required: with
// 3 common slots holding one whole block and two members at 4 periods each, the cost is 2 * 100 +
// 1 * 80 + 2 * 30 = 340.
int32_t MergedGroupPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    const TPeriodTypeList types = ActiveTypes(rs);
    int32_t total = 0;
    for (int32_t groupId : rs.MergedGroupOrder) {
        const TMergedGroup *g = rs.FindMergedGroup(groupId);
        if (!g)
            continue;
        const TTypeSlotMap *groupSlots = ind.TryGetMergedGroupSlots(groupId);
        for (TPeriodType t : types) {
            int32_t required = 0;
            // Only the answer matters here, as it tells whether the group applies to the type; the
            // count is rebuilt below from blocks, length and singles.
            if (!rs.GetMergedGroupRequired(groupId, t, required))
                continue;
            const TSlotSet *S = groupSlots ? groupSlots->Find(t) : nullptr;
            // The group has slots in a type, possibly none complete, as soon
            // as one member stands in the type.
            if (!S && std::none_of(g->Members.begin(), g->Members.end(),
                                   [&](int32_t m) { return ind.CountLessonTypeSlots(m, t) > 0; })) {
                // A group wholly absent from the type pays a flat amount per member instead of the
                // itemised costs below.
                total += 200 * g->Members.Count();
                continue;
            }
            const int32_t sCount = S ? S->Count() : 0;
            const int32_t blocks = g->GetBlocks(t);
            int32_t length = g->GetBlockLength(t);
            // A group without a block length of its own is measured with blocks of 2, which keeps
            // the required count and the block search on the same length.
            if (length <= 0)
                length = 2;
            required = blocks * length + g->GetSingles(t);
            int32_t sub = 0;
            if (sCount < required)
                sub += (required - sCount) * 100;
            if (blocks > 0) {
                const int32_t found = S ? CountWholeBlocks(rs, S->Items(), length) : 0;
                if (found < blocks)
                    sub += (blocks - found) * 80;
            }
            for (int32_t m : g->Members) {
                const int32_t mCount = ind.CountLessonTypeSlots(m, t);
                if (mCount > 0) {
                    if (sCount > mCount)
                        sub += (sCount - mCount) * 50;
                    if (mCount > sCount)
                        sub += (mCount - sCount) * 30;
                } else {
                    sub += sCount * 50;
                }
            }
            total += sub;
        }
    }
    return total;
}

// Charges required blocks that do not stand whole, for lessons with at least one period placed in
// the type. The cost is the periods BrokenBlockPeriods reports at the type's shortfall weight,
// plus one point for each missing block.
int32_t ConsecutiveBlockPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    const TPeriodTypeList types = ActiveTypes(rs);
    int32_t total = 0;
    for (const auto &[lesson, req] : rs.ConsecutiveReqs) {
        // lessons kept from outside the run cannot move: their blocks are no part of it
        const TLessonFacts *f = rs.FindLessonFacts(lesson);
        if (f && !rs.IsRunClass(f->ClassId))
            continue;
        for (TPeriodType t : types) {
            const int32_t blocks = GetReqBlocks(t, req);
            const int32_t length = GetReqBlockLength(t, req);
            if (blocks <= 0 || length <= 1)
                continue;
            const int32_t placed = ind.CountLessonTypeSlots(lesson, t);
            if (placed <= 0)
                continue; // the plan term counts a lesson left out
            // a merged group that takes the type keeps its blocks itself
            int32_t required = 0;
            // Without this skip a broken block would be charged here and again in
            // MergedGroupPenalty.
            if (f && f->MergedGroup > 0 && rs.GetMergedGroupRequired(f->MergedGroup, t, required) &&
                required > 0)
                continue;
            const int32_t whole = CountLessonBlocks(ind, lesson, t, length);
            if (whole >= blocks)
                continue;
            // a block not standing whole counts its periods as not placed
            TCourseEntry entry;
            // With no course entry the placed count stands in for the plan, so the lesson is
            // treated as having nothing left out.
            const int32_t planned = rs.TryGetCourseEntry(lesson, entry) ? GetEntryHours(t, entry) : placed;
            total += BrokenBlockPeriods(planned, placed, blocks, length, whole) * GetShortfallWeight(t) +
                     (blocks - whole);
        }
    }
    return total;
}

// Checks that closed cells carry their marker gene: -1 where the whole school is closed, -2 where
// only the class is. A lesson or an empty cell there costs 1000, and so does the wrong marker.
int32_t ForbiddenSlotPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    int32_t violations = 0;
    const int32_t classes = rs.GetClassCount();
    // slot first: most slots forbid nothing, and those are skipped for every class at once
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
            const TForbiddenSlotInfo *info = rs.FindForbiddenSlot(d, p);
            if (!info)
                continue;
            for (int32_t ci = 0; ci < classes; ++ci) {
                int32_t classId = 0;
                if (!rs.GetClassIdByIndex(ci, classId))
                    continue;
                const int32_t gene = ind.Genes[size_t(rs.GetGeneIndex(ci, d, p))];
                const bool school = info->SchoolWide, own = info->ClosedTo(classId);
                // A cell forbidden both ways holds one marker: either one keeps it.
                if (school && own) {
                    if (gene != -1 && gene != -2)
                        ++violations;
                } else if ((school && gene != -1) || (own && gene != -2)) {
                    ++violations;
                }
            }
        }
    return violations * 1000;
}

// Every period type is visited, not just the active ones, so a fixed cell in an inactive type
// still counts. A lesson with no slots in the type misses all its fixed cells: three of them cost
// 3000.
int32_t FixedPlacementPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    int32_t total = 0;
    for (const auto &[lesson, typeMap] : rs.FixedSlots) {
        for (int t = 0; t < kPeriodTypeCount; ++t) {
            const TSlotSet *F = typeMap.Find(t);
            if (!F)
                continue;
            // Only a fixed cell the week leaves costs: the lesson's other
            // periods go where the week has room, and the plan term
            // already charges any beyond its plan.
            const TSlotSet *P = ind.TryGetLessonTypeSlots(lesson, t);
            int32_t missing = 0;
            for (const TTimeSlot &s : *F)
                if (!P || !P->Contains(s))
                    ++missing;
            total += missing * 1000;
        }
    }
    return total;
}

int32_t FixedConstraintPenalty(const TIndividual &ind)
{
    return ForbiddenSlotPenalty(ind) + FixedPlacementPenalty(ind);
}

// Charges 200 for each place over capacity in a slot, regardless of by how much: with capacity 1,
// two classes cost the same as three. A capacity of zero or less means no limit, and if no place
// has a positive one the slot scan is skipped.
int32_t PlaceCapacityPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    bool any = false;
    for (const auto &[place, cap] : rs.PlaceCapacities)
        if (cap > 0) {
            any = true;
            break;
        }
    if (!any)
        return 0;
    int32_t total = 0;
    for (int32_t d = 1; d <= ind.Days(); ++d)
        for (int32_t p = 1; p <= ind.Periods(); ++p)
            for (const auto &[place, count] : ind.SlotPlaceCounts[size_t(d)][size_t(p)].Items()) {
                auto it = rs.PlaceCapacities.find(place);
                if (it != rs.PlaceCapacities.end() && it->second > 0 && count > it->second)
                    total += 200;
            }
    return total;
}

int32_t LimitRulePenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    if (rs.LimitDayCaps.empty() && rs.LimitPeriodCaps.empty() && rs.LessonDayCaps.empty() &&
        rs.LessonPeriodCaps.empty())
        return 0;
    int32_t total = 0;
    for (const auto &[lesson, entry] : rs.GetLessonEntryMap()) {
        for (int32_t d = 1; d <= rs.DayCount; ++d) {
            const int32_t cap = rs.GetLessonDayCap(lesson, d);
            // A cap of 0 means no limit: the count is then left at 0 and nothing is charged.
            const int32_t c = cap > 0 ? ind.CountLessonDaySlots(lesson, d) : 0;
            if (c > cap)
                total += (c - cap) * 30;
        }
        for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
            const int32_t cap = rs.GetLessonPeriodCap(lesson, p);
            const int32_t c = cap > 0 ? ind.CountLessonPeriodSlots(lesson, p) : 0;
            if (c > cap)
                total += (c - cap) * 30;
        }
    }
    for (const auto &[key, caps] : rs.LimitDayCaps) {
        if (key.Kind != RuleKind::TeacherLimit)
            continue;
        for (int32_t d = 1; d <= rs.DayCount; ++d) {
            auto it = caps.find(d);
            // Key 0 holds the cap for days without an entry of their own. A day's own entry wins
            // even when it is 0, which lifts the limit for that day.
            if (it == caps.end())
                it = caps.find(0);
            const int32_t c = ind.GetTeacherDayCount(key.ObjectId, d);
            if (it != caps.end() && it->second > 0 && c > it->second)
                total += (c - it->second) * 30;
        }
    }
    for (const auto &[key, caps] : rs.LimitPeriodCaps) {
        if (key.Kind != RuleKind::TeacherLimit)
            continue;
        for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
            auto it = caps.find(p);
            if (it == caps.end())
                it = caps.find(0);
            const int32_t c = ind.GetTeacherPeriodCount(key.ObjectId, p);
            if (it != caps.end() && it->second > 0 && c > it->second)
                total += (c - it->second) * 30;
        }
    }
    return total;
}

// Adds the per-lesson daily maximum to the limit rules. With a maximum of 2, four periods on one
// day cost 2 * 100; a period that also exceeds a day cap pays for both.
int32_t DailyLimitPenalty(const TIndividual &ind)
{
    const TClassManager &rs = *ind.RuleStore;
    int32_t total = LimitRulePenalty(ind);
    // Every lesson's daily maximum, as the placement checks and the pre-run
    // check read it: a period beyond it costs more than a period left out,
    // so no week keeps one to place a period.
    for (const auto &[lesson, entry] : rs.GetLessonEntryMap()) {
        int32_t most = 0;
        const uint8_t *perDay = nullptr;
        // Prefers the individual's own counts, which supply the maximum and a per-day array
        // indexed from day 1. Otherwise the maximum comes from the rule store and each day is
        // counted separately.
        if (!ind.LessonDayCounts(lesson, most, perDay))
            most = rs.GetLessonDailyMax(lesson);
        if (most <= 0)
            continue;
        for (int32_t d = 1; d <= rs.DayCount; ++d) {
            const int32_t c = perDay ? perDay[d] : ind.CountLessonDaySlots(lesson, d);
            if (c > most)
                total += (c - most) * kOverDailyMaxWeight;
        }
    }
    return total;
}

int32_t RuleStorePenalty(const TIndividual &ind)
{
    return ind.RuleStore->CountForbiddenPenalty(ind.SlotLessons);
}

// The rule store must be set, as only CalcFitness checks for it. Slot conflicts appear here at 200
// per slot, without the factor CalcFitness applies.
std::array<int32_t, 6> RuleBreakTerms(const TIndividual &ind)
{
    return {SlotConflictPenalty(ind),  MergedGroupPenalty(ind), FixedConstraintPenalty(ind),
            PlaceCapacityPenalty(ind), DailyLimitPenalty(ind),  RuleStorePenalty(ind)};
}

// Slot conflicts are multiplied by 100, so one conflicting slot costs 20000, as much as twenty
// forbidden-cell violations. The store check must come first because the terms dereference it.
int32_t CalcFitness(const TIndividual &ind)
{
    if (!ind.RuleStore)
        return 0;
    return 100 * SlotConflictPenalty(ind) + PlanCountPenalty(ind) + MergedGroupPenalty(ind) +
           ConsecutiveBlockPenalty(ind) + FixedConstraintPenalty(ind) + PlaceCapacityPenalty(ind) +
           DailyLimitPenalty(ind) + RuleStorePenalty(ind);
}

} // namespace engine

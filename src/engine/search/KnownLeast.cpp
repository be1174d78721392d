/*
 * Holds a week against the least each period type must leave out, and that least against what the
 * plan shortfalls already account for. Both functions go type by type, using the type's value as
 * index into `least`.
 */
#include "engine/search/KnownLeast.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/rules/ClassManager.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

namespace engine
{

bool LeavesOutOnlyLeast(const TIndividual &ind, std::span<const TPeriodType> types,
                        std::span<const int32_t> least)
{
    if (!ind.RuleStore || least.empty())
        return false;
    const std::array<int32_t, 6> breaks = RuleBreakTerms(ind);
    if (std::any_of(breaks.begin(), breaks.end(), [](int32_t term) { return term != 0; }))
        return false;
    const std::vector<int32_t> lessons = ind.RuleStore->RunLessonsInRegistryOrder();
    const std::vector<TBrokenBlock> broken = FindBrokenBlocks(ind);
    for (TPeriodType t : types) {
        int32_t missing = 0;
        for (int32_t lesson : lessons)
            missing += std::max(0, ind.GetUnplacedCount(lesson, t));
        for (const TBrokenBlock &b : broken)
            missing += b.Type == t ? b.Periods : 0;
        // A type that `least` does not reach fails even with nothing missing. With a least of 3,
        // two unplaced periods and a broken block of 2 make 4, so the week fails.
        if (size_t(t) >= least.size() || missing > least[size_t(t)])
            return false;
    }
    return true;
}

bool LeastBeyondShortfalls(std::span<const TPeriodType> types, std::span<const int32_t> least,
                           std::span<const TPlanShortfall> shortfalls)
{
    for (TPeriodType t : types) {
        int32_t named = 0;
        for (const TPlanShortfall &s : shortfalls)
            named += s.Type == t ? s.Missing() : 0;
        // A least of 5 against shortfalls of 2 and 1 leaves 2 unexplained; an equal sum is not
        // beyond.
        if (size_t(t) < least.size() && least[size_t(t)] > named)
            return true;
    }
    return false;
}

} // namespace engine

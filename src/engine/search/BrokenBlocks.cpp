/*
 * Lists the lessons whose blocks do not all stand whole in a timetable and adds up the periods
 * this costs them. Blocks come from two sources: a lesson's own consecutive requirement, counted
 * over its own slots, and a merged group's, counted once over the group's slots and told for each
 * member. Both passes hand their counts to one shared step that filters and records them, and the
 * list is sorted at the end.
 */
#include "engine/search/BrokenBlocks.h"

#include <algorithm>

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/timetable/Individual.h"

namespace engine
{

std::vector<TBrokenBlock> FindBrokenBlocks(const TIndividual &ind)
{
    if (!ind.RuleStore)
        return {};
    const TClassManager &rs = *ind.RuleStore;
    // lessons kept from outside the run are not the run's to place
    return FindBrokenBlocks(ind, [&rs](int32_t lesson) {
        // A lesson without facts passes this filter; it is dropped later only if it has no course
        // entry either.
        const TLessonFacts *f = rs.FindLessonFacts(lesson);
        return !f || rs.IsRunClass(f->ClassId);
    });
}

std::vector<TBrokenBlock> FindBrokenBlocks(const TIndividual &ind, const std::function<bool(int32_t)> &keep)
{
    std::vector<TBrokenBlock> out;
    if (!ind.RuleStore)
        return out;
    const TClassManager &rs = *ind.RuleStore;
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    auto note = [&](int32_t lesson, TPeriodType t, int32_t group, int32_t blocks, int32_t length,
                    int32_t whole) {
        TCourseEntry entry;
        if (!keep(lesson) || !rs.TryGetCourseEntry(lesson, entry))
            return;
        const int32_t placed = ind.CountLessonTypeSlots(lesson, t);
        const int32_t periods = BrokenBlockPeriods(GetEntryHours(t, entry), placed, blocks, length, whole);
        // With 2 blocks wanted and 1 whole, a lesson with 5 periods placed is listed; with none
        // placed it is not.
        if (whole < blocks && placed > 0)
            out.push_back({lesson, t, group, blocks, whole, length, periods});
    };
    for (const auto &[lesson, req] : rs.ConsecutiveReqs)
        for (TPeriodType t : kScheduledTypes) {
            const int32_t blocks = GetReqBlocks(t, req), length = GetReqBlockLength(t, req);
            if (!active.Contains(t) || blocks <= 0 || length <= 1)
                continue;
            // a lesson of a merged group that takes the type keeps the group's blocks
            const TLessonFacts *f = rs.FindLessonFacts(lesson);
            // Noting such a lesson here as well as in the group pass could list it twice and add
            // its periods twice to the total.
            int32_t required = 0;
            if (f && f->MergedGroup > 0 && rs.GetMergedGroupRequired(f->MergedGroup, t, required) &&
                required > 0)
                continue;
            note(lesson, t, 0, blocks, length, CountLessonBlocks(ind, lesson, t, length));
        }
    for (int32_t groupId : rs.MergedGroupOrder) {
        const TMergedGroup *g = rs.FindMergedGroup(groupId);
        if (!g)
            continue;
        const TTypeSlotMap *groupSlots = ind.TryGetMergedGroupSlots(groupId);
        for (TPeriodType t : kScheduledTypes) {
            const int32_t blocks = g->GetBlocks(t), length = g->GetBlockLength(t);
            if (!active.Contains(t) || blocks <= 0 || length <= 1)
                continue;
            const TSlotSet *S = groupSlots ? groupSlots->Find(t) : nullptr;
            // A group without slots in the type has no whole block, yet its members are listed
            // only if they have periods placed.
            const int32_t whole = S ? CountWholeBlocks(rs, S->Items(), length) : 0;
            for (int32_t m : g->Members)
                note(m, t, groupId, blocks, length, whole);
        }
    }
    std::sort(out.begin(), out.end(), [](const TBrokenBlock &a, const TBrokenBlock &b) {
        return a.LessonId != b.LessonId ? a.LessonId < b.LessonId : a.Type < b.Type;
    });
    return out;
}

int32_t CountBrokenBlockPeriods(const std::vector<TBrokenBlock> &broken)
{
    int32_t n = 0;
    // A merged group's broken blocks add to the sum once per listed member.
    for (const TBrokenBlock &b : broken)
        n += b.Periods;
    return n;
}

} // namespace engine

#include "engine/rules/MergedPartners.h"

#include "engine/rules/ClassManager.h"

#include <algorithm>

namespace engine
{

bool IsOutsideRunMember(const TClassManager &store, int32_t lesson)
{
    if (store.IsLessonTied(lesson))
        return false;
    int32_t classId = 0;
    return store.IsLessonLocked(lesson) || !store.TryGetLessonClass(lesson, classId) ||
           !store.IsRunClass(classId);
}

std::vector<int32_t> OutsideRunMembers(const TClassManager &store, const TMergedGroup &group)
{
    std::vector<int32_t> out;
    for (int32_t m : group.Members)
        if (IsOutsideRunMember(store, m))
            out.push_back(m);
    return out;
}

namespace
{

// Every period of the lesson belongs to the group: a lesson with periods of
// its own beyond the group's stays free to place them.
bool AllPeriodsMerged(const TClassManager &store, const TMergedGroup &group, int32_t lesson)
{
    for (TPeriodType type : kScheduledTypes) {
        int32_t hours = 0, required = 0;
        store.GetLessonTypeHours(lesson, type, hours);
        store.GetMergedGroupRequired(group.GroupId, type, required);
        if (hours > std::max(required, 0))
            return false;
    }
    return true;
}

} // namespace

void TieMergedPartnersOutsideRun(TClassManager &store)
{
    // Decided on the loaded locks before any member is tied, so that a tie
    // does not spread to the groups of the tied lessons.
    std::vector<int32_t> tied;
    for (int32_t groupId : store.MergedGroupOrder) {
        const TMergedGroup *g = store.FindMergedGroup(groupId);
        if (!g || OutsideRunMembers(store, *g).empty())
            continue;
        for (int32_t m : g->Members)
            if (!IsOutsideRunMember(store, m) && AllPeriodsMerged(store, *g, m))
                tied.push_back(m);
    }
    for (int32_t lesson : tied)
        store.TieLessonToMergedPartners(lesson);
}

} // namespace engine

/*
 * Finds the run classes that a merged group leaves idle by occupying their teachers. It first
 * gathers the teachers and classes of the group's members, then tests each other run class's
 * lessons of the period type against those teachers. The store is only read, and a group with no
 * required periods or no teachers yields an empty list.
 */
#include "engine/rules/SilencedClasses.h"

#include <algorithm>

#include "engine/rules/ClassManager.h"

namespace engine
{

std::vector<int32_t> ClassesSilencedBy(const TClassManager &store, const TMergedGroup &group,
                                       TPeriodType type)
{
    std::vector<int32_t> silenced;
    int32_t required = 0;
    if (!store.GetMergedGroupRequired(group.GroupId, type, required) || required <= 0)
        return silenced;
    std::vector<int32_t> teachers, classes;
    for (int32_t m : group.Members) {
        int32_t classId = 0;
        if (store.TryGetLessonClass(m, classId))
            classes.push_back(classId);
        if (const TIntSet *of = store.FindLessonTeachers(m))
            for (int32_t t : *of)
                teachers.push_back(t);
    }
    if (teachers.empty())
        return silenced;
    // Sorted for the binary search below; duplicates do no harm.
    std::sort(teachers.begin(), teachers.end());
    auto taughtByGroup = [&](int32_t lesson) {
        const TIntSet *of = store.FindLessonTeachers(lesson);
        // One shared teacher is enough: a lesson of teachers 4 and 9 is blocked when only 9 is in
        // the group.
        return of && std::any_of(of->begin(), of->end(), [&](int32_t t) {
                   return std::binary_search(teachers.begin(), teachers.end(), t);
               });
    };
    for (int32_t index = 0; index < store.GetClassCount(); ++index) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        if (!store.GetClassIdByIndex(index, classId) || !store.IsRunClass(classId) ||
            std::find(classes.begin(), classes.end(), classId) != classes.end() ||
            !store.TryGetClassInfo(classId, info))
            continue;
        // Without any, a class with no hours of this type would pass as silenced, since all starts
        // true.
        bool any = false, all = true;
        for (const auto &[lesson, entry] : info->Entries) {
            if (GetEntryHours(type, entry) <= 0)
                continue;
            any = true;
            if (!(all = taughtByGroup(lesson)))
                break;
        }
        if (any && all)
            silenced.push_back(classId);
    }
    return silenced;
}

} // namespace engine

/*
 * Finds the teacher and period type pairs whose lessons need at least as many periods as an empty
 * week has cells for them, and tells whether a timetable leaves such a teacher's lesson short. The
 * constructor does the costly part once: it measures each teacher of the run's lessons with
 * TeacherRoom, keeps the tight pairs, then lists their lessons with the shortfall already known.
 * TeachAShortLesson afterwards only compares unplaced counts with that list, so later changes to
 * the store are not seen.
 */
#include "engine/search/TightTeachers.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/timetable/Individual.h"

namespace engine
{

TTeacherRoom TeacherRoom(TIndividual &blank, int32_t teacher, TPeriodType type, bool runOnly)
{
    const TClassManager &store = *blank.RuleStore;
    TTeacherRoom room;
    const TIntSet *taught = nullptr;
    if (!store.TryGetTeacherLessons(teacher, taught) || !taught)
        return room;
    std::set<int32_t> groups;
    std::vector<int32_t> lessons;
    for (int32_t lesson : *taught) {
        TCourseEntry entry;
        int32_t classId = 0, group = 0, required = 0;
        // runOnly is tested before the hours, so lessons of classes outside the run add neither
        // periods nor cells.
        if (!store.TryGetLessonClass(lesson, classId) || (runOnly && !store.IsRunClass(classId)) ||
            !store.TryGetCourseEntry(lesson, entry) || GetEntryHours(type, entry) <= 0)
            continue;
        lessons.push_back(lesson);
        const bool grouped = store.TryGetLessonMergedGroup(lesson, group) && group > 0 &&
                             store.GetMergedGroupRequired(group, type, required) && required > 0;
        // Only the first lesson met of a merged group adds its hours: two grouped lessons of 3
        // hours give 3 periods, not 6. Both stay in the list, so either can open a cell.
        if (!grouped || groups.insert(group).second)
            room.Periods += GetEntryHours(type, entry);
    }
    if (lessons.empty())
        return room;
    for (int32_t p = 1; p <= store.PeriodsPerDay; ++p) {
        TPeriodType at = ptRegular;
        if (!store.GetPeriodTypeOfIndex(p, at) || at != type)
            continue;
        // A cell counts once however many of her lessons fit there.
        for (int32_t d = 1; d <= store.DayCount; ++d)
            room.Cells += std::any_of(lessons.begin(), lessons.end(),
                                      [&](int32_t l) { return blank.CanPlace(l, d, p, true, false); })
                              ? 1
                              : 0;
    }
    return room;
}

TTightTeachers::TTightTeachers(TClassManager &store, std::span<const TPeriodType> types)
{
    TIndividual blank(&store);
    blank.Initialize(&store);
    std::set<int32_t> teachers;
    for (int32_t lesson : store.RunLessonsInRegistryOrder())
        if (const TIntSet *ts = store.FindLessonTeachers(lesson))
            teachers.insert(ts->begin(), ts->end());
    for (int32_t teacher : teachers)
        for (TPeriodType type : types) {
            const TTeacherRoom room = TeacherRoom(blank, teacher, type, true);
            // With 20 periods, 20 cells are tight and 21 are not. Without the test for periods, a
            // teacher with no lessons of the type would pass as 0 <= 0.
            if (room.Periods > 0 && room.Cells <= room.Periods)
                tight_.insert({teacher, type});
        }
    if (tight_.empty())
        return;
    TPeriodTypeSet typeSet;
    for (TPeriodType t : types)
        typeSet.Include(t);
    std::map<std::pair<int32_t, TPeriodType>, int32_t> named; // what the pre-run check leaves out
    // Summed, because a lesson and type may be reported more than once.
    for (const TPlanShortfall &s : FindPlanShortfalls(store, typeSet))
        named[{s.LessonId, s.Type}] += s.Missing();
    for (int32_t lesson : store.RunLessonsInRegistryOrder())
        for (TPeriodType t : types) {
            const TIntSet *ts = store.FindLessonTeachers(lesson);
            if (ts &&
                std::any_of(ts->begin(), ts->end(), [&](int32_t teacher) { return Contains(teacher, t); })) {
                const auto it = named.find({lesson, t});
                watched_.emplace_back(lesson, t, it == named.end() ? 0 : it->second);
            }
        }
}

bool TTightTeachers::TeachAShortLesson(const TIndividual &best) const
{
    for (const auto &[lesson, type, named] : watched_)
        if (best.GetUnplacedCount(lesson, type) > named)
            return true;
    return false;
}

} // namespace engine

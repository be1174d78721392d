/*
 * Turns the rule store's ids into dense indices and copies its per-lesson limits into flat arrays
 * laid out over them. Take returns the last numbering built while it still fits the store, and has
 * Build make a new one otherwise. Build numbers the lessons first, because the fact, cap and
 * teacher span tables are sized and ordered by them. The facts stay pointers into the store, so a
 * numbering serves a store only as long as Fits holds.
 */
#include "engine/timetable/RunNumbering.h"

#include <algorithm>
#include <mutex>

#include "engine/rules/ClassManager.h"

namespace engine
{

namespace
{
template <typename Map> void AppendKeys(const Map &map, std::vector<int32_t> &out)
{
    for (const auto &entry : map)
        out.push_back(entry.first);
}

std::shared_ptr<const TRunNumbering> Build(const TClassManager &store)
{
    auto n = std::make_shared<TRunNumbering>();
    n->Store = &store;
    n->Revision = store.Revision();
    // The two markers are gene values as well, so they need an index like a lesson. Zero, the
    // empty cell, is not added here.
    std::vector<int32_t> ids = {-2, -1};
    AppendKeys(store.GetLessonEntryMap(), ids);
    AppendKeys(store.LessonTeachers, ids);
    AppendKeys(store.LessonPlaces, ids);
    AppendKeys(store.LessonMergedGroup, ids);
    AppendKeys(store.LessonCrossClassGroup, ids);
    n->Lessons = std::make_shared<const TDenseIds>(std::move(ids));
    // Read back from the numbering and not from ids, as a lesson can be a key in several of the
    // maps.
    const size_t lessons = size_t(n->Lessons->Size());
    n->Days = std::max(store.DayCount, 0);
    n->Periods = std::max(store.PeriodsPerDay, 0);
    // Days and periods count from 1, so each lesson's row has an unused entry 0. With 5 days the
    // row is 6 long, and day 3 of lesson index 2 sits at 2 * 6 + 3 = 15.
    const size_t days = size_t(n->Days) + 1, periods = size_t(n->Periods) + 1;
    n->LessonFacts.resize(lessons);
    n->LessonDailyMax.resize(lessons);
    n->LessonDayCaps.assign(lessons * days, 0);
    n->TeacherDayCaps.assign(lessons * days, 0);
    n->LessonPeriodCaps.assign(lessons * periods, 0);
    n->TeacherPeriodCaps.assign(lessons * periods, 0);
    for (size_t i = 0; i < lessons; ++i) {
        const int32_t lesson = n->Lessons->IdAt(int32_t(i));
        n->LessonFacts[i] = store.FindLessonFacts(lesson);
        n->LessonDailyMax[i] = store.GetLessonDailyMax(lesson);
        for (int32_t d = 1; d <= n->Days; ++d) {
            n->LessonDayCaps[i * days + size_t(d)] = store.GetLessonDayCap(lesson, d);
            n->TeacherDayCaps[i * days + size_t(d)] = store.GetTeacherDayCap(lesson, d);
        }
        for (int32_t p = 1; p <= n->Periods; ++p) {
            n->LessonPeriodCaps[i * periods + size_t(p)] = store.GetLessonPeriodCap(lesson, p);
            n->TeacherPeriodCaps[i * periods + size_t(p)] = store.GetTeacherPeriodCap(lesson, p);
        }
    }

    n->Classes = std::make_shared<const TDenseIds>(store.Registry.ClassIds);

    // The vector was moved from above; clear() gives it a known state before it is filled again.
    ids.clear();
    AppendKeys(store.TeacherLessons, ids);
    // Teachers come from both directions, so one who stands only in a lesson's list gets an index
    // too.
    for (const auto &[lesson, teachers] : store.LessonTeachers)
        for (int32_t t : teachers)
            ids.push_back(t);
    auto teachers = std::make_shared<const TDenseIds>(std::move(ids));
    n->TeacherDailyCaps.assign(size_t(teachers->Size()), -1);
    for (int32_t i = 0; i < teachers->Size(); ++i) {
        int32_t perDay, total;
        if (store.GetTeacherDailyLoad(teachers->IdAt(i), perDay, total))
            n->TeacherDailyCaps[size_t(i)] = perDay;
    }
    // Running ends: lessons with 2, 0 and 1 teachers give 0, 2, 2, 3. A lesson without facts or
    // teachers gets an empty span.
    n->TeacherSpans.assign(lessons + 1, 0);
    for (size_t i = 0; i < lessons; ++i) {
        if (const TLessonFacts *f = n->LessonFacts[i]; f && f->Teachers)
            for (int32_t t : *f->Teachers)
                n->LessonTeacherIndices.push_back(teachers->IndexOf(t));
        n->TeacherSpans[i + 1] = int32_t(n->LessonTeacherIndices.size());
    }
    n->Teachers = std::move(teachers);

    ids.clear();
    AppendKeys(store.MergedGroups, ids);
    n->MergedGroups = std::make_shared<const TDenseIds>(std::move(ids));
    n->LessonMergedGroups.assign(lessons, 0);
    for (size_t i = 0; i < lessons; ++i) {
        int32_t group;
        if (const TLessonFacts *f = n->LessonFacts[i];
            f && f->MergedGroup > 0 && store.TryGetLessonMergedGroup(n->Lessons->IdAt(int32_t(i)), group))
            n->LessonMergedGroups[i] = group;
    }
    // Three entries a group, one for each scheduled type: group index 2 at position 1 is entry 7.
    n->MergedRequired.assign(size_t(n->MergedGroups->Size()) * 3, 0);
    for (int32_t g = 0; g < n->MergedGroups->Size(); ++g)
        for (TPeriodType t : {ptMorningReading, ptRegular, ptNightStudy}) {
            int32_t required;
            store.GetMergedGroupRequired(n->MergedGroups->IdAt(g), t, required);
            n->MergedRequired[size_t(g) * 3 + size_t(TScheduledSlotMap::Position(t))] = required;
        }
    ids.clear();
    AppendKeys(store.CrossClassGroups, ids);
    n->CrossGroups = std::make_shared<const TDenseIds>(std::move(ids));
    return n;
}

} // namespace

bool TRunNumbering::Fits(const TClassManager &store) const
{
    // The address alone would still match after the store changed, so the revision must agree too.
    return Store == &store && Revision == store.Revision();
}

std::shared_ptr<const TRunNumbering> TRunNumbering::Take(const TClassManager &store)
{
    // The last numbering taken; revisions are unique over the process, so a
    // store and revision name one content.
    static std::mutex lock;
    static std::shared_ptr<const TRunNumbering> last;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (last && last->Fits(store))
            return last;
    }
    // Built outside the lock, so a slow build holds up no other caller. Two threads may then build
    // at once: each gets a numbering that is valid for its store, and the later to finish stays in
    // last.
    auto fresh = Build(store);
    std::lock_guard<std::mutex> guard(lock);
    last = fresh;
    return fresh;
}

std::shared_ptr<const TRunNumbering> TRunNumbering::Empty()
{
    // Store stays null here, so Fits is false for every store and SetGene renumbers before it
    // writes through this one.
    static const std::shared_ptr<const TRunNumbering> empty = [] {
        auto n = std::make_shared<TRunNumbering>();
        n->Lessons = n->Classes = n->Teachers = n->MergedGroups = n->CrossGroups =
            std::make_shared<const TDenseIds>();
        return n;
    }();
    return empty;
}

} // namespace engine

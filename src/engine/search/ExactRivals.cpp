/*
 * Turns what each lesson uses into buckets of lessons per shared thing, then pairs the lessons
 * within each bucket. Buckets hold positions in the caller's list, not lesson ids, so lessons
 * outside that list drop out while the buckets fill. Each pair is recorded once, under its lower
 * position, and a final pass merges pairs found through several buckets.
 */
#include "engine/search/ExactRivals.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/rules/ClassManager.h"

namespace engine
{

TExactRivals FindExactRivals(const TClassManager &store, std::span<const int32_t> lessons)
{
    std::unordered_map<int32_t, uint32_t> indexOf;
    // emplace keeps the first position of an id given twice; the later position ends with an empty
    // list.
    for (size_t i = 0; i < lessons.size(); ++i)
        indexOf.emplace(lessons[i], uint32_t(i));
    // what is shared (its kind and key) -> the lessons sharing it
    enum TKind { Teacher, Place, Mutex, Exclusion };
    // The kind is part of the key, so teacher 5 and place 5 stay separate buckets.
    std::map<std::pair<TKind, intptr_t>, std::vector<uint32_t>> sharing;
    auto note = [&](TKind kind, intptr_t key, int32_t lesson) {
        if (const auto it = indexOf.find(lesson); it != indexOf.end())
            sharing[{kind, key}].push_back(it->second);
    };
    for (int32_t lesson : lessons) {
        if (const TIntSet *teachers = store.FindLessonTeachers(lesson))
            for (int32_t t : *teachers)
                note(Teacher, t, lesson);
        int32_t place = 0, capacity = 0;
        if (store.TryGetLessonPlace(lesson, place) && store.TryGetPlaceCapacity(place, capacity) &&
            capacity >= 1)
            note(Place, place, lesson);
    }
    for (size_t g = 0; g < store.MutexGroups.size(); ++g)
        for (int32_t m : store.MutexGroups[g]->Lessons)
            note(Mutex, intptr_t(g), m);
    // a pair rule's lessons, whatever its form, all count as rivals
    auto noteExclusion = [&](const TUnifiedExclusion *e) {
        for (int32_t m : e->Lessons)
            note(Exclusion, intptr_t(e), m);
        for (const TIntSet &group : e->LessonGroups)
            for (int32_t m : group)
                note(Exclusion, intptr_t(e), m);
    };
    std::unordered_set<const TUnifiedExclusion *> noted; // a slot's rules stand at many slots
    for (const auto &e : store.Exclusions)
        if (noted.insert(e.get()).second)
            noteExclusion(e.get());
    for (int32_t d = 1; d <= store.DayCount; ++d)
        for (int32_t p = 1; p <= store.PeriodsPerDay; ++p)
            if (store.SlotExclusions.InRange(d, p))
                for (const TUnifiedExclusion *e : store.SlotExclusions.At(d, p))
                    if (noted.insert(e).second)
                        noteExclusion(e);
    TExactRivals rivals;
    rivals.Later.resize(lessons.size());
    for (auto &[key, members] : sharing) {
        std::sort(members.begin(), members.end());
        // A rule can name a lesson both directly and in a group; left twice, it would become its
        // own rival.
        members.erase(std::unique(members.begin(), members.end()), members.end());
        // Members 2, 5, 7 give 2 the rivals 5 and 7, give 5 the rival 7, and add none to 7.
        for (size_t i = 0; i < members.size(); ++i)
            rivals.Later[members[i]].insert(rivals.Later[members[i]].end(),
                                            members.begin() + std::ptrdiff_t(i) + 1, members.end());
    }
    // Two lessons sharing both a teacher and a place were added twice. Sorting also removes the
    // bucket order, which for exclusions follows pointer values.
    for (std::vector<uint32_t> &later : rivals.Later) {
        std::sort(later.begin(), later.end());
        later.erase(std::unique(later.begin(), later.end()), later.end());
    }
    return rivals;
}

} // namespace engine

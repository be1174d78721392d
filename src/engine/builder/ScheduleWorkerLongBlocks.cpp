// The builder's first block pass: blocks of three periods or more. Such a
// lesson may want a block on nearly every day and fit only a few runs of
// each, so taking blocks in turn lets shorter ones and other lessons of its
// teachers fill the runs it needed. Here the lesson with the fewest places
// to spare goes first, and after each block the places of the lessons that
// share its class or a teacher are counted again.
#include <algorithm>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

constexpr int32_t kLongBlock = 3;

struct TLongLesson {
    TConsecutiveStat *Stat = nullptr;
    int32_t ClassId = 0;
    std::vector<int32_t> Teachers;
    std::vector<TTimeSlot> Places; // day and start of each whole block that fits now
    bool Done = false;
};

bool SharesClassOrTeacher(const TLongLesson &a, const TLongLesson &b)
{
    if (a.ClassId == b.ClassId)
        return true;
    for (int32_t t : a.Teachers)
        if (std::find(b.Teachers.begin(), b.Teachers.end(), t) != b.Teachers.end())
            return true;
    return false;
}

} // namespace

void TScheduleWorker::PlaceLongBlocksFirst(TIndividual &ind, TPeriodType type,
                                           std::vector<TConsecutiveStat> &list) const
{
    const TClassManager &rs = *RuleStore;
    std::vector<TLongLesson> lessons;
    for (TConsecutiveStat &st : list) {
        TLongLesson l;
        if (st.BlockLength < kLongBlock || st.MissingBlocks <= 0 ||
            !rs.TryGetLessonClass(st.LessonId, l.ClassId))
            continue;
        l.Stat = &st;
        if (const TIntSet *teachers = rs.FindLessonTeachers(st.LessonId))
            l.Teachers.assign(teachers->begin(), teachers->end());
        lessons.push_back(std::move(l));
    }
    if (lessons.empty())
        return;
    TIntArray starts;
    // The same tests as the block pass's strict phase: one block a day,
    // within the teachers' and the lesson's daily limits.
    auto countPlaces = [&](TLongLesson &l) {
        l.Places.clear();
        const int32_t lesson = l.Stat->LessonId;
        const int32_t length = l.Stat->BlockLength;
        for (int32_t day : ind.GetCommonFreeDays(lesson, type, true)) {
            if (ind.HasLessonOnDay(lesson, day, type) || ind.ExceedsTeacherDayCap(lesson, day, length) ||
                ind.ClassHasRunOnDay(lesson, day, length, type) ||
                ind.ExceedsTeacherDailyLimit(lesson, day, length) ||
                ind.ExceedsLessonDailyMax(lesson, day, length))
                continue;
            if (ind.CollectLessonStarts(lesson, day, length, type, starts))
                for (int32_t s : starts)
                    l.Places.emplace_back(day, s);
        }
    };
    for (TLongLesson &l : lessons)
        countPlaces(l);
    const auto spare = [](const TLongLesson &x) { return int32_t(x.Places.size()) - x.Stat->MissingBlocks; };
    for (;;) {
        // the fewest places to spare, then the fewest places, then list order
        TLongLesson *next = nullptr;
        for (TLongLesson &l : lessons) {
            if (l.Done)
                continue;
            if (!next || spare(l) < spare(*next) ||
                (spare(l) == spare(*next) && l.Places.size() < next->Places.size()))
                next = &l;
        }
        if (!next)
            break;
        countPlaces(*next);
        if (next->Places.empty()) {
            // left to the block pass and the repairs
            next->Done = true;
            continue;
        }
        const TTimeSlot at = next->Places[size_t(Random(int32_t(next->Places.size())))];
        const int32_t lesson = next->Stat->LessonId;
        bool ok = true;
        for (int32_t p = at.Period; ok && p < at.Period + next->Stat->BlockLength; ++p)
            ok = ind.PlaceLesson(lesson, at.Day, p, true);
        if (!ok) {
            next->Done = true;
            continue;
        }
        if (--next->Stat->MissingBlocks <= 0)
            next->Done = true;
        for (TLongLesson &l : lessons)
            if (!l.Done && SharesClassOrTeacher(l, *next))
                countPlaces(l);
    }
}

} // namespace engine

// Single-period passes of the builder: the morning self-study spread, single
// periods of block lessons, lessons by priority and the teacher rotation.
#include <algorithm>
#include <unordered_map>

#include "engine/base/EngineFormat.h"
#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// One lesson as seen from one of its teachers. SpreadMorningReading files it under each teacher of
// the lesson, so a lesson with two teachers has two entries, and each entry counts its own
// Remaining down.
struct TTeacherCourseInfo {
    int32_t LessonId = 0;
    std::string LessonText;
    int32_t ClassId = 0;
    std::string ClassName;
    int32_t Remaining = 0;
};

// Total is the sum of Remaining over the teacher's entries and decides who is served first:
// entries with 3 and 2 periods left give 5.
struct TTeacherPriority {
    int32_t TeacherId = 0;
    int32_t Total = 0;
};

// Answers 0 both when the lookup fails and when it yields no set, so such a lesson never counts as
// restricted.
int32_t ForbiddenCountOfType(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    const TSlotSet *slots = nullptr;
    return rs.TryGetLessonForbiddenSlots(lesson, type, slots) && slots ? slots->Count() : 0;
}

// Statistic of one lesson, or false when the lesson is locked or has nothing
// left to place in the type.
bool MakeStat(const TClassManager &rs, const TIndividual &ind, int32_t lesson, TPeriodType type,
              TSingleStat &st)
{
    if (rs.IsLessonLocked(lesson))
        return false;
    int32_t planned = 0;
    rs.GetLessonTypeHours(lesson, type, planned);
    const int32_t placed = ind.CountLessonTypeSlots(lesson, type);
    // Full and overfull lessons both drop out here: 5 planned and 5 placed gives 0, 4 planned and
    // 5 placed gives -1. A stat that gets through therefore has at least one period left.
    if (planned - placed <= 0)
        return false;
    st.LessonId = lesson;
    st.Planned = planned;
    st.Placed = placed;
    // These figures are a snapshot. Placements made later do not change them, so callers build a
    // new list when they need current counts.
    st.TeacherDayCap = ind.GetMaxTeacherDailyLoad(lesson);
    st.ForbiddenCount = ForbiddenCountOfType(rs, lesson, type);
    st.Priority = rs.GetLessonPriority(lesson);
    return true;
}

// Lessons of the run's classes (run order, then each class's lessons) with
// planned hours in the type.
template <typename Accept>
std::vector<TSingleStat> RunLessonStats(const TClassManager &rs, const TIndividual &ind, TPeriodType type,
                                        Accept accept)
{
    std::vector<TSingleStat> list;
    for (int32_t classId : rs.RunClassOrder) {
        TClassInfo *info = nullptr;
        if (!rs.TryGetClassInfo(classId, info))
            continue;
        for (int32_t lesson : info->LessonOrder) {
            int32_t hours = 0;
            if (!rs.GetLessonTypeHours(lesson, type, hours) || hours <= 0)
                continue;
            TSingleStat st;
            // The filter runs only after MakeStat has filled the stat, so it may rely on
            // ForbiddenCount and the other fields.
            if (MakeStat(rs, ind, lesson, type, st) && accept(st))
                list.push_back(st);
        }
    }
    return list;
}

// Up to `wanted` single periods of the lesson, one a day, over its free days;
// a day is skipped where it already stands in the type or a limit would be
// passed (the teachers' day cap only when asked). Answers the periods placed.
int32_t SpreadOverFreeDays(const TScheduleWorker &worker, TIndividual &ind, int32_t lesson, TPeriodType type,
                           int32_t wanted, bool checkDayCap)
{
    int32_t placedNow = 0;
    // The day list is fetched once, before anything is placed here; the tests in the loop look at
    // the timetable as it stands when the day's turn comes.
    for (int32_t day : ind.GetCommonFreeDays(lesson, type, false)) {
        if (wanted - placedNow <= 0)
            break;
        if ((checkDayCap && ind.ExceedsTeacherDayCap(lesson, day, 1)) ||
            ind.ExceedsTeacherDailyLimit(lesson, day, 1) || ind.ExceedsLessonDailyMax(lesson, day, 1) ||
            ind.HasLessonOnDay(lesson, day, type))
            continue;
        // The answer is not needed: placedNow goes up only on success, so a day without a usable
        // period is passed over and the next one is tried for the same period.
        worker.PlaceSinglePeriod(ind, lesson, day, type, placedNow);
    }
    return placedNow;
}

} // namespace

std::vector<TSingleStat> TScheduleWorker::GetOpenLessonStats(const TIndividual &ind, TPeriodType type) const
{
    auto list = RunLessonStats(*RuleStore, ind, type, [](const TSingleStat &) { return true; });
    // Lessons with the larger teacher day cap come first. The stable sort leaves equal ones in run
    // order, which keeps the result independent of the sort's inner workings.
    std::stable_sort(list.begin(), list.end(), [](const TSingleStat &a, const TSingleStat &b) {
        return a.TeacherDayCap > b.TeacherDayCap;
    });
    return list;
}

std::vector<TSingleStat> TScheduleWorker::GetRestrictedLessonStats(const TIndividual &ind, TPeriodType type,
                                                                   int32_t quarter, int32_t third) const
{
    const TClassManager &rs = *RuleStore;
    auto list = RunLessonStats(rs, ind, type, [&](const TSingleStat &st) {
        const TCourseInfo *info = rs.FindLessonInfo(st.LessonId);
        if (!info)
            return false;
        // The limit must be passed, not just reached, and lessons marked multi-week have the
        // higher one. With quarter 10 and third 13, a lesson with 12 forbidden slots is taken if
        // it is ordinary and left out if it is multi-week.
        return st.ForbiddenCount > (info->IsMultiWeek ? third : quarter);
    });
    // Lower Priority values go first, then fewer forbidden slots, then the smaller teacher day
    // cap. The last key runs opposite to the order used for the open lessons.
    std::stable_sort(list.begin(), list.end(), [](const TSingleStat &a, const TSingleStat &b) {
        if (a.Priority != b.Priority)
            return a.Priority < b.Priority;
        if (a.ForbiddenCount != b.ForbiddenCount)
            return a.ForbiddenCount < b.ForbiddenCount;
        return a.TeacherDayCap < b.TeacherDayCap;
    });
    return list;
}

std::vector<TSingleStat> TScheduleWorker::GetBlockLessonStats(const TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    std::vector<TSingleStat> list;
    // walk the lessons in class registry order so the list does not depend on
    // the hash order of the requirement table
    for (int32_t lesson : RunLessonsInRegistryOrder()) {
        TSingleStat st;
        // Only lessons with a block requirement count, and only if the registry knows them; both
        // tests come before MakeStat so that it is not run for the rest.
        if (rs.ConsecutiveReqs.count(lesson) && rs.Registry.HasEntry(lesson) &&
            MakeStat(rs, ind, lesson, type, st))
            list.push_back(st);
    }
    std::stable_sort(list.begin(), list.end(), [](const TSingleStat &a, const TSingleStat &b) {
        return a.TeacherDayCap > b.TeacherDayCap;
    });
    return list;
}

bool TScheduleWorker::PlaceSinglePeriod(TIndividual &ind, int32_t lessonId, int32_t day, TPeriodType type,
                                        int32_t &counter) const
{
    int32_t p = 0;
    // FindLessonStart has to come first, since it sets p for the pinned-cell test. Only the one
    // start it finds is considered: if that cell is a fixed placement, the day is given up without
    // looking for another period.
    if (!ind.FindLessonStart(lessonId, day, 1, type, p) || ind.IsFixedPlacement(lessonId, day, p))
        return false;
    if (!ind.PlaceLesson(lessonId, day, p, false))
        return false;
    ++counter;
    return true;
}

void TScheduleWorker::SpreadMorningReading(TIndividual &ind) const
{
    const TClassManager &rs = *RuleStore;
    // The pass writes to the first morning period alone, so it runs only when there is exactly one
    // such period and the type is active.
    if (rs.MorningSelfStudyCount != 1 || !rs.GetActivePeriodTypes().Contains(ptMorningReading))
        return;
    const int32_t p0 = rs.GetFirstPeriodIndex(ptMorningReading);
    const int32_t D = rs.DayCount;

    // Teachers in the order they were first met. The map below is unordered, and walking it
    // directly would make the order of equal teachers depend on hashing.
    std::vector<int32_t> teacherOrder;
    std::unordered_map<int32_t, std::vector<TTeacherCourseInfo>> byTeacher;
    for (const TSingleStat &st : GetBlockLessonStats(ind, ptMorningReading)) {
        const int32_t remaining = st.Planned - st.Placed;
        if (remaining < 1)
            continue;
        const TCourseInfo *info = rs.FindLessonInfo(st.LessonId);
        int32_t classId = 0;
        TClassInfo *classInfo = nullptr;
        const TIntSet *teachers = rs.FindLessonTeachers(st.LessonId);
        if (!info || !rs.TryGetLessonClass(st.LessonId, classId) || !rs.TryGetClassInfo(classId, classInfo) ||
            !teachers)
            continue;
        for (int32_t t : *teachers) {
            auto &list = byTeacher[t];
            // An empty list means operator[] has just created it, so the teacher enters
            // teacherOrder once only.
            if (list.empty())
                teacherOrder.push_back(t);
            list.push_back(
                {st.LessonId, rs.GetLessonLabel(st.LessonId), classId, classInfo->ClassName, remaining});
        }
    }
    std::vector<TTeacherPriority> priorities;
    for (int32_t t : teacherOrder) {
        TTeacherPriority tp{t, 0};
        for (const auto &e : byTeacher[t])
            tp.Total += e.Remaining;
        priorities.push_back(tp);
        // The largest remainder moves to index 0, which matters for the rotation below, where the
        // day number picks the entry.
        std::stable_sort(byTeacher[t].begin(), byTeacher[t].end(),
                         [](const TTeacherCourseInfo &a, const TTeacherCourseInfo &b) {
                             return a.Remaining > b.Remaining;
                         });
    }
    std::stable_sort(priorities.begin(), priorities.end(),
                     [](const TTeacherPriority &a, const TTeacherPriority &b) { return a.Total > b.Total; });

    for (const TTeacherPriority &tp : priorities) {
        std::string name;
        if (!rs.TryGetTeacherName(tp.TeacherId, name))
            continue;
        auto &entries = byTeacher[tp.TeacherId];
        if (entries.size() >= 2) {
            for (int32_t k = 1; k <= D; ++k) {
                // Days rotate through the teacher's lessons. With three entries, days 1 to 5 go to
                // entries 1, 2, 0, 1, 2. A day whose entry is finished or does not fit is not
                // offered to another entry.
                TTeacherCourseInfo &e = entries[size_t(k) % entries.size()];
                if (e.Remaining > 0 && ind.CanPlace(e.LessonId, k, p0, true, true)) {
                    ind.PlaceLesson(e.LessonId, k, p0, false);
                    --e.Remaining;
                }
            }
        } else if (entries.size() == 1) {
            TTeacherCourseInfo &e = entries.front();
            const int32_t r0 = e.Remaining;
            // Guards the arithmetic below: r0 is a divisor and D a modulus, so neither may be
            // zero.
            if (r0 <= 0 || D <= 0)
                continue;
            // Spaces the periods over the week from a random offset. With 5 days and 2 periods the
            // step is 2: offset 0 gives days 3 and 5, offset 1 gives days 4 and 1. The lower bound
            // of 1 covers more periods than days.
            const int32_t step = std::max(1, D / r0);
            const int32_t offset = Random(step);
            std::vector<bool> used(size_t(D) + 1, false);
            for (int32_t l = 0; l < r0; ++l) {
                const int32_t day = ((l + 1) * step + offset) % D + 1;
                // A day is marked used only after a placement, so one refused here gets another
                // try in the shuffled sweep below, and one hit twice by the wrap-around is not
                // filled twice.
                if (!used[size_t(day)] && ind.CanPlace(e.LessonId, day, p0, true, true)) {
                    ind.PlaceLesson(e.LessonId, day, p0, false);
                    used[size_t(day)] = true;
                    --e.Remaining;
                }
            }
            if (e.Remaining > 0) {
                TIntArray days;
                for (int32_t d = 1; d <= D; ++d)
                    if (!used[size_t(d)])
                        days.push_back(d);
                ShuffleIntList(days);
                // The used marks need no update in this sweep, as a day stands in the list once.
                for (int32_t d : days) {
                    if (e.Remaining <= 0)
                        break;
                    if (ind.CanPlace(e.LessonId, d, p0, true, true)) {
                        ind.PlaceLesson(e.LessonId, d, p0, false);
                        --e.Remaining;
                    }
                }
            }
        }
    }
}

void TScheduleWorker::PlaceBlockLessonSingles(TIndividual &ind, TPeriodType type) const
{
    for (int phase = 0; phase < 2; ++phase) {
        const bool strict = phase == 0;
        // The stats are built anew in both phases, so the second one, which drops the teachers'
        // day cap, sees only what the first left unplaced.
        for (const TSingleStat &st : GetBlockLessonStats(ind, type)) {
            const int32_t lesson = st.LessonId;
            const int32_t remaining = st.Planned - st.Placed;
            if (remaining >= 1)
                SpreadOverFreeDays(*this, ind, lesson, type, remaining, strict);
        }
    }
}

void TScheduleWorker::PlaceByPriority(TIndividual &ind, TPeriodType type, bool restrictedOnly) const
{
    const TClassManager &rs = *RuleStore;
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    // A type without a first period gives n = 0 and both limits 0, so a single forbidden slot
    // would then make a lesson restricted.
    const int32_t n = first >= 1 ? last - first + 1 : 0;
    // Limits in cells of the week, rounded down: 7 periods on 5 days are 35 cells, giving a
    // quarter of 8 and a third of 11.
    const int32_t quarter = (n * rs.DayCount) / 4;
    const int32_t third = (n * rs.DayCount) / 3;
    const auto restricted = GetRestrictedLessonStats(ind, type, quarter, third);
    if (!restricted.empty())
        PlaceLessonList(ind, restricted, type);
    if (restrictedOnly)
        return;
    // Must be collected after the restricted lessons are placed; an earlier list would carry
    // outdated Placed counts and ask for periods that already stand.
    const auto open = GetOpenLessonStats(ind, type);
    if (!open.empty())
        PlaceLessonList(ind, open, type);
}

void TScheduleWorker::PlaceLessonList(TIndividual &ind, const std::vector<TSingleStat> &list,
                                      TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    std::vector<std::pair<int32_t, int32_t>> leftOver; // lesson -> rest, in the order found
    for (const TSingleStat &st : list) {
        const int32_t lesson = st.LessonId;
        if (rs.IsLessonLocked(lesson))
            continue;
        const int32_t remaining = st.Planned - st.Placed;
        if (remaining < 1)
            continue;
        // The first sweep honours the day cap for the whole list before any lesson may pass it.
        // With 5 planned, 1 placed and 3 more found here, a rest of 1 goes to the second sweep.
        const int32_t placedNow = SpreadOverFreeDays(*this, ind, lesson, type, remaining, true);
        if (remaining - placedNow > 0) {
            // Keeps one entry per lesson: if the list names a lesson twice, the later rest
            // replaces the earlier one instead of being added to it.
            auto it = std::find_if(leftOver.begin(), leftOver.end(),
                                   [&](const auto &e) { return e.first == lesson; });
            if (it == leftOver.end())
                leftOver.emplace_back(lesson, remaining - placedNow);
            else
                it->second = remaining - placedNow;
        }
    }
    // the second sweep leaves the teachers' day cap aside
    for (const auto &[lesson, rest] : leftOver)
        SpreadOverFreeDays(*this, ind, lesson, type, rest, false);
}

namespace
{

std::vector<TTeacherStat> GetTeacherStats(const TClassManager &rs, const TIndividual &ind, TPeriodType type)
{
    std::vector<TTeacherStat> list;
    for (const auto &[key, lessons] : rs.TeacherCourseLessons) {
        // Only the entries keyed with week number 0 take part in the rotation.
        if (key.WeekNum != 0)
            continue;
        int32_t c = 0;
        if (!ind.GetCommonUnplacedCount(lessons.Items(), type, c))
            continue;
        TTeacherStat st(key.TeacherId);
        st.UnplacedCount = c;
        st.Lessons = lessons;
        list.push_back(std::move(st));
    }
    // The heaviest load goes first, measured as unplaced periods times lessons: 5 x 3 = 15 comes
    // before 6 x 2 = 12. At equal weight the larger unplaced count wins, so 6 x 2 precedes 4 x 3.
    std::stable_sort(list.begin(), list.end(), [](const TTeacherStat &a, const TTeacherStat &b) {
        const int32_t wa = a.UnplacedCount * a.Lessons.Count();
        const int32_t wb = b.UnplacedCount * b.Lessons.Count();
        if (wa != wb)
            return wa > wb;
        if (a.UnplacedCount != b.UnplacedCount)
            return a.UnplacedCount > b.UnplacedCount;
        return a.Lessons.Count() > b.Lessons.Count();
    });
    return list;
}

// Every lesson of the list at a different period of the day, or nothing.
bool PlaceTeacherDay(TIndividual &ind, const TClassManager &rs, int32_t day, TPeriodType type,
                     const TIntSet &lessonSet)
{
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    // The lessons take the first period that fits, without backtracking, so an unlucky order can
    // fail where another works. Six fresh shuffles give it more chances at a bounded cost.
    for (int attempt = 0; attempt < 6; ++attempt) {
        // Choices are collected here and placed only once the whole set has a period, so a failed
        // attempt leaves the timetable untouched.
        std::vector<std::pair<TTimeSlot, int32_t>> plan;
        TIntArray lessons(lessonSet.begin(), lessonSet.end());
        TIntArray periods;
        for (int32_t p = first; first >= 1 && p <= last; ++p)
            periods.push_back(p);
        ShuffleIntList(lessons);
        ShuffleIntList(periods);
        bool ok = true;
        for (int32_t lesson : lessons) {
            bool found = false;
            for (int32_t p : periods) {
                const TTimeSlot s(day, p);
                // CanPlace knows only the timetable, not the plan, so periods already promised to
                // another lesson in this attempt have to be ruled out here.
                if (std::any_of(plan.begin(), plan.end(), [&](const auto &e) { return e.first == s; }))
                    continue;
                if (ind.CanPlace(lesson, day, p, true, true)) {
                    plan.emplace_back(s, lesson);
                    found = true;
                    break;
                }
            }
            if (!found) {
                ok = false;
                break;
            }
        }
        if (!ok)
            continue;
        for (const auto &[s, lesson] : plan)
            ind.PlaceLesson(lesson, s.Day, s.Period, false);
        return true;
    }
    return false;
}

} // namespace

void TScheduleWorker::RotateTeachers(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    // The list is built once, before the first placement, so the counts tested below are those
    // from the start of the pass.
    for (const TTeacherStat &st : GetTeacherStats(rs, ind, type)) {
        // The rotation fits one case: five periods open and at most three lessons, so that one
        // period of each lesson on days 1 to 5 uses up the five.
        if (st.UnplacedCount != 5 || st.Lessons.Count() > 3)
            continue;
        for (int32_t e = 1; e <= 5; ++e)
            if (!PlaceTeacherDay(ind, rs, e, type, st.Lessons))
                break;
    }
    // Counted again because the rotation changed the timetable; the log below reports what is
    // still open.
    const auto after = GetTeacherStats(rs, ind, type);
    if (ind.SampleId != 23)
        return;
    for (const TTeacherStat &st : after) {
        std::string name;
        if (st.UnplacedCount > 0 && rs.TryGetTeacherName(st.TeacherId, name))
            Log(StrFormat("教师%s: 课时数:%d,班级数:%d", name.c_str(), st.UnplacedCount, st.Lessons.Count()));
    }
}

} // namespace engine

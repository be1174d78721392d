// The last passes of the builder for a period type: sorted placement, which
// moves a lesson of the same class out of the way where a day has no usable
// period, and the final sweep over the free cells of each class.
#include <algorithm>
#include <cstdlib>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// Fills missing periods of one type directly in the timetable passed in, so each lesson is tried
// against what earlier ones left. PlaceSorted goes class by class and tries each common free day
// of a lesson. Where direct placement fails, it gathers swap plans through FindMoveTo and tries
// only the one PlanCost rates nearest. A day apart weighs as much as ten periods: day 2 period 3
// to day 4 period 1 costs 10 * 2 + 2 = 22. FinalSweep starts from a class's free cells instead and
// trades periods within one day.
int32_t PlanCost(const TSwapPlan &plan)
{
    return 10 * std::abs(int(plan.Slot.Day) - int(plan.MoveTo.Day)) +
           std::abs(int(plan.Slot.Period) - int(plan.MoveTo.Period));
}

// Asked of the period a lesson would enter, and also of the one a displaced lesson now stands in;
// either limit rules the cell out.
bool PeriodLimited(const TIndividual &ind, int32_t lesson, int32_t period)
{
    return ind.ReachesTeacherPeriodLimit(lesson, period) || ind.ReachesLessonPeriodCap(lesson, period);
}

// Where the displaced lesson g can go, away from day d; day 0 when nowhere.
TTimeSlot FindMoveTo(TIndividual &ind, const TClassManager &rs, int32_t g, int32_t d, TPeriodType type,
                     TSlotSet &reserved)
{
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    // 1. another free day of the lesson
    const std::vector<int32_t> freeDays = ind.GetCommonFreeDays(g, type, false);
    for (int32_t r : freeDays) {
        if (r == d || ind.ExceedsTeacherDayCap(g, r, 1) || ind.ExceedsTeacherDailyLimit(g, r, 1) ||
            ind.ExceedsLessonDailyMax(g, r, 1))
            continue;
        // A type whose first period is below 1 has no periods to try, so the guard skips the loop.
        for (int32_t j = first; first >= 1 && j <= last; ++j) {
            const TTimeSlot s(r, j);
            if (reserved.Contains(s) || PeriodLimited(ind, g, j) || !ind.CanPlace(g, r, j, true, true))
                continue;
            // Reserving the cell makes the next displaced lesson of the same search look
            // elsewhere, so the plans offer different targets.
            reserved.Add(s);
            return s;
        }
    }
    // 2. another period of the same day
    TIntArray periods;
    for (int32_t j = first; first >= 1 && j <= last; ++j)
        if (!reserved.Contains(TTimeSlot(d, j)) && !PeriodLimited(ind, g, j))
            periods.push_back(j);
    // Draws without repeats: a refused period is erased below, so with 6 candidates the loop ends
    // after at most 6 tries.
    for (int tries = 0; tries < 20 && !periods.empty(); ++tries) {
        const int32_t k = Random(static_cast<int32_t>(periods.size()));
        const int32_t j = periods[size_t(k)];
        if (ind.CanPlace(g, d, j, true, true)) {
            reserved.Add(TTimeSlot(d, j));
            return TTimeSlot(d, j);
        }
        periods.erase(periods.begin() + k);
    }
    // 3. a few random cells (not reserved)
    for (int tries = 0; tries < 20 && first >= 1; ++tries) {
        // With no free day known, the draw covers the whole week: for 5 days, 0..4 becomes 1..5. A
        // draw of day d itself only uses up a try.
        const int32_t day = freeDays.empty()
                                ? Random(rs.DayCount) + 1
                                : freeDays[size_t(Random(static_cast<int32_t>(freeDays.size())))];
        const int32_t period = first + Random(last - first + 1);
        if (day != d && ind.CanPlace(g, day, period, true, true) && !PeriodLimited(ind, g, period) &&
            !ind.ExceedsLessonDailyMax(g, day, 1))
            return TTimeSlot(day, period);
    }
    return TTimeSlot(0, 0);
}

} // namespace

void TScheduleWorker::PlaceSorted(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    std::vector<TSwapPlan> plans;
    TSlotSet reserved;
    for (int32_t classId : rs.RunClassOrder) {
        TClassInfo *info = nullptr;
        if (!rs.TryGetClassInfo(classId, info))
            continue;
        std::vector<std::pair<int32_t, int32_t>> missing; // lesson -> missing periods
        for (int32_t lesson : info->LessonOrder) {
            // a tied lesson stands beside its merged partners or not at all
            const int32_t n = ind.GetUnplacedCount(lesson, type);
            if (n >= 1 && !rs.IsLessonTied(lesson))
                missing.emplace_back(lesson, n);
        }
        // Lessons lacking the most periods choose first; the stable sort keeps the class's own
        // lesson order among equals.
        std::stable_sort(missing.begin(), missing.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        for (auto &[L, left] : missing) {
            int32_t c = 0;
            rs.TryGetLessonClass(L, c);
            // Each day in the list yields at most one period, by direct placement or by swap, so a
            // lesson missing 3 needs at least three of them.
            for (int32_t d : ind.GetCommonFreeDays(L, type, false)) {
                if (left <= 0)
                    break;
                plans.clear();
                reserved.Clear();
                if (ind.ExceedsTeacherDayCap(L, d, 1) || ind.ExceedsTeacherDailyLimit(L, d, 1) ||
                    ind.ExceedsLessonDailyMax(L, d, 1))
                    continue;
                int32_t placed = 0;
                if (PlaceSinglePeriod(ind, L, d, type, placed)) {
                    --left;
                    continue;
                }
                // swap plans for (L, d)
                if (ind.ExceedsTeacherDayCap(L, d, 0))
                    continue;
                // Every period of the day held by another movable lesson of the class becomes a
                // plan if that lesson has somewhere to go. Nothing is moved yet.
                for (int32_t p = first; first >= 1 && p <= last; ++p) {
                    const int32_t g = ind.GetGene(c, d, p);
                    if (g < 1 || g == L || ind.IsFixedPlacement(g, d, p) || PeriodLimited(ind, g, p))
                        continue;
                    const TTimeSlot to = FindMoveTo(ind, rs, g, d, type, reserved);
                    // FindMoveTo asks about the day cap only in its first stage, so targets from
                    // the other two are tested here.
                    if (to.Day != 0 && !ind.ExceedsTeacherDayCap(g, to.Day, 1))
                        plans.push_back({c, TTimeSlot(d, p), to, g, L});
                }
                if (plans.empty())
                    continue;
                const TSwapPlan *best = &plans.front();
                // The strict comparison keeps the earliest period when costs tie.
                for (const TSwapPlan &plan : plans)
                    if (PlanCost(plan) < PlanCost(*best))
                        best = &plan;
                // Both halves must pass before either is written, so a refusal leaves both lessons
                // as they were. The next plan is not tried; the loop goes on to the next day.
                if (ind.CanPlace(best->DisplacedLessonId, best->MoveTo.Day, best->MoveTo.Period, false,
                                 true) &&
                    ind.CanPlace(L, best->Slot.Day, best->Slot.Period, false, true)) {
                    ind.PlaceLesson(best->DisplacedLessonId, best->MoveTo.Day, best->MoveTo.Period, false);
                    ind.PlaceLesson(L, best->Slot.Day, best->Slot.Period, false);
                    --left;
                }
            }
        }
    }
}

void TScheduleWorker::FinalSweep(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    // The first phase respects the teacher's day cap and the second waives it, while the daily
    // limits hold in both. Open lessons are collected anew, so the second phase works on what the
    // first left.
    for (int phase = 0; phase < 2; ++phase) {
        const bool strict = phase == 0;
        for (const TSingleStat &st : GetOpenLessonStats(ind, type)) {
            const int32_t L = st.LessonId;
            int32_t c = 0;
            if (!rs.TryGetLessonClass(L, c))
                continue;
            // Taken once per lesson; the list cannot go stale because the search stops at the
            // first placement.
            const TSlotSet cells = ind.GetFreeCells(c, type);
            bool done = false;
            for (const TTimeSlot &cell : cells) {
                // The break after a swap leaves only the period loop, so the flag is what ends the
                // walk over cells.
                if (done)
                    break;
                const int32_t d = cell.Day;
                const int32_t p = cell.Period;
                if ((strict && ind.ExceedsTeacherDayCap(L, d, 1)) || ind.ExceedsTeacherDailyLimit(L, d, 1) ||
                    ind.ExceedsLessonDailyMax(L, d, 1))
                    continue;
                if (ind.CanPlace(L, d, p, true, true) && ind.PlaceLesson(L, d, p, false)) {
                    done = true;
                    break;
                }
                // The free cell p does not suit L, so a lesson e of the class moves there and L
                // takes its period q. With p = 5 and q = 2, e goes from 2 to 5 and L gets 2. Since
                // e stays on the same day, its day limits are not asked again.
                for (int32_t q = first; first >= 1 && q <= last; ++q) {
                    if (q == p)
                        continue;
                    const int32_t e = ind.GetGene(c, d, q);
                    if (e <= 0 || ind.IsFixedPlacement(e, d, q) || PeriodLimited(ind, e, q) ||
                        PeriodLimited(ind, L, q))
                        continue;
                    if (ind.CanPlace(e, d, p, false, true) && ind.CanPlace(L, d, q, false, true)) {
                        ind.PlaceLesson(L, d, q, false);
                        ind.PlaceLesson(e, d, p, false);
                        done = true;
                        break;
                    }
                }
            }
        }
    }
}

} // namespace engine

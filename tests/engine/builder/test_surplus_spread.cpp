// Classes with fewer periods than cells: the cells they give up come from
// the end of every day, so the whole search spreads them over the week and
// drops none of their lessons.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "BuilderSchool.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/RuleKinds.h"
#include "engine/search/Fitness.h"
#include "engine/search/ScheduleGA.h"

using namespace buildertest;

namespace
{

// Lesson id -> teacher; a lesson-only teacher gets 100 + the lesson id.
struct TSpreadSchool {
    TClassManager store;
    // Grows with each Lesson call, and the test compares it with the cells placed at the end, so a
    // case must add its lessons through Lesson and not straight to the store.
    int32_t planned = 0;

    void Lesson(int32_t lesson, int32_t classId, int32_t hours, int32_t teacher = 0)
    {
        RegularLesson(store, lesson, classId, teacher > 0 ? teacher : 100 + lesson, hours);
        planned += hours;
    }
    // Puts the lessons in one mutex group. Lesson does not do this when two lessons get the same
    // teacher, so those cases make both calls; the lab case uses the group alone, with teachers
    // 101 and 102.
    void SameTeacher(std::vector<int32_t> lessons)
    {
        const int32_t every[1] = {2};
        store.AddMutexGroup(every, lessons);
    }
};

// Lessons of the class per day in the best timetable.
std::vector<int32_t> DayCounts(const TIndividual &ind, int32_t classId)
{
    // The first entry is day 1. Empty cells and negative markers are not counted, as the test
    // below is for a gene above 0.
    std::vector<int32_t> days;
    for (int32_t d = 1; d <= ind.RuleStore->DayCount; ++d) {
        int32_t n = 0;
        for (int32_t p = 1; p <= ind.RuleStore->PeriodsPerDay; ++p)
            n += ind.GetGene(classId, d, p) > 0 ? 1 : 0;
        days.push_back(n);
    }
    return days;
}

// Tries each start from which the run still ends within the day: length 3 in a day of 6 periods
// starts at 1 to 4. A longer run holds a shorter one and passes too.
bool HasRun(const TIndividual &ind, int32_t lesson, int32_t length)
{
    for (int32_t d = 1; d <= ind.RuleStore->DayCount; ++d)
        for (int32_t p = 1; p + length - 1 <= ind.RuleStore->PeriodsPerDay; ++p) {
            bool whole = true;
            for (int32_t k = 0; k < length; ++k)
                whole = whole && ind.IsLessonAt(lesson, d, p + k);
            if (whole)
                return true;
        }
    return false;
}

} // namespace

TEST(SurplusSpreadTest, UnderFullClassesKeepEveryLesson)
{
    struct TCase {
        const char *Name;
        std::function<void(TSpreadSchool &)> Make;
        int32_t Classes;
        bool Spread;         // every day holds lessons, none more than the share + 1
        int32_t BlockLesson; // its block stands whole (0: none)
        int32_t BlockLength;
    };
    const TCase cases[] = {
        {"16 periods in a 5 x 9 week",
         [](TSpreadSchool &s) {
             // 16 periods in 45 cells: the share is (16 + 4) / 5 = 4, so a day may hold 1 to 5
             // lessons.
             RegularWeek(s.store, 5, 9, 1);
             const int32_t hours[5] = {4, 4, 3, 3, 2};
             for (int32_t i = 0; i < 5; ++i)
                 s.Lesson(1 + i, 1, hours[i]);
         },
         1, true, 0, 0},
        {"5 periods at 2 a day in an under-full class",
         [](TSpreadSchool &s) {
             // 8 periods in 40 cells give a share of 2, so no day may hold more than 3.
             RegularWeek(s.store, 5, 8, 1);
             s.Lesson(1, 1, 5);
             s.Lesson(2, 1, 3);
         },
         1, true, 0, 0},
        {"a teacher free only on Friday",
         [](TSpreadSchool &s) {
             // Each class has 4 periods for 5 days, so one day at least stays empty and Spread has
             // to be false.
             RegularWeek(s.store, 5, 6, 2);
             s.Lesson(1, 1, 1, 7);
             s.Lesson(2, 1, 3);
             s.Lesson(3, 2, 1, 7);
             s.Lesson(4, 2, 3);
             s.SameTeacher({1, 3});
             const int32_t hers[2] = {1, 3};
             // Closes 24 of the 30 cells to lessons 1 and 3, which leaves them the 6 periods of
             // day 5, and there they must stand at different periods.
             for (int32_t d = 1; d <= 4; ++d)
                 for (int32_t p = 1; p <= 6; ++p)
                     s.store.AddForbiddenLessons(d, p, hers, 1, RuleKind::TeacherDisable);
         },
         2, false, 0, 0},
        {"one teacher in nine 2-period classes",
         [](TSpreadSchool &s) {
             RegularWeek(s.store, 5, 8, 9);
             std::vector<int32_t> hers;
             for (int32_t c = 1; c <= 9; ++c) {
                 // Teacher 7 gets 9 x 2 = 18 periods, which need 18 different slots out of 40.
                 s.Lesson(c, c, 2, 7);
                 hers.push_back(c);
             }
             s.SameTeacher(hers);
         },
         9, false, 0, 0},
        {"two classes in one lab, which the spare cells do not know",
         [](TSpreadSchool &s) {
             // The 4 periods of the two lessons need 4 different slots out of 10, though each
             // class alone fills just 2 cells of its row.
             RegularWeek(s.store, 5, 2, 2);
             s.Lesson(1, 1, 2);
             s.Lesson(2, 2, 2);
             s.SameTeacher({1, 2});
         },
         2, false, 0, 0},
        {"a 3-period block at most 2 a day",
         [](TSpreadSchool &s) {
             RegularWeek(s.store, 5, 6, 1);
             s.Lesson(1, 1, 5);
             s.store.AddConsecutiveReq(1, 1, 3, 0, 0, 0, 0);
             // The block of 3 is longer than this daily maximum of 2, so the day that holds it
             // goes over 2. The case still expects the whole block and a penalty of 0.
             s.store.LessonDailyMax[1] = 2;
             s.Lesson(2, 1, 5);
             s.Lesson(3, 1, 4);
             s.Lesson(4, 1, 4);
         },
         1, true, 1, 3},
    };
    for (const TCase &c : cases) {
        TSpreadSchool school;
        c.Make(school);
        TPeriodTypeSet regular;
        regular.Include(ptRegular);
        // The plan must show no shortfall before the search runs; otherwise a lesson missing from
        // the result could come from the plan and not from the search.
        EXPECT_TRUE(FindPlanShortfalls(school.store, regular).empty()) << c.Name;

        TScheduleWorker worker;
        TScheduleGA ga;
        ga.SetRuleStore(&school.store);
        ga.SetWorker(&worker);
        ga.SetFixedTake(true);
        ga.Run();
        const TIndividual *best = ga.GetBest();
        ASSERT_NE(best, nullptr) << c.Name;
        // The count shows that no planned period is missing, and the two penalties after it show
        // that this was not reached by breaking a rule.
        EXPECT_EQ(PlacedCells(*best), school.planned) << c.Name;
        EXPECT_EQ(SlotConflictPenalty(*best), 0) << c.Name;
        EXPECT_EQ(CalcFitness(*best), 0) << c.Name;
        if (c.BlockLesson > 0) {
            EXPECT_TRUE(HasRun(*best, c.BlockLesson, c.BlockLength)) << c.Name;
        }
        if (!c.Spread)
            continue;
        for (int32_t classId = 1; classId <= c.Classes; ++classId) {
            const std::vector<int32_t> days = DayCounts(*best, classId);
            // The share is rounded up. It divides the periods of the whole school, so it fits a
            // school of one class, as the cases with Spread set are; with more classes the bound
            // would be too loose.
            const int32_t share = (school.planned + int32_t(days.size()) - 1) / int32_t(days.size());
            EXPECT_GT(*std::min_element(days.begin(), days.end()), 0) << c.Name;
            EXPECT_LE(*std::max_element(days.begin(), days.end()), share + 1) << c.Name;
        }
    }
}

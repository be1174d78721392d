// The repair moves a block of a class's row, or a merged group's period, as
// a whole when its cells are the only place left for a missing period, and
// leaves a block whole and where it stood when no other place can take it.
#include <gtest/gtest.h>

#include <set>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

using namespace engine;

namespace
{

// One class, 2 days x 3 periods. A (1 period) may only stand on day 1;
// B is a block of 2, written by the builder on day 1; D is fixed at day 1
// period 3; C (1 period) stands on day 2.
struct TBlockRow {
    TClassManager store;
    TIndividual parent{nullptr};

    // cFixed: C is fixed where it stands, so day 2 has no room for B's block.
    explicit TBlockRow(bool cFixed)
    {
        store.SetSessionCounts(2, 3, 0, 0, 0, 0);
        for (int d = 1; d <= 2; ++d)
            store.RegisterDay(d, d);
        for (int p = 1; p <= 3; ++p)
            store.RegisterPeriod(p, 100 + p);
        store.AddClass(1, "高一", "1班");
        store.AddRunClass(1);
        store.RegularEnabled = true;
        const int32_t hours[] = {1, 2, 1, 1};
        for (int32_t lesson = 1; lesson <= 4; ++lesson) {
            store.AddClassHours(1, "高一", "1班", lesson, hours[lesson - 1], 0, 0);
            const int32_t t[1] = {10 + lesson};
            const int32_t l[1] = {lesson};
            store.AddLessonTeachers(lesson, t);
            store.AddTeacherLessons(10 + lesson, l);
            store.AddTeacherCourseLesson(10 + lesson, lesson, 0, lesson);
            store.AddLessonInfo(lesson, "1班", "1班", "课" + std::to_string(lesson), "师", "", false);
        }
        store.AddConsecutiveReq(2, 1, 2, 0, 0, 0, 0);
        const int32_t a[1] = {1};
        for (int p = 1; p <= 3; ++p)
            store.AddForbiddenLessons(2, p, a, 1, 1006);
        store.AddFixedPlacements({TIntArray{4, 1, 3}});
        if (cFixed)
            store.AddFixedPlacements({TIntArray{3, 2, 2}});
        parent.Initialize(&store);
        EXPECT_TRUE(parent.PlaceLesson(2, 1, 1, true));
        EXPECT_TRUE(parent.PlaceLesson(2, 1, 2, true));
        EXPECT_TRUE(parent.PlaceLesson(4, 1, 3, true));
        EXPECT_TRUE(parent.PlaceLesson(3, 2, cFixed ? 2 : 1, true));
    }
};

} // namespace

TEST(RepairBlockTest, BlockMovesAsAWholeToMakeRoom)
{
    TBlockRow row(false);
    TScheduleWorker worker;
    worker.RuleStore = &row.store;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        RandSeed(seed);
        TIndividual child(&row.store);
        worker.Crossover(row.parent, row.parent, child);
        EXPECT_TRUE(child.GetGene(1, 1, 1) == 1 || child.GetGene(1, 1, 2) == 1) << seed;
        // B stands as one block of 2 on day 2, beside nothing but C's cell.
        EXPECT_EQ(child.GetGene(1, 2, 2), 2) << seed;
        EXPECT_EQ(child.GetGene(1, 2, 3), 2) << seed;
        EXPECT_EQ(child.GetGene(1, 1, 3), 4) << seed;
        EXPECT_EQ(CalcFitness(child), 0) << seed;
    }
}

TEST(RepairBlockTest, BlockWithNowhereToGoStaysWhole)
{
    TBlockRow row(true);
    TScheduleWorker worker;
    worker.RuleStore = &row.store;
    RandSeed(1);
    TIndividual child(&row.store);
    worker.Crossover(row.parent, row.parent, child);
    // No room for the block on day 2: A stays out, B stays put, whole and
    // still the builder's block.
    EXPECT_EQ(child.GetUnplacedCount(1, ptRegular), 1);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(child.GetGene(1, 1, p), 2) << p;
        EXPECT_TRUE(child.IsFixedPlacement(2, 1, p)) << p;
    }
}

// Two classes, 1 day x 2 periods, two merged groups of both classes (one
// teacher each). Group 50 may not take period 2; group 60 stands in period
// 1, its only other cell free: the repair moves group 60 as a whole and
// places group 50 in its cell. Built by the builder (fixed marks) or not.
TEST(RepairGroupTest, MergedGroupMovesAsAWholeToMakeRoom)
{
    for (const bool builderMarks : {true, false}) {
        TClassManager store;
        store.SetSessionCounts(1, 2, 0, 0, 0, 0);
        store.RegisterDay(1, 1);
        for (int p = 1; p <= 2; ++p)
            store.RegisterPeriod(p, 100 + p);
        for (int32_t c = 1; c <= 2; ++c) {
            store.AddClass(c, "高一", std::to_string(c) + "班");
            store.AddRunClass(c);
        }
        store.RegularEnabled = true;
        // lessons 1, 2: group 50 (teacher 7); lessons 3, 4: group 60 (teacher 8)
        for (int32_t lesson = 1; lesson <= 4; ++lesson) {
            const int32_t classId = lesson % 2 == 1 ? 1 : 2;
            const std::string cls = std::to_string(classId) + "班";
            store.AddClassHours(classId, "高一", cls, lesson, 1, 0, 0);
            const int32_t t[1] = {lesson <= 2 ? 7 : 8};
            const int32_t l[1] = {lesson};
            store.AddLessonTeachers(lesson, t);
            store.AddTeacherLessons(t[0], l);
            store.AddTeacherCourseLesson(t[0], t[0], 0, lesson);
            store.AddLessonInfo(lesson, cls, cls, "课" + std::to_string(lesson), "师", "", false);
        }
        const int32_t every[1] = {2};
        const int32_t g50[2] = {1, 2}, g60[2] = {3, 4};
        store.AddMutexGroup(every, g50);
        store.AddMutexGroup(every, g60);
        store.AddMergedGroup(50, 1, 0, 0, 0, 0, 0, 0, 0, 0, g50);
        store.AddMergedGroup(60, 1, 0, 0, 0, 0, 0, 0, 0, 0, g60);
        store.AddForbiddenLessons(1, 2, g50, 1, 1006);
        TScheduleWorker worker;
        worker.RuleStore = &store;
        TIndividual parent(&store);
        ASSERT_TRUE(parent.PlaceLesson(3, 1, 1, builderMarks));
        ASSERT_TRUE(parent.PlaceLesson(4, 1, 1, builderMarks));
        RandSeed(1);
        TIndividual child(&store);
        worker.Crossover(parent, parent, child);
        for (int32_t c = 1; c <= 2; ++c) {
            EXPECT_EQ(child.GetGene(c, 1, 1), c) << builderMarks;
            EXPECT_EQ(child.GetGene(c, 1, 2), c + 2) << builderMarks;
        }
        EXPECT_EQ(CalcFitness(child), 0) << builderMarks;
    }
}

// One class, 2 days x 2 periods. Lesson 1 (2 periods) stands at day 1
// period 1, lesson 2 (1 period) at day 2 period 1; day 1 period 2 and day 2
// period 2 are free. The repair puts lesson 1's missing period on day 2,
// the day not yet holding it, whatever the draw; where the school allows a
// course twice a day, either free cell will do.
TEST(RepairSpreadTest, MissingPeriodGoesToADayWithoutTheLesson)
{
    for (const bool twiceADay : {false, true}) {
        SCOPED_TRACE(twiceADay);
        TClassManager store;
        store.SetSessionCounts(2, 2, 0, 0, 0, 0);
        for (int d = 1; d <= 2; ++d)
            store.RegisterDay(d, d);
        for (int p = 1; p <= 2; ++p)
            store.RegisterPeriod(p, 100 + p);
        store.AddClass(1, "高一", "1班");
        store.AddRunClass(1);
        store.RegularEnabled = true;
        store.DailyDuplicateCourse = twiceADay;
        for (int32_t lesson = 1; lesson <= 2; ++lesson) {
            store.AddClassHours(1, "高一", "1班", lesson, lesson == 1 ? 2 : 1, 0, 0);
            const int32_t t[1] = {10 + lesson};
            const int32_t l[1] = {lesson};
            store.AddLessonTeachers(lesson, t);
            store.AddTeacherLessons(10 + lesson, l);
            store.AddTeacherCourseLesson(10 + lesson, lesson, 0, lesson);
            store.AddLessonInfo(lesson, "1班", "1班", "课" + std::to_string(lesson), "师", "", false);
        }
        TIndividual parent(&store);
        ASSERT_TRUE(parent.PlaceLesson(1, 1, 1, false));
        ASSERT_TRUE(parent.PlaceLesson(2, 2, 1, false));
        TScheduleWorker worker;
        worker.RuleStore = &store;
        std::set<int> days;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            RandSeed(seed);
            TIndividual child(&store);
            worker.Crossover(parent, parent, child);
            ASSERT_EQ(child.GetUnplacedCount(1, ptRegular), 0) << seed;
            days.insert(child.GetGene(1, 2, 2) == 1 ? 2 : 1);
        }
        const std::set<int> expected = twiceADay ? std::set<int>{1, 2} : std::set<int>{2};
        EXPECT_EQ(days, expected);
    }
}

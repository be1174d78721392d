// Rules that must bind every placement: a teacher of a merged group is still
// one person, and the limit rules of lessons and courses hold in the builder,
// the placement check and the penalty.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/RuleKinds.h"
#include "engine/search/Fitness.h"
#include "engine/search/ScheduleGA.h"
#include "engine/timetable/Individual.h"

#include "BuilderSchool.h"

using namespace engine;
using buildertest::RegularLesson;
using buildertest::RegularWeek;

namespace
{

// 3 classes, 1 teacher; classes 1 and 2 merged for 2 periods, class 3 has 2
// periods of its own; 2 days x 2 periods: the teacher's week is exactly full.
struct TMergedTeacherSchool {
    TClassManager store;
    TMergedTeacherSchool()
    {
        RegularWeek(store, 2, 2, 3);
        RegularLesson(store, 1, 1, 9, 2);
        RegularLesson(store, 2, 2, 9, 2);
        RegularLesson(store, 3, 3, 9, 2);
        const int32_t every[1] = {2};
        const int32_t all[3] = {1, 2, 3};
        store.AddMutexGroup(every, all);
        const int32_t merged[2] = {1, 2};
        store.AddMergedGroup(50, 2, 0, 0, 0, 0, 0, 0, 0, 0, merged);
    }
};

} // namespace

TEST(MergedTeacherTest, PlacementCheckRefusesAnOtherLessonOfTheTeacherBesideTheGroup)
{
    TMergedTeacherSchool s;
    TIndividual ind(&s.store);
    ASSERT_TRUE(ind.PlaceLesson(1, 1, 1, false));
    ASSERT_TRUE(ind.PlaceLesson(2, 1, 1, false));
    std::string reason;
    EXPECT_FALSE(ind.CanPlace(3, 1, 1, reason, true, true));
    EXPECT_EQ(reason, "存在互斥");
    // nor may a member of the group join the teacher's other class
    TIndividual other(&s.store);
    ASSERT_TRUE(other.PlaceLesson(3, 2, 2, false));
    EXPECT_FALSE(other.CanPlace(1, 2, 2, true, true));
    EXPECT_TRUE(other.HasMutexConflict(2, 2, 2));
    // the other member of the group may stand beside it
    TIndividual half(&s.store);
    ASSERT_TRUE(half.PlaceLesson(1, 1, 1, false));
    EXPECT_TRUE(half.CanPlace(2, 1, 1, true, true));
    EXPECT_FALSE(half.HasMutexConflict(2, 1, 1));
}

TEST(MergedTeacherTest, ConflictTermCountsAClashBesideACompleteGroup)
{
    TMergedTeacherSchool s;
    TIndividual ind(&s.store);
    for (int32_t lesson : {1, 2, 3})
        ASSERT_TRUE(ind.PlaceLesson(lesson, 1, 1, false));
    EXPECT_TRUE(ind.HasMutexConflictAt(1, 1));
    EXPECT_EQ(SlotConflictPenalty(ind), 200);
    // the group alone at a slot is no clash
    TIndividual group(&s.store);
    ASSERT_TRUE(group.PlaceLesson(1, 1, 2, false));
    ASSERT_TRUE(group.PlaceLesson(2, 1, 2, false));
    EXPECT_FALSE(group.HasMutexConflictAt(1, 2));
    EXPECT_EQ(SlotConflictPenalty(group), 0);
}

TEST(MergedTeacherTest, EveryBuildKeepsTheTeacherInOneRoom)
{
    TMergedTeacherSchool s;
    TScheduleWorker worker;
    worker.RuleStore = &s.store;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandSeed(seed);
        TIndividual ind(&s.store);
        worker.BuildIndividual(ind);
        for (int d = 1; d <= 2; ++d)
            for (int p = 1; p <= 2; ++p) {
                const bool groupHere = ind.GetGene(1, d, p) == 1 || ind.GetGene(2, d, p) == 2;
                EXPECT_FALSE(groupHere && ind.GetGene(3, d, p) == 3)
                    << "seed " << seed << " at " << d << "," << p;
            }
        EXPECT_EQ(SlotConflictPenalty(ind), 0) << seed;
    }
}

// Limit rules of kind 3003 (one lesson) and 3002 (every lesson of a course).
class LimitRuleTest : public ::testing::TestWithParam<int>
{
protected:
    TClassManager store;
    void SetUp() override
    {
        RegularWeek(store, 2, 4, 2);
        RegularLesson(store, 1, 1, 7, 4, 500);
        RegularLesson(store, 2, 2, 8, 4, 500);
        const int kind = GetParam();
        const int32_t object = kind == RuleKind::CourseLimit ? 500 : 1;
        store.SetDayLimit(kind, object, 0, 1);      // at most 1 a day
        store.SetPeriodLimit(kind, object, 101, 1); // period 1 at most once a week
    }
};

TEST_P(LimitRuleTest, QueriesAnswerTheCap)
{
    EXPECT_EQ(store.GetLessonDayCap(1, 1), 1);
    EXPECT_EQ(store.GetLessonPeriodCap(1, 1), 1);
    EXPECT_EQ(store.GetLessonPeriodCap(1, 2), 0);
    // a course limit binds the course's lesson in the other class too
    EXPECT_EQ(store.GetLessonDayCap(2, 1), GetParam() == RuleKind::CourseLimit ? 1 : 0);
}

TEST_P(LimitRuleTest, PlacementCheckAndStartFinderKeepTheDayCap)
{
    TIndividual ind(&store);
    ASSERT_TRUE(ind.PlaceLesson(1, 1, 2, false));
    std::string reason;
    EXPECT_FALSE(ind.CanPlace(1, 1, 3, reason, true, true));
    EXPECT_EQ(reason, "超出课时限制");
    EXPECT_TRUE(ind.CanPlace(1, 2, 3, true, true));
    int32_t start = 0;
    RandSeed(1);
    EXPECT_FALSE(ind.FindLessonStart(1, 1, 1, ptRegular, start));
    TIndividual other(&store);
    ASSERT_TRUE(other.PlaceLesson(1, 2, 1, false));
    EXPECT_FALSE(other.CanPlace(1, 1, 1, true, true)) << "period 1 is used up for the week";
    EXPECT_TRUE(other.CanPlace(1, 1, 2, true, true));
}

TEST_P(LimitRuleTest, PenaltyCountsPeriodsBeyondTheCaps)
{
    TIndividual ind(&store);
    for (int p = 1; p <= 3; ++p)
        ASSERT_TRUE(ind.PlaceLesson(1, 1, p, false));
    ASSERT_TRUE(ind.PlaceLesson(1, 2, 1, false));
    // day 1 holds 2 beyond the cap, period 1 one beyond
    EXPECT_EQ(LimitRulePenalty(ind), 3 * 30);
}

TEST_P(LimitRuleTest, BuildRespectsTheCapsWhereTheWeekAllows)
{
    // 4 periods over 2 days with 1 a day cannot all be placed: 2 are.
    TScheduleWorker worker;
    worker.RuleStore = &store;
    RandSeed(12345);
    TIndividual ind(&store);
    worker.BuildIndividual(ind);
    EXPECT_EQ(LimitRulePenalty(ind), 0);
    EXPECT_LE(ind.CountLessonDaySlots(1, 1), 1);
    EXPECT_LE(ind.CountLessonDaySlots(1, 2), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LimitRuleTest,
                         ::testing::Values(RuleKind::ClassHoursLimit, RuleKind::CourseLimit),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param);
                         });

namespace
{

std::vector<int32_t> RunFixedTake(TClassManager &store)
{
    TScheduleWorker worker;
    worker.BuildThreads = 1;
    TScheduleGA ga;
    ga.SetRuleStore(&store);
    ga.SetWorker(&worker);
    ga.SetFixedTake(true);
    std::vector<int32_t> genes;
    // the driver is set up here and run on whichever thread calls Run
    auto run = [&] {
        ga.Run();
        if (TIndividual *best = ga.GetBest())
            genes = best->Genes;
    };
    run();
    std::vector<int32_t> onThread;
    std::thread other([&] {
        RandSeed(777); // a thread's generator starts wherever it likes
        ga.Run();
        if (TIndividual *best = ga.GetBest())
            onThread = best->Genes;
    });
    other.join();
    EXPECT_EQ(genes, onThread);
    return genes;
}

} // namespace

TEST(FixedTakeTest, SameTimetableOnTheCallingThreadAndOnAFreshThread)
{
    TClassManager store;
    RegularWeek(store, 5, 6, 4);
    int32_t lesson = 1;
    for (int c = 1; c <= 4; ++c)
        for (int k = 0; k < 5; ++k, ++lesson)
            RegularLesson(store, lesson, c, 10 + (lesson % 7), 5);
    std::map<int32_t, std::vector<int32_t>> byTeacher;
    for (int32_t l = 1; l < lesson; ++l)
        byTeacher[10 + (l % 7)].push_back(l);
    const int32_t every[1] = {2};
    for (auto &[t, ls] : byTeacher)
        store.AddMutexGroup(every, ls);
    RandSeed(1);
    const std::vector<int32_t> first = RunFixedTake(store);
    ASSERT_FALSE(first.empty());
    // the seed of the calling thread before SetFixedTake does not matter either
    RandSeed(99);
    EXPECT_EQ(RunFixedTake(store), first);
}

// Crossover and mutation hand back repaired timetables: a missing period is
// placed by moving a lesson of its class to another day.
TEST(RepairTest, CrossDayMovePlacesTheMissingPeriod)
{
    TClassManager store;
    RegularWeek(store, 2, 1, 2);
    RegularLesson(store, 1, 1, 7, 1); // A, teacher 7
    RegularLesson(store, 2, 1, 8, 1); // B, teacher 8
    RegularLesson(store, 3, 2, 7, 1); // C, teacher 7 in the other class
    const int32_t every[1] = {2};
    const int32_t teacher7[2] = {1, 3};
    store.AddMutexGroup(every, teacher7);
    store.AddFixedPlacements({TIntArray{3, 1, 1}}); // C may not move out of A's way
    TScheduleWorker worker;
    worker.RuleStore = &store;
    TIndividual parent(&store);
    ASSERT_TRUE(parent.PlaceLesson(3, 1, 1, true));
    ASSERT_TRUE(parent.PlaceLesson(2, 2, 1, false));
    // A's only free cell is day 1, where its teacher is in class 2.
    ASSERT_FALSE(parent.CanPlace(1, 1, 1, true, true));

    TIndividual child(&store);
    RandSeed(1);
    worker.Crossover(parent, parent, child);
    EXPECT_EQ(child.GetGene(1, 1, 1), 2);
    EXPECT_EQ(child.GetGene(1, 2, 1), 1);
    EXPECT_EQ(SlotConflictPenalty(child), 0);
    EXPECT_EQ(PlanCountPenalty(child), 0);

    TIndividual mutated(&store);
    mutated.CopyFrom(parent);
    worker.Mutate(mutated);
    EXPECT_EQ(PlanCountPenalty(mutated), 0);
    EXPECT_EQ(SlotConflictPenalty(mutated), 0);
}

TEST(RepairTest, CrossoverKeepsEachClassFromOneParentWhereItFits)
{
    TClassManager store;
    RegularWeek(store, 2, 2, 2);
    RegularLesson(store, 1, 1, 7, 2);
    RegularLesson(store, 2, 1, 8, 2);
    RegularLesson(store, 3, 2, 9, 4);
    TScheduleWorker worker;
    worker.RuleStore = &store;
    TIndividual a(&store), b(&store);
    for (int d = 1; d <= 2; ++d) {
        a.PlaceLesson(1, d, 1, false);
        a.PlaceLesson(2, d, 2, false);
        b.PlaceLesson(2, d, 1, false);
        b.PlaceLesson(1, d, 2, false);
        a.PlaceLesson(3, d, 1, false);
        a.PlaceLesson(3, d, 2, false);
        b.PlaceLesson(3, d, 1, false);
        b.PlaceLesson(3, d, 2, false);
    }
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        RandSeed(seed);
        TIndividual child(&store);
        worker.Crossover(a, b, child);
        const bool fromA = child.GetGene(1, 1, 1) == 1;
        for (int d = 1; d <= 2; ++d) {
            EXPECT_EQ(child.GetGene(1, d, 1), fromA ? 1 : 2) << seed;
            EXPECT_EQ(child.GetGene(1, d, 2), fromA ? 2 : 1) << seed;
        }
        EXPECT_EQ(CalcFitness(child), 0) << seed;
    }
}

// The pre-run check names what no timetable can hold under the caps.
TEST(PlanShortfallTest, NamesLessonsBeyondTheDailyMaximumAndOverlongBlocks)
{
    TClassManager store;
    RegularWeek(store, 2, 3, 1);
    RegularLesson(store, 1, 1, 7, 5); // 2 a day over 2 days: one period too many
    RegularLesson(store, 2, 1, 8, 1);
    store.AddConsecutiveReq(2, 1, 4, 0, 0, 0, 0); // a block of 4 in a day of 3
    RegularLesson(store, 3, 1, 9, 2);             // fits
    TPeriodTypeSet regular;
    regular.Include(ptRegular);
    const std::vector<TPlanShortfall> found = FindPlanShortfalls(store, regular);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].LessonId, 1);
    EXPECT_EQ(found[0].Missing(), 1);
    EXPECT_EQ(found[0].Room, 4);
    EXPECT_EQ(found[1].LessonId, 2);
    EXPECT_EQ(found[1].Missing(), 0);
    EXPECT_EQ(found[1].BlockLength, 4);
    EXPECT_NE(DescribeShortfall(store, found[0]).find("1节无法排入"), std::string::npos);
    EXPECT_NE(DescribeShortfall(store, found[1]).find("连堂4节"), std::string::npos);
    // a type the run does not schedule is not checked
    EXPECT_TRUE(FindPlanShortfalls(store, TPeriodTypeSet()).empty());
}

// Where the lesson's teacher is busy in another class at its class's free
// cell, that other lesson moves on in its own row.
TEST(RepairTest, LessonOfAnotherClassMovesOutOfTheWay)
{
    TClassManager store;
    RegularWeek(store, 2, 1, 2);
    RegularLesson(store, 1, 1, 7, 1); // A, teacher 7, class 1: only day 1 free
    RegularLesson(store, 2, 1, 8, 1); // B, fixed on day 2
    RegularLesson(store, 3, 2, 7, 1); // C, teacher 7, class 2
    const int32_t every[1] = {2};
    const int32_t teacher7[2] = {1, 3};
    store.AddMutexGroup(every, teacher7);
    store.AddFixedPlacements({TIntArray{2, 2, 1}});
    TScheduleWorker worker;
    worker.RuleStore = &store;
    TIndividual parent(&store);
    ASSERT_TRUE(parent.PlaceLesson(2, 2, 1, true));
    ASSERT_TRUE(parent.PlaceLesson(3, 1, 1, false));
    TIndividual child(&store);
    RandSeed(3);
    worker.Crossover(parent, parent, child);
    EXPECT_EQ(child.GetGene(1, 1, 1), 1);
    EXPECT_EQ(child.GetGene(2, 2, 1), 3);
    EXPECT_EQ(CalcFitness(child), 0);
}

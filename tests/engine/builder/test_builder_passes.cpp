// Passes of the builder on a tiny school.
#include <gtest/gtest.h>

#include <set>

#include "BuilderSchool.h"
#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/search/Fitness.h"

using namespace buildertest;

namespace
{

class BuilderTest : public ::testing::Test
{
protected:
    BuilderTest() { RandSeed(12345); }
    void Bind() { worker.RuleStore = &school.store; }

    TTinySchool school;
    TScheduleWorker worker;
};

int32_t CountClassForbidden(const TClassManager &s, int32_t classId)
{
    int32_t n = 0;
    for (int d = 1; d <= s.DayCount; ++d)
        for (int p = 1; p <= s.PeriodsPerDay; ++p)
            n += s.IsClassForbidden(classId, d, p) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(BuilderTest, ForbiddenCellsCarryTheirMarksAndClassWins)
{
    school.store.AddSchoolForbiddenSlots({TByteArray{1, 3}, TByteArray{2, 4}});
    school.store.AddClassForbiddenSlots(1001, {TByteArray{2, 4}, TByteArray{3, 5}});
    Bind();
    TIndividual ind(&school.store);
    worker.MarkForbiddenCells(ind);
    EXPECT_EQ(ind.GetGene(1001, 1, 3), -1);
    EXPECT_EQ(ind.GetGene(1001, 2, 4), -2);
    EXPECT_EQ(ind.GetGene(1001, 3, 5), -2);
    EXPECT_EQ(ind.GetGene(1002, 2, 4), -1);
    EXPECT_EQ(ind.GetGene(1002, 3, 5), 0);
}

TEST_F(BuilderTest, SurplusCellsAreTheLastRegularPeriodsAndMarkedOnce)
{
    // 26 regular periods in five lessons (a lesson stands at most twice a day)
    const int32_t hours[5] = {6, 5, 5, 5, 5};
    for (int32_t i = 0; i < 5; ++i)
        school.Lesson(1 + i, 1001, 11 + i, hours[i]);
    Bind();
    TIndividual first(&school.store);
    worker.BuildIndividual(first);
    // the regular range is 2..7; 30 cells for 26 periods: the last period of
    // the last four days
    for (int d = 2; d <= 5; ++d) {
        EXPECT_TRUE(school.store.IsClassForbidden(1001, d, 7)) << d;
        EXPECT_FALSE(school.store.IsClassForbidden(1001, d, 6)) << d;
    }
    EXPECT_FALSE(school.store.IsClassForbidden(1001, 1, 7));
    const int32_t marked = CountClassForbidden(school.store, 1001);
    TIndividual second(&school.store);
    worker.BuildIndividual(second);
    EXPECT_EQ(CountClassForbidden(school.store, 1001), marked);
    EXPECT_EQ(CalcFitness(second), 0);
}

TEST_F(BuilderTest, KeptLessonWinsAndFixedLessonOnATakenCellIsSkipped)
{
    school.Lesson(1, 1001, 7, 2);
    school.Lesson(2, 1001, 8, 2);
    school.store.AddPlacedSlot(2, 1, 2);
    school.store.AddFixedPlacements({TIntArray{1, 1, 2}, TIntArray{1, 3, 4}});
    Bind();
    TIndividual ind(&school.store);
    worker.PlaceKeptLessons(ind);
    worker.PlaceFixedLessons(ind);
    EXPECT_EQ(ind.GetGene(1001, 1, 2), 2);
    EXPECT_TRUE(ind.IsFixedPlacement(2, 1, 2));
    EXPECT_EQ(ind.GetGene(1001, 3, 4), 1);
    EXPECT_TRUE(ind.IsFixedPlacement(1, 3, 4));
}

TEST_F(BuilderTest, MergedGroupMembersShareFixedSlotsWithTheirBlock)
{
    school.Lesson(1, 1001, 7, 3);
    school.Lesson(2, 1002, 7, 3);
    school.TeacherGroups();
    const int32_t members[2] = {1, 2};
    school.store.AddMergedGroup(1, 1, 1, 2, 0, 0, 2, 0, 0, 2, members);
    Bind();
    TIndividual ind(&school.store);
    worker.PlaceMergedGroups(ind, ptRegular);
    const TSlotSet *a = ind.TryGetLessonTypeSlots(1, ptRegular);
    const TSlotSet *b = ind.TryGetLessonTypeSlots(2, ptRegular);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Count(), 3);
    EXPECT_TRUE(*a == *b);
    for (const TTimeSlot &s : *a)
        EXPECT_TRUE(ind.IsFixedPlacement(1, s.Day, s.Period));
    EXPECT_EQ(MergedGroupPenalty(ind), 0);
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
}

TEST_F(BuilderTest, CrossClassChainStandsInConsecutivePeriods)
{
    school.Lesson(1, 1001, 7, 2);
    school.Lesson(2, 1002, 7, 2);
    school.TeacherGroups();
    const int32_t chain[2] = {1, 2};
    school.store.AddCrossClassGroup(9, 2, 0, 0, chain);
    Bind();
    TIndividual ind(&school.store);
    worker.PlaceCrossClassChains(ind, ptRegular);
    const TSlotSet *a = ind.TryGetLessonTypeSlots(1, ptRegular);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->Count(), 2);
    for (const TTimeSlot &s : *a) {
        EXPECT_TRUE(ind.IsLessonAt(2, s.Day, s.Period + 1));
        EXPECT_TRUE(ind.IsFixedPlacement(2, s.Day, s.Period + 1));
    }
    EXPECT_NE((*a)[0].Day, (*a)[1].Day);
}

// A member whose one period is fixed has none left to place: the chain is
// not built again elsewhere, or the member stands twice its plan.
TEST_F(BuilderTest, CrossClassChainLeavesAMemberFixedElsewhereInItsCell)
{
    school.Lesson(1, 1001, 7, 1);
    school.Lesson(2, 1002, 7, 1);
    school.TeacherGroups();
    const int32_t chain[2] = {1, 2};
    school.store.AddCrossClassGroup(9, 1, 0, 0, chain);
    school.store.AddFixedPlacements({TIntArray{1, 2, 3}});
    Bind();
    TIndividual ind(&school.store);
    worker.PlaceFixedLessons(ind);
    worker.PlaceCrossClassChains(ind, ptRegular);
    const TSlotSet *a = ind.TryGetLessonTypeSlots(1, ptRegular);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Count(), 1);
    EXPECT_TRUE(ind.IsLessonAt(1, 2, 3));
    EXPECT_EQ(ind.GetUnplacedCount(1, ptRegular), 0);
    EXPECT_GE(ind.GetUnplacedCount(2, ptRegular), 0);
}

TEST_F(BuilderTest, ConsecutiveBlocksOnSeparateDaysAndNoneWithoutTheHours)
{
    school.Lesson(1, 1001, 7, 4);
    school.Lesson(2, 1002, 8, 3);
    school.store.AddConsecutiveReq(1, 2, 2, 0, 0, 0, 0);
    school.store.AddConsecutiveReq(2, 2, 2, 0, 0, 0, 0); // 3 hours cannot hold 2 blocks of 2
    Bind();
    TIndividual ind(&school.store);
    worker.PlaceConsecutiveBlocks(ind, ptRegular);
    const TSlotSet *a = ind.TryGetLessonTypeSlots(1, ptRegular);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->Count(), 4);
    EXPECT_EQ((*a)[0].Day, (*a)[1].Day);
    EXPECT_EQ((*a)[1].Period, (*a)[0].Period + 1);
    EXPECT_EQ((*a)[2].Day, (*a)[3].Day);
    EXPECT_NE((*a)[0].Day, (*a)[2].Day);
    EXPECT_EQ(ConsecutiveBlockPenalty(ind), 0);
    EXPECT_EQ(ind.CountLessonTypeSlots(2, ptRegular), 0);
}

TEST_F(BuilderTest, LongBlocksWithFewPlacesGoFirst)
{
    // Teacher 7 has a whole morning block on every day: three blocks of four
    // in class 1001 and two of three in class 1002, which may only use the
    // mornings of days 4 and 5. Taken in turn, the first block of four often
    // lands on day 4 or 5 and one block of three is lost.
    school.Lesson(1, 1001, 7, 12);
    school.Lesson(2, 1002, 7, 6);
    school.store.AddConsecutiveReq(1, 3, 4, 0, 0, 0, 0);
    school.store.AddConsecutiveReq(2, 2, 3, 0, 0, 0, 0);
    std::vector<TByteArray> closed;
    for (uint8_t d = 1; d <= 3; ++d)
        for (uint8_t p = 2; p <= 5; ++p)
            closed.push_back(TByteArray{d, p});
    school.store.AddClassForbiddenSlots(1002, closed);
    school.TeacherGroups();
    Bind();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandSeed(seed);
        TIndividual ind(&school.store);
        worker.MarkForbiddenCells(ind);
        worker.PlaceConsecutiveBlocks(ind, ptRegular);
        EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), 12) << seed;
        EXPECT_EQ(ind.CountLessonTypeSlots(2, ptRegular), 6) << seed;
        EXPECT_EQ(ConsecutiveBlockPenalty(ind), 0) << seed;
        EXPECT_EQ(SlotConflictPenalty(ind), 0) << seed;
    }
}

TEST_F(BuilderTest, TeacherRotationFillsTheRegularDayWithoutBlockPasses)
{
    // teacher 7 teaches 5 periods in both classes; the other lessons (not 5
    // periods each, so not rotated) fill the week
    school.Lesson(1, 1001, 7, 5);
    school.Lesson(2, 1002, 7, 5);
    const int32_t hours[5] = {6, 6, 6, 6, 1};
    for (int32_t i = 0; i < 5; ++i) {
        school.Lesson(10 + i, 1001, 20 + i, hours[i]);
        school.Lesson(20 + i, 1002, 30 + i, hours[i]);
    }
    school.store.AddConsecutiveReq(10, 1, 2, 0, 0, 0, 0);
    school.TeacherGroups();
    school.store.TeacherRotation = true;
    Bind();
    TIndividual ind(&school.store);
    worker.BuildIndividual(ind);
    for (int32_t lesson : {1, 2})
        for (int day = 1; day <= 5; ++day)
            EXPECT_EQ(ind.CountLessonTypeDaySlots(lesson, day, ptRegular), 1) << lesson << "/" << day;
    // nothing else runs for the regular type: no block, no sorted placement, no sweep
    EXPECT_EQ(ind.CountLessonTypeSlots(10, ptRegular), 0);
    EXPECT_TRUE(ind.FixedPlacements.empty());
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
}

TEST_F(BuilderTest, DailyDuplicateCopiesTheLastMorningReadingEvenWhenMorningIsOff)
{
    school.Lesson(1, 1001, 7, 1, 1);
    school.store.AddFixedPlacements({TIntArray{1, 1, 1}});
    school.store.MorningSelfStudyEnabled = false;
    school.store.DailyDuplicateCourse = true;
    Bind();
    TIndividual ind(&school.store);
    worker.BuildIndividual(ind);
    EXPECT_EQ(ind.GetGene(1001, 1, 1), 1);
    EXPECT_EQ(ind.GetGene(1001, 1, 2), 1);
    EXPECT_TRUE(ind.IsFixedPlacement(1, 1, 2));
}

TEST_F(BuilderTest, SortedPlacementSwapsAnotherLessonOutOfTheWay)
{
    // One free regular cell per day is left for class 1001 (surplus marking),
    // and lesson 2's teacher is busy at every cell lesson 2 could take.
    school.Lesson(1, 1001, 7, 5);
    school.Lesson(2, 1001, 8, 1);
    school.Lesson(3, 1002, 8, 5);
    school.TeacherGroups();
    Bind();
    TIndividual ind(&school.store);
    school.store.FillSurplusCells();
    worker.MarkForbiddenCells(ind);
    // lesson 1 on day 1 at period 2, lesson 3 on days 2..5 at period 2 too
    ASSERT_TRUE(ind.PlaceLesson(1, 1, 2, false));
    for (int d = 2; d <= 5; ++d) {
        ASSERT_TRUE(ind.PlaceLesson(1, d, 3, false));
        ASSERT_TRUE(ind.PlaceLesson(3, d, 2, false));
    }
    ASSERT_TRUE(ind.PlaceLesson(3, 1, 3, false));
    worker.PlaceSorted(ind, ptRegular);
    worker.FinalSweep(ind, ptRegular);
    EXPECT_EQ(ind.CountLessonTypeSlots(2, ptRegular), 1);
    EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), 5);
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
}

// Three days of three periods. Lesson 3 may stand only on day 1, whose
// cells lessons 1 and 2 fill; lesson 2 may stand only on day 1 and lesson 1
// already has two periods on each other day. Making room for lesson 3
// would give lesson 1 a third period on one day: its daily maximum is kept
// and lesson 3 is left out.
TEST(SortedPlacement, KeepsTheDailyMaximumOfTheLessonItMoves)
{
    TClassManager store;
    RegularWeek(store, 3, 3, 2);
    RegularLesson(store, 1, 1, 1, 5);
    RegularLesson(store, 2, 1, 2, 2);
    RegularLesson(store, 3, 1, 3, 1);
    RegularLesson(store, 4, 2, 1, 2); // teacher 1's load allows three a day
    const int32_t two[1] = {2}, three[1] = {3};
    for (int32_t d = 2; d <= 3; ++d)
        for (int32_t p = 1; p <= 3; ++p) {
            store.AddForbiddenLessons(d, p, two, 2, 1003);
            store.AddForbiddenLessons(d, p, three, 3, 1003);
        }
    TScheduleWorker worker;
    worker.RuleStore = &store;
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        RandSeed(seed);
        TIndividual ind(&store);
        PlaceRow(ind, 1, {1, 2, 2});
        PlaceRow(ind, 2, {1, 1});
        PlaceRow(ind, 3, {1, 1});
        worker.PlaceSorted(ind, ptRegular);
        for (int32_t d = 1; d <= 3; ++d)
            EXPECT_LE(ind.CountLessonDaySlots(1, d), store.GetLessonDailyMax(1))
                << "seed " << seed << " day " << d;
        EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), 5) << "seed " << seed;
        EXPECT_EQ(DailyLimitPenalty(ind), 0) << "seed " << seed;
    }
}

TEST_F(BuilderTest, RotationSummaryIsLoggedForSample23OnlyAndInOrderWhenParallel)
{
    school.Lesson(1, 1001, 7, 5);
    school.Lesson(2, 1002, 7, 5);
    school.Lesson(3, 1001, 8, 6); // six periods: not rotated, left for the summary
    school.TeacherGroups();
    school.store.TeacherRotation = true;
    Bind();
    worker.FixedTake = true;
    worker.WholeWeekAfterSamples = 0; // every sample built
    auto logOf = [&](int threads) {
        std::vector<std::string> lines;
        worker.LogTarget = [&](const std::string &l) { lines.push_back(l); };
        worker.BuildThreads = threads;
        TPopulationList list;
        worker.InitPopulation(list);
        for (TIndividual *ind : list)
            delete ind;
        return lines;
    };
    const auto inTurn = logOf(1);
    // surplus marking leaves both classes a cell on every day, so teacher 7's
    // lessons all stand; lesson 3 is left to the summary
    EXPECT_EQ(inTurn, (std::vector<std::string>{"载入已排课：0", "排课引擎采用规则：固定取数",
                                                "教师教师8: 课时数:6,班级数:1"}));
    EXPECT_EQ(logOf(8), inTurn);
}

TEST_F(BuilderTest, PriorityPassPlacesRestrictedLessonsFirstOnePeriodADay)
{
    school.Lesson(1, 1001, 7, 3);
    school.Lesson(2, 1001, 8, 3);
    // eight of the 30 regular cells forbidden to lesson 2: more than a quarter
    for (int32_t d = 1; d <= 4; ++d)
        for (int32_t p : {6, 7})
            school.store.AddLessonForbiddenSlot(1006, 2, d, p);
    Bind();
    TIndividual ind(&school.store);
    auto days = [&](int32_t lesson) {
        std::set<int32_t> seen;
        if (const TSlotSet *slots = ind.TryGetLessonTypeSlots(lesson, ptRegular))
            for (const TTimeSlot &s : *slots)
                seen.insert(s.Day);
        return seen.size();
    };
    worker.PlaceByPriority(ind, ptRegular, true);
    EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), 0);
    EXPECT_EQ(ind.CountLessonTypeSlots(2, ptRegular), 3);
    EXPECT_EQ(days(2), 3u);
    worker.PlaceByPriority(ind, ptRegular, false);
    EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), 3);
    EXPECT_EQ(days(1), 3u);
}

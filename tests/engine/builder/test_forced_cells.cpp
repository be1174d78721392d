// Teachers without a free cell to spare: a missing period goes in by
// swapping what stands at two cells across a chain of classes, or by
// laying the classes' weeks out again whole; a layout that cannot gain
// leaves the timetable as it was.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderSchool.h"
#include "engine/builder/ClassRowsResolve.h"
#include "engine/builder/SlotSwapChain.h"
#include "engine/search/Fitness.h"

using namespace engine;
using namespace buildertest;

namespace
{

// One day of two periods, three classes. Teacher 1 teaches lessons 11
// (class 1) and 21 (class 2), teacher 3 lessons 22 (class 2) and 33
// (class 3): both may teach in both periods and have no cell to spare.
// Teacher 2's lesson 12 may stand only in period 1, teacher 4's lesson 34
// anywhere. Lesson 11 is missing: class 1 is free only in period 2, where
// teacher 1 teaches 21. Placing it takes swapping the two periods of
// classes 2 and 3 (21, 22, 33 and 34 all move), a chain longer than the
// row repair follows.
struct TForcedChain {
    TClassManager store;
    TIndividual ind{nullptr};

    explicit TForcedChain(bool lessonOpen = true)
    {
        RegularWeek(store, 1, 2, 3);
        RegularLesson(store, 11, 1, 1, 1);
        RegularLesson(store, 12, 1, 2, 1);
        RegularLesson(store, 21, 2, 1, 1);
        RegularLesson(store, 22, 2, 3, 1);
        RegularLesson(store, 33, 3, 3, 1);
        RegularLesson(store, 34, 3, 4, 1);
        const int32_t everyWeek[1] = {2};
        const int32_t first[2] = {11, 21}, third[2] = {22, 33};
        store.AddMutexGroup(everyWeek, first);
        store.AddMutexGroup(everyWeek, third);
        const int32_t onlyFirst[1] = {12};
        store.AddForbiddenLessons(1, 2, onlyFirst, 1, 1006);
        if (!lessonOpen) {
            const int32_t closed[1] = {11};
            for (int p = 1; p <= 2; ++p)
                store.AddForbiddenLessons(1, p, closed, 2, 1006);
        }
        ind.Initialize(&store);
        EXPECT_TRUE(ind.PlaceLesson(12, 1, 1, false));
        EXPECT_TRUE(ind.PlaceLesson(22, 1, 1, false));
        EXPECT_TRUE(ind.PlaceLesson(21, 1, 2, false));
        EXPECT_TRUE(ind.PlaceLesson(34, 1, 1, false));
        EXPECT_TRUE(ind.PlaceLesson(33, 1, 2, false));
    }

    // The week the swap of the two periods leaves.
    void ExpectSwapped() const
    {
        EXPECT_EQ(ind.GetGene(1, 1, 1), 12);
        EXPECT_EQ(ind.GetGene(1, 1, 2), 11);
        EXPECT_EQ(ind.GetGene(2, 1, 1), 21);
        EXPECT_EQ(ind.GetGene(2, 1, 2), 22);
        EXPECT_EQ(ind.GetGene(3, 1, 1), 33);
        EXPECT_EQ(ind.GetGene(3, 1, 2), 34);
    }
};

} // namespace

TEST(ForcedCellsTest, SwapOfTwoCellsRunsThroughTeachersWithoutSpareCells)
{
    TForcedChain school;
    ASSERT_EQ(school.ind.GetUnplacedCount(11, ptRegular), 1);
    EXPECT_EQ(PlaceBySlotSwaps(school.ind, ptRegular, 1000), 1);
    school.ExpectSwapped();
    EXPECT_EQ(CalcFitness(school.ind), 0);
}

TEST(ForcedCellsTest, ClassesLaidOutAgainPlaceTheMissingPeriod)
{
    TForcedChain school;
    const int32_t classes[] = {1, 2, 3};
    const TPeriodType types[] = {ptRegular};
    int steps = 100000;
    EXPECT_TRUE(ResolveClassRows(school.ind, types, classes, steps));
    EXPECT_LT(steps, 100000);
    school.ExpectSwapped();
    EXPECT_EQ(CalcFitness(school.ind), 0);
}

TEST(ForcedCellsTest, NothingToGainLeavesTheTimetableAsItWas)
{
    // Lesson 11 may stand nowhere: neither move can place it.
    TForcedChain school(false);
    const std::vector<int32_t> before = school.ind.Genes;
    EXPECT_EQ(PlaceBySlotSwaps(school.ind, ptRegular, 1000), 0);
    EXPECT_EQ(school.ind.Genes, before);
    const int32_t classes[] = {1, 2, 3};
    const TPeriodType types[] = {ptRegular};
    int steps = 100000;
    EXPECT_FALSE(ResolveClassRows(school.ind, types, classes, steps));
    EXPECT_EQ(school.ind.Genes, before);
    EXPECT_EQ(school.ind.GetUnplacedCount(11, ptRegular), 1);
}

TEST(ForcedCellsTest, ShortLessonsHaveTheirTeachersClassesLaidOutAgain)
{
    // Lesson 11's class and its teacher's other class (1 and 2) cannot
    // take it while lesson 33 stands in class 3.
    TForcedChain standing;
    const TPeriodType types[] = {ptRegular};
    const int32_t lessons[] = {11, 12, 21, 22, 33, 34};
    EXPECT_EQ(ResolveShortLessons(standing.ind, types, lessons, 100000), 0);
    EXPECT_EQ(standing.ind.GetUnplacedCount(11, ptRegular), 1);

    // With 33 out as well, classes 1 and 2 take 11, then classes 2 and 3
    // (those of 33's teacher) take 33.
    TForcedChain out;
    out.ind.SetGeneAt(3, 1, 2, 0, false);
    EXPECT_EQ(ResolveShortLessons(out.ind, types, lessons, 100000), 2);
    out.ExpectSwapped();
    EXPECT_EQ(CalcFitness(out.ind), 0);
}

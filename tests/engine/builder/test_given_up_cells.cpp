// The cells a class gives up for want of periods are its own to take back;
// the cells a rule forbids it stay forbidden through every step that takes
// given-up cells back.
#include <gtest/gtest.h>

#include "BuilderSchool.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/search/ExactStage.h"
#include "engine/search/Fitness.h"

using namespace engine;
using namespace buildertest;

// One day of five periods, one class whose last period a class rule
// forbids. Lesson 1 is one double and may not stand in period 3; lesson 2
// may stand only in period 2. The double fits only in periods 4 and 5, so
// the week has no answer that keeps the rule.
TEST(GivenUpCells, TheExactStageNeverTakesBackACellAClassRuleForbids)
{
    TClassManager store;
    RegularWeek(store, 1, 5, 1);
    RegularLesson(store, 1, 1, 1, 2);
    RegularLesson(store, 2, 1, 2, 1);
    store.AddConsecutiveReq(1, 1, 2, 0, 0, 0, 0);
    store.AddClassForbiddenSlots(1, {{1, 5}});
    const int32_t one[1] = {1}, two[1] = {2};
    store.AddForbiddenLessons(1, 3, one, 1, 1006);
    for (int32_t p : {1, 3, 4})
        store.AddForbiddenLessons(1, p, two, 2, 1006);
    store.FillSurplusCells();
    TIndividual ind(&store);
    ind.SetGeneAt(1, 1, 5, -2, false);
    ind.Fitness = CalcFitness(ind);
    const TPeriodType regular[1] = {ptRegular};
    // No week places both lessons; the stage may place what fits, never in the rule's cell.
    EXPECT_LE(RunExactStage(ind, regular, TExactStageOptions{}), 2);
    EXPECT_EQ(ind.GetGene(1, 1, 5), -2);
    EXPECT_TRUE(store.IsClassForbidden(1, 1, 5));
}

// A class that took its given-up cells back keeps them: the builds after
// it, which mark given-up cells where none are marked yet, give up nothing
// again, so every build on any thread sees the same store.
TEST(GivenUpCells, CellsTakenBackStayOpenForTheBuildsAfter)
{
    TClassManager store;
    RegularWeek(store, 1, 5, 1);
    RegularLesson(store, 1, 1, 1, 2);
    store.FillSurplusCells();
    const std::vector<TByteArray> back = store.ReopenClassCells(1);
    ASSERT_FALSE(back.empty());
    TScheduleWorker worker;
    worker.RuleStore = &store;
    TIndividual ind(&store);
    worker.BuildIndividual(ind);
    for (const TByteArray &c : back)
        EXPECT_NE(ind.GetGene(1, c[0], c[1]), -2) << int(c[1]);
    EXPECT_TRUE(store.ReopenClassCells(1).empty());
}

// Whether the week is small enough to solve whole is counted over its open
// cells: closing cells a class gives up, or taking them back, changes the
// answer the worker keeps.
TEST(GivenUpCells, TheWholeWeekSizeFollowsCellsGivenUpAndTakenBack)
{
    // 5 days of 10 periods: ten lessons a class may take 50 cells each,
    // 40 each without the last two periods of every day
    constexpr int32_t lessonsPerClass = 10;
    const int classes = int(TScheduleWorker::kWholeWeekCells / (lessonsPerClass * 50)) + 10;
    TClassManager store;
    RegularWeek(store, 5, 10, classes);
    for (int32_t c = 1; c <= classes; ++c)
        for (int32_t i = 0; i < lessonsPerClass; ++i)
            RegularLesson(store, c * 100 + i, c, c * 100 + i, 2);
    TScheduleWorker worker;
    worker.RuleStore = &store;
    ASSERT_LE(int64_t(classes) * lessonsPerClass * 40, TScheduleWorker::kWholeWeekCells);
    EXPECT_TRUE(worker.WeekTooLargeToSolveWhole());

    std::vector<TByteArray> lastTwo;
    for (uint8_t d = 1; d <= 5; ++d)
        lastTwo.insert(lastTwo.end(), {TByteArray{d, 9}, TByteArray{d, 10}});
    for (int32_t c = 1; c <= classes; ++c)
        store.AddSpareCells(c, lastTwo);
    EXPECT_FALSE(worker.WeekTooLargeToSolveWhole());

    for (int32_t c = 1; c <= classes; ++c)
        ASSERT_EQ(store.ReopenClassCells(c).size(), lastTwo.size());
    EXPECT_TRUE(worker.WeekTooLargeToSolveWhole());
}

// Three days of three periods. Teacher 3 teaches the merged lesson of
// classes 1 and 2 (one period) and every lesson of class 3, which has a
// cell to spare: while the merged lesson stands, class 3 has nothing to
// do, so the cell it gives up must be one where the merged lesson may
// stand. Class 1's lesson 11 is fixed by hand at the last period of the
// last day, the cell class 3 would give up first.
TEST(GivenUpCells, AClassTheMergedLessonSilencesGivesUpACellWhereItMayStand)
{
    TClassManager store;
    RegularWeek(store, 3, 3, 3);
    RegularLesson(store, 11, 1, 1, 4);
    RegularLesson(store, 12, 1, 4, 4);
    RegularLesson(store, 13, 1, 3, 1);
    RegularLesson(store, 21, 2, 2, 4);
    RegularLesson(store, 22, 2, 5, 4);
    RegularLesson(store, 23, 2, 3, 1);
    RegularLesson(store, 31, 3, 3, 4);
    RegularLesson(store, 32, 3, 3, 4);
    const int32_t merged[2] = {13, 23};
    store.AddMergedGroup(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, merged);
    const int32_t everyWeek[1] = {2}, teacher3[4] = {13, 23, 31, 32};
    store.AddMutexGroup(everyWeek, teacher3);
    store.AddFixedPlacements({TIntArray{11, 3, 3}});
    store.FillSurplusCells();
    EXPECT_FALSE(store.IsSpareCell(3, 3, 3));

    // Every build of the samples places the whole week (no repair, no exact stage).
    TScheduleWorker worker;
    worker.RuleStore = &store;
    worker.WholeWeekAfterSamples = 0;
    worker.ExactStageConflicts = 0;
    TPopulationList samples;
    worker.InitPopulation(samples);
    ASSERT_EQ(samples.size(), size_t(TScheduleWorker::kSampleCount));
    const TPeriodType regular[1] = {ptRegular};
    for (TIndividual *ind : samples) {
        EXPECT_EQ(CountMissingPeriods(*ind, regular), 0) << "sample " << ind->SampleId;
        EXPECT_TRUE(ind->IsLessonAt(11, 3, 3)) << "sample " << ind->SampleId;
        delete ind;
    }
}

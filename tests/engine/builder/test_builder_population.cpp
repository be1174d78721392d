// Whole initial populations and runs on generated schools.
#include <gtest/gtest.h>

#include <limits>

#include "BuilderSchool.h"
#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/Fitness.h"
#include "engine/search/ScheduleGA.h"

using namespace buildertest;

namespace
{

// One population's outcome as plain values, with Genes and Fitness index-aligned in sample order,
// so two builds can be compared after their stores and individuals are gone. RandomAfter also
// catches builds that end with equal timetables but leave the random generator in different
// states.
struct TBuilt {
    std::vector<std::vector<int32_t>> Genes;
    std::vector<int32_t> Fitness;
    uint32_t RandomAfter = 0;
};

// endFitness: the driver's end; the default leaves the trial repairs off.
// wholeWeekAfter: the worker's WholeWeekAfterSamples.
TBuilt BuildPopulation(const schoolgen::TSchoolParams &params, int threads,
                       int32_t endFitness = std::numeric_limits<int32_t>::min(),
                       int wholeWeekAfter = TScheduleWorker().WholeWeekAfterSamples)
{
    // Each call gets its own store and worker, so two builds share no rules or settings, only the
    // process-wide random state.
    TClassManager store;
    schoolgen::GenerateSchool(params, store);
    TScheduleWorker worker;
    worker.RuleStore = &store;
    // No caller of this helper seeds the generator, yet they compare whole populations, so the
    // comparisons rest on this switch.
    worker.FixedTake = true;
    worker.BuildThreads = threads;
    worker.EndFitness = endFitness;
    worker.WholeWeekAfterSamples = wholeWeekAfter;
    TPopulationList list;
    worker.InitPopulation(list);
    TBuilt built;
    // Read straight after the build, before any other code could draw a number and move the state.
    built.RandomAfter = GetRandSeed();
    // The list holds raw pointers that the caller must free, so each individual is copied out and
    // then deleted while the store it was built on still exists.
    for (TIndividual *ind : list) {
        built.Genes.push_back(ind->Genes);
        built.Fitness.push_back(ind->Fitness);
        delete ind;
    }
    return built;
}

int32_t Placed(const TIndividual &ind)
{
    int32_t n = 0;
    // Only a gene above zero counts as a placed period.
    for (int32_t g : ind.Genes)
        n += g > 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(PopulationTest, FixedTakeBuildsTheSameFiftyTimetablesTwice)
{
    const TBuilt a = BuildPopulation(schoolgen::SmallSchool(3), 1);
    const TBuilt b = BuildPopulation(schoolgen::SmallSchool(3), 1);
    ASSERT_EQ(a.Genes.size(), 50u);
    EXPECT_EQ(a.Genes, b.Genes);
    EXPECT_EQ(a.Fitness, b.Fitness);
    EXPECT_NE(a.Genes[0], a.Genes[1]); // each sample has its own seed
}

TEST(PopulationTest, ParallelBuildEqualsBuildingInTurn)
{
    for (const auto &params : {schoolgen::SmallSchool(2), schoolgen::MediumSchool(2)}) {
        const TBuilt inTurn = BuildPopulation(params, 1);
        const TBuilt parallel = BuildPopulation(params, 8);
        // Threads may finish in any order, so this also requires the samples to be listed by their
        // number and not by when they were done.
        EXPECT_EQ(inTurn.Genes, parallel.Genes) << params.Classes;
        EXPECT_EQ(inTurn.Fitness, parallel.Fitness) << params.Classes;
        EXPECT_EQ(inTurn.RandomAfter, parallel.RandomAfter) << params.Classes;
    }
}

TEST(PopulationTest, BuildEndsAtTheFirstSampleItsTrialRepairFinishes)
{
    const auto params = schoolgen::MediumSchool(2);
    // Both builds take 0 for wholeWeekAfter, so they differ only in the end fitness and sample i
    // of one can be compared with sample i of the other.
    const TBuilt plain = BuildPopulation(params, 1, std::numeric_limits<int32_t>::min(), 0);
    const TBuilt inTurn = BuildPopulation(params, 1, 0, 0);
    // Must stop the test here: on an empty list size() - 1 would wrap round to a huge index.
    ASSERT_FALSE(inTurn.Genes.empty());
    ASSERT_LT(inTurn.Genes.size(), 50u);
    const size_t last = inTurn.Genes.size() - 1;
    EXPECT_EQ(inTurn.Fitness[last], 0);
    EXPECT_GT(plain.Fitness[last], 0); // the trial's repair, not the build, finished it
    // the samples before it stay as built
    for (size_t i = 0; i < last; ++i) {
        EXPECT_EQ(inTurn.Genes[i], plain.Genes[i]) << i;
        EXPECT_GT(inTurn.Fitness[i], 0) << i;
    }
    // With eight threads the population must still be cut at the same sample, and the random state
    // left the same, as when building in turn.
    const TBuilt parallel = BuildPopulation(params, 8, 0, 0);
    EXPECT_EQ(parallel.Genes, inTurn.Genes);
    EXPECT_EQ(parallel.RandomAfter, inTurn.RandomAfter);
}

TEST(PopulationTest, TrialNearlyCompleteIsStirredUntilItFinishes)
{
    // Teachers near full load: repairs alone leave the trials a few periods
    // short, so without the stirs every sample was built; one of the first
    // few trials, stirred, finishes.
    auto params = schoolgen::MediumSchool(4);
    // Changes params in place, so it has to come before both builds.
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "teachers"));
    const TBuilt plain = BuildPopulation(params, 1);
    // A full plain population also keeps plain.Fitness[last] in range below.
    ASSERT_EQ(plain.Genes.size(), 50u);
    const TBuilt inTurn = BuildPopulation(params, 1, 0);
    ASSERT_FALSE(inTurn.Genes.empty());
    ASSERT_LE(inTurn.Genes.size(), 3u);
    const size_t last = inTurn.Genes.size() - 1;
    EXPECT_EQ(inTurn.Fitness[last], 0);
    EXPECT_GT(plain.Fitness[last], 0);
    const TBuilt parallel = BuildPopulation(params, 8, 0, 0);
    EXPECT_EQ(parallel.Genes, inTurn.Genes);
    EXPECT_EQ(parallel.RandomAfter, inTurn.RandomAfter);
}

TEST(PopulationTest, TrialsThatDoNotFinishLeaveThePopulationAsBuilt)
{
    // no timetable scores under 0: every trial is given up
    const auto params = schoolgen::SmallSchool(2);
    const TBuilt plain = BuildPopulation(params, 1);
    for (int threads : {1, 8}) {
        const TBuilt tried = BuildPopulation(params, threads, -1);
        EXPECT_EQ(tried.Genes, plain.Genes) << threads;
        EXPECT_EQ(tried.Fitness, plain.Fitness) << threads;
        // A trial that is given up may not even shift the random state, or whatever draws next
        // would differ.
        EXPECT_EQ(tried.RandomAfter, plain.RandomAfter) << threads;
    }
}

TEST(PopulationTest, SampleKIsBuiltFromSeedKMinusOnePlus12345)
{
    TClassManager store;
    schoolgen::GenerateSchool(schoolgen::SmallSchool(4), store);
    TScheduleWorker worker;
    worker.RuleStore = &store;
    worker.FixedTake = true;
    TPopulationList list;
    worker.InitPopulation(list);
    for (int k : {1, 23, 50}) {
        TIndividual again(&store);
        // Seeded right before the build, since the population and the previous round have moved
        // the state. For k = 23 the seed is 23 - 1 + 12345 = 12367, and the sample to match is
        // list[22].
        RandSeed(uint32_t(k - 1 + 12345));
        worker.BuildIndividual(again);
        EXPECT_EQ(again.Genes, list[size_t(k - 1)]->Genes) << k;
        EXPECT_EQ(list[size_t(k - 1)]->SampleId, k);
    }
    // The checks above are EXPECT, so a mismatch still reaches this clean-up.
    for (TIndividual *ind : list)
        delete ind;
}

TEST(PopulationTest, SmallSchoolRunPlacesEveryPlannedPeriodWithoutPenalty)
{
    TClassManager store;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(schoolgen::SmallSchool(1), store);
    TScheduleWorker worker;
    TScheduleGA ga;
    ga.SetRuleStore(&store);
    ga.SetWorker(&worker);
    ga.SetFixedTake(true);
    std::vector<int32_t> saved;
    // Starts at a value the check for 0 rejects, so the test fails if OnSaveBest is never called.
    int32_t savedFitness = -1;
    // Copies the genes on each call, so the last save wins and is compared with the final best
    // after the run.
    worker.OnSaveBest = [&](TIndividual &best) {
        saved = best.Genes;
        savedFitness = best.Fitness;
        return true;
    };
    std::vector<std::string> lines;
    worker.LogTarget = [&](const std::string &line) { lines.push_back(line); };
    ga.Run();
    ASSERT_NE(ga.GetBest(), nullptr);
    EXPECT_EQ(savedFitness, 0);
    EXPECT_EQ(CalcFitness(*ga.GetBest()), 0);
    EXPECT_EQ(Placed(*ga.GetBest()), summary.PlannedPeriods);
    EXPECT_EQ(saved, ga.GetBest()->Genes);
    // Guards the two indexed reads that follow.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "载入已排课：0");
    EXPECT_EQ(lines[1], "排课引擎采用规则：固定取数");
}

TEST(PopulationTest, GeneratedSchoolsAreDeterministicAndFeasible)
{
    for (const auto &params :
         {schoolgen::SmallSchool(5), schoolgen::MediumSchool(5), schoolgen::LargeSchool(5)}) {
        TClassManager a, b;
        const schoolgen::TSchoolSummary sa = schoolgen::GenerateSchool(params, a);
        schoolgen::GenerateSchool(params, b);
        EXPECT_EQ(sa.Classes, params.Classes);
        EXPECT_EQ(a.GetClassCount(), params.Classes);
        EXPECT_EQ(a.TeacherLessons.size(), b.TeacherLessons.size());
        EXPECT_EQ(a.ForbiddenSlots.Days(), b.ForbiddenSlots.Days());
        EXPECT_FALSE(a.MergedGroupOrder.empty());
        EXPECT_FALSE(a.CrossClassGroupOrder.empty());
        EXPECT_FALSE(a.ConsecutiveReqs.empty());
        // no teacher is planned beyond the week, nor beyond the usable cells of a type
        for (const auto &[teacher, lessons] : a.TeacherLessons) {
            // count() comes first because at() throws on a missing teacher. With the equal sizes
            // checked above, this makes both maps the same.
            EXPECT_TRUE(b.TeacherLessons.count(teacher) && b.TeacherLessons.at(teacher) == lessons);
            int32_t perDay = 0, total = 0;
            a.GetTeacherDailyLoad(teacher, perDay, total);
            EXPECT_LE(total, a.DayCount * a.PeriodsPerDay);
            for (TPeriodType t : kScheduledTypes) {
                int32_t hours = 0;
                a.GetTeacherTypeHours(teacher, t, hours);
                const int32_t first = a.GetFirstPeriodIndex(t), last = a.GetLastPeriodIndex(t);
                // Cells of the type in a day times the days: periods 1 to 4 over 5 days would
                // allow 20 hours. A first index below 1 means no such periods, so no hours may be
                // planned.
                EXPECT_LE(hours, first >= 1 ? (last - first + 1) * a.DayCount : 0);
            }
        }
    }
}

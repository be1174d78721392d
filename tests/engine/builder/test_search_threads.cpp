// The whole search on one thread and on several: the same seed gives the
// same timetable, a valid one, and a generation that reaches no penalty
// makes no child after the first one that does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ThreadStart.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/Fitness.h"
#include "engine/search/ScheduleGA.h"
#include "engine/timetable/Individual.h"
#include "support/AddressSpace.h"

using namespace engine;

namespace
{

// The school's worker, counting the children it makes.
class TCountingWorker : public TScheduleWorker
{
public:
    std::atomic<int> Children{0};
    void Crossover(TIndividual &parent1, TIndividual &parent2, TIndividual &child) override
    {
        ++Children;
        TScheduleWorker::Crossover(parent1, parent2, child);
    }
};

struct TRunResult {
    std::vector<int32_t> Genes;
    int32_t Fitness = -1;
    int32_t Scored = -1; // the penalty worked out again from the genes
    int Generations = 0;
    int32_t Placed = 0;
    int32_t Planned = 0;
    std::vector<int> ChildrenPerGeneration;
    bool SharedMember = false; // one timetable twice in a population
};

// wholeWeekAfter: the worker's WholeWeekAfterSamples (0: the search alone);
// setUp: more of the worker's settings.
TRunResult RunSearch(const schoolgen::TSchoolParams &params, int threads, uint32_t seed,
                     int wholeWeekAfter = TScheduleWorker().WholeWeekAfterSamples,
                     const std::function<void(TScheduleWorker &)> &setUp = {})
{
    TClassManager store;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, store);
    TCountingWorker worker;
    worker.BuildThreads = threads;
    worker.WholeWeekAfterSamples = wholeWeekAfter;
    if (setUp)
        setUp(worker);
    TScheduleGA ga;
    ga.SetRuleStore(&store);
    ga.SetWorker(&worker);
    ga.HasSeed = true;
    ga.Seed = seed;
    TRunResult r;
    int before = 0;
    ga.OnGeneration = [&](int generation, double) {
        r.Generations = generation;
        r.ChildrenPerGeneration.push_back(worker.Children - before);
        before = worker.Children;
        const std::set<const TIndividual *> distinct(ga.Population.begin(), ga.Population.end());
        r.SharedMember = r.SharedMember || distinct.size() != ga.Population.size();
    };
    ga.Run();
    const TIndividual *best = ga.GetBest();
    if (!best)
        return r;
    r.Genes = best->Genes;
    r.Fitness = best->Fitness;
    r.Scored = CalcFitness(*best);
    for (int32_t g : best->Genes)
        r.Placed += g > 0 ? 1 : 0;
    r.Planned = summary.PlannedPeriods;
    return r;
}

schoolgen::TSchoolParams TightSchool(int classes, const char *variants, uint32_t seed)
{
    schoolgen::TSchoolParams params = schoolgen::LargeSchool(seed);
    params.Classes = classes;
    schoolgen::SetTightVariants(params, variants);
    return params;
}

} // namespace

TEST(SearchThreadsTest, SeveralThreadsGiveTheOneThreadTimetable)
{
    struct Case {
        std::string Name;
        schoolgen::TSchoolParams Params;
        uint32_t Seed;
    };
    const Case cases[] = {
        {"tight 12 classes", TightSchool(12, "all", 1), 12345},
        {"tight 12 classes, other seed", TightSchool(12, "all", 1), 777},
        {"small school", schoolgen::SmallSchool(3), 12345},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TRunResult one = RunSearch(c.Params, 1, c.Seed);
        ASSERT_FALSE(one.Genes.empty());
        // a valid result: its penalty is what the genes score, nothing placed twice
        EXPECT_EQ(one.Scored, one.Fitness);
        EXPECT_LE(one.Placed, one.Planned);
        EXPECT_FALSE(one.SharedMember);
        for (int threads : {2, 4}) {
            const TRunResult many = RunSearch(c.Params, threads, c.Seed);
            EXPECT_EQ(many.Genes, one.Genes) << threads;
            EXPECT_EQ(many.Fitness, one.Fitness) << threads;
            EXPECT_EQ(many.Generations, one.Generations) << threads;
            EXPECT_FALSE(many.SharedMember) << threads;
        }
    }
}

TEST(SearchThreadsTest, GenerationAtNoPenaltyStopsMakingChildren)
{
    // the search alone: no exact stage, which would mend a trial a few
    // blocks short before any generation
    const TRunResult r = RunSearch(TightSchool(12, "all", 1), 1, 12345, 0,
                                   [](TScheduleWorker &worker) { worker.ExactStageConflicts = 0; });
    ASSERT_EQ(r.Fitness, 0);
    EXPECT_EQ(r.Placed, r.Planned);
    ASSERT_EQ(int(r.ChildrenPerGeneration.size()), r.Generations);
    ASSERT_GE(r.Generations, 2);
    // every generation before the last makes all its children; the last
    // ends at its first child without penalty
    const int children = TScheduleGA::kPopulationSize - TScheduleGA::kEliteCount;
    for (int g = 0; g + 1 < r.Generations; ++g)
        EXPECT_EQ(r.ChildrenPerGeneration[size_t(g)], children) << g + 1;
    EXPECT_GE(r.ChildrenPerGeneration.back(), 1);
    EXPECT_LT(r.ChildrenPerGeneration.back(), children);
}

TEST(SearchThreadsTest, BuildWhoseTrialRepairFinishesEndsTheRunWithoutChildren)
{
    for (int threads : {1, 4}) {
        const TRunResult r = RunSearch(schoolgen::MediumSchool(2), threads, 12345);
        EXPECT_EQ(r.Fitness, 0) << threads;
        EXPECT_EQ(r.Scored, 0) << threads;
        EXPECT_EQ(r.Placed, r.Planned) << threads;
        EXPECT_EQ(r.ChildrenPerGeneration, std::vector<int>{0}) << threads;
    }
}

// Under an address-space cap that leaves no room for a thread's stack the
// run makes no thread of its own: it says so and ends on the thread that
// runs it, with the timetable one thread makes.
TEST(SearchThreadsTest, ThreadsTheSystemCannotMakeLeaveTheRunOnItsOwnThread)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const schoolgen::TSchoolParams params = TightSchool(12, "all", 1);
    EXPECT_EXIT(
        {
            testmem::KeepFreedHeap();
            std::vector<std::string> said;
            // Threads from the second sample on, and for every generation
            // (the search alone, so that generations follow the samples).
            const auto atOnce = [&said](TScheduleWorker &worker) {
                worker.ExactStageConflicts = 0;
                worker.SerialStart = std::chrono::milliseconds(0);
                worker.OnThreadsShort = [&said](const std::string &text) { said.push_back(text); };
            };
            const TRunResult one = RunSearch(params, 1, 12345, 0, atOnce);
            const bool capped = testmem::CapAddressSpace();
            const TRunResult many = RunSearch(params, 4, 12345, 0, atOnce);
            bool ok = capped && !one.Genes.empty() && many.Genes == one.Genes &&
                      many.Fitness == one.Fitness &&
                      said.size() == 2; // the samples' helpers, the children's pool
            for (const std::string &text : said)
                ok = ok && text == ThreadsShortText(4, 0);
            std::fprintf(stderr, "capped %d, genes %zu/%zu, fitness %d/%d, said %zu: %s\n", int(capped),
                         one.Genes.size(), many.Genes.size(), one.Fitness, many.Fitness, said.size(),
                         said.empty() ? "" : said.front().c_str());
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

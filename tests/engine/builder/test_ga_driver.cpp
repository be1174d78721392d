// The search driver with a stand-in problem whose initial penalties are set
// by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BuilderSchool.h"
#include "engine/search/ScheduleGA.h"

using namespace buildertest;

namespace
{

// InitPopulation hands out timetables with penalties chosen by the test, and Fitness answers
// 999999 for a child unless it is blank and BlankPenalty was changed. By default no child beats
// the initial best, so a run ends by stagnation unless a test steps in. The counters and Saved
// fields record what the driver called.
class TStubWorker : public TGeneWorker
{
public:
    std::vector<int32_t> InitialPenalties = std::vector<int32_t>(50, 500);
    int32_t BlankPenalty = 999999; // what scoring answers for a child left blank
    int InitCalls = 0;
    int SaveCalls = 0;
    bool SavedBlank = false;
    int32_t SavedFitness = -1;
    int EarlyCalls = 0;
    bool EarlyCompletes = false;

    void InitPopulation(TPopulationList &list) override
    {
        ++InitCalls;
        for (size_t i = 0; i < InitialPenalties.size(); ++i) {
            // The list receives raw pointers and the stub keeps none, so reusing or freeing them
            // is left to the driver.
            auto *ind = new TIndividual(RuleStore);
            ind->SampleId = int32_t(i) + 1;
            // One lesson keeps the timetable from being blank. Days run from 1 to 5 and periods
            // from 2 to 5, giving 20 different cells before they repeat; i = 17 lands on day 3,
            // period 3.
            ind->PlaceLesson(1, 1 + int32_t(i) % 5, 2 + int32_t(i) % 4, false);
            // The driver uses this value as it stands; Fitness would answer 999999 here.
            ind->Fitness = InitialPenalties[i];
            list.push_back(ind);
        }
    }
    int32_t Fitness(TIndividual &ind) override { return IsBlank(ind) ? BlankPenalty : 999999; }
    bool FinishEarly(TIndividual &best) override
    {
        ++EarlyCalls;
        if (EarlyCompletes)
            best.Fitness = 0;
        return EarlyCompletes;
    }
    bool SaveBest(TIndividual &ind) override
    {
        ++SaveCalls;
        SavedBlank = IsBlank(ind);
        SavedFitness = ind.Fitness;
        return true;
    }
};

// GoogleTest makes a new fixture for each test, so counters, log and a cancelled store do not
// carry over. Within a test they do: one that runs several drivers has to reset what it checks.
class GaTest : public ::testing::Test
{
protected:
    GaTest() { school.Lesson(1, 1001, 7, 5); }

    void Wire(TScheduleGA &ga)
    {
        ga.SetRuleStore(&school.store);
        ga.SetWorker(&worker);
        // The switch logs a line of its own at once. OnLog is still unset here, so that line stays
        // out of log.
        ga.SetScheduleLog(true);
        ga.OnLog = [this](const std::string &line) { log.push_back(line); };
        ga.OnGeneration = [this](int, double) { ++generations; };
        ga.OnUpdateState = [this](TIndividual &) { ++updates; };
    }
    int CountLines(const std::string &prefix) const
    {
        // With start position 0, rfind can match at the first character alone, which makes this a
        // prefix test.
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
    }

    TTinySchool school;
    TStubWorker worker;
    std::vector<std::string> log;
    int generations = 0;
    int updates = 0;
};

} // namespace

TEST_F(GaTest, NoClassLogsAndNeverCallsTheWorker)
{
    TClassManager empty;
    TScheduleGA ga;
    // Wired by hand, since Wire would install the fixture's school, which has a class.
    ga.SetRuleStore(&empty);
    ga.SetWorker(&worker);
    ga.SetScheduleLog(true);
    ga.OnLog = [this](const std::string &line) { log.push_back(line); };
    ga.Run();
    EXPECT_EQ(log.back(), "班级配置错误: 未找到有效班级");
    EXPECT_EQ(worker.InitCalls, 0);
    EXPECT_EQ(worker.SaveCalls, 0);
}

TEST_F(GaTest, PerfectInitialTimetableStopsAtGenerationOne)
{
    worker.InitialPenalties[17] = 0;
    TScheduleGA ga;
    Wire(ga);
    ga.Run();
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(CountLines("提前终止: 达到目标适应度 0"), 1);
    EXPECT_EQ(worker.SaveCalls, 1);
    EXPECT_EQ(worker.SavedFitness, 0);
    // The prefix leaves the last digit of the seconds open, so the check holds for runs under ten
    // seconds.
    EXPECT_EQ(log.back().rfind("优化完成，总耗时: 00:00:0", 0), 0u);
}

TEST_F(GaTest, StagnationEndsAfterElevenGenerationsWithOneProgressLine)
{
    TScheduleGA ga;
    Wire(ga);
    ga.Run();
    // The best stays at 500. Generation 10 reports 9 without improvement, so the first generation
    // is not counted and the tenth miss falls on generation 11.
    EXPECT_EQ(generations, 11);
    EXPECT_EQ(CountLines("代数:"), 1);
    EXPECT_EQ(CountLines("代数:10   | 适应度:500    | 连续未改进:9 "), 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(worker.SavedFitness, 500);
}

// The early finish is tried once, when the best has not improved for three
// generations; a try that fails leaves the run as it would have gone.
TEST_F(GaTest, AStalledBestGetsOneEarlyFinish)
{
    for (const bool completes : {false, true}) {
        SCOPED_TRACE(completes);
        worker.EarlyCalls = 0;
        worker.EarlyCompletes = completes;
        generations = 0;
        TScheduleGA ga;
        Wire(ga);
        ga.Run();
        EXPECT_EQ(worker.EarlyCalls, 1);
        // Generation 4 is the first with three misses behind it. A successful finish ends the run
        // there; a failed one is not repeated, and stagnation ends the run at 11.
        EXPECT_EQ(generations, completes ? 4 : 11);
        EXPECT_EQ(worker.SavedFitness, completes ? 0 : 500);
    }
}

TEST_F(GaTest, BlankChildIsNeverSavedEvenWhenItScoresLower)
{
    worker.BlankPenalty = 0; // a blank timetable breaks fewer rules than the built ones
    TScheduleGA ga;
    Wire(ga);
    ga.Run();
    EXPECT_EQ(worker.SaveCalls, 1);
    // By its number alone a blank child at 0 would beat 500; the driver has to refuse it as best.
    EXPECT_FALSE(worker.SavedBlank);
    EXPECT_EQ(worker.SavedFitness, 500);
}

TEST_F(GaTest, FixedTakeRepeatsTournamentsAndMutations)
{
    auto trace = [this]() {
        std::vector<int> picks;
        TScheduleGA ga;
        Wire(ga);
        ga.SetFixedTake(true);
        for (size_t i = 0; i < worker.InitialPenalties.size(); ++i)
            worker.InitialPenalties[i] = 300 + int32_t(i * 7 % 50);
        ga.OnCrossover = [&](TIndividual &a, TIndividual &b, TIndividual &) {
            picks.push_back(a.SampleId);
            picks.push_back(b.SampleId);
        };
        // The stub's sample ids start at 1, so -1 can mark a mutation and show where it fell among
        // the crossovers.
        ga.OnMutate = [&](TIndividual &) { picks.push_back(-1); };
        ga.Run();
        return picks;
    };
    const auto first = trace();
    const auto second = trace();
    EXPECT_GT(first.size(), 48u);
    EXPECT_TRUE(std::count(first.begin(), first.end(), -1) > 0);
    EXPECT_EQ(first, second);
}

TEST_F(GaTest, LogSwitchesAndPoolLine)
{
    TScheduleGA ga;
    ga.OnLog = [this](const std::string &line) { log.push_back(line); };
    ga.SetScheduleLog(false);
    EXPECT_TRUE(log.empty());
    ga.SetScheduleLog(true);
    ga.SetObjectPool(false);
    // The pool is already off, yet this call logs again: the line reports the call, not a change.
    ga.SetObjectPool(false);
    EXPECT_EQ(log, (std::vector<std::string>{"Schedule log enabled", "Object Pool Disabled",
                                             "Object Pool Disabled"}));
}

TEST_F(GaTest, CancelDuringChildrenEndsWithoutUpdateOrSave)
{
    TScheduleGA ga;
    Wire(ga);
    int scored = 0;
    ga.OnFitness = [&](TIndividual &) {
        // Cancels while the tenth child is being scored. The count staying at 10 shows that the
        // driver stops between children and does not finish the generation.
        if (++scored == 10)
            school.store.Cancel();
        return 999999;
    };
    ga.Run();
    EXPECT_EQ(scored, 10);
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(worker.SaveCalls, 0);
    EXPECT_EQ(CountLines("正在"), 0);
    ASSERT_NE(ga.GetBest(), nullptr);
    EXPECT_EQ(ga.GetBest()->Fitness, 500);
}

TEST_F(GaTest, PopulationNeverHoldsOneObjectTwiceAndPoolIsReused)
{
    TScheduleGA ga;
    Wire(ga);
    ga.SetObjectPool(true);
    ga.Run();
    // A set drops repeated pointers, so equal sizes mean separate objects. One listed twice could
    // return to the pool twice and then serve as two children.
    const std::set<TIndividual *> unique(ga.Population.begin(), ga.Population.end());
    EXPECT_EQ(unique.size(), ga.Population.size());
    EXPECT_EQ(ga.Population.size(), 50u);
    EXPECT_GT(ga.PoolCount(), 0);
    EXPECT_EQ(ga.GetBest()->Fitness, 500);
}

TEST_F(GaTest, EmptyInitialPopulationIsReportedAndTheRunEndsWithoutSaving)
{
    worker.InitialPenalties.clear();
    TScheduleGA ga;
    Wire(ga);
    ga.Run();
    EXPECT_EQ(CountLines("种群初始化失败：种群大小不等于50"), 1);
    EXPECT_EQ(CountLines("运行异常: "), 1);
    // Run catches the exception and logs its type last instead of letting it reach the caller.
    EXPECT_NE(log.back().find(" | 类型: std::out_of_range"), std::string::npos);
    EXPECT_EQ(worker.SaveCalls, 0);
}

TEST_F(GaTest, PenaltyDownToTheUnavoidableEndsAtOnce)
{
    // Every timetable keeps 500 that the pre-run check named: the initial
    // build is the result, no generation can better it.
    TScheduleGA ga;
    Wire(ga);
    ga.FloorFitness = 500;
    ga.Run();
    EXPECT_EQ(generations, 0);
    EXPECT_EQ(CountLines("提前终止: 余下的罚分均为排课前检查所列 500"), 1);
    // Ending before the first generation does not skip the save.
    EXPECT_EQ(worker.SavedFitness, 500);

    // A generation that brings the best down to the floor is the last one.
    log.clear();
    generations = 0;
    TScheduleGA falling;
    Wire(falling);
    falling.FloorFitness = 497;
    falling.OnCrossover = [](TIndividual &, TIndividual &, TIndividual &child) {
        child.PlaceLesson(1, 1, 2, false);
    };
    // Generations 1, 2 and 3 score 499, 498 and 497, so the third meets the floor.
    falling.OnFitness = [&falling](TIndividual &) { return 500 - falling.Generation; };
    falling.Run();
    EXPECT_EQ(generations, 3);
    EXPECT_EQ(CountLines("提前终止: 余下的罚分均为排课前检查所列 497"), 1);
    EXPECT_EQ(worker.SavedFitness, 497);

    // Above the unavoidable part the search runs its course.
    log.clear();
    generations = 0;
    TScheduleGA above;
    Wire(above);
    // One below the best, which children at 999999 cannot lower, so stagnation ends this run.
    above.FloorFitness = 499;
    above.Run();
    EXPECT_EQ(generations, 11);
    EXPECT_EQ(CountLines("提前终止: 余下的罚分均为排课前检查所列"), 0);
}

TEST_F(GaTest, SlowFallEndsOnceAWindowGainsUnderOnePercent)
{
    struct Case {
        int32_t start; // the initial best penalty
        int expected;  // generations run
    };
    // The best falls by one each generation: 10 over the window of 10 is
    // under 1 % of 2000 but not of 900, which then runs to the cap.
    const Case cases[] = {{2000, 11}, {900, TScheduleGA::kMaxGenerations}};
    // For 900 the share starts near 1.1 % and grows as the best shrinks, so it does not drop under
    // the limit later. For 2000 it is about 0.5 % at generation 11, the first with ten generations
    // behind it.
    for (const Case &c : cases) {
        log.clear();
        generations = 0;
        std::fill(worker.InitialPenalties.begin(), worker.InitialPenalties.end(), c.start);
        TScheduleGA ga;
        Wire(ga);
        // A child with a lesson in it; only such a child can become the best.
        ga.OnCrossover = [](TIndividual &, TIndividual &, TIndividual &child) {
            child.PlaceLesson(1, 1, 2, false);
        };
        // The best improves in each generation, so the count of misses does not build up and the
        // window rule is left to end the run.
        ga.OnFitness = [&ga, &c](TIndividual &) { return c.start - ga.Generation; };
        ga.Run();
        EXPECT_EQ(generations, c.expected) << c.start;
        EXPECT_EQ(CountLines("提前终止: 近10代罚分下降不足1%"),
                  c.expected < TScheduleGA::kMaxGenerations ? 1 : 0)
            << c.start;
    }
}

// The exact stage on a week of many classes without slack: a week near
// complete is settled whole at once, not a few classes at a time (which
// is kept for weeks the solver cannot settle whole on a tenth of its work),
// what the parts leave short of a week just built is settled whole in a
// long solve, and the answer breaks nothing the week kept.
#include "engine/base/PeriodType.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/ExactStage.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace engine;

struct TBreakCounts {
    int32_t Slot, Merged, Fixed, Place, Daily, Rules;
    explicit TBreakCounts(const TIndividual &ind)
        : Slot(SlotConflictPenalty(ind)), Merged(MergedGroupPenalty(ind)), Fixed(FixedConstraintPenalty(ind)),
          Place(PlaceCapacityPenalty(ind)), Daily(DailyLimitPenalty(ind)), Rules(RuleStorePenalty(ind))
    {
    }
};

std::vector<TPeriodType> ScheduledTypes(const TClassManager &store)
{
    std::vector<TPeriodType> types;
    for (TPeriodType t : kScheduledTypes)
        if (store.GetActivePeriodTypes().Contains(t))
            types.push_back(t);
    return types;
}

void ExpectNoWorse(const TBreakCounts &after, const TBreakCounts &before)
{
    EXPECT_LE(after.Slot, before.Slot);
    EXPECT_LE(after.Merged, before.Merged);
    EXPECT_LE(after.Fixed, before.Fixed);
    EXPECT_LE(after.Place, before.Place);
    EXPECT_LE(after.Daily, before.Daily);
    EXPECT_LE(after.Rules, before.Rules);
}

} // namespace

TEST(ExactPartsTest, CompletesALargeWeekMissingADayOnASmallBudget)
{
    schoolgen::TSchoolParams params = schoolgen::LargeSchool(1);
    params.ZeroSlackTeachers = true;
    TClassManager store;
    schoolgen::GenerateSchool(params, store);
    store.FillSurplusCells(); // as a run does
    ASSERT_GT(store.GetClassCount(), 40);
    TScheduleWorker builder;
    builder.RuleStore = &store;
    TIndividual week(&store);
    builder.BuildIndividual(week);
    // the first day of every class taken out: every class is short
    for (int32_t ci = 0; ci < store.GetClassCount(); ++ci)
        if (int32_t classId = 0; store.GetClassIdByIndex(ci, classId))
            for (int32_t p = 1; p <= store.PeriodsPerDay; ++p)
                if (week.GetGene(classId, 1, p) > 0)
                    week.SetGeneAt(classId, 1, p, 0, true);
    week.Fitness = CalcFitness(week);
    const std::vector<TPeriodType> types = ScheduledTypes(store);
    const int32_t missing = CountMissingPeriods(week, types);
    ASSERT_GT(missing, 0);
    const int32_t fitness = week.Fitness;
    const TBreakCounts before(week);

    TExactStageOptions options;
    options.Conflicts = 5000; // its tenth is more than this week needs whole
    EXPECT_EQ(RunExactStage(week, types, options), missing);
    EXPECT_EQ(CountMissingPeriods(week, types), 0);
    EXPECT_LT(CalcFitness(week), fitness);
    ExpectNoWorse(TBreakCounts(week), before);
}

// A week just built of a planted school whose teachers, two of three, have
// no free cell beyond their periods: its parts place some of the missing
// periods on their work (none of the rest without moves across more classes
// than a part holds), and the long solve of the whole week the rest.
TEST(ExactPartsTest, CompletesABuiltWeekWithoutSlackTheOnePartsLeaveShort)
{
    schoolgen::TSchoolParams params = schoolgen::LargeSchool(11);
    schoolgen::SetTightVariants(params, "all");
    params.Classes = 42;
    params.PlantedTimetable = true;
    params.ZeroSlackTeachers = true;
    TClassManager store;
    schoolgen::GenerateSchool(params, store);
    store.FillSurplusCells();
    TScheduleWorker builder;
    builder.RuleStore = &store;
    TIndividual week(&store);
    builder.BuildIndividual(week);
    week.Fitness = CalcFitness(week);
    const std::vector<TPeriodType> types = ScheduledTypes(store);
    const int32_t missing = CountMissingPeriods(week, types);
    ASSERT_GT(missing, 0);
    const TBreakCounts before(week);

    TExactStageOptions options;
    options.WholeWeek = true;
    options.Conflicts = 4000; // the parts' work: they place some, not all
    options.LongSolveConflicts = 30000;
    EXPECT_EQ(RunExactStage(week, types, options), missing);
    EXPECT_EQ(CountMissingPeriods(week, types), 0);
    ExpectNoWorse(TBreakCounts(week), before);
}

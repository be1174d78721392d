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

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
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

// The school generated into `store` and a week built as a run's first sample
// is, its given-up cells marked first.
std::unique_ptr<TIndividual> BuildWeek(const schoolgen::TSchoolParams &params, TClassManager &store)
{
    schoolgen::GenerateSchool(params, store);
    store.FillSurplusCells(); // as a run does
    TScheduleWorker builder;
    builder.RuleStore = &store;
    auto week = std::make_unique<TIndividual>(&store);
    builder.BuildIndividual(*week);
    return week;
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
    const std::unique_ptr<TIndividual> built = BuildWeek(params, store);
    TIndividual &week = *built;
    ASSERT_GT(store.GetClassCount(), 40);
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
    const std::unique_ptr<TIndividual> built = BuildWeek(params, store);
    TIndividual &week = *built;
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

// A trial's copy is mended by parts alone, never solved whole, and every
// given-up cell a kept part reopened is named: the caller that drops the
// answer closes them again and leaves the store as the other trials read it.
TEST(ExactPartsTest, PartsOnlyPlacesAMergedGroupAndNamesTheCellsItOpened)
{
    schoolgen::TSchoolParams params = schoolgen::MediumSchool(2);
    ASSERT_TRUE(schoolgen::SetTightVariants(params, "merged"));
    TClassManager store;
    const std::unique_ptr<TIndividual> built = BuildWeek(params, store);
    TIndividual &week = *built;
    const std::vector<TPeriodType> types = ScheduledTypes(store);

    // every period of the first merged group whose members all stand taken out
    auto classOf = [&](int32_t lesson) {
        int32_t classId = 0;
        return store.TryGetLessonClass(lesson, classId) ? classId : 0;
    };
    int32_t lifted = 0;
    for (int32_t groupId : store.MergedGroupOrder) {
        const TMergedGroup *group = store.FindMergedGroup(groupId);
        if (!group || group->Members.Count() < 2 || lifted > 0)
            continue;
        for (int32_t lesson : group->Members)
            for (int32_t d = 1; d <= store.DayCount; ++d)
                for (int32_t p = 1; p <= store.PeriodsPerDay; ++p)
                    if (week.GetGene(classOf(lesson), d, p) == lesson) {
                        week.SetGeneAt(classOf(lesson), d, p, 0, true);
                        ++lifted;
                    }
    }
    ASSERT_GT(lifted, 0);
    week.Fitness = CalcFitness(week);
    const int32_t missing = CountMissingPeriods(week, types);
    ASSERT_GT(missing, 0);
    const TBreakCounts before(week);
    std::vector<std::vector<bool>> spareBefore;
    auto spareCells = [&]() {
        std::vector<std::vector<bool>> cells;
        for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
            int32_t classId = 0;
            store.GetClassIdByIndex(ci, classId);
            std::vector<bool> row;
            for (int32_t d = 1; d <= store.DayCount; ++d)
                for (int32_t p = 1; p <= store.PeriodsPerDay; ++p)
                    row.push_back(store.IsSpareCell(classId, d, p));
            cells.push_back(std::move(row));
        }
        return cells;
    };
    spareBefore = spareCells();

    std::vector<std::string> log;
    std::vector<std::pair<int32_t, std::vector<TByteArray>>> reopened;
    TExactStageOptions options;
    options.Conflicts = 2000;
    options.PartsOnly = true;
    options.Reopened = &reopened;
    options.Log = [&](const std::string &line) { log.push_back(line); };
    EXPECT_EQ(RunExactStage(week, types, options), missing);
    EXPECT_EQ(CountMissingPeriods(week, types), 0);
    EXPECT_EQ(MergedGroupPenalty(week), 0);
    ExpectNoWorse(TBreakCounts(week), before);
    for (const std::string &line : log)
        EXPECT_EQ(line.find("精确排课第"), std::string::npos) << line; // no whole step

    ASSERT_FALSE(reopened.empty()); // the part's given-up cells were open to it
    // the named cells are exactly those no longer given up
    std::set<std::tuple<int32_t, int32_t, int32_t>> named;
    for (const auto &[classId, cells] : reopened)
        for (const TByteArray &c : cells) {
            EXPECT_FALSE(store.IsSpareCell(classId, c[0], c[1]));
            named.emplace(classId, c[0], c[1]);
        }
    const std::vector<std::vector<bool>> spareAfter = spareCells();
    for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
        int32_t classId = 0;
        store.GetClassIdByIndex(ci, classId);
        size_t i = 0;
        for (int32_t d = 1; d <= store.DayCount; ++d)
            for (int32_t p = 1; p <= store.PeriodsPerDay; ++p, ++i)
                if (spareBefore[size_t(ci)][i] != spareAfter[size_t(ci)][i]) {
                    EXPECT_EQ(named.count({classId, d, p}), 1u) << classId << " " << d << " " << p;
                }
    }
    for (const auto &[classId, cells] : reopened)
        store.AddSpareCells(classId, cells);
    EXPECT_EQ(spareCells(), spareBefore);
}

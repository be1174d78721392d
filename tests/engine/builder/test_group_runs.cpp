// A merged group keeps its required run of three periods: the repair joins
// the group's loose periods into one run, moving what stands in the way; a
// run lifted by the ejection search goes back whole to a day where the
// group stands nowhere, though that passes the members' daily maximum of
// two (the builder lays group runs out the same way). Where no run fits the
// timetable and the random sequence stay exactly as they were. A trial's
// repair takes up every group short of its run, a generation's three a pass,
// and puts a run on a day without the group's other runs where it can.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/EjectionSearch.h"
#include "engine/search/Fitness.h"
#include "engine/search/GroupRunRepair.h"
#include "engine/timetable/Individual.h"

#include "BuilderSchool.h"

using namespace engine;
using buildertest::PlacedCells;
using buildertest::PlaceRow;
using buildertest::RegularLesson;
using buildertest::RegularWeek;

namespace
{

constexpr int32_t kGroup = 50;

// Classes 1 and 2, 2 days x 3 periods. Lessons 1 (class 1) and 2 (class 2)
// form the merged group, which must keep one run of three; lessons 3
// (class 1) and 6 (class 2) fill the rest, at most three a day. Every
// lesson has a teacher of its own; the members keep the default daily
// maximum of two.
// Another shape of it: periods a day, the members' and the filling
// lessons' periods a week, the group's runs of three, and a daily maximum
// for all four lessons (0: a filling lesson's three, the members' default).
struct TPairShape {
    int32_t Periods = 3, MemberHours = 3, FillHours = 3, Runs = 1, DailyMax = 0;
};

struct TPairWeek {
    TClassManager store;
    TIndividual ind{nullptr};

    explicit TPairWeek(const std::vector<TIntArray> &fixed = {}, const TPairShape &shape = {})
    {
        RegularWeek(store, 2, shape.Periods, 2);
        RegularLesson(store, 1, 1, 11, shape.MemberHours);
        RegularLesson(store, 2, 2, 12, shape.MemberHours);
        RegularLesson(store, 3, 1, 13, shape.FillHours);
        RegularLesson(store, 6, 2, 16, shape.FillHours);
        const int32_t pair[2] = {1, 2};
        store.AddMergedGroup(kGroup, 0, shape.Runs, 3, 0, 0, 0, 0, 0, 0, pair);
        // A day beside the group's run holds all of a filling lesson.
        store.LessonDailyMax[3] = 3;
        store.LessonDailyMax[6] = 3;
        if (shape.DailyMax > 0)
            for (int32_t l : {1, 2, 3, 6})
                store.LessonDailyMax[l] = shape.DailyMax;
        if (!fixed.empty())
            store.AddFixedPlacements(fixed);
        ind.Initialize(&store);
    }

    void Row(int32_t day, const std::vector<int32_t> &lessons) { PlaceRow(ind, day, lessons); }

    // The group stands whole in all three periods of a day.
    bool HasRun() const
    {
        for (int32_t d = 1; d <= store.DayCount; ++d) {
            bool whole = true;
            for (int32_t p = 1; p <= 3; ++p)
                whole = whole && ind.IsLessonAt(1, d, p) && ind.IsLessonAt(2, d, p);
            if (whole)
                return true;
        }
        return false;
    }

    int32_t Placed() const { return PlacedCells(ind); }
};

} // namespace

TEST(GroupRunTest, RepairJoinsTheGroupsLoosePeriodsIntoItsRun)
{
    struct TCase {
        const char *Name;
        std::vector<TIntArray> Fixed;
        // class 1's days, then class 2's
        std::vector<std::vector<int32_t>> Rows;
        bool Joined; // false: no room, nothing changes
    };
    const TCase cases[] = {
        {"two periods on one day, one on the other", {}, {{1, 1, 3}, {1, 3, 3}, {2, 2, 6}, {2, 6, 6}}, true},
        {"one period a day, the third missing", {}, {{1, 3, 3}, {3, 1, 0}, {2, 6, 6}, {6, 2, 0}}, true},
        {"fixed cells on both days leave no room",
         {TIntArray{3, 1, 3}, TIntArray{3, 2, 1}},
         {{1, 1, 3}, {3, 1, 3}, {2, 2, 6}, {6, 2, 6}},
         false},
    };
    for (const TCase &c : cases)
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TPairWeek w(c.Fixed);
            for (size_t r = 0; r < c.Rows.size(); ++r)
                w.Row(int32_t(r % 2) + 1, c.Rows[r]);
            ASSERT_FALSE(w.HasRun()) << c.Name;
            const std::vector<int32_t> before = w.ind.Genes;
            const int32_t placedBefore = w.Placed();
            const int32_t penaltyBefore = CalcFitness(w.ind);
            RandSeed(seed);
            const int32_t gained = RestoreGroupRuns(w.ind, ptRegular, 200);
            EXPECT_EQ(w.Placed(), placedBefore + gained) << c.Name << ", seed " << seed;
            EXPECT_EQ(SlotConflictPenalty(w.ind), 0) << c.Name << ", seed " << seed;
            if (c.Joined) {
                EXPECT_TRUE(w.HasRun()) << c.Name << ", seed " << seed;
                EXPECT_GE(gained, 0) << c.Name << ", seed " << seed;
                EXPECT_LT(CalcFitness(w.ind), penaltyBefore) << c.Name << ", seed " << seed;
                EXPECT_EQ(MergedGroupPenalty(w.ind), 0) << c.Name << ", seed " << seed;
            } else {
                EXPECT_EQ(gained, 0) << c.Name;
                EXPECT_EQ(w.ind.Genes, before) << c.Name << ", seed " << seed;
                // Nothing kept: the random sequence goes on as without the pass.
                EXPECT_EQ(GetRandSeed(), seed) << c.Name;
            }
        }
}

// Lesson 3 may only stand on day 1, where the group's run stands: the run
// makes way and goes back whole on day 2, whose lesson 6 of class 2 moves to
// day 1. Period by period the run would not fit day 2 at all.
TEST(GroupRunTest, LiftedRunGoesBackWholeToAnEmptyDay)
{
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        TPairWeek w;
        const int32_t only[1] = {3};
        for (int32_t p = 1; p <= 3; ++p)
            w.store.AddForbiddenLessons(2, p, only, 1, 1006);
        w.ind.Initialize(&w.store);
        for (int32_t p = 1; p <= 3; ++p) {
            EXPECT_TRUE(w.ind.PlaceLesson(1, 1, p, true));
            EXPECT_TRUE(w.ind.PlaceLesson(2, 1, p, true));
            EXPECT_TRUE(w.ind.PlaceLesson(6, 2, p, false));
        }
        RandSeed(seed);
        EXPECT_EQ(PlaceByEjection(w.ind, ptRegular, 200), 3) << seed;
        EXPECT_EQ(w.Placed(), 12) << seed;
        for (int32_t p = 1; p <= 3; ++p) {
            EXPECT_EQ(w.ind.GetGene(1, 1, p), 3) << seed;
            EXPECT_EQ(w.ind.GetGene(2, 1, p), 6) << seed;
        }
        EXPECT_TRUE(w.HasRun()) << seed;
        EXPECT_EQ(CalcFitness(w.ind), 0) << seed;
    }
}

// Four groups, each of its own two classes and each short of its run as in
// the first case above. The light repair of a generation's child takes up
// three groups a pass; a trial's repair takes up every one.
TEST(GroupRunTest, TrialRepairTakesUpEveryGroupShortOfItsRun)
{
    constexpr int32_t kGroups = 4;
    struct TFourPairs {
        TClassManager store;
        TIndividual ind{nullptr};

        TFourPairs()
        {
            RegularWeek(store, 2, 3, 2 * kGroups);
            for (int32_t k = 0; k < kGroups; ++k) {
                const int32_t c = 2 * k + 1, l = 10 * k;
                RegularLesson(store, l + 1, c, l + 11, 3);
                RegularLesson(store, l + 2, c + 1, l + 12, 3);
                RegularLesson(store, l + 3, c, l + 13, 3);
                RegularLesson(store, l + 6, c + 1, l + 16, 3);
                const int32_t pair[2] = {l + 1, l + 2};
                store.AddMergedGroup(kGroup + k, 0, 1, 3, 0, 0, 0, 0, 0, 0, pair);
                store.LessonDailyMax[l + 3] = 3;
                store.LessonDailyMax[l + 6] = 3;
            }
            ind.Initialize(&store);
            for (int32_t k = 0; k < kGroups; ++k) {
                const int32_t l = 10 * k;
                PlaceRow(ind, 1, {l + 1, l + 1, l + 3});
                PlaceRow(ind, 2, {l + 1, l + 3, l + 3});
                PlaceRow(ind, 1, {l + 2, l + 2, l + 6});
                PlaceRow(ind, 2, {l + 2, l + 6, l + 6});
            }
        }

        int32_t Runs() const
        {
            int32_t runs = 0;
            for (int32_t k = 0; k < kGroups; ++k)
                for (int32_t d = 1; d <= 2; ++d) {
                    bool whole = true;
                    for (int32_t p = 1; p <= 3; ++p)
                        whole = whole && ind.IsLessonAt(10 * k + 1, d, p) && ind.IsLessonAt(10 * k + 2, d, p);
                    runs += whole ? 1 : 0;
                }
            return runs;
        }
    };
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        TFourPairs light, trial;
        ASSERT_EQ(light.Runs(), 0);
        const int32_t placed = PlacedCells(light.ind);
        RandSeed(seed);
        RestoreGroupRuns(light.ind, ptRegular, 200);
        RandSeed(seed);
        RestoreGroupRuns(trial.ind, ptRegular, 200, nullptr, TGroupRunEffort{SIZE_MAX, 6, true});
        EXPECT_EQ(light.Runs(), 3) << seed;
        EXPECT_EQ(trial.Runs(), kGroups) << seed;
        EXPECT_EQ(PlacedCells(trial.ind), placed) << seed;
        EXPECT_EQ(SlotConflictPenalty(trial.ind), 0) << seed;
        EXPECT_EQ(MergedGroupPenalty(trial.ind), 0) << seed;
    }
}

// Two runs of three in a week of two days of six periods: one run stands
// on day 1, the other is broken on day 2 with a period missing. The
// cheapest cells for it are beside the first run on day 1; a trial's
// repair puts it on day 2, where the group stands alone.
TEST(GroupRunTest, TrialRepairPutsARunOnADayOfItsOwn)
{
    auto twoRuns = [] {
        auto w = std::make_unique<TPairWeek>(std::vector<TIntArray>{}, TPairShape{6, 6, 4, 2, 6});
        w->Row(1, {1, 1, 1});
        w->Row(2, {1, 3, 3, 3, 1, 3});
        w->Row(1, {2, 2, 2});
        w->Row(2, {2, 6, 6, 6, 2, 6});
        return w;
    };
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        const std::unique_ptr<TPairWeek> light = twoRuns(), trial = twoRuns();
        RandSeed(seed);
        EXPECT_EQ(RestoreGroupRuns(light->ind, ptRegular, 200), 2) << seed;
        EXPECT_EQ(light->ind.CountLessonDaySlots(1, 1), 6) << seed;
        RandSeed(seed);
        EXPECT_EQ(RestoreGroupRuns(trial->ind, ptRegular, 200, nullptr, TGroupRunEffort{SIZE_MAX, 6, true}),
                  2)
            << seed;
        EXPECT_EQ(trial->ind.CountLessonDaySlots(1, 1), 3) << seed;
        EXPECT_EQ(trial->ind.CountLessonDaySlots(1, 2), 3) << seed;
        EXPECT_EQ(PlacedCells(trial->ind), 20) << seed;
        EXPECT_EQ(SlotConflictPenalty(trial->ind), 0) << seed;
        EXPECT_EQ(MergedGroupPenalty(trial->ind), 0) << seed;
    }
}

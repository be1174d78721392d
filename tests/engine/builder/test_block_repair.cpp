// A lesson that lost its double period gets it back: its single periods and
// missing ones join in adjacent cells, what stands there (in its class, of
// its teacher) makes way and is placed again; cells the school fixed never
// move and a timetable with nothing to gain is left exactly as it was. The
// repair moves a block lesson's period that no block needs, whatever mark
// the builder left on its cell.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

#include "BuilderSchool.h"

using namespace engine;
using buildertest::PlacedCells;
using buildertest::PlaceRow;
using buildertest::RegularLesson;
using buildertest::RegularWeek;

namespace
{

// Classes 1 and 2, `days` x `periods`. Lesson 1 (class 1, teacher 9) keeps
// one block of `length` periods, at most `dailyMax` a day; teacher 9 also
// teaches lesson 5 (1 period) in class 2 unless told otherwise. Every other
// lesson has a teacher of its own.
struct TBlockWeek {
    TClassManager store;
    TIndividual ind{nullptr};

    TBlockWeek(int days, int periods, int32_t blockHours,
               const std::vector<std::pair<int32_t, int32_t>> &others,
               const std::vector<TIntArray> &fixed = {}, int32_t length = 2, int32_t dailyMax = 2,
               bool teacherLesson = true)
    {
        RegularWeek(store, days, periods, 2);
        RegularLesson(store, 1, 1, 9, blockHours);
        if (teacherLesson)
            RegularLesson(store, 5, 2, 9, 1);
        store.AddConsecutiveReq(1, 1, length, 0, 0, 0, 0);
        store.LessonDailyMax[1] = dailyMax;
        // lesson id -> hours, in class 1 below 5, in class 2 from 6
        for (const auto &[lesson, hours] : others)
            RegularLesson(store, lesson, lesson < 5 ? 1 : 2, 20 + lesson, hours);
        const int32_t every[1] = {2};
        const int32_t teacher9[2] = {1, 5};
        if (teacherLesson)
            store.AddMutexGroup(every, teacher9);
        if (!fixed.empty())
            store.AddFixedPlacements(fixed);
        ind.Initialize(&store);
    }

    void Row(int32_t day, const std::vector<int32_t> &lessons, bool builderMarks = false)
    {
        PlaceRow(ind, day, lessons, builderMarks);
    }

    bool HasBlock(int32_t lesson, int32_t length) const
    {
        for (int32_t d = 1; d <= store.DayCount; ++d)
            for (int32_t p = 1; p + length - 1 <= store.PeriodsPerDay; ++p) {
                bool whole = true;
                for (int32_t k = 0; k < length; ++k)
                    whole = whole && ind.IsLessonAt(lesson, d, p + k);
                if (whole)
                    return true;
            }
        return false;
    }

    int32_t Placed() const { return PlacedCells(ind); }
};

} // namespace

TEST(BlockRepairTest, GivesTheLessonItsBlockBack)
{
    struct TCase {
        const char *Name;
        std::function<TBlockWeek()> Make; // class 1's row is laid out by Layout
        std::function<void(TBlockWeek &)> Layout;
        int32_t Gain;  // lesson-periods placed on top
        bool Restored; // false: nothing to gain, nothing changes
        int32_t Length = 2;
    };
    const TCase cases[] = {
        {"two single periods join",
         [] {
             return TBlockWeek(1, 4, 2, {{2, 2}}, {}, 2, 2, false);
         },
         [](TBlockWeek &w) {
             w.Row(1, {1, 2, 1, 2});
         },
         0, true},
        {"a missing period joins a single one",
         [] {
             return TBlockWeek(1, 3, 2, {{2, 1}}, {}, 2, 2, false);
         },
         [](TBlockWeek &w) {
             w.Row(1, {1, 2, 0});
         },
         1, true},
        {"the teacher's lesson in another class makes way",
         [] {
             return TBlockWeek(1, 3, 2, {{2, 1}, {6, 2}});
         },
         [](TBlockWeek &w) {
             w.Row(1, {1, 2, 1});
             EXPECT_TRUE(w.ind.PlaceLesson(6, 1, 1, false));
             EXPECT_TRUE(w.ind.PlaceLesson(5, 1, 2, false));
             EXPECT_TRUE(w.ind.PlaceLesson(6, 1, 3, false));
         },
         0, true},
        {"the teacher's lesson fixed in another class leaves no room",
         [] {
             return TBlockWeek(1, 3, 2, {{2, 1}}, {TIntArray{5, 1, 2}});
         },
         [](TBlockWeek &w) {
             w.Row(1, {1, 2, 1});
             EXPECT_TRUE(w.ind.PlaceLesson(5, 1, 2, true));
         },
         0, false},
        {"cells the school fixed leave no room",
         [] {
             return TBlockWeek(1, 4, 2, {{2, 1}, {3, 1}}, {TIntArray{2, 1, 2}, TIntArray{3, 1, 4}}, 2, 2,
                               false);
         },
         [](TBlockWeek &w) {
             w.Row(1, {1, 2, 1, 3});
         },
         0, false},
        {"a block longer than the daily maximum stands whole",
         [] {
             return TBlockWeek(1, 4, 3, {{2, 1}}, {}, 3, 2, false);
         },
         [](TBlockWeek &w) {
             w.Row(1, {1, 2, 1, 0});
         },
         1, true, 3},
    };
    for (const TCase &c : cases)
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TBlockWeek w = c.Make();
            c.Layout(w);
            const std::vector<int32_t> before = w.ind.Genes;
            const int32_t placedBefore = w.Placed();
            const int32_t penaltyBefore = CalcFitness(w.ind);
            RandSeed(seed);
            EXPECT_EQ(RestoreBlocks(w.ind, ptRegular, 200), c.Gain) << c.Name << ", seed " << seed;
            EXPECT_EQ(w.Placed(), placedBefore + c.Gain) << c.Name << ", seed " << seed;
            EXPECT_EQ(SlotConflictPenalty(w.ind), 0) << c.Name << ", seed " << seed;
            if (c.Restored) {
                EXPECT_TRUE(w.HasBlock(1, c.Length)) << c.Name << ", seed " << seed;
                EXPECT_LT(CalcFitness(w.ind), penaltyBefore) << c.Name << ", seed " << seed;
                EXPECT_EQ(ConsecutiveBlockPenalty(w.ind), 0) << c.Name << ", seed " << seed;
            } else {
                EXPECT_EQ(w.ind.Genes, before) << c.Name << ", seed " << seed;
                // Nothing kept: the random sequence goes on as without the pass.
                EXPECT_EQ(GetRandSeed(), seed) << c.Name;
            }
        }
}

// One class, 2 days x 2 periods. Lesson 1 keeps its block on day 1 and has
// a third period on day 2, in the one cell lesson 3 may take: that period
// moves to the free cell beside it, and the block stays whole.
TEST(BlockRepairTest, RepairMovesAPeriodNoBlockNeeds)
{
    for (const bool builderMarks : {true, false})
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TBlockWeek w(2, 2, 3, {{3, 1}}, {}, 2, 2, false);
            const int32_t only[1] = {3};
            for (int32_t d = 1; d <= 2; ++d)
                for (int32_t p = 1; p <= 2; ++p)
                    if (d != 2 || p != 1)
                        w.store.AddForbiddenLessons(d, p, only, 1, 1006);
            w.ind.Initialize(&w.store);
            w.Row(1, {1, 1}, builderMarks);
            w.Row(2, {1, 0}, builderMarks);
            TScheduleWorker worker;
            worker.RuleStore = &w.store;
            RandSeed(seed);
            worker.Repair(w.ind);
            EXPECT_EQ(w.ind.GetGene(1, 2, 1), 3) << builderMarks << ", seed " << seed;
            EXPECT_EQ(w.ind.GetGene(1, 2, 2), 1) << builderMarks << ", seed " << seed;
            EXPECT_TRUE(w.HasBlock(1, 2)) << builderMarks << ", seed " << seed;
            EXPECT_EQ(CalcFitness(w.ind), 0) << builderMarks << ", seed " << seed;
        }
}

// A double standing across the lunch break is no block unless the run allows
// blocks there: the repair moves it into one half of the day, and leaves it
// where it stands when the run allows it.
TEST(BlockRepairTest, MovesABlockOffTheLunchBreakTheRunForbids)
{
    for (const bool acrossLunch : {false, true})
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            buildertest::TTinySchool s;
            s.Lesson(1, 1001, 7, 2);
            s.Lesson(2, 1001, 8, 1);
            s.store.AddConsecutiveReq(1, 1, 2, 0, 0, 0, 0);
            s.store.LastAmFirstPmConsecutive = acrossLunch;
            TIndividual ind(&s.store);
            ASSERT_TRUE(ind.PlaceLesson(1, 1, 5, false)); // last of the morning
            ASSERT_TRUE(ind.PlaceLesson(1, 1, 6, false)); // first of the afternoon
            ASSERT_TRUE(ind.PlaceLesson(2, 1, 4, false));
            const std::vector<int32_t> before = ind.Genes;
            RandSeed(seed);
            RestoreBlocks(ind, ptRegular, 200);
            EXPECT_EQ(ConsecutiveBlockPenalty(ind), 0) << acrossLunch << ", seed " << seed;
            EXPECT_EQ(CountLessonBlocks(ind, 1, ptRegular, 2), 1) << acrossLunch << ", seed " << seed;
            EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), 2) << acrossLunch << ", seed " << seed;
            EXPECT_EQ(ind.CountLessonTypeSlots(2, ptRegular), 1) << acrossLunch << ", seed " << seed;
            if (acrossLunch)
                EXPECT_EQ(ind.Genes, before) << "seed " << seed;
            else
                EXPECT_FALSE(ind.IsLessonAt(1, 1, 5) && ind.IsLessonAt(1, 1, 6)) << "seed " << seed;
        }
}

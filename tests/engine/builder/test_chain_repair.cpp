// A cross-class chain the build left out is placed as one unit: the lessons
// in its way make room and are placed again, a link standing alone joins
// it, another chain of its teacher moves as a whole; cells the school fixed
// never move, nothing clashes, and a timetable with nothing to gain is left
// exactly as it was.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/ChainRepair.h"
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

// One day of four periods, four classes, each class's week exactly full.
// Teacher 9 teaches two chains: lessons 1 (class 1) then 2 (class 2), and
// 5 (class 3) then 6 (class 4), one period each. Every class has one other
// lesson of 3 periods (11 to 14, all on the one day) with a teacher of its
// own.
struct TChainWeek {
    TClassManager store;
    TIndividual ind{nullptr};

    explicit TChainWeek(const std::vector<TIntArray> &fixed)
    {
        RegularWeek(store, 1, 4, 4);
        const int32_t links[4] = {1, 2, 5, 6};
        for (int c = 1; c <= 4; ++c) {
            RegularLesson(store, links[c - 1], c, 9, 1);
            RegularLesson(store, 10 + c, c, 20 + c, 3);
            store.LessonDailyMax[10 + c] = 3;
        }
        const int32_t every[1] = {2};
        store.AddMutexGroup(every, links);
        const int32_t chainA[2] = {1, 2};
        const int32_t chainB[2] = {5, 6};
        store.AddCrossClassGroup(70, 1, 0, 0, chainA);
        store.AddCrossClassGroup(71, 1, 0, 0, chainB);
        if (!fixed.empty())
            store.AddFixedPlacements(fixed);
        ind.Initialize(&store);
    }

    void Row(const std::vector<int32_t> &lessons) { PlaceRow(ind, 1, lessons); }

    bool ChainWhole(int32_t first, int32_t second) const
    {
        for (int32_t p = 1; p < 4; ++p)
            if (ind.IsLessonAt(first, 1, p) && ind.IsLessonAt(second, 1, p + 1))
                return true;
        return false;
    }

    int32_t Placed() const { return PlacedCells(ind); }
};

} // namespace

TEST(ChainRepairTest, PlacesTheMissingChainAsOneUnit)
{
    struct TCase {
        const char *Name;
        std::vector<TIntArray> Fixed;             // lesson, day, period
        std::function<void(TChainWeek &)> Layout; // chain A (1, 2) is missing
        int32_t Gain;                             // 0: nothing to gain, nothing changes
    };
    const TCase cases[] = {
        {"lessons of both classes make way",
         {},
         [](TChainWeek &w) {
             w.Row({11, 11, 11, 0});
             w.Row({0, 12, 12, 12});
             w.Row({13, 13, 5, 13});
             w.Row({14, 14, 14, 6});
         },
         2},
        {"a link standing alone joins the chain",
         {},
         [](TChainWeek &w) {
             w.Row({11, 11, 11, 0});
             w.Row({2, 12, 12, 12});
             w.Row({13, 13, 5, 13});
             w.Row({14, 14, 14, 6});
         },
         1},
        {"the teacher's other chain moves as a whole",
         {},
         [](TChainWeek &w) {
             w.Row({11, 11, 11, 0});
             w.Row({0, 12, 12, 12});
             w.Row({13, 5, 13, 13});
             w.Row({14, 14, 6, 14});
         },
         2},
        {"cells the school fixed leave no room",
         {TIntArray{11, 1, 1}, TIntArray{11, 1, 3}, TIntArray{12, 1, 2}, TIntArray{12, 1, 4}},
         [](TChainWeek &w) {
             w.Row({11, 11, 11, 0});
             w.Row({0, 12, 12, 12});
             w.Row({13, 13, 5, 13});
             w.Row({14, 14, 14, 6});
         },
         0},
    };
    for (const TCase &c : cases)
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            TChainWeek w(c.Fixed);
            c.Layout(w);
            const std::vector<int32_t> before = w.ind.Genes;
            const int32_t placedBefore = w.Placed();
            RandSeed(seed);
            EXPECT_EQ(PlaceMissingChains(w.ind, ptRegular, 200), c.Gain) << c.Name << ", seed " << seed;
            EXPECT_EQ(w.Placed(), placedBefore + c.Gain) << c.Name << ", seed " << seed;
            EXPECT_EQ(SlotConflictPenalty(w.ind), 0) << c.Name << ", seed " << seed;
            EXPECT_TRUE(w.ChainWhole(5, 6)) << c.Name << ", seed " << seed;
            if (c.Gain > 0) {
                EXPECT_TRUE(w.ChainWhole(1, 2)) << c.Name << ", seed " << seed;
                EXPECT_EQ(w.Placed(), 16) << c.Name << ", seed " << seed;
            } else {
                EXPECT_EQ(w.ind.Genes, before) << c.Name << ", seed " << seed;
            }
            for (const TIntArray &f : c.Fixed)
                EXPECT_TRUE(w.ind.IsLessonAt(f[0], f[1], f[2])) << c.Name << ", seed " << seed;
        }
}

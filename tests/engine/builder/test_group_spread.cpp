// Spreading a finished week's merged groups: a group standing twice on a day
// while it has a day of its own left moves one period there whole, in every
// member class at once: into cells free in each, into a cell whose lesson in
// one member class moves aside to a free cell of its own, or by trading cells
// with another group of the same classes; a block in its way moves whole. A
// group counts its clumps once.
// Where no cell of a free day takes every member, the week stays as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "BuilderSchool.h"
#include "engine/builder/LessonSpread.h"
#include "engine/search/BlockRepair.h"
#include "engine/search/ExactStage.h"
#include "engine/search/Fitness.h"
#include "engine/search/LessonUnits.h"

using namespace buildertest;

namespace
{

const TPeriodType kRegular[1] = {ptRegular};

// Classes 1 and 2, three days of two periods, every lesson with a teacher
// of its own. Group 50 joins lesson 1 (class 1) and lesson 2 (class 2) for
// two single periods; group 60 joins lessons 21 and 22 the same way.
struct TCase {
    const char *Name;
    std::vector<int32_t> Hours;       // lessons 3, 4, ... by id - 3: odd ones of class 1, even of class 2
    bool SecondGroup;                 // group 60 as well
    std::vector<TIntArray> Fixed;     // lesson, day, period
    std::vector<int32_t> NotOnMonday; // lessons closed on 星期一
    std::vector<int32_t> Blocks;      // lessons taught as one block of two
    std::vector<std::vector<int32_t>> Rows; // class 1's days, then class 2's
    int32_t ClumpsAfter;
};

const TCase kCases[] = {
    {"the group goes to cells free in both classes",
     {2, 2},
     false,
     {},
     {},
     {},
     {{1, 1}, {3, 0}, {3, 0}, {2, 2}, {4, 0}, {4, 0}},
     0},
    // each cell of 星期二 and 星期三 is taken in one class or the other: 1班's
    // lesson at 星期二 第1节 moves to the cell the group leaves
    {"a lesson of one member class moves aside",
     {2, 2, 1, 1},
     false,
     {},
     {},
     {},
     {{1, 1}, {3, 5}, {3, 0}, {2, 2}, {0, 4}, {6, 4}},
     0},
    // a full week, 2班's 课6 fixed: the group takes 星期二 第1节, 2班's 课4
    // moves to the cell the group left, 1班's 课3, closed on 星期一, to 课5's
    // cell and 课5 to the cell the group left
    {"the lesson making way trades cells with another lesson of its class",
     {1, 2, 2, 2, 1},
     false,
     {TIntArray{6, 2, 2}, TIntArray{6, 3, 2}},
     {3, 7},
     {},
     {{1, 1}, {3, 5}, {7, 5}, {2, 2}, {4, 6}, {4, 6}},
     0},
    {"the group trades cells with another group of the same classes",
     {0, 0, 2, 2},
     true,
     {},
     {},
     {},
     {{1, 1}, {21, 5}, {21, 5}, {2, 2}, {22, 6}, {22, 6}},
     0},
    // 1班's 课5 fills 星期二 with its block, 2班's 星期三 is fixed: the block
    // moves whole to 星期三, whose 课3 moves to the cell the group left
    {"a block in the group's way moves whole",
     {1, 1, 2, 2},
     false,
     {TIntArray{6, 3, 1}, TIntArray{6, 3, 2}},
     {},
     {5, 6},
     {{1, 1}, {5, 5}, {3, 0}, {2, 2}, {0, 4}, {6, 6}},
     0},
    // class 2's cells of 星期二 and 星期三 are fixed by hand
    {"no cell of a day without the group takes every member",
     {2, 2, 0, 2},
     false,
     {TIntArray{4, 2, 1}, TIntArray{4, 3, 1}, TIntArray{6, 2, 2}, TIntArray{6, 3, 2}},
     {},
     {},
     {{1, 1}, {3, 0}, {3, 0}, {2, 2}, {4, 6}, {4, 6}},
     1},
};

void PrintTo(const TCase &c, std::ostream *os)
{
    *os << c.Name;
}

class GroupSpread : public ::testing::TestWithParam<TCase>
{
};

// The members of each group stand in the same cells.
bool GroupsWhole(const TIndividual &ind, const std::vector<std::pair<int32_t, int32_t>> &pairs)
{
    for (const auto &[a, b] : pairs)
        for (int32_t d = 1; d <= 3; ++d)
            for (int32_t p = 1; p <= 2; ++p)
                if (ind.IsLessonAt(a, d, p) != ind.IsLessonAt(b, d, p))
                    return false;
    return true;
}

} // namespace

TEST_P(GroupSpread, MovesAGroupWholeToADayOfItsOwn)
{
    const TCase &c = GetParam();
    TClassManager store;
    RegularWeek(store, 3, 2, 2);
    RegularLesson(store, 1, 1, 11, 2);
    RegularLesson(store, 2, 2, 12, 2);
    const int32_t first[2] = {1, 2};
    store.AddMergedGroup(50, 2, 0, 0, 0, 0, 0, 0, 0, 0, first);
    std::vector<std::pair<int32_t, int32_t>> groups{{1, 2}};
    int32_t planned = 4;
    for (int32_t l = 3; l < 3 + int32_t(c.Hours.size()); ++l)
        if (const int32_t hours = c.Hours[size_t(l - 3)]; hours > 0) {
            RegularLesson(store, l, 1 + (l - 3) % 2, 10 + l, hours);
            planned += hours;
        }
    if (c.SecondGroup) {
        RegularLesson(store, 21, 1, 31, 2);
        RegularLesson(store, 22, 2, 32, 2);
        const int32_t second[2] = {21, 22};
        store.AddMergedGroup(60, 2, 0, 0, 0, 0, 0, 0, 0, 0, second);
        groups.emplace_back(21, 22);
        planned += 4;
    }
    for (int32_t l : c.Blocks)
        store.AddConsecutiveReq(l, 1, 2, 0, 0, 0, 0);
    for (int32_t p = 1; p <= 2 && !c.NotOnMonday.empty(); ++p)
        store.AddForbiddenLessons(1, p, c.NotOnMonday, 1, 1006);
    if (!c.Fixed.empty())
        store.AddFixedPlacements(c.Fixed);
    TIndividual ind(&store);
    for (size_t r = 0; r < c.Rows.size(); ++r) {
        const int32_t classId = int32_t(r / 3) + 1, day = int32_t(r % 3) + 1;
        for (size_t p = 0; p < c.Rows[r].size(); ++p)
            if (const int32_t l = c.Rows[r][p]; l > 0) {
                ASSERT_TRUE(ind.PlaceLesson(l, day, int32_t(p) + 1, false)) << l << " in " << classId;
            }
    }
    ASSERT_EQ(PlacedCells(ind), planned);
    // the group's clump on 星期一 counts once, not once a member
    EXPECT_EQ(CountClumps(ind, kRegular), 1);
    const int32_t fitness = CalcFitness(ind);
    const std::vector<int32_t> week = ind.Genes;

    EXPECT_EQ(SpreadLessons(ind, kRegular, false), 1 - c.ClumpsAfter);
    EXPECT_EQ(CountClumps(ind, kRegular), c.ClumpsAfter);
    EXPECT_EQ(PlacedCells(ind), planned);
    EXPECT_TRUE(GroupsWhole(ind, groups));
    for (int32_t l : c.Blocks)
        EXPECT_EQ(CountLessonBlocks(ind, l, ptRegular, 2), 1) << l;
    EXPECT_LE(CalcFitness(ind), fitness);
    for (const TIntArray &f : c.Fixed)
        EXPECT_TRUE(ind.IsLessonAt(f[0], f[1], f[2])) << f[0];
    if (c.ClumpsAfter == 1) {
        EXPECT_EQ(ind.Genes, week);
    }
}

INSTANTIATE_TEST_SUITE_P(Weeks, GroupSpread, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase> &info) {
                             return "case" + std::to_string(info.index);
                         });

// A group stands where every member may: a day closed to one member is
// closed to the group, and three periods over the two days left to it are
// no clump, nor a reason to move.
TEST(GroupSpreadTest, CountsOnlyTheDaysOpenToEveryMember)
{
    TClassManager store;
    RegularWeek(store, 3, 2, 2);
    RegularLesson(store, 1, 1, 11, 3);
    RegularLesson(store, 2, 2, 12, 3);
    const int32_t pair[2] = {1, 2};
    store.AddMergedGroup(50, 3, 0, 0, 0, 0, 0, 0, 0, 0, pair);
    const int32_t second[1] = {2};
    for (int32_t p = 1; p <= 2; ++p)
        store.AddForbiddenLessons(3, p, second, 1, 1006);
    TIndividual ind(&store);
    PlaceRow(ind, 1, {1, 1});
    PlaceRow(ind, 2, {1, 0});
    PlaceRow(ind, 1, {2, 2});
    PlaceRow(ind, 2, {2, 0});
    ASSERT_EQ(PlacedCells(ind), 6);
    const std::vector<int32_t> week = ind.Genes;

    EXPECT_EQ(CountClumps(ind, kRegular), 0);
    EXPECT_EQ(SpreadLessons(ind, kRegular, false), 0);
    EXPECT_EQ(ind.Genes, week);
}

// Four periods of group 50 over three days stand 2, 2, 0 while both classes
// have 星期三 free: the group pass, or the exact step alone, moves one period
// there, and the group stands on every day.
TEST(GroupSpreadTest, AGroupOfMorePeriodsThanDaysGoesToTheDayWithoutIt)
{
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact step" : "group pass");
        TClassManager store;
        RegularWeek(store, 3, 2, 2);
        RegularLesson(store, 1, 1, 11, 4);
        RegularLesson(store, 2, 2, 12, 4);
        RegularLesson(store, 3, 1, 13, 1);
        RegularLesson(store, 4, 2, 14, 1);
        const int32_t pair[2] = {1, 2};
        store.AddMergedGroup(50, 4, 0, 0, 0, 0, 0, 0, 0, 0, pair);
        TIndividual ind(&store);
        for (int32_t d = 1; d <= 2; ++d) {
            PlaceRow(ind, d, {1, 1});
            PlaceRow(ind, d, {2, 2});
        }
        PlaceRow(ind, 3, {3, 0});
        PlaceRow(ind, 3, {4, 0});
        ASSERT_EQ(PlacedCells(ind), 10);
        ASSERT_EQ(CountClumps(ind, kRegular), 1);
        const int32_t fitness = CalcFitness(ind);

        EXPECT_EQ(exact ? SpreadByExactStage(ind, kRegular, TExactStageOptions())
                        : SpreadLessons(ind, kRegular, false),
                  1);
        EXPECT_EQ(CountClumps(ind, kRegular), 0);
        EXPECT_EQ(PlacedCells(ind), 10);
        EXPECT_TRUE(GroupsWhole(ind, {{1, 2}}));
        for (int32_t d = 1; d <= 3; ++d)
            EXPECT_GE(ind.CountLessonDaySlots(1, d), 1) << d;
        EXPECT_LE(CalcFitness(ind), fitness);
    }
}

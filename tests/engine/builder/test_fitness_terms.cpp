// The penalty terms on hand-made timetables of a tiny school.
#include <gtest/gtest.h>

#include <functional>

#include "BuilderSchool.h"
#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/BlockRuns.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/Fitness.h"

using namespace buildertest;

namespace
{

// PenaltyCaseTest lets Setup fill a fresh school, places Placements in the listed order and
// compares Term with Expected. Term may be one penalty, a sum of several or the whole score, so a
// row tells whether it checks a rule alone or beside the others.
struct TPenaltyCase {
    const char *Name;
    std::function<void(TTinySchool &)> Setup;
    std::vector<std::array<int32_t, 3>> Placements; // lesson, day, period
    std::function<int32_t(const TIndividual &)> Term;
    int32_t Expected;
};

int32_t Total(const TIndividual &ind)
{
    return CalcFitness(ind);
}

// Lesson 1 of class 1001 with this many lesson periods planned. Each missing one costs 50 and each
// surplus one 20, so a row that reads Total has to place exactly the plan to reach 0.
void OneLesson(TTinySchool &s, int32_t regular)
{
    s.Lesson(1, 1001, 7, regular);
}

// The lessons belong to different classes, so the shared teacher 7 is what the conflict term has
// to find.
void SameTeacherTwoClasses(TTinySchool &s)
{
    s.Lesson(1, 1001, 7, 1);
    s.Lesson(2, 1002, 7, 1);
    s.TeacherGroups();
}

void ConsecutiveLesson(TTinySchool &s, int32_t regular)
{
    s.Lesson(1, 1001, 7, regular);
    // Asks for two blocks of two periods. The plan is separate: it takes 4 periods for both blocks
    // to fit, and with 5 one may stand alone.
    s.store.AddConsecutiveReq(1, 2, 2, 0, 0, 0, 0);
}

// All rows use one kind of day: period 1 is morning reading, 2 to 5 are morning lessons, 6 and 7
// afternoon lessons and 8 evening study, with lunch between 5 and 6. A row without placements
// scores an empty timetable.
const TPenaltyCase kCases[] = {
    {"every rule met", [](TTinySchool &s) { OneLesson(s, 2); }, {{1, 1, 2}, {1, 2, 2}}, Total, 0},
    {"two lessons of one teacher at one slot", SameTeacherTwoClasses, {{1, 1, 2}, {2, 1, 2}}, Total, 20000},
    {"the same lessons apart", SameTeacherTwoClasses, {{1, 1, 2}, {2, 1, 3}}, Total, 0},
    {"five planned, four placed",
     [](TTinySchool &s) { OneLesson(s, 5); },
     {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}},
     PlanCountPenalty,
     50},
    {"five planned, six placed",
     [](TTinySchool &s) { OneLesson(s, 5); },
     {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}, {1, 5, 2}, {1, 5, 3}},
     PlanCountPenalty,
     20},
    {"one morning reading missing",
     [](TTinySchool &s) { s.Lesson(1, 1001, 7, 0, 1, 0); },
     {},
     PlanCountPenalty,
     30},
    {"one evening study too many",
     [](TTinySchool &s) { s.Lesson(1, 1001, 7, 0, 0, 1); },
     {{1, 1, 8}, {1, 2, 8}},
     PlanCountPenalty,
     10},
    {"three lessons in a school-wide forbidden slot",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 1);
         s.Lesson(2, 1002, 8, 1);
         s.Lesson(3, 1003, 9, 1);
         // Closes day 1, period 2 for every class. Each of the three lessons there is charged on
         // its own: 3 x 1500 = 4500.
         s.store.AddSchoolForbiddenSlots({TByteArray{1, 2}});
     },
     {{1, 1, 2}, {2, 1, 2}, {3, 1, 2}},
     RuleStorePenalty,
     4500},
    {"two blocks of two on Monday and Thursday",
     [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 4, 2}, {1, 4, 3}},
     ConsecutiveBlockPenalty,
     0},
    // a missing block counts its periods as not placed (50 each) and itself (1)
    {"one block and two singles",
     [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 2}, {1, 3, 4}},
     ConsecutiveBlockPenalty,
     101},
    {"two blocks wanted, only singles placed",
     [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}},
     ConsecutiveBlockPenalty,
     202},
    {"two blocks on two days and a single",
     [](TTinySchool &s) { ConsecutiveLesson(s, 5); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 4}, {1, 4, 2}, {1, 4, 3}},
     ConsecutiveBlockPenalty,
     0},
    {"following periods of two days are no block",
     [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 4}, {1, 3, 5}},
     ConsecutiveBlockPenalty,
     101},
    {"a block across the lunch break",
     [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 5}, {1, 2, 6}},
     ConsecutiveBlockPenalty,
     101},
    {"a block across the lunch break the run allows",
     [](TTinySchool &s) {
         ConsecutiveLesson(s, 4);
         // Periods 5 and 6 lie on either side of lunch. With the flag on they form a block, so the
         // placements that cost 101 in the row before cost nothing.
         s.store.LastAmFirstPmConsecutive = true;
     },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 5}, {1, 2, 6}},
     ConsecutiveBlockPenalty,
     0},
    {"a missing period and a block missing",
     [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 3, 4}},
     Total,
     50 + 50 + 1},
    {"pre-fixed slot used exactly",
     [](TTinySchool &s) {
         OneLesson(s, 1);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 1, 2}},
     FixedPlacementPenalty,
     0},
    // the lesson's other periods, up to its plan, cost nothing: a week
    // missing one must never score better than a complete one
    {"the pre-fixed slot and the lesson's other planned period",
     [](TTinySchool &s) {
         OneLesson(s, 2);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 1, 2}, {1, 2, 2}},
     Total,
     0},
    {"the pre-fixed slot alone of two planned",
     [](TTinySchool &s) {
         OneLesson(s, 2);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 1, 2}},
     Total,
     50},
    // beyond the plan only the plan term charges
    {"the pre-fixed slot and a period beyond the plan",
     [](TTinySchool &s) {
         OneLesson(s, 1);
         // One period planned and two placed: 20 for the surplus, and nothing from the pin
         // although the extra period stands outside its cell.
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 1, 2}, {1, 2, 2}},
     Total,
     20},
    {"pre-fixed slot not used",
     [](TTinySchool &s) {
         OneLesson(s, 1);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 3, 2}},
     FixedPlacementPenalty,
     1000},
    {"merged group without slots",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 2);
         s.Lesson(2, 1002, 7, 2);
         const int32_t members[2] = {1, 2};
         // After the group id come the wanted slots, here two singles and no block of two; the
         // members are to stand in them together. With nothing placed the term is 400, more than
         // the 260 for members standing apart in the next row.
         s.store.AddMergedGroup(1, 2, 0, 2, 0, 0, 2, 0, 0, 2, members);
     },
     {},
     MergedGroupPenalty,
     400},
    // two singles missing (200) and each member one period beyond the empty set (2 x 30)
    {"merged group members placed apart",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 2);
         s.Lesson(2, 1002, 7, 2);
         const int32_t members[2] = {1, 2};
         s.store.AddMergedGroup(1, 2, 0, 2, 0, 0, 2, 0, 0, 2, members);
     },
     {{1, 1, 2}, {2, 1, 3}},
     MergedGroupPenalty,
     260},
    {"merged group standing together",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 2);
         s.Lesson(2, 1002, 7, 2);
         const int32_t members[2] = {1, 2};
         // The members share both cells, which fills the two singles. They also share teacher 7,
         // but this setup does not call TeacherGroups, and the total of 0 shows that standing
         // together is not charged as a clash.
         s.store.AddMergedGroup(1, 2, 0, 2, 0, 0, 2, 0, 0, 2, members);
     },
     {{1, 1, 2}, {2, 1, 2}, {1, 3, 4}, {2, 3, 4}},
     Total,
     0},
    {"class-forbidden cell without its mark",
     [](TTinySchool &s) {
         // A forbidden cell has to hold a negative marker; left empty it costs 1000 even with no
         // lesson placed. The rule is known before the timetable is constructed, so the
         // constructor does not write the marker.
         s.store.AddClassForbiddenSlots(1001, {TByteArray{5, 7}});
     },
     {},
     ForbiddenSlotPenalty,
     1000},
    {"empty capacity table, two periods of a lesson a day",
     [](TTinySchool &s) { OneLesson(s, 3); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 4}},
     [](const TIndividual &ind) { return PlaceCapacityPenalty(ind) + DailyLimitPenalty(ind); },
     0},
    {"three periods of a lesson a day over the default maximum of two",
     [](TTinySchool &s) { OneLesson(s, 3); },
     {{1, 1, 2}, {1, 1, 3}, {1, 1, 4}},
     DailyLimitPenalty,
     100},
    {"three periods of a lesson allowed one a day",
     [](TTinySchool &s) {
         OneLesson(s, 3);
         // Replaces the default of two a day for lesson 1. Each period over the limit costs 100: 3
         // - 1 = 2 gives 200, where the default gives 3 - 2 = 1 and 100.
         s.store.LessonDailyMax[1] = 1;
     },
     {{1, 1, 2}, {1, 1, 3}, {1, 1, 4}},
     DailyLimitPenalty,
     200},
    {"a place of one above its capacity",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 1);
         s.Lesson(2, 1002, 8, 1);
         const int32_t both[2] = {1, 2};
         s.store.SetLessonPlace(both, 501);
         // Both lessons use place 501, which now has room for one. Two at the same slot are one
         // too many, and that one costs 200.
         s.store.PlaceCapacities[501] = 1;
     },
     {{1, 1, 2}, {2, 1, 2}},
     PlaceCapacityPenalty,
     200},
};

// GoogleTest finds this overload through the namespace of TPenaltyCase, so it has to stay there.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TPenaltyCase &c, std::ostream *os)
{
    *os << c.Name;
}

class PenaltyCaseTest : public ::testing::TestWithParam<TPenaltyCase>
{
};

TEST_P(PenaltyCaseTest, ScoresAsExpected)
{
    const TPenaltyCase &c = GetParam();
    // Declared before the timetable, which is given a pointer to its store, so the store is
    // destroyed last.
    TTinySchool school;
    c.Setup(school);
    TIndividual ind(&school.store);
    // PlaceLesson has to accept placements that break rules, such as a closed slot, a teacher
    // clash or a period beyond the plan, since the terms exist to price them. A refused one ends
    // the case, as the score of a half-filled timetable would mean nothing.
    for (const auto &[lesson, day, period] : c.Placements)
        ASSERT_TRUE(ind.PlaceLesson(lesson, day, period, false)) << c.Name;
    EXPECT_EQ(c.Term(ind), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Examples, PenaltyCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TPenaltyCase> &info) {
                             // Test names may not hold the spaces and commas found in Name. The
                             // index is unique, but inserting a row renumbers those after it.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace

// A cell forbidden school-wide and to the class holds one marker; either one
// keeps both rules, and a lesson there breaks the cell once.
TEST(PenaltyTest, CellForbiddenBothWaysIsKeptByEitherMarker)
{
    TTinySchool school;
    school.Lesson(1, 1001, 7, 1);
    school.store.AddSchoolForbiddenSlots({TByteArray{2, 3}});
    school.store.AddClassForbiddenSlots(1001, {TByteArray{2, 3}});
    TIndividual ind(&school.store);
    // The school-wide rule closes the cell for class 1002 too. Marking it leaves class 1001 as the
    // one that decides the checks below.
    ind.SetGeneAt(1002, 2, 3, -1, false);
    for (int32_t mark : {-1, -2}) {
        ind.SetGeneAt(1001, 2, 3, mark, false);
        EXPECT_EQ(ForbiddenSlotPenalty(ind), 0) << mark;
    }
    ind.SetGeneAt(1001, 2, 3, 1, false);
    EXPECT_EQ(ForbiddenSlotPenalty(ind), 1000);
}

// One class, one lesson, a day of two periods; period 2 forbidden both
// school-wide and to the class: the lesson takes period 1, nothing is broken.
TEST(PenaltyTest, BuiltTimetableWithCellForbiddenBothWaysScoresZero)
{
    TClassManager store;
    store.SetSessionCounts(1, 2, 0, 0, 0, 0);
    store.RegisterDay(1, 1);
    store.RegisterPeriod(1, 101);
    store.RegisterPeriod(2, 102);
    store.AddClass(1001, "高一", "一班");
    store.AddRunClass(1001);
    store.RegularEnabled = true;
    store.AddClassHours(1001, "高一", "一班", 1, 1, 0, 0);
    store.AddSchoolForbiddenSlots({TByteArray{1, 2}});
    store.AddClassForbiddenSlots(1001, {TByteArray{1, 2}});
    TScheduleWorker worker;
    worker.RuleStore = &store;
    TIndividual ind(&store);
    RandSeed(12345);
    worker.BuildIndividual(ind);
    // With period 2 closed, one cell is left for the one planned period, so the result does not
    // depend on the seed.
    EXPECT_EQ(ind.GetGene(1001, 1, 1), 1);
    EXPECT_EQ(CalcFitness(ind), 0);
}

// Length 2 finds 1-2 and 3-4 on day 1 and 1-2 on day 3; overlaps would add 2-3 and make four.
// Length 3 takes 1-3 and leaves 4 over. Length 5 finds none, because 4 on day 1 and 5 on day 2
// follow by number but not within a day. No rule store is passed, so 1-2 counts here while
// BlockJoins refuses it.
TEST(PenaltyTest, CountBlocksIsGreedyAndDoesNotOverlap)
{
    const std::vector<TTimeSlot> slots = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 7}, {3, 1}, {3, 2}};
    EXPECT_EQ(CountBlocks(slots, 2), 3);
    EXPECT_EQ(CountBlocks(slots, 3), 1);
    EXPECT_EQ(CountBlocks(slots, 5), 0);
}

TEST(PenaltyTest, TotalWeighsTheConflictTermByHundred)
{
    TTinySchool school;
    SameTeacherTwoClasses(school);
    TIndividual ind(&school.store);
    ind.PlaceLesson(1, 1, 2, false);
    ind.PlaceLesson(2, 1, 2, false);
    EXPECT_EQ(SlotConflictPenalty(ind), 200);
    // Each lesson has its planned period, so the plan term is 0 and the sum is 100 x 200 = 20000,
    // as in the table.
    EXPECT_EQ(CalcFitness(ind), 100 * SlotConflictPenalty(ind) + PlanCountPenalty(ind));
}

// Two periods may stand in one block when they follow one another within
// one part of the day; across the lunch break only when the run allows it,
// never between kinds of periods (morning reading, lessons, evening study).
TEST(PenaltyTest, BlockJoinsWithinOnePartOfTheDay)
{
    struct TJoin {
        int32_t Period, Next;
        bool AcrossLunch, Joins;
    };
    // The pair 5-6 appears with both settings because the lunch flag decides it. 1-2 and 7-8 run
    // with the flag on to show that it opens neither of those boundaries, and 3-2 shows that order
    // matters.
    const TJoin cases[] = {
        {2, 3, false, true}, {4, 5, false, true}, {5, 6, false, false},
        {5, 6, true, true},  {6, 7, false, true}, {2, 4, false, false},
        {1, 2, true, false}, {7, 8, true, false}, {3, 2, false, false},
    };
    for (const TJoin &c : cases) {
        TTinySchool school;
        school.store.LastAmFirstPmConsecutive = c.AcrossLunch;
        EXPECT_EQ(BlockJoins(school.store, c.Period, c.Next), c.Joins)
            << c.Period << "-" << c.Next << (c.AcrossLunch ? " across lunch allowed" : "");
    }
}

// The periods a lesson's missing blocks leave counted as not placed.
TEST(PenaltyTest, BrokenBlockPeriodsNeverExceedThePlacedOnes)
{
    // The rows fit one sum: (Blocks - Whole) x Length, less the Planned - Placed periods already
    // missing from the plan, kept between 0 and Placed. With 4 planned, 3 placed and one of two
    // doubles whole that is 2 - 1 = 1; with 3 planned, 3 placed and none whole it is 4, cut to 3.
    struct TBroken {
        int32_t Planned, Placed, Blocks, Length, Whole, Expected;
    };
    const TBroken cases[] = {
        {4, 4, 2, 2, 2, 0}, // every block whole
        {4, 4, 2, 2, 1, 2}, // one block as two singles
        {4, 4, 2, 2, 0, 4}, // only singles
        {4, 3, 2, 2, 1, 1}, // a period missing besides: one more is not counted
        {4, 1, 2, 2, 0, 1}, // never more than stand
        {6, 6, 1, 3, 0, 3}, // a triple apart
        {5, 5, 2, 2, 3, 0}, // more whole than wanted
        {3, 3, 2, 2, 0, 3}, // a plan too small for its blocks
    };
    for (const TBroken &c : cases)
        EXPECT_EQ(BrokenBlockPeriods(c.Planned, c.Placed, c.Blocks, c.Length, c.Whole), c.Expected)
            << c.Planned << " planned, " << c.Placed << " placed, " << c.Whole << " of " << c.Blocks << " x "
            << c.Length << " whole";
}

// The blocks a timetable breaks, lesson by lesson: a merged group's double
// across the lunch break is broken for each member; its own lesson's block
// as well; whole ones are not named.
TEST(PenaltyTest, BrokenBlocksNameEveryLessonAndMergedMember)
{
    struct TPlaced {
        const char *Name;
        std::vector<std::array<int32_t, 3>> Placements;
        std::vector<int32_t> Broken; // lessons named, in order
    };
    const TPlaced cases[] = {
        {"all whole", {{1, 1, 2}, {2, 1, 2}, {1, 1, 3}, {2, 1, 3}, {3, 2, 4}, {3, 2, 5}}, {}},
        {"group across lunch", {{1, 1, 5}, {2, 1, 5}, {1, 1, 6}, {2, 1, 6}, {3, 2, 4}, {3, 2, 5}}, {1, 2}},
        {"own block apart", {{1, 1, 2}, {2, 1, 2}, {1, 1, 3}, {2, 1, 3}, {3, 2, 2}, {3, 3, 5}}, {3}},
        {"own block not placed at all", {{1, 1, 2}, {2, 1, 2}, {1, 1, 3}, {2, 1, 3}}, {}},
    };
    for (const TPlaced &c : cases) {
        TTinySchool s;
        s.Lesson(1, 1001, 7, 2);
        s.Lesson(2, 1002, 7, 2);
        s.Lesson(3, 1001, 8, 2);
        const int32_t members[2] = {1, 2};
        // This group wants no singles and one block of two. Lesson 3 has a block of its own,
        // requested below.
        s.store.AddMergedGroup(1, 0, 1, 2, 0, 0, 2, 0, 0, 2, members);
        s.store.AddConsecutiveReq(3, 1, 2, 0, 0, 0, 0);
        TIndividual ind(&s.store);
        for (const auto &[lesson, day, period] : c.Placements)
            ASSERT_TRUE(ind.PlaceLesson(lesson, day, period, false)) << c.Name;
        // A lesson with no period standing is left out, as the last row shows: both its periods
        // are already missing from the plan, and nothing is left to count again.
        const std::vector<TBrokenBlock> broken = FindBrokenBlocks(ind);
        std::vector<int32_t> named;
        for (const TBrokenBlock &b : broken) {
            named.push_back(b.LessonId);
            EXPECT_EQ(b.Periods, 2) << c.Name << ", lesson " << b.LessonId;
            EXPECT_EQ(b.Whole, 0) << c.Name;
        }
        EXPECT_EQ(named, c.Broken) << c.Name;
        // Sums the periods over all entries: the group across lunch gives 2 for each of its two
        // members, 4 in all.
        EXPECT_EQ(CountBrokenBlockPeriods(broken), 2 * int32_t(c.Broken.size())) << c.Name;
    }
}

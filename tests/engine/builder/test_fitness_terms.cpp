// The penalty terms on hand-made timetables of a tiny school.
#include <gtest/gtest.h>

#include <functional>

#include "BuilderSchool.h"
#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/search/Fitness.h"

using namespace buildertest;

namespace {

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

void OneLesson(TTinySchool &s, int32_t regular)
{
    s.Lesson(1, 1001, 7, regular);
}

void SameTeacherTwoClasses(TTinySchool &s)
{
    s.Lesson(1, 1001, 7, 1);
    s.Lesson(2, 1002, 7, 1);
    s.TeacherGroups();
}

void ConsecutiveLesson(TTinySchool &s, int32_t regular)
{
    s.Lesson(1, 1001, 7, regular);
    s.store.AddConsecutiveReq(1, 2, 2, 0, 0, 0, 0);
}

const TPenaltyCase kCases[] = {
    {"every rule met", [](TTinySchool &s) { OneLesson(s, 2); }, {{1, 1, 2}, {1, 2, 2}}, Total, 0},
    {"two lessons of one teacher at one slot", SameTeacherTwoClasses, {{1, 1, 2}, {2, 1, 2}}, Total, 20000},
    {"the same lessons apart", SameTeacherTwoClasses, {{1, 1, 2}, {2, 1, 3}}, Total, 0},
    {"five planned, four placed", [](TTinySchool &s) { OneLesson(s, 5); },
     {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}}, PlanCountPenalty, 50},
    {"five planned, six placed", [](TTinySchool &s) { OneLesson(s, 5); },
     {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}, {1, 4, 2}, {1, 5, 2}, {1, 5, 3}}, PlanCountPenalty, 20},
    {"one morning reading missing", [](TTinySchool &s) { s.Lesson(1, 1001, 7, 0, 1, 0); }, {}, PlanCountPenalty, 30},
    {"one evening study too many", [](TTinySchool &s) { s.Lesson(1, 1001, 7, 0, 0, 1); }, {{1, 1, 8}, {1, 2, 8}},
     PlanCountPenalty, 10},
    {"three lessons in a school-wide forbidden slot",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 1);
         s.Lesson(2, 1002, 8, 1);
         s.Lesson(3, 1003, 9, 1);
         s.store.AddSchoolForbiddenSlots({TByteArray{1, 2}});
     },
     {{1, 1, 2}, {2, 1, 2}, {3, 1, 2}}, RuleStorePenalty, 4500},
    {"two blocks of two on Monday and Thursday", [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 4, 2}, {1, 4, 3}}, ConsecutiveBlockPenalty, 0},
    {"one block and two singles", [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 2}, {1, 3, 4}}, ConsecutiveBlockPenalty, 1},
    {"two blocks wanted, only singles placed", [](TTinySchool &s) { ConsecutiveLesson(s, 4); },
     {{1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}}, ConsecutiveBlockPenalty, 2},
    {"two separate one-block runs", [](TTinySchool &s) { ConsecutiveLesson(s, 5); },
     {{1, 1, 2}, {1, 1, 3}, {1, 2, 4}, {1, 4, 2}, {1, 4, 3}}, ConsecutiveBlockPenalty, 2},
    {"pre-fixed slot used exactly",
     [](TTinySchool &s) {
         OneLesson(s, 1);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 1, 2}}, FixedPlacementPenalty, 0},
    {"one slot beyond the pre-fixed one",
     [](TTinySchool &s) {
         OneLesson(s, 2);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 1, 2}, {1, 2, 2}}, FixedPlacementPenalty, 1000},
    {"pre-fixed slot not used",
     [](TTinySchool &s) {
         OneLesson(s, 1);
         s.store.AddFixedPlacements({TIntArray{1, 1, 2}});
     },
     {{1, 3, 2}}, FixedPlacementPenalty, 2000},
    {"merged group without slots",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 2);
         s.Lesson(2, 1002, 7, 2);
         const int32_t members[2] = {1, 2};
         s.store.AddMergedGroup(1, 2, 0, 2, 0, 0, 2, 0, 0, 2, members);
     },
     {}, MergedGroupPenalty, 400},
    // two singles missing (200) and each member one period beyond the empty set (2 x 30)
    {"merged group members placed apart",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 2);
         s.Lesson(2, 1002, 7, 2);
         const int32_t members[2] = {1, 2};
         s.store.AddMergedGroup(1, 2, 0, 2, 0, 0, 2, 0, 0, 2, members);
     },
     {{1, 1, 2}, {2, 1, 3}}, MergedGroupPenalty, 260},
    {"merged group standing together",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 2);
         s.Lesson(2, 1002, 7, 2);
         const int32_t members[2] = {1, 2};
         s.store.AddMergedGroup(1, 2, 0, 2, 0, 0, 2, 0, 0, 2, members);
     },
     {{1, 1, 2}, {2, 1, 2}, {1, 3, 4}, {2, 3, 4}}, Total, 0},
    {"class-forbidden cell without its mark",
     [](TTinySchool &s) { s.store.AddClassForbiddenSlots(1001, {TByteArray{5, 7}}); }, {}, ForbiddenSlotPenalty, 1000},
    {"empty capacity and daily maximum tables",
     [](TTinySchool &s) { OneLesson(s, 3); }, {{1, 1, 2}, {1, 1, 3}, {1, 1, 4}},
     [](const TIndividual &ind) { return PlaceCapacityPenalty(ind) + DailyLimitPenalty(ind); }, 0},
    {"three periods of a lesson allowed one a day",
     [](TTinySchool &s) {
         OneLesson(s, 3);
         s.store.LessonDailyMax[1] = 1;
     },
     {{1, 1, 2}, {1, 1, 3}, {1, 1, 4}}, DailyLimitPenalty, 60},
    {"a place of one above its capacity",
     [](TTinySchool &s) {
         s.Lesson(1, 1001, 7, 1);
         s.Lesson(2, 1002, 8, 1);
         const int32_t both[2] = {1, 2};
         s.store.SetLessonPlace(both, 501);
         s.store.PlaceCapacities[501] = 1;
     },
     {{1, 1, 2}, {2, 1, 2}}, PlaceCapacityPenalty, 200},
};

void PrintTo(const TPenaltyCase &c, std::ostream *os)
{
    *os << c.Name;
}

class PenaltyCaseTest : public ::testing::TestWithParam<TPenaltyCase> {};

TEST_P(PenaltyCaseTest, ScoresAsExpected)
{
    const TPenaltyCase &c = GetParam();
    TTinySchool school;
    c.Setup(school);
    TIndividual ind(&school.store);
    for (const auto &[lesson, day, period] : c.Placements)
        ASSERT_TRUE(ind.PlaceLesson(lesson, day, period, false)) << c.Name;
    EXPECT_EQ(c.Term(ind), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Examples, PenaltyCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TPenaltyCase> &info) {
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
    EXPECT_EQ(ind.GetGene(1001, 1, 1), 1);
    EXPECT_EQ(CalcFitness(ind), 0);
}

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
    EXPECT_EQ(CalcFitness(ind), 100 * SlotConflictPenalty(ind) + PlanCountPenalty(ind));
}

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TestSchool.h"
#include "engine/base/EngineRandom.h"
#include "engine/rules/RuleKinds.h"

using namespace engine;

TEST(Placement, CanPlaceReasonsInOrder)
{
    TClassManager s;
    testschool::Fill(s);
    testschool::AddTeacherGroup(s);
    s.AddSchoolForbiddenSlots({{5, 7}});
    s.AddClassForbiddenSlots(1001, {{5, 6}});
    const int32_t l[1] = {1001};
    s.AddForbiddenLessons(5, 5, l, 12, RuleKind::ClassHoursDisable);
    s.AddFixedPlacements({{1001, 4, 4}});
    s.PlaceCapacities[1001] = 1;
    TIndividual ind(&s);
    ind.PlaceLesson(1002, 1, 2, false); // class 1001 busy at (1,2)
    ind.PlaceLesson(1004, 2, 3, false); // teacher 1001 busy at (2,3)
    ind.PlaceLesson(1006, 3, 3, false); // the lab is taken at (3,3)
    struct Case {
        int lesson, day, period;
        bool taken, fixed;
        bool ok;
        const char *reason;
    } cases[] = {
        {1001, 1, 2, true, true, false, "时间槽[1,2]已排"},
        {1001, 1, 2, false, true, true, ""}, // without the taken check an occupied cell is accepted
        {1001, 5, 7, true, true, false, "已禁排:"},
        {1001, 5, 6, true, true, false, "已禁排:"},
        {1001, 5, 5, true, true, false, "已禁排:班级课程禁排"},
        {1001, 4, 4, true, true, false, "已固排"},
        {1001, 4, 4, true, false, true, ""},
        {1001, 2, 3, true, true, false, "存在互斥"},
        {1003, 3, 3, true, true, false, "场地超容"},
        {1003, 3, 4, true, true, true, ""},
    };
    for (const Case &c : cases) {
        std::string reason = "stale";
        EXPECT_EQ(ind.CanPlace(c.lesson, c.day, c.period, reason, c.taken, c.fixed), c.ok)
            << c.lesson << " at " << c.day << "," << c.period;
        EXPECT_EQ(reason, c.reason) << c.lesson << " at " << c.day << "," << c.period;
        EXPECT_EQ(ind.CanPlace(c.lesson, c.day, c.period, c.taken, c.fixed), c.ok);
    }
}

TEST(Placement, PlannedHoursAllowOneMore)
{
    TClassManager s;
    testschool::Fill(s);
    TIndividual ind(&s);
    // lesson 1003: 2 regular hours
    ind.PlaceLesson(1003, 1, 2, false);
    ind.PlaceLesson(1003, 1, 3, false);
    EXPECT_TRUE(ind.CanPlace(1003, 2, 2, true, true)); // planned + 1 is still allowed
    ind.PlaceLesson(1003, 2, 2, false);
    std::string reason;
    EXPECT_FALSE(ind.CanPlace(1003, 3, 2, reason, true, true));
    EXPECT_EQ(reason, "超出初始课时 ");
    EXPECT_TRUE(ind.CanPlace(1001, 3, 1, true, true)); // another type counts apart
}

TEST(Placement, MergedGroupMembersNeverFailTheExclusionStep)
{
    TClassManager s;
    testschool::Fill(s);
    testschool::AddTeacherGroup(s); // 1001 and 1004 share teacher 1001
    const int32_t m[2] = {1001, 1004};
    s.AddMergedGroup(70, 3, 1, 2, 0, 0, 0, 0, 0, 0, m);
    TIndividual ind(&s);
    ind.PlaceLesson(1004, 2, 3, false);
    EXPECT_TRUE(ind.CanPlace(1001, 2, 3, true, true));
    ind.PlaceLesson(1004, 2, 1, false);
    EXPECT_FALSE(ind.CanPlace(1001, 2, 1, true, true)); // morning reading: the group requires nothing there
    ind.SetGeneAt(1002, 2, 3, 0, false);
    // the group as a whole may stand where its members are taught together
    EXPECT_TRUE(ind.CanPlaceGroupAt(70, 2, 4));
    ind.PlaceLesson(1005, 2, 4, false);
    EXPECT_FALSE(ind.CanPlaceGroupAt(70, 2, 4)); // a class of the group is busy
    int32_t start = 0;
    RandSeed(5);
    ASSERT_TRUE(ind.FindMergedBlockStart(70, ptRegular, 2, 3, start));
    EXPECT_EQ(s.GetFinePeriodType(start), s.GetFinePeriodType(start + 1));
}

TEST(Placement, FindLessonStartSingleTakesFirstAcceptableInShuffledOrder)
{
    TClassManager s;
    testschool::Fill(s);
    s.AddClassForbiddenSlots(1001, {{1, 2}, {1, 3}});
    TIndividual ind(&s);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandSeed(seed);
        TIntArray order;
        for (int p = 2; p <= 7; ++p)
            order.push_back(p);
        ShuffleIntArray(order);
        int32_t expected = 0;
        for (int32_t p : order)
            if (p != 2 && p != 3) {
                expected = p;
                break;
            }
        RandSeed(seed);
        int32_t start = 0;
        ASSERT_TRUE(ind.FindLessonStart(1002, 1, 1, ptRegular, start));
        EXPECT_EQ(start, expected) << seed;
    }
}

TEST(Placement, FindLessonStartBlockIsUniformOverAcceptableStarts)
{
    TClassManager s;
    testschool::Fill(s);
    TIndividual ind(&s);
    ind.PlaceLesson(1002, 1, 3, false); // morning 2..5: starts 4 only; afternoon 6..7: start 6
    std::map<int, int> seen;
    RandSeed(99);
    for (int i = 0; i < 2000; ++i) {
        int32_t start = 0;
        ASSERT_TRUE(ind.FindLessonStart(1001, 1, 2, ptRegular, start));
        ++seen[start];
    }
    // fine types are tried in order: the morning has a start, so it is the only one taken
    EXPECT_EQ(seen, (std::map<int, int>{{4, 2000}}));
    ind.PlaceLesson(1002, 1, 5, false); // morning now has no start of two
    seen.clear();
    for (int i = 0; i < 200; ++i) {
        int32_t start = 0;
        ASSERT_TRUE(ind.FindLessonStart(1001, 1, 2, ptRegular, start));
        ++seen[start];
    }
    EXPECT_EQ(seen, (std::map<int, int>{{6, 200}}));
    // with the straddle option every acceptable start of the regular range is drawn
    s.LastAmFirstPmConsecutive = true;
    ind.SetGeneAt(1001, 1, 5, 0, false);
    seen.clear();
    for (int i = 0; i < 3000; ++i) {
        int32_t start = 0;
        ASSERT_TRUE(ind.FindLessonStart(1001, 1, 2, ptRegular, start));
        ++seen[start];
    }
    ASSERT_EQ(seen.size(), 3u); // 4, 5 (straddling into the afternoon) and 6
    for (auto [start, n] : seen)
        EXPECT_NEAR(n, 1000, 150) << start;
}

TEST(Placement, FreeDaysAndRuns)
{
    TClassManager s;
    testschool::Fill(s);
    TIndividual ind(&s);
    RandSeed(3);
    auto days = ind.GetCommonFreeDays(1002, ptRegular, false);
    std::vector<int32_t> sorted = days;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    ind.PlaceLesson(1002, 2, 3, false);
    ind.PlaceLesson(1004, 4, 4, false); // teacher 1001 busy on day 4
    const int32_t both[2] = {1001, 1002};
    auto free = ind.GetCommonFreeDays(both, ptRegular, true);
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_TRUE(ind.GetCommonFreeDays(1002, ptAny, false).empty());
    // a run of any lesson of the class counts
    ind.PlaceLesson(1003, 3, 4, false);
    ind.PlaceLesson(1003, 3, 5, false);
    EXPECT_TRUE(ind.ClassHasRunOnDay(1001, 3, 2, ptRegular));
    EXPECT_FALSE(ind.ClassHasRunOnDay(1001, 3, 3, ptRegular));
    EXPECT_FALSE(ind.ClassHasRunOnDay(1001, 3, 1, ptRegular));
    const int32_t lab[1] = {1003};
    EXPECT_TRUE(ind.GroupHasRunOnDay(lab, 3, 2, ptRegular));
    EXPECT_TRUE(ind.HasLessonRun(1003, ptRegular, 2, 4, 3));
    EXPECT_FALSE(ind.HasLessonRun(1003, ptRegular, 2, 7, 3));
    EXPECT_EQ(ind.GetUnplacedCount(1003, ptRegular), 0);
    EXPECT_EQ(ind.GetUnplacedCount(1002, ptRegular), 4);
}

TEST(Placement, LimitsAndCounts)
{
    TClassManager s;
    testschool::Fill(s);
    s.SetDayLimit(RuleKind::TeacherLimit, 1002, 0, 1);
    s.SetPeriodLimit(RuleKind::TeacherLimit, 1002, 203, 1);
    TIndividual ind(&s);
    ind.PlaceLesson(1002, 1, 2, false);
    EXPECT_TRUE(ind.ExceedsTeacherDailyLimit(1002, 1, 1));
    EXPECT_FALSE(ind.ExceedsTeacherDailyLimit(1002, 2, 1));
    EXPECT_FALSE(ind.ReachesTeacherPeriodLimit(1002, 3));
    ind.PlaceLesson(1002, 2, 3, false);
    EXPECT_TRUE(ind.ReachesTeacherPeriodLimit(1002, 3));
    EXPECT_EQ(ind.GetTeacherPeriodCount(1002, 3), 1);
    ind.PlaceLesson(1002, 1, 4, false);
    EXPECT_TRUE(ind.ExceedsLessonDailyMax(1002, 1, 1)); // default daily maximum 2
    EXPECT_FALSE(ind.ExceedsLessonDailyMax(1002, 2, 1));
    // teacher 1002 plans 5 periods: a daily cap of 2
    EXPECT_TRUE(ind.ExceedsTeacherDayCap(1002, 1, 1));
    int32_t usable, placed;
    ind.SetGeneAt(1001, 5, 8, -2, false);
    ind.CountClassSlots(1001, usable, placed);
    EXPECT_EQ(usable, 39);
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(ind.GetClassLessonSlots(1001).size(), 3u);
    EXPECT_EQ(ind.GetFreeCells(1001, ptRegular).Count(), 5 * 6 - 3);
    const TPeriodType regular[1] = {ptRegular};
    EXPECT_EQ(ind.GetUnfinishedClasses(regular), (std::vector<int32_t>{1001, 1002}));
}

TEST(Placement, PeriodTypeRestrictionsAndChains)
{
    TClassManager s;
    testschool::Fill(s);
    s.SetLimitPeriodType(RuleKind::TeacherLimit, 1002, ptAfternoon);
    TIndividual ind(&s);
    RandSeed(11);
    for (int i = 0; i < 50; ++i) {
        int32_t start = 0;
        ASSERT_TRUE(ind.FindLessonStart(1002, 1 + i % 5, 1, ptRegular, start));
        EXPECT_TRUE(start == 6 || start == 7) << start;
    }
    const int32_t chain[2] = {1003, 1006};
    s.AddCrossClassGroup(60, 1, 0, 0, chain);
    ind.PlaceLesson(1001, 2, 2, false); // class 1001 busy at (2,2)
    for (int i = 0; i < 50; ++i) {
        int32_t start = -5;
        ASSERT_TRUE(ind.FindChainStart(60, ptRegular, 2, start));
        EXPECT_NE(start, 2);
        EXPECT_EQ(s.GetFinePeriodType(start), s.GetFinePeriodType(start + 1));
        EXPECT_TRUE(ind.CanPlace(1006, 2, start + 1, true, false));
    }
    int32_t none = 0;
    EXPECT_FALSE(ind.FindChainStart(99, ptRegular, 2, none));
    EXPECT_EQ(none, -1);
}

TEST(Placement, ConflictOfASlotForThePenalty)
{
    TClassManager s;
    testschool::Fill(s);
    testschool::AddTeacherGroup(s);
    TIndividual ind(&s);
    EXPECT_FALSE(ind.HasMutexConflictAt(1, 2)); // nothing there
    ind.PlaceLesson(1001, 1, 2, false);
    ind.PlaceLesson(1004, 1, 2, false);
    EXPECT_TRUE(ind.HasMutexConflictAt(1, 2));
    // the same two lessons as a merged group standing complete: no conflict
    TClassManager merged;
    testschool::Fill(merged);
    testschool::AddTeacherGroup(merged);
    const int32_t m[2] = {1001, 1004};
    merged.AddMergedGroup(80, 5, 0, 0, 0, 0, 0, 0, 0, 0, m);
    TIndividual together(&merged);
    together.PlaceLesson(1001, 1, 2, false);
    together.PlaceLesson(1004, 1, 2, false);
    EXPECT_TRUE(together.IsMergedGroupAt(1001, 1, 2));
    EXPECT_FALSE(together.HasMutexConflictAt(1, 2));
}

TEST(Placement, TeacherWithoutPlannedHoursHasNoDayCap)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t t[1] = {1005}; // a second teacher of lesson 1002 who plans no hours of his own
    s.AddLessonTeachers(1002, t);
    TIndividual ind(&s);
    ind.PlaceLesson(1002, 1, 2, false);
    EXPECT_EQ(ind.TeacherLoad.DayCount(1005, 1), 1);
    EXPECT_EQ(ind.TeacherLoad.DailyCap(1005), -1);
    EXPECT_FALSE(ind.ExceedsTeacherDayCap(1002, 1, 0));
    // and a week without days divides nothing
    TClassManager empty;
    empty.SetSessionCounts(0, 4, 2, 0, 0, 0);
    empty.AddClassHours(1, "g", "c", 10, 4, 0, 0);
    const int32_t l[1] = {10};
    empty.AddTeacherLessons(7, l);
    int32_t perDay = 0, total = 0;
    EXPECT_TRUE(empty.GetTeacherDailyLoad(7, perDay, total));
    EXPECT_EQ(total, 4);
}

// Two merged groups at one slot whose lesson ids interleave: each member
// shares its teacher only within its own group, so the slot is clean until a
// lesson of one group meets a lesson of the other.
TEST(Placement, ConflictOfASlotWithTwoMergedGroups)
{
    struct TCase {
        bool clashAcrossGroups;
        bool conflict;
    };
    for (const TCase &c : {TCase{false, false}, TCase{true, true}}) {
        TClassManager s;
        testschool::Fill(s);
        s.AddClass(1003, "高一", "三班");
        s.AddClass(1004, "高一", "四班");
        s.AddClassHours(1003, "高一", "三班", 1007, 5, 0, 0);
        s.AddClassHours(1004, "高一", "四班", 1008, 5, 0, 0);
        const int32_t kinds[1] = {2};
        const int32_t a[2] = {1001, 1007}, b[2] = {1004, 1008}, across[2] = {1007, 1008};
        s.AddMutexGroup(kinds, a);
        s.AddMutexGroup(kinds, b);
        if (c.clashAcrossGroups)
            s.AddMutexGroup(kinds, across);
        s.AddMergedGroup(80, 5, 0, 0, 0, 0, 0, 0, 0, 0, a);
        s.AddMergedGroup(81, 5, 0, 0, 0, 0, 0, 0, 0, 0, b);
        TIndividual ind(&s);
        for (int32_t lesson : {1001, 1004, 1007, 1008})
            ASSERT_TRUE(ind.PlaceLesson(lesson, 1, 2, false));
        EXPECT_TRUE(ind.IsMergedGroupAt(1001, 1, 2));
        EXPECT_TRUE(ind.IsMergedGroupAt(1008, 1, 2));
        EXPECT_EQ(ind.HasMutexConflictAt(1, 2), c.conflict) << "clash across groups " << c.clashAcrossGroups;
    }
}

// A teacher's room for what she has left: cells she does not teach in where
// the rules let one of her short lessons in, per part of the day.
TEST(Placement, TeacherRoomCountsTheCellsOpenToHer)
{
    TClassManager s;
    testschool::Fill(s);
    // 数学 (teacher 1002, 5 regular periods) may only go to Monday 2-4.
    const int32_t maths[1] = {1002};
    for (int32_t d = 1; d <= 5; ++d)
        for (int32_t p = 2; p <= 7; ++p)
            if (d != 1 || p > 4)
                s.AddForbiddenLessons(d, p, maths, 1, RuleKind::TeacherDisable);
    TIndividual ind(&s);
    int32_t left = 0, room = 0;
    ind.CountTeacherRoom(1002, left, room);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(room, 3);
    ASSERT_TRUE(ind.PlaceLesson(1002, 1, 2, false));
    ind.CountTeacherRoom(1002, left, room);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(room, 2);
    // 张老师 teaches both classes: 10 regular and 2 morning-reading periods,
    // room for all of them.
    ind.CountTeacherRoom(1001, left, room);
    EXPECT_EQ(left, 12);
    EXPECT_EQ(room, 12);
    ind.CountTeacherRoom(4242, left, room);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(room, 0);
}

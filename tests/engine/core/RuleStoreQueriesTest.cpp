#include <gtest/gtest.h>

#include "TestSchool.h"
#include "engine/rules/RuleKinds.h"
#include "engine/rules/SurplusCells.h"

using namespace engine;

TEST(RuleStoreQueries, ForbiddenReason)
{
    TClassManager s;
    testschool::Fill(s);
    s.AddSchoolForbiddenSlots({{5, 7}});
    s.AddClassForbiddenSlots(1001, {{4, 3}});
    const int32_t l[1] = {1002};
    s.AddForbiddenLessons(4, 4, l, 55, RuleKind::TeacherDisable);
    s.AddClassHours(0, "", "", 3000, 1, 0, 0); // never registered: no class
    struct Case {
        int lesson, day, period;
        bool forbidden;
        int ruleId, kind;
    } cases[] = {
        {1001, 5, 7, true, 0, 0},     {1001, 4, 3, true, -2, -2},  {1004, 4, 3, false, -1, -1},
        {1002, 4, 4, true, 55, 1006}, {1001, 4, 4, false, -1, -1}, {3000, 5, 7, false, -1, -1},
        {1001, 0, 7, false, -1, -1},  {0, 5, 7, false, -1, -1},
    };
    for (const Case &c : cases) {
        int32_t ruleId = 9, kind = 9;
        EXPECT_EQ(s.GetForbiddenReason(c.lesson, c.day, c.period, ruleId, kind), c.forbidden)
            << c.lesson << " " << c.day << "," << c.period;
        EXPECT_EQ(ruleId, c.ruleId);
        EXPECT_EQ(kind, c.kind);
    }
    EXPECT_EQ(s.CountSchoolForbiddenOfType(ptRegular), 1);
    EXPECT_EQ(s.CountClassForbiddenOfType(1001, ptRegular), 1);
    EXPECT_EQ(s.CountClassForbiddenOfType(1002, ptRegular), 0);
}

// Lessons a cell's rules name, with ids close together (one a word of bits
// beyond the first) and spread far apart; a school-wide cell that named
// lessons before names none of them after.
TEST(RuleStoreQueries, ForbiddenLessonsOfACellAreThoseItsRulesName)
{
    TClassManager s;
    s.SetSessionCounts(5, 4, 2, 0, 0, 0);
    for (int32_t lesson : {100, 101, 163, 164, 200000, 300000})
        s.AddClassHours(7, "g", "c", lesson, 1, 0, 0);
    const int32_t close[2] = {100, 164}, apart[3] = {100, 200000, 300000}, one[1] = {101};
    s.AddForbiddenLessons(1, 1, close, 11, RuleKind::TeacherDisable);
    s.AddForbiddenLessons(1, 2, apart, 12, RuleKind::TeacherDisable);
    s.AddForbiddenLessons(1, 3, one, 13, RuleKind::TeacherDisable);
    s.AddSchoolForbiddenSlots({{1, 3}});
    struct Case {
        int32_t lesson, period;
        bool forbidden;
        int32_t ruleId;
    } cases[] = {
        {100, 1, true, 11},     {164, 1, true, 11},    {163, 1, false, -1},   {101, 1, false, -1},
        {200000, 1, false, -1}, {200000, 2, true, 12}, {100, 2, true, 12},    {101, 2, false, -1},
        {101, 3, true, 0},      {164, 3, true, 0},     {300000, 2, true, 12}, {300000, 1, false, -1},
        {300000, 3, true, 0},
    };
    for (const Case &c : cases) {
        int32_t ruleId = 9, kind = 9;
        EXPECT_EQ(s.GetForbiddenReason(c.lesson, 1, c.period, ruleId, kind), c.forbidden)
            << c.lesson << " at 1," << c.period;
        EXPECT_EQ(ruleId, c.ruleId) << c.lesson << " at 1," << c.period;
    }
}

TEST(RuleStoreQueries, MergedRequirementAndLoads)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t members[2] = {1003, 1006};
    s.AddMergedGroup(31, 0, 0, 0, 0, 0, 7, 1, 2, 3, members);
    int32_t n = 0;
    ASSERT_TRUE(s.GetMergedGroupRequired(31, ptNightStudy, n));
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(s.GetMergedGroupRequired(31, ptRegular, n));
    EXPECT_EQ(n, 0);

    int32_t perDay, total;
    // teacher 1001: 5+1 and 5+1 hours = 12 over 5 days
    ASSERT_TRUE(s.GetTeacherDailyLoad(1001, perDay, total));
    EXPECT_EQ(total, 12);
    EXPECT_EQ(perDay, 3);
    s.AddClassHours(1002, "高一", "二班", 1010, 5, 5, 0);
    const int32_t l[1] = {1010};
    s.AddTeacherLessons(1010, l);
    ASSERT_TRUE(s.GetTeacherDailyLoad(1010, perDay, total));
    EXPECT_EQ(perDay, 3); // 10 over 5 days
    EXPECT_FALSE(s.GetTeacherDailyLoad(4444, perDay, total));
    EXPECT_EQ(perDay, 2);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(s.GetMaxTeacherDailyLoad(9999), 1);
    EXPECT_EQ(s.GetLessonPriority(1001), 3);
    EXPECT_EQ(s.GetLessonDailyMax(1001), 2);
    EXPECT_EQ(s.GetLessonDailyMax(1003), 3); // its group's evening blocks of three
    EXPECT_EQ(s.GetLessonLabel(1005), "二班,赵老师,数学");
    EXPECT_EQ(s.GetLessonLabel(4242), "");
    EXPECT_EQ(s.GetClassWeeklyHours(1002), 5 + 1 + 5 + 1 + 2 + 10);
}

TEST(RuleStoreQueries, TeacherDayCaps)
{
    TClassManager s;
    testschool::Fill(s);
    // lesson 1001 gets a second teacher
    const int32_t t[1] = {1002};
    s.AddLessonTeachers(1001, t);
    EXPECT_EQ(s.GetTeacherDayCap(1001, 2), 0);
    s.SetDayLimit(RuleKind::TeacherLimit, 1001, 0, 3);
    s.SetDayLimit(RuleKind::TeacherLimit, 1002, 102, 2);
    EXPECT_EQ(s.GetTeacherDayCap(1001, 2), 2);
    EXPECT_EQ(s.GetTeacherDayCap(1001, 3), 3);
    TClassManager wide;
    testschool::Fill(wide);
    wide.SetDayLimit(RuleKind::TeacherLimit, 1001, 0, 9); // P + 1 or more is no cap
    EXPECT_EQ(wide.GetTeacherDayCap(1001, 1), 0);
}

TEST(RuleStoreQueries, SurplusCellsAreTheLastOfEachDay)
{
    TClassManager s;
    s.SetSessionCounts(5, 4, 2, 0, 0, 0); // 6 regular periods
    s.AddClassHours(7, "g", "c", 70, 20, 0, 0);
    s.AddClassHours(8, "g", "d", 80, 30, 0, 0); // no spare cell: nothing closed
    s.FillSurplusCells();
    EXPECT_EQ(s.CountClassForbiddenOfType(8, ptRegular), 0);
    TSlotSet forbidden;
    for (int d = 1; d <= 5; ++d)
        for (int p = 1; p <= 6; ++p)
            if (s.IsClassForbidden(7, d, p))
                forbidden.Add(TTimeSlot(d, p));
    TSlotSet expected;
    for (int d = 1; d <= 5; ++d)
        for (int p : {5, 6})
            expected.Add(TTimeSlot(d, p));
    EXPECT_EQ(forbidden, expected);
    s.FillSurplusCells(); // balanced now
    EXPECT_EQ(s.CountClassForbiddenOfType(7, ptRegular), 10);
}

// The plan follows the store: a class given more hours after a plan was
// made has fewer cells to give up.
TEST(RuleStoreQueries, SurplusPlanFollowsAChangedStore)
{
    TClassManager s;
    s.SetSessionCounts(5, 4, 2, 0, 0, 0); // 6 regular periods
    s.AddClassHours(7, "g", "c", 70, 20, 0, 0);
    EXPECT_EQ(PlanSurplusCells(s, ptRegular)[7].size(), 10u);
    EXPECT_EQ(PlanSurplusCells(s, ptRegular)[7].size(), 10u);
    s.AddClassHours(7, "g", "c", 71, 6, 0, 0);
    EXPECT_EQ(PlanSurplusCells(s, ptRegular)[7].size(), 4u);
    s.AddClassForbiddenSlots(7, {{5, 1}});
    EXPECT_EQ(PlanSurplusCells(s, ptRegular)[7].size(), 3u);
}

// A class rule forbids the last period of days 1 and 2; the class gives up
// eight more cells. Taking its cells back opens those eight, never the
// rule's; closing them again restores the week as planned.
TEST(RuleStoreQueries, TakingBackGivenUpCellsLeavesTheRulesCellsForbidden)
{
    TClassManager s;
    s.SetSessionCounts(5, 4, 2, 0, 0, 0); // 6 regular periods
    s.AddClassHours(7, "g", "c", 70, 20, 0, 0);
    s.AddClassForbiddenSlots(7, {{1, 6}, {2, 6}});
    s.FillSurplusCells();
    EXPECT_EQ(s.CountClassForbiddenOfType(7, ptRegular), 10);
    const std::vector<TByteArray> opened = s.ReopenClassCells(7);
    EXPECT_EQ(opened.size(), 8u);
    EXPECT_EQ(s.CountClassForbiddenOfType(7, ptRegular), 2);
    EXPECT_TRUE(s.IsClassForbidden(7, 1, 6));
    EXPECT_TRUE(s.IsClassForbidden(7, 2, 6));
    int32_t ruleId = 0, kind = 0;
    EXPECT_TRUE(s.GetForbiddenReason(70, 2, 6, ruleId, kind));
    EXPECT_TRUE(s.ReopenClassCells(7).empty());
    s.AddSpareCells(7, opened);
    EXPECT_EQ(s.CountClassForbiddenOfType(7, ptRegular), 10);
    EXPECT_EQ(s.ReopenClassCells(7).size(), 8u);
}

TEST(RuleStoreQueries, SurplusCellsLeaveAMergedGroupItsCommonCells)
{
    // Two periods a day; lessons 10 (class 1) and 20 (class 2) are merged and
    // need 5 common cells. Class 1 gives up the second period of days 5 to 2,
    // which leaves the group 6 common cells; class 2 then gives up its second
    // periods as well (the group keeps 5 on day 1's first period and the
    // first periods of the other days), and none of its first periods.
    TClassManager s;
    s.SetSessionCounts(5, 2, 0, 0, 0, 0);
    s.AddClassHours(1, "g", "c1", 10, 1, 0, 0);
    s.AddClassHours(1, "g", "c1", 11, 5, 0, 0);
    s.AddClassHours(2, "g", "c2", 20, 1, 0, 0);
    s.AddClassHours(2, "g", "c2", 21, 3, 0, 0);
    const int32_t members[2] = {10, 20};
    s.AddMergedGroup(5, 5, 0, 0, 0, 0, 0, 0, 0, 0, members);
    s.FillSurplusCells();
    auto closed = [&s](int32_t classId) {
        TSlotSet cells;
        for (int d = 1; d <= 5; ++d)
            for (int p = 1; p <= 2; ++p)
                if (s.IsClassForbidden(classId, d, p))
                    cells.Add(TTimeSlot(d, p));
        return cells;
    };
    EXPECT_EQ(closed(1), (TSlotSet{TTimeSlot(2, 2), TTimeSlot(3, 2), TTimeSlot(4, 2), TTimeSlot(5, 2)}));
    EXPECT_EQ(closed(2), (TSlotSet{TTimeSlot(1, 2), TTimeSlot(2, 2), TTimeSlot(3, 2), TTimeSlot(4, 2),
                                   TTimeSlot(5, 2)}));
}

TEST(RuleStoreQueries, ForbiddenPenalty)
{
    TClassManager s;
    testschool::Fill(s);
    s.AddSchoolForbiddenSlots({{1, 2}});
    const int32_t l[1] = {1002};
    s.AddForbiddenLessons(2, 2, l, 1, RuleKind::CourseDisable);
    s.AddClassForbiddenSlots(1002, {{2, 2}});
    TTimeTable t = testschool::EmptyTable();
    t[1][2] = TIntSet{1001, 1004, 1005, -1};
    EXPECT_EQ(s.CountForbiddenPenalty(t), 3 * 4 * 500);
    t[1][2] = TIntSet{1001, 1004, 1005};
    EXPECT_EQ(s.CountForbiddenPenalty(t), 4500);
    t[2][2] = TIntSet{1002, 1005, 1006};
    EXPECT_EQ(s.CountForbiddenPenalty(t), 4500 + 300 + 2 * 200);
}

TEST(RuleStoreQueries, MergedCompletenessAndOthers)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t m[2] = {1002, 1005};
    s.AddMergedGroup(40, 2, 0, 0, 0, 0, 0, 0, 0, 0, m);
    const int32_t m2[2] = {1003, 1006};
    s.AddMergedGroup(41, 2, 0, 0, 0, 0, 0, 0, 0, 0, m2);
    TTimeTable t = testschool::EmptyTable();
    t[1][3] = TIntSet{1005};
    EXPECT_TRUE(s.IsMergedGroupComplete(t, 1002, 1, 3, false)); // the lesson itself is not asked for
    EXPECT_FALSE(s.IsMergedGroupComplete(t, 1002, 1, 3, true));
    t[1][3].Add(1002);
    EXPECT_TRUE(s.IsMergedGroupComplete(t, 1002, 1, 3, true));
    EXPECT_FALSE(s.IsMergedGroupComplete(t, 1002, 1, 1, true)); // morning reading: no requirement
    EXPECT_FALSE(s.HasOtherMergedGroupAt(t, 40, 1, 3));
    t[1][3].Add(1006);
    EXPECT_TRUE(s.HasOtherMergedGroupAt(t, 40, 1, 3));
    auto sorted = s.SortLessonsByClass(TIntSet{1005, 1001, 9999});
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0], (TPair{1001, 1001}));
    EXPECT_EQ(sorted[1], (TPair{1002, 1005}));
}

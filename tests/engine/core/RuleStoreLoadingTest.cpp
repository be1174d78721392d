/*
 * Checks what the registry and the rule store keep, drop, replace or index when their data is
 * loaded. Most tests load the small test school into a fresh TClassManager, pass an Add or Set
 * call a mix of good and bad ids, slots or days, and read the outcome from the store's containers
 * or queries. The school has to be in place first, because lesson ids, class ids and slots are
 * checked against it as rules arrive. Bad items are mostly dropped silently, so the tests look for
 * what is absent as well as what is stored.
 */
#include <gtest/gtest.h>

#include "TestSchool.h"
#include "engine/rules/RuleKinds.h"

using namespace engine;

TEST(Registry, AddLessonRules)
{
    TClassCourseRegistry r;
    r.AddLesson(1001, "高一", "一班", 1001, 0, 0, 0); // no hours: nothing, not even the class
    EXPECT_EQ(r.ClassCount(), 0);
    EXPECT_FALSE(r.HasEntry(1001));
    r.AddLesson(1001, "高一", "一班", 1001, 5, 1, 0);
    r.AddLesson(1002, "高一", "二班", 1001, 9, 9, 9); // same lesson again: first call wins
    int32_t cls = 0, idx = -5;
    ASSERT_TRUE(r.TryGetLessonClass(1001, cls));
    EXPECT_EQ(cls, 1001);
    EXPECT_EQ(r.ClassCount(), 1);
    TCourseEntry e;
    ASSERT_TRUE(r.TryGetEntry(1001, e));
    // The hours went in as 5, 1, 0 but the entry lists the morning reading first, hence 1, 5, 0.
    EXPECT_EQ(e, (TCourseEntry{1, 5, 0}));
    EXPECT_FALSE(r.TryGetLessonClass(0, cls));
    // An index equal to the count is one past the end; the failed call still overwrites the -5
    // with -1.
    EXPECT_FALSE(r.GetClassIdByIndex(r.ClassCount(), idx));
    EXPECT_EQ(idx, -1);
    ASSERT_TRUE(r.GetClassIdByIndex(0, idx));
    EXPECT_EQ(idx, 1001);
    TClassInfo *info = nullptr;
    ASSERT_TRUE(r.TryGetClassInfo(1001, info));
    EXPECT_EQ(info->LessonOrder, std::vector<int32_t>{1001});
}

TEST(Registry, GroupValuesAndDescriptions)
{
    TMergedGroup g(1, 0, 0, 0, 0, 0, 0, 1, 2, 3);
    EXPECT_EQ(g.GetBlockLength(3), 2);
    EXPECT_EQ(g.GetBlocks(ptNightStudy), 2);
    EXPECT_EQ(g.GetSingles(ptAfternoon), 0);
    TUnifiedExclusion e;
    e.Form = 2;
    e.LessonGroups.push_back(TIntSet{1, 2});
    // Form 2 compares two lesson groups, so with just one it is reported as invalid.
    EXPECT_EQ(e.Describe(), "无效的课程组规则");
    e.LessonGroups.push_back(TIntSet{3});
    EXPECT_EQ(e.Describe(), "课程组互斥: 组1=[1, 2] 组2=[3]");
    e.Form = 1;
    // The form alone picks the text: both lesson groups are still there, yet form 1 has no
    // description.
    EXPECT_EQ(e.Describe(), "未知规则类型");
    e.Form = 3;
    e.Lessons = TIntSet{5};
    e.SlotGroups = {TSlotSet{TTimeSlot(1, 2)}, TSlotSet{TTimeSlot(2, 3), TTimeSlot(2, 4)}};
    EXPECT_EQ(e.Describe(), "时段组互斥: 课程=[5] | 时段组=[(1,2)] vs [(2,3), (2,4)]");
}

TEST(Registry, TeacherDataCloneSharesNothing)
{
    TTeacherData src(1001);
    src.Days[1].PeriodLessons[2].Add(1001);
    src.Days[1].DailyCap = 3;
    TTeacherData copy = src.Clone();
    copy.Days[1].PeriodLessons[2].Add(1004);
    // With a shared period set the source would count 2 here.
    EXPECT_EQ(src.Days[1].PeriodLessons[2].Count(), 1);
    EXPECT_EQ(copy.Days[1].DailyCap, 3);
}

TEST(RuleStore, SessionCountsAndClear)
{
    TClassManager s;
    s.SetSessionCounts(0, 4, 2, 0, 1, 1);
    EXPECT_EQ(s.DayCount, 0);
    // Cells are days times periods: 0 x 8 here, 5 x 8 = 40 once the school is filled.
    EXPECT_EQ(s.CellsPerClass, 0);
    testschool::Fill(s);
    s.LastAmFirstPmConsecutive = true;
    s.Cancel();
    s.Clear();
    // Clear drops the classes and the straddle option but keeps the week's dimensions and a
    // pending cancel; BeginRun is what resets the cancel.
    EXPECT_TRUE(s.IsCancelled());
    EXPECT_EQ(s.PeriodsPerDay, 8);
    EXPECT_EQ(s.CellsPerClass, 40);
    EXPECT_FALSE(s.LastAmFirstPmConsecutive);
    EXPECT_EQ(s.GetClassCount(), 0);
}

TEST(RuleStore, NewRunClearsAnEarlierCancel)
{
    TClassManager s;
    s.Cancel();
    s.BeginRun();
    EXPECT_FALSE(s.IsCancelled());
}

TEST(RuleStore, MutexGroupNeedsTwoRegisteredLessons)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t kinds[1] = {2};
    const int32_t one[2] = {1001, 9999};
    s.AddMutexGroup(kinds, one);
    // 9999 is not registered, which leaves one lesson, and one lesson excludes nothing.
    EXPECT_TRUE(s.MutexGroups.empty());
    const int32_t two[3] = {1001, 1004, -1};
    s.AddMutexGroup(kinds, two);
    ASSERT_EQ(s.MutexGroups.size(), 1u);
    EXPECT_EQ(s.MutexGroups[0]->Lessons, (TIntSet{1001, 1004}));
}

TEST(RuleStore, ExclusionsStoredByForm)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t lessons[2] = {1001, 1004};
    // slot rule whose slots all lie outside the week: nothing
    s.AddSlotRule(lessons, {{6, 1}, {1, 9}, {0, 2}}, 1, RuleKind::TeacherMutex);
    // The week has days 1 to 5 and periods 1 to 8: (6,1) and (0,2) fail on the day, (1,9) on the
    // period.
    EXPECT_TRUE(s.Exclusions.empty());
    // slot groups with group 2 empty after validation: nothing
    s.AddSlotGroupsRule(lessons, {{1, 2}}, {{9, 9}}, 2, RuleKind::TeacherSectionMutex);
    EXPECT_TRUE(s.Exclusions.empty());
    // form 2: absent from Exclusions, present at each of its slots
    const int32_t a[1] = {1001}, b[2] = {1004, 7777};
    s.AddGroupSlotRule(a, b, {{1, 2}, {3, 4}}, 3, RuleKind::TeacherGroupMutex);
    // Code that walks Exclusions alone does not meet form 2 rules; they have to be looked up by
    // slot.
    EXPECT_TRUE(s.Exclusions.empty());
    ASSERT_EQ(s.SlotExclusions.At(1, 2).size(), 1u);
    ASSERT_EQ(s.SlotExclusions.At(3, 4).size(), 1u);
    EXPECT_EQ(s.SlotExclusions.At(1, 2)[0]->Form, 2);
    EXPECT_EQ(s.LessonExclusions.count(7777), 1u); // indexed by every given lesson id
    // form 1 in both lists
    s.AddSlotRule(lessons, {{2, 3}}, 4, RuleKind::TeacherMutex);
    EXPECT_EQ(s.Exclusions.size(), 1u);
    EXPECT_EQ(s.SlotExclusions.At(2, 3).size(), 1u);
    // forms 4 and 5 only in Exclusions, with valid weekdays only
    const int32_t days[2] = {2, 8};
    s.AddWeekdayRule(lessons, days, 5, RuleKind::TeacherWeeklyMutex);
    std::vector<std::string> log;
    s.LogSink = [&log](const std::string &t) { log.push_back(t); };
    s.AddMutexWeekGroup(a, b, days, 6, RuleKind::TeacherGroupWeeklyMutex);
    ASSERT_EQ(s.Exclusions.size(), 3u);
    // Rules stay in the order they were added: index 0 is the slot rule, index 1 this weekday
    // rule, whose day 8 was dropped.
    EXPECT_EQ(s.Exclusions[1]->Days, TIntSet{2});
    ASSERT_EQ(log.size(), 1u);
    // The sink was set after the weekday rule, so this is the sole message. Day 8 and the
    // unregistered 7777 are already gone from it.
    EXPECT_EQ(log[0], "✅ 添加工作日课程组互斥：ID=6, 工作日=[2], 课程组1=[1001], 课程组2=[1004]");
}

TEST(RuleStore, ForbiddenSlotsLoading)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t lessons[2] = {1001, 8888};
    s.AddForbiddenLessons(2, 3, lessons, 77, RuleKind::TeacherDisable);
    s.AddClassForbiddenSlots(1002, {{2, 3}, {2}, {9, 1}});
    s.AddClassForbiddenSlots(4242, {{2, 4}}); // unknown class
    // A rejected class must not leave an empty record behind for the slot.
    EXPECT_EQ(s.FindForbiddenSlot(2, 4), nullptr);
    s.AddSchoolForbiddenSlots({{2, 3}});
    const TForbiddenSlotInfo *info = s.FindForbiddenSlot(2, 3);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->SchoolWide);
    // Closing the cell for the whole school makes the narrower lists redundant, so they are
    // emptied, while the rule that named lesson 1001 stays on record.
    EXPECT_TRUE(info->ForbiddenLessons.IsEmpty());
    EXPECT_TRUE(info->ForbiddenClasses.IsEmpty());
    EXPECT_EQ(info->LessonRules.count(1001), 1u);
    EXPECT_EQ(info->LessonRules.count(8888), 0u);
}

TEST(RuleStore, MergedAndCrossClassGroups)
{
    TClassManager s;
    testschool::Fill(s);
    const int32_t first[2] = {1001, 1004};
    s.AddMergedGroup(10, 2, 0, 0, 0, 0, 0, 0, 0, 0, first);
    const int32_t second[3] = {1001, 1002, 1005};
    s.AddMergedGroup(11, 2, 0, 0, 0, 0, 0, 0, 0, 0, second);
    ASSERT_NE(s.FindMergedGroup(11), nullptr);
    EXPECT_EQ(s.FindMergedGroup(11)->Members, (TIntSet{1002, 1005})); // 1001 already belongs to 10
    const int32_t bad[2] = {1003, 1006};
    s.AddMergedGroup(12, 0, 1, 0, 0, 0, 0, 0, 0, 0, bad); // blocks without a length
    // Both lessons are registered and free, so only the block figures can have caused the refusal.
    EXPECT_EQ(s.FindMergedGroup(12), nullptr);

    const int32_t chain1[2] = {1002, 1005};
    s.AddCrossClassGroup(20, 1, 0, 0, chain1);
    const int32_t chain2[2] = {1003, 1006};
    s.AddCrossClassGroup(20, 2, 0, 0, chain2);
    const TCrossClassConsecutive *g = s.FindCrossGroup(20);
    ASSERT_NE(g, nullptr);
    // The second call with id 20 replaces the group rather than extending it. Members are compared
    // as a vector because their order is the order of the chain's periods.
    EXPECT_EQ(g->Members, (std::vector<int32_t>{1003, 1006}));
    EXPECT_EQ(g->RegularChains, 2);
    int32_t id;
    // Replacing the group must also remove its old members from the lesson index, or 1002 would
    // still lead to group 20.
    EXPECT_FALSE(s.TryGetLessonCrossGroup(1002, id));
    EXPECT_TRUE(s.TryGetLessonCrossGroup(1006, id));
    EXPECT_EQ(s.CrossClassGroupOrder.size(), 1u);
}

TEST(RuleStore, FixedPlacementsSkipBadEntries)
{
    TClassManager s;
    testschool::Fill(s);
    s.AddFixedPlacements(
        {{1001, 3, 0}, {1001, 2}, {1001, 6, 2}, {9999, 1, 2}, {1001, 1, 2}, {1001, 1, 1}, {1001, 1, 2}});
    // The four bad entries come first (period 0, no period, day 6, unknown lesson), so this also
    // shows that one of them does not end the loading.
    EXPECT_TRUE(s.IsFixedAt(1001, 1, 2));
    EXPECT_TRUE(s.IsFixedAt(1001, 1, 1));
    EXPECT_FALSE(s.IsFixedAt(1001, 3, 0));
    TSlotSet regular, reading;
    ASSERT_TRUE(s.GetFixedSlots(1001, ptRegular, regular));
    // Fixed slots are kept apart by period type, and the repeated (1,2) counts once.
    EXPECT_EQ(regular, TSlotSet{TTimeSlot(1, 2)});
    ASSERT_TRUE(s.GetFixedSlots(1001, ptMorningReading, reading));
    EXPECT_EQ(reading, TSlotSet{TTimeSlot(1, 1)});
    EXPECT_FALSE(s.GetFixedSlots(1002, ptRegular, regular));
}

TEST(RuleStore, LimitsOfTeacherCourseAndLessonWithOneIdStayApart)
{
    TClassManager s;
    testschool::Fill(s);
    // Course 1001 and lesson 1001 have limits; teacher 1001 has none.
    s.SetDayLimit(RuleKind::CourseLimit, 1001, 0, 1);
    s.SetDayLimit(RuleKind::ClassHoursLimit, 1001, 102, 1);
    s.SetPeriodLimit(RuleKind::CourseLimit, 1001, 0, 1);
    s.SetLimitPeriodType(RuleKind::ClassHoursLimit, 1001, ptAfternoon);
    // A cap of 0 means no limit. Limits are found by kind and id together; by id alone, teacher
    // 1001 would take over the course's maximum of 1.
    EXPECT_EQ(s.GetTeacherDayCap(1001, 2), 0);
    EXPECT_EQ(s.GetTeacherPeriodCap(1001, 3), 0);
    TPeriodType t;
    EXPECT_FALSE(s.GetTeachersPeriodType(1001, t));
    // the lesson's limits bind the lesson itself
    EXPECT_EQ(s.GetLessonDayCap(1001, 2), 1);
    // 102 stands for day 2 only, and the course limit of the same id does not reach the lesson on
    // day 3.
    EXPECT_EQ(s.GetLessonDayCap(1001, 3), 0);
    ASSERT_TRUE(s.TryGetLessonPeriodType(1001, t));
    EXPECT_EQ(t, ptAfternoon);
    EXPECT_FALSE(s.TryGetLessonPeriodType(1002, t));
    // the teacher's own limits apply
    s.SetDayLimit(RuleKind::TeacherLimit, 1001, 0, 3);
    s.SetDayLimit(RuleKind::TeacherLimit, 1001, 102, 2);
    s.SetDayLimit(RuleKind::TeacherLimit, 1001, 999, 1); // unknown weekday: ignored
    s.SetDayLimit(RuleKind::TeacherLimit, 1001, 0, 0);   // no maximum: ignored
    EXPECT_EQ(s.GetTeacherDayCap(1001, 2), 2);
    // Day 4 falls back to the general maximum given with 0; had the later call with maximum 0 been
    // stored, this would no longer be 3.
    EXPECT_EQ(s.GetTeacherDayCap(1001, 4), 3);
}

/*
 * Pins what the mutex checks report: the answer, the kind and rule id, and the exact text. Cases()
 * lists small scenarios, and TextsAndCodes runs each on a freshly filled school by applying its
 * rules, placing its lessons, asking the worded check and then confirming the plain yes/no check
 * agrees. Two more tests call the occupant check and the set and slot helpers directly, reading
 * their messages through the store's LogSink. The expected texts contain class, teacher and
 * subject names from the shared test school, so changing that school changes them too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSchool.h"
#include "engine/rules/RuleKinds.h"

using namespace engine;

namespace
{

// One scenario and its expected report. Without a conflict, kind and ruleId are expected to be 0,
// and message is empty unless the slot itself is invalid.
struct MutexCase {
    const char *name;
    std::function<void(TClassManager &)> rules;
    std::vector<std::tuple<int, int, int>> placed; // lesson, day, period
    // The number of candidates picks the check: exactly one goes to CheckMutexAt, any other count
    // to CheckSlotMutex, and their wording differs.
    std::vector<int32_t> candidates;
    int day, period;
    bool conflict;
    int kind, ruleId;
    std::string message;
};

// Adds a group without a rule id or rule kind. Conflicts in such a group are expected to report
// rule id 0 and a code that depends on the week kinds: 997 for 0, 998 for 1, and 996 for 2.
void Group(TClassManager &s, std::vector<int32_t> kinds, std::vector<int32_t> lessons)
{
    s.AddMutexGroup(kinds, lessons);
}

std::vector<MutexCase> Cases()
{
    // The lambdas capture these by value, because they are stored in the returned cases and run
    // after this function has ended.
    const std::vector<int32_t> pairA = {1002}, pairB = {1005};
    return {
        {"lone lesson against its own group",
         [](TClassManager &s) {
             // 1001 is both the candidate and the sole occupant. A lesson must not conflict with
             // itself, so the group stays quiet until another member is involved.
             Group(s, {2}, {1001, 1004});
         },
         {{1001, 1, 2}},
         {1001},
         1,
         2,
         false,
         0,
         0,
         ""},
        {"single candidate against an occupant of a teacher's own group",
         [](TClassManager &s) {
             // With two week kinds the text names both in the order given, while the code is 997,
             // that of kind 0, although kind 2 comes first.
             Group(s, {2, 0}, {1001, 1004});
         },
         {{1004, 1, 2}},
         {1001},
         1,
         2,
         true,
         997,
         0,
         "🚫 基础互斥组冲突（全周,单周）：课程【一班,张老师,语文】 vs 已排课程【二班,张老师,语文】"},
        {"several candidates in one group",
         [](TClassManager &s) {
             // The slot is empty, so the conflict lies between the candidates themselves and is
             // worded as an internal one.
             Group(s, {2}, {1001, 1004});
         },
         {},
         {1001, 1004},
         1,
         2,
         true,
         996,
         0,
         "内部冲突（全周）：待排课程[一班,张老师,语文, 二班,张老师,语文]在互斥组[一班,张老师,语文, "
         "二班,张老师,语文]中"},
        {"candidates in any order",
         [](TClassManager &s) {
             // The candidates are unsorted and 1004 appears twice, yet the text lists each lesson
             // once in ascending id order.
             Group(s, {0}, {1001, 1004});
         },
         {},
         {1004, 1001, 1004},
         1,
         2,
         true,
         997,
         0,
         "内部冲突（单周）：待排课程[一班,张老师,语文, 二班,张老师,语文]在互斥组[一班,张老师,语文, "
         "二班,张老师,语文]中"},
        {"group without week kinds",
         [](TClassManager &s) {
             // Kind 7 has no week name: the text says 未知 and the code falls back to 996, but the
             // group still excludes.
             Group(s, {7}, {1001, 1004});
         },
         {},
         {1001, 1004},
         1,
         2,
         true,
         996,
         0,
         "内部冲突（未知）：待排课程[一班,张老师,语文, 二班,张老师,语文]在互斥组[一班,张老师,语文, "
         "二班,张老师,语文]中"},
        {"several candidates against an occupant",
         [](TClassManager &s) {
             // Only 1002 belongs to the group, but the text lists the whole candidate list, 1003
             // included. With several candidates the wording also differs from the
             // single-candidate text for the same sort of clash.
             Group(s, {1}, {1002, 1005});
         },
         {{1005, 2, 3}},
         {1002, 1003},
         2,
         3,
         true,
         998,
         0,
         "基础互斥（双周）：课程【[一班,李老师,数学, "
         "一班,王老师,化学]】与已排课程【二班,赵老师,数学】在组【[一班,李老师,数学, "
         "二班,赵老师,数学]】冲突"},
        {"slot rule at its slot",
         [](TClassManager &s) {
             // The rule covers the single slot day 2, period 3, where both lessons meet. The
             // report carries the rule's own kind and id instead of a group code.
             const int32_t l[2] = {1002, 1005};
             s.AddSlotRule(l, {{2, 3}}, 41, RuleKind::CourseMutex);
         },
         {{1005, 2, 3}},
         {1002},
         2,
         3,
         true,
         2002,
         41,
         "🚫 时段组内互斥冲突：课程[一班,李老师,数学] vs 课程[二班,赵老师,数学]-[2,3]"},
        {"slot rule elsewhere",
         [](TClassManager &s) {
             // Both lessons meet again, but at period 4, which the rule doesn't list.
             const int32_t l[2] = {1002, 1005};
             s.AddSlotRule(l, {{2, 3}}, 41, RuleKind::CourseMutex);
         },
         {{1005, 2, 4}},
         {1002},
         2,
         4,
         false,
         0,
         0,
         ""},
        {"group slot rule at its slot",
         [pairA, pairB](TClassManager &s) {
             // 1002 is on the first side and 1005 on the second. The text names the sides by
             // number and not by lesson.
             s.AddGroupSlotRule(pairA, pairB, {{3, 2}}, 42, RuleKind::CourseGroupMutex);
         },
         {{1005, 3, 2}},
         {1002},
         3,
         2,
         true,
         2012,
         42,
         "🚫 时段课程组冲突：组1 vs 组2-[3,2]"},
        {"group slot rule elsewhere",
         [pairA, pairB](TClassManager &s) {
             s.AddGroupSlotRule(pairA, pairB, {{3, 2}}, 42, RuleKind::CourseGroupMutex);
         },
         {{1005, 3, 3}},
         {1002},
         3,
         3,
         false,
         0,
         0,
         ""},
        {"global pair rule anywhere",
         [pairA, pairB](TClassManager &s) {
             // The rule has no slots, so it holds at day 5, period 7 as at any other. It was given
             // no name, so the text shows its number, 43.
             s.AddGlobalPairRule(pairA, pairB, 43, RuleKind::CourseGroupMutex);
         },
         {{1005, 5, 7}},
         {1002},
         5,
         7,
         true,
         2012,
         43,
         "全局课程对冲突：规则43-课程对互斥: [一班,李老师,数学, 二班,赵老师,数学]"},
        {"slot groups: the slot in group 1 links group 2",
         [](TClassManager &s) {
             // The lessons never share a slot. The candidate's slot (1,2) is in the first group,
             // so the check looks for the other lesson in the second group's slots and finds 1005
             // at (4,6).
             const int32_t l[2] = {1002, 1005};
             s.AddSlotGroupsRule(l, {{1, 2}}, {{4, 6}}, 44, RuleKind::CourseSectionMutex);
         },
         {{1005, 4, 6}},
         {1002},
         1,
         2,
         true,
         2202,
         44,
         "🚫 时段组冲突：课程[一班,李老师,数学] 在关联时段组[[(4,6)]]-[1,2]"},
        {"slot groups: the slot in both groups links group 2",
         [](TClassManager &s) {
             // Slot (1,2) is in both groups, and the second is the one searched: (1,2) and (5,5).
             // 1005 stands at (4,6), which only the first group lists, so it goes unnoticed.
             // Searching the first group instead would report a conflict.
             const int32_t l[2] = {1002, 1005};
             s.AddSlotGroupsRule(l, {{1, 2}, {4, 6}}, {{1, 2}, {5, 5}}, 44, RuleKind::CourseSectionMutex);
         },
         {{1005, 4, 6}},
         {1002},
         1,
         2,
         false,
         0,
         0,
         ""},
        {"slot groups missing the slot",
         [](TClassManager &s) {
             // 1005 stands in a slot of the second group, but the candidate's slot (1,2) is in
             // neither, so the rule doesn't apply.
             const int32_t l[2] = {1002, 1005};
             s.AddSlotGroupsRule(l, {{1, 3}}, {{4, 6}}, 44, RuleKind::CourseSectionMutex);
         },
         {{1005, 4, 6}},
         {1002},
         1,
         2,
         false,
         0,
         0,
         ""},
        {"weekday rule: another period of the day",
         [](TClassManager &s) {
             // The lessons are at periods 7 and 3 of day 2; sharing the day is enough.
             const int32_t l[2] = {1002, 1005};
             const int32_t d[1] = {2};
             s.AddWeekdayRule(l, d, 45, RuleKind::CourseWeeklyMutex);
         },
         {{1005, 2, 7}},
         {1002},
         2,
         3,
         true,
         2302,
         45,
         "🚫 指定工作日组内互斥冲突：课程[一班,李老师,数学] 与 课程[二班,赵老师,数学] 在周2不能同时安排"},
        {"weekday rule ignores the period itself",
         [](TClassManager &s) {
             // The same rule, with 1005 at the very period being asked about. This form looks at
             // the day's other periods only.
             const int32_t l[2] = {1002, 1005};
             const int32_t d[1] = {2};
             s.AddWeekdayRule(l, d, 45, RuleKind::CourseWeeklyMutex);
         },
         {{1005, 2, 3}},
         {1002},
         2,
         3,
         false,
         0,
         0,
         ""},
        {"weekday group rule",
         [pairA, pairB](TClassManager &s) {
             // Day 1 is one of the rule's days, and 1005 at period 5 clashes with a candidate for
             // period 2.
             const int32_t d[2] = {1, 2};
             s.AddMutexWeekGroup(pairA, pairB, d, 46, RuleKind::CourseGroupWeeklyMutex);
         },
         {{1005, 1, 5}},
         {1002},
         1,
         2,
         true,
         2312,
         46,
         "🚫 工作日课程组互斥冲突：课程[一班,李老师,数学] vs [二班,赵老师,数学] 在周1"},
        {"weekday group rule inside a class ignores the period itself",
         [pairA, pairB](TClassManager &s) {
             // Without the school-wide flag, an occupant of the same period is left out, as in the
             // plain weekday rule.
             const int32_t d[1] = {1};
             s.AddMutexWeekGroup(pairA, pairB, d, 46, RuleKind::CourseGroupWeeklyMutex);
         },
         {{1005, 1, 2}},
         {1002},
         1,
         2,
         false,
         0,
         0,
         ""},
        {"school-wide weekday group rule: another class at the same period",
         [pairA, pairB](TClassManager &s) {
             // The same placement as the case above. The final true makes the rule school-wide,
             // and the same period now counts.
             const int32_t d[1] = {1};
             s.AddMutexWeekGroup(pairA, pairB, d, 46, RuleKind::CourseGroupWeeklyMutex, true);
         },
         {{1005, 1, 2}},
         {1002},
         1,
         2,
         true,
         2312,
         46,
         "🚫 工作日课程组互斥冲突：课程[一班,李老师,数学] vs [二班,赵老师,数学] 在周1"},
        {"school-wide weekday group rule: both sides among the candidates",
         [pairA, pairB](TClassManager &s) {
             // Both lessons are candidates and already in the slot. The left side of the text
             // lists all the candidates, the right side only 1005, the member of the opposite
             // side.
             const int32_t d[1] = {1};
             s.AddMutexWeekGroup(pairA, pairB, d, 46, RuleKind::CourseGroupWeeklyMutex, true);
         },
         {{1002, 1, 2}, {1005, 1, 2}},
         {1002, 1005},
         1,
         2,
         true,
         2312,
         46,
         "🚫 工作日课程组互斥冲突：课程[一班,李老师,数学, 二班,赵老师,数学] vs [二班,赵老师,数学] 在周1"},
        {"school-wide weekday group rule: not on another day",
         [pairA, pairB](TClassManager &s) {
             // 1005 stands on day 3, while the candidate is for day 1. Lessons on different days
             // don't clash, even though day 1 is covered.
             const int32_t d[2] = {1, 2};
             s.AddMutexWeekGroup(pairA, pairB, d, 46, RuleKind::CourseGroupWeeklyMutex, true);
         },
         {{1005, 3, 2}},
         {1002},
         1,
         2,
         false,
         0,
         0,
         ""},
        {"global rule's group against an occupant: the rule's kind and id",
         [](TClassManager &s) {
             // Giving the group a rule id and kind makes the report carry 2101 and 47 where a
             // plain group would give 996 and 0. The single-candidate text doesn't use the rule's
             // name.
             const int32_t l[2] = {1002, 1005}, every[1] = {2};
             s.AddMutexGroup(every, l, 47, RuleKind::TeacherGlobalMutex);
             s.SetMutexRuleName(47, RuleKind::TeacherGlobalMutex, "李赵错开");
         },
         {{1005, 2, 3}},
         {1002},
         2,
         3,
         true,
         2101,
         47,
         "🚫 基础互斥组冲突（全周）：课程【一班,李老师,数学】 vs 已排课程【二班,赵老师,数学】"},
        {"several candidates in a global rule's group: named by the rule",
         [](TClassManager &s) {
             // With several candidates the rule's name stands in place of the group's lesson list.
             const int32_t l[2] = {1002, 1005}, every[1] = {2};
             s.AddMutexGroup(every, l, 47, RuleKind::TeacherGlobalMutex);
             s.SetMutexRuleName(47, RuleKind::TeacherGlobalMutex, "李赵错开");
         },
         {},
         {1002, 1005},
         2,
         3,
         true,
         2101,
         47,
         "内部冲突（全周）：待排课程[一班,李老师,数学, 二班,赵老师,数学]在互斥组【李赵错开】中"},
        {"named global pair rule",
         [pairA, pairB](TClassManager &s) {
             // The same conflict as the unnamed pair rule, with the name taking the place of the
             // number 43 in the text.
             s.AddGlobalPairRule(pairA, pairB, 43, RuleKind::CourseGroupMutex);
             s.SetMutexRuleName(43, RuleKind::CourseGroupMutex, "数学错开");
         },
         {{1005, 5, 7}},
         {1002},
         5,
         7,
         true,
         2012,
         43,
         "全局课程对冲突：规则数学错开-课程对互斥: [一班,李老师,数学, 二班,赵老师,数学]"},
        {"invalid day",
         [](TClassManager &s) {
             // A slot outside the table counts as no conflict, but leaves a warning in the
             // message. Day 0 falls below the range; the next case uses day 6, above the five-day
             // week.
             Group(s, {2}, {1001, 1004});
         },
         {},
         {1001},
         0,
         3,
         false,
         0,
         0,
         "⚠ 无效时间段：Day=0 Period=3"},
        {"day above the week",
         [](TClassManager &) {},
         {},
         {1001},
         6,
         3,
         false,
         0,
         0,
         "⚠ 无效时间段：Day=6 Period=3"},
    };
}

} // namespace

TEST(MutexCheck, TextsAndCodes)
{
    for (const MutexCase &c : Cases()) {
        // Each case gets its own store, so no rule or name carries over to the next.
        TClassManager s;
        testschool::Fill(s);
        c.rules(s);
        TTimeTable table = testschool::EmptyTable();
        for (auto [lesson, d, p] : c.placed)
            table[size_t(d)][size_t(p)].Add(lesson);
        // Starting values that no case expects, so a check that leaves an output untouched fails
        // even when there is no conflict.
        int32_t kind = -7, ruleId = -7;
        std::string message = "old";
        const bool got = c.candidates.size() == 1
                             ? s.CheckMutexAt(table, c.candidates[0], c.day, c.period, kind, ruleId, message)
                             : s.CheckSlotMutex(table, c.candidates, c.day, c.period, kind, ruleId, message);
        EXPECT_EQ(got, c.conflict) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(ruleId, c.ruleId) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        // The plain check takes a list for one candidate as for several, so the same expectation
        // holds whichever worded check ran.
        EXPECT_EQ(s.HasMutexConflict(table, c.candidates, c.day, c.period), c.conflict) << c.name;
    }
}

// Checks a slot's occupants against each other, with no candidates, and reads the explanation from
// the log.
TEST(MutexCheck, ExistingLessonsOfASlot)
{
    TClassManager s;
    testschool::Fill(s);
    testschool::AddTeacherGroup(s);
    const int32_t l[2] = {1002, 1005};
    // Spans of length 1 over the two array elements make the sides {1002} and {1005}.
    s.AddGlobalPairRule(std::span<const int32_t>(l, 1), std::span<const int32_t>(l + 1, 1), 9, 2012);
    std::vector<std::string> log;
    // The sink holds a reference to log, so log must stay alive while checks run.
    s.LogSink = [&log](const std::string &t) { log.push_back(t); };
    TTimeTable table = testschool::EmptyTable();
    table[1][2].Add(1001);
    EXPECT_FALSE(s.CheckExistingMutex(table, 1, 2));
    EXPECT_FALSE(s.CheckExistingMutex(table, 1, 3)); // empty slot
    table[1][2].Add(1004);
    EXPECT_TRUE(s.CheckExistingMutex(table, 1, 2));
    // Exactly one entry also shows that the two checks without a conflict logged nothing. ASSERT
    // ends the test here if the log is empty, before log[0] is read.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "CheckExistingMutex: 内部冲突（全周）：待排课程[一班,张老师,语文, "
                      "二班,张老师,语文]在互斥组[一班,张老师,语文, "
                      "二班,张老师,语文]中");
    table[2][3].Add(1002);
    table[2][3].Add(1005);
    EXPECT_TRUE(s.CheckExistingMutex(table, 2, 3)); // form 0 between occupants
}

TEST(MutexCheck, SetsIntersectAndPlacedInSlots)
{
    TClassManager s;
    testschool::Fill(s);
    // 5 and 9 are in both sets, and b is written out of order; the expected common element is the
    // smaller one, 5.
    TIntSet a{1, 5, 9}, b{9, 5}, empty;
    int32_t x = -1;
    EXPECT_TRUE(TClassManager::SetsIntersect(&a, &b, x));
    EXPECT_EQ(x, 5);
    EXPECT_FALSE(TClassManager::SetsIntersect(&a, &empty, x));
    // A miss sets the output to 0, so the 5 from the previous call doesn't linger. A null set
    // counts as having nothing in common.
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(TClassManager::SetsIntersect(nullptr, &a, x));
    std::vector<std::string> log;
    s.LogSink = [&log](const std::string &t) { log.push_back(t); };
    TTimeTable table = testschool::EmptyTable();
    table[4][4].Add(1005);
    // Day 0 and period 9 are out of range. Each must be warned about and skipped without ending
    // the search, so that (4,4) is still reached and reported last.
    TSlotSet slots{TTimeSlot(0, 1), TTimeSlot(3, 9), TTimeSlot(4, 4)};
    EXPECT_TRUE(s.AnyPlacedInSlots(table, TIntSet{1005}, &slots));
    EXPECT_EQ(log,
              (std::vector<std::string>{"⚠ 无效工作日：Day=0 (范围1-5)", "⚠ 无效时段：Period=9 (范围1-8)",
                                        "发现课程 1005 在时间段 (4,4)"}));
    // With no lessons to look for, or no slots to look in, the answer is false although (4,4) is
    // occupied.
    EXPECT_FALSE(s.AnyPlacedInSlots(table, TIntSet{}, &slots));
    EXPECT_FALSE(s.AnyPlacedInSlots(table, TIntSet{1005}, nullptr));
}

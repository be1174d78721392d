#include <gtest/gtest.h>

#include "engine/rules/ClassManager.h"
#include "engine/rules/WeekdayRuleRoom.h"

using namespace engine;

// The log names a side of a weekday rule by the teacher, course or place all
// its lessons share, as the rule's kind names its objects, and by nothing
// when they share none.
TEST(WeekdayRuleSideName, TheObjectEveryLessonOfTheSideShares)
{
    TClassManager s;
    s.TeacherNames = {{7, "王老师"}, {8, "李老师"}};
    const int32_t both[2] = {7, 8}, wang[1] = {7}, li[1] = {8};
    s.AddLessonTeachers(1, both);
    s.AddLessonTeachers(2, wang);
    s.AddLessonTeachers(3, li);
    s.LessonInfos[1].CourseName = "物理";
    s.LessonInfos[2].CourseName = "物理";
    s.LessonInfos[3].CourseName = "化学";
    s.PlaceNames = {{50, "实验室"}};
    s.LessonPlaces = {{1, 50}, {2, 50}};
    struct Case {
        int32_t kind;
        std::vector<int32_t> side;
        std::string name;
    };
    const Case cases[] = {
        {2301, {1, 2}, "王老师"}, // teacher 7 teaches both; 8 only one
        {2301, {2, 3}, ""},       // no teacher in common
        {2302, {1, 2}, "物理"},   // one course
        {2302, {1, 3}, ""},       // two courses
        {2303, {1, 2}, "实验室"}, // one place
        {2303, {1, 3}, ""},       // lesson 3 has no place
        {2304, {1, 2}, ""},       // a kind that names no such object
    };
    for (const Case &c : cases) {
        TCrowdedWeekdayRule rule;
        rule.Kind = c.kind;
        rule.Sides[0] = c.side;
        EXPECT_EQ(WeekdayRuleSideName(s, rule, 0), c.name)
            << c.kind << " " << c.side.front() << c.side.back();
        EXPECT_EQ(WeekdayRuleSideName(s, rule, 1), "") << "an empty side";
    }
}

#pragma once
// Rule kind codes shared by the rule store, its checks and the messages.

#include <string>

namespace engine
{

namespace RuleKind
{
constexpr int TeacherSelf = 996; // a teacher's own every-week lessons
constexpr int TeacherOddWeek = 997;
constexpr int TeacherEvenWeek = 998;
constexpr int PlaceOverCapacity = 999;
constexpr int SchoolDisable = 1001;
constexpr int ClassDisable = 1002;
constexpr int ClassHoursDisable = 1003;
constexpr int CourseDisable = 1004;
constexpr int ClassTeacherDisable = 1005;
constexpr int TeacherDisable = 1006;
constexpr int TeacherGroupDisable = 1007;
constexpr int PlaceDisable = 1008;
constexpr int TeacherMutex = 2001;
constexpr int CourseMutex = 2002;
constexpr int PlaceMutex = 2003;
constexpr int TeacherGroupMutex = 2011;
constexpr int CourseGroupMutex = 2012;
constexpr int PlaceGroupMutex = 2013;
constexpr int TeacherGlobalMutex = 2101;
constexpr int CourseGlobalMutex = 2102;
constexpr int PlaceGlobalMutex = 2103;
constexpr int TeacherSectionMutex = 2201;
constexpr int CourseSectionMutex = 2202;
constexpr int PlaceSectionMutex = 2203;
constexpr int TeacherWeeklyMutex = 2301;
constexpr int CourseWeeklyMutex = 2302;
constexpr int PlaceWeeklyMutex = 2303;
constexpr int TeacherGroupWeeklyMutex = 2311;
constexpr int CourseGroupWeeklyMutex = 2312;
constexpr int PlaceGroupWeeklyMutex = 2313;
constexpr int TeacherLimit = 3001;
constexpr int CourseLimit = 3002;
constexpr int ClassHoursLimit = 3003;
} // namespace RuleKind

// Sets label to the code's label when the code has one; otherwise leaves it.
// Then, unless keepLineBreaks, removes every "\r\n" from label.
void GetExclusionKindLabel(int code, bool keepLineBreaks, std::string &label);

} // namespace engine

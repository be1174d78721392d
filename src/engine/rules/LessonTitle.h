#pragma once
// Classes and lessons named for the user's log, where several grades may
// have a class of one name.

#include <cstdint>
#include <string>

namespace engine
{

class TClassManager;

// "初一(1)班" already names its grade; a short name ("1班") gets the grade in
// front.
std::string ClassTitle(const std::string &gradeName, const std::string &className);

// "class,teachers,course" as GetLessonLabel gives it, the class named in
// full (ClassTitle); empty for a lesson without display data.
std::string LessonTitle(const TClassManager &store, int32_t lessonId);

// The weekday name of day 1..D; "第n天" for a day without one.
std::string DayTitle(const TClassManager &store, int32_t day);

} // namespace engine

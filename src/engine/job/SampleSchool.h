#pragma once
// A generated school written into the open project (slot 1) through one
// command document, as a user's data would arrive: the benchmarks' projects
// and the demo project.

#include <QString>

namespace engine
{
class TClassManager;
}
namespace schoolgen
{
struct TSchoolParams;
}

// Writes the school `store` was generated from with `params`: periods and
// weekdays, school name "演示中学" and term "第一学期", classes, courses,
// teacher groups by course ("语文组"), teachers, places, the plan, lesson
// groups and rules. All or nothing: answers false with the refusal in `msg`
// and the project as it was.
bool WriteSampleSchool(const schoolgen::TSchoolParams &params, const engine::TClassManager &store,
                       QString &msg);

#pragma once
// A generated senior high school, feasible by construction: three grades of
// five classes, a six-day week whose Saturday has its morning only, morning
// reading and evening study taken by public courses for the whole school,
// nine courses of which eight have a double period a week, the chemistry of
// one grade in a lab that holds one class at a time, two classes taking PE
// together, one lesson fixed by hand in each grade, five teachers with few
// free cells, at most four periods a day for every teacher and a weekday
// rule over the whole school: two teachers of different grades never teach
// on the same day.
//
// The week is laid out first, grade by grade, with the units of every lesson
// (its double period and each single) on days of their own; the plan and
// the rules are read off it, so the week itself is a complete timetable that
// keeps every rule with no lesson twice on a day.

#include "engine/sample/SchoolGenerator.h"

namespace schoolgen
{

// Fills an empty rule store as GenerateSchool does; the summary's Week holds
// the planted week. With params.ShortTeacher one of the five teachers loses
// one cell of her planted week: exactly one period of hers fits nowhere.
// Throws std::runtime_error when no week can be laid out for the seed.
TSchoolSummary GenerateSeniorHighSchool(const TSchoolParams &params, engine::TClassManager &store);

} // namespace schoolgen

#pragma once
// Realistic generated schools for benchmarks and tests: grades of classes,
// courses with weekly hours in regular, morning-reading and evening-study
// periods, teachers who teach several classes, a shared lab that holds one
// class at a time, school-wide and teacher forbidden slots, consecutive
// blocks, merged-class groups, cross-class chains, mutual exclusions and daily
// limits. Every school is feasible (no teacher is planned beyond the week)
// and the same seed gives the same school.
//
// Tight variants push a school towards the edge of what fits: teachers near a
// full week, an afternoon off for everyone, double periods in most main
// subjects, more courses taught to two classes together. Each is a switch and
// all are off by default, so the schools above stay as they were. They keep
// the counts feasibility needs (each class's plan within its free cells, each
// teacher within its classes' cells less its own free afternoon); whether
// blocks, chains, the lab and the limits can all be met at once on top of
// that is shown by a run that places everything, not proven here. Planted
// schools (PlantedTimetable) are feasible by construction instead: see
// PlantedWeek.h.

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class TClassManager;
}

namespace schoolgen
{

struct TSchoolParams {
    uint32_t Seed = 1;
    int Classes = 12;
    int ClassesPerGrade = 6;
    int Days = 5;
    // periods per day: morning reading, morning, afternoon, evening, evening study
    int MorningReading = 1;
    int Morning = 4;
    int Afternoon = 3;
    int Evening = 0;
    int NightStudy = 1;
    bool SchoolForbidden = true;   // a school-wide meeting at the end of the week
    bool TeacherForbidden = true;  // some teachers have a half day off
    bool ConsecutiveBlocks = true; // double periods of lab courses
    bool MergedGroups = true;      // PE taught to two classes together
    bool CrossClassChains = true;  // music taught to two classes back to back
    bool SharedLab = true;         // chemistry lab: one class at a time
    bool DailyLimits = true;       // most periods per day for some teachers
    // Tight variants.
    bool NearFullTeachers = false; // fewer teachers, each close to a full week, across grades
    int AfternoonOffDay = 0;       // the whole school is off this day's afternoon (0: no such day)
    bool ManyBlocks = false;       // double periods in Chinese, maths, English and biology too
    bool ManyMergedPairs = false;  // history, geography, politics and IT taught to two classes together
    // Under-full classes: the share of a class's regular cells its plan fills
    // (100: the plan as it stands). Below 100 every course gives up a regular
    // period in turn, keeping its double periods and one period, until the
    // plan fits the share.
    int UsedCellsPercent = 100;
    // Small classes taught by one shared teacher: this many classes more,
    // each with one course of two regular periods, all taught by one teacher
    // (0: none). Each class has far more cells than periods, the teacher
    // needs a cell of her own for every one of those periods.
    int SharedTeacherClasses = 0;
    // A class rule: the first ClassRuleClasses classes may have no lesson in
    // these regular periods of any day. Every class's plan is trimmed to fit
    // the classes the rule closes them to, so the other classes have spare
    // cells. Not for planted schools.
    int ClassRuleClasses = 0;
    std::vector<int> ClassRulePeriods;
    // A lesson rule: the first class's maths may not stand in the cells from
    // the end of the week back until its daily maximum lets the week hold
    // this many of its periods fewer than planned (0: none). Not for planted
    // schools.
    int ShortLessonPeriods = 0;
    // Planted schools only: two teachers of every three may teach only where
    // the planted week has them, so their free cells are exactly their
    // periods (no slack); the week still fits.
    bool ZeroSlackTeachers = false;
    // Lay out a complete week first and take the plan, teachers, groups,
    // blocks, chains, labs and limits from it: the school is feasible by
    // construction, with every switch above shaping it as it says.
    bool PlantedTimetable = false;
    // The senior high school of SeniorHighWeek.h instead: its own grades,
    // courses, week and rules, laid out from a complete week; the switches
    // above do not shape it. ShortTeacher: one of its teachers with few free
    // cells has one cell fewer than periods.
    bool SeniorHigh = false;
    bool ShortTeacher = false;
};

// One lesson-period of a planted week.
struct TPlantedPeriod {
    int32_t Lesson = 0;
    int Day = 0;
    int Period = 0;
};

struct TSchoolSummary {
    int Classes = 0;
    int Teachers = 0;
    int Lessons = 0;
    int PlannedPeriods = 0;           // lesson-periods over all types
    std::vector<TPlantedPeriod> Week; // the planted week, when laid out from one
};

// The three sizes of the benchmark: about 12, 36 and 72 classes.
TSchoolParams SmallSchool(uint32_t seed = 1);
TSchoolParams MediumSchool(uint32_t seed = 1);
TSchoolParams LargeSchool(uint32_t seed = 1);
// The senior high school: 15 classes in three grades, six days of one
// morning reading, four morning, four afternoon and two evening-study
// periods.
TSchoolParams SeniorHighSchool(uint32_t seed = 1);
// Every tight variant at once, Wednesday afternoon off; grades of 6 classes
// up to 12 classes, of 12 above.
TSchoolParams TightSchool(int classes, uint32_t seed = 1);
// Switches on the tight variants named in a comma-separated list: "teachers"
// (near-full teachers), "afternoon", "blocks", "merged", or "all". Answers
// false, changing nothing, when a name is unknown.
bool SetTightVariants(TSchoolParams &params, const std::string &names);

// Fills an empty rule store as the loader would and switches every period
// type on for the run. Answers what was generated.
TSchoolSummary GenerateSchool(const TSchoolParams &params, engine::TClassManager &store);

} // namespace schoolgen

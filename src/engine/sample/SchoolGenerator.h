#pragma once
// Realistic generated schools for benchmarks and tests: grades of classes,
// courses with weekly hours in regular, morning-reading and evening-study
// periods, teachers who teach several classes, a shared lab that holds one
// class at a time, school-wide and teacher forbidden slots, consecutive
// blocks, merged-class groups, cross-class chains, mutual exclusions and daily
// limits. Every school is feasible (no teacher is planned beyond the week)
// and the same seed gives the same school.

#include <cstdint>

namespace engine {
class TClassManager;
}

namespace schoolgen {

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
};

struct TSchoolSummary {
    int Classes = 0;
    int Teachers = 0;
    int Lessons = 0;
    int PlannedPeriods = 0; // lesson-periods over all types
};

// The three sizes of the benchmark: about 12, 36 and 72 classes.
TSchoolParams SmallSchool(uint32_t seed = 1);
TSchoolParams MediumSchool(uint32_t seed = 1);
TSchoolParams LargeSchool(uint32_t seed = 1);

// Fills an empty rule store as the loader would and switches every period
// type on for the run. Answers what was generated.
TSchoolSummary GenerateSchool(const TSchoolParams &params, engine::TClassManager &store);

} // namespace schoolgen

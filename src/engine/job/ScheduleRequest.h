#pragma once
// What one automatic scheduling run is asked to do: the classes, the lesson
// priorities, the rule switches and options, and fixed or random take. The
// scheduling window, the adjustment views' reschedule, the benches and the
// tests each build one and hand it to the job whole.
#include <vector>

// Every switch of a run; all off by default. The Use fields turn a kind of
// rule on (the number is its rule type).
struct TScheduleOptions {
    bool MorningSelfStudyEnabled = false;  // 早读 (time type 1)
    bool RegularEnabled = false;           // 正课 (time types 2, 3, 4)
    bool EveningSelfStudyEnabled = false;  // 晚修 (time type 5)
    bool EarlyFirstConsecutive = false;    // 同一教师早自习和上午第一节连排
    bool LastAmFirstPmConsecutive = false; // blocks may cross the lunch break
    bool DailyDuplicateCourse = false;     // 允许一个班同一科目一天排两次课
    bool TeacherRotation = false;
    bool RetryUnscheduled = false;            // a second pass over the classes left unfinished
    bool UnscheduledLog = false;              // the solver's figures in the log
    bool UsePrefixed = false;                 // respect the lessons fixed by hand
    bool UseClassHoursDisable = false;        // 1003
    bool UseCourseDisable = false;            // 1004
    bool UseClassTeacherDisable = false;      // 1005
    bool UseTeacherDisable = false;           // 1006
    bool UseTeacherGroupDisable = false;      // 1007
    bool UsePlaceDisable = false;             // 1008
    bool UseTeacherMutex = false;             // 2001
    bool UseCourseMutex = false;              // 2002
    bool UsePlaceMutex = false;               // 2003
    bool UseTeacherSectionMutex = false;      // 2201
    bool UseCourseSectionMutex = false;       // 2202
    bool UsePlaceSectionMutex = false;        // 2203
    bool UseTeacherWeeklyMutex = false;       // 2301
    bool UseCourseWeeklyMutex = false;        // 2302
    bool UsePlaceWeeklyMutex = false;         // 2303
    bool UseTeacherLimitCondition = false;    // 3001
    bool UseClassHoursLimitCondition = false; // 3003

    // Every rule switch (the eighteen fields whose names begin with Use).
    void SetAllRuleSwitches(bool value);
};

struct TLessonPriority {
    int LessonId = 0;
    int Priority = 0;
};

struct TScheduleRequest {
    std::vector<int> Classes;                      // each once, in the order added
    std::vector<TLessonPriority> LessonPriorities; // each lesson once, its first priority kept
    TScheduleOptions Options;
    bool FixedTake = false;

    void AddClass(int classId);
    void AddLessonPriority(int lessonId, int priority);
};

// One class scheduled again by hand: every rule, the lessons fixed by hand
// kept, every part of the day, no block across a break, no course twice a day.
TScheduleRequest ClassRescheduleRequest(int classId, bool fixedTake);

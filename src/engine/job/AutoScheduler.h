#pragma once
// One automatic scheduling job: it owns the rule store, the school worker and
// the search driver, holds the options the user chose, the classes to
// schedule and the lesson priorities, and runs the whole road from the first
// query to the written course.timetable rows. It also checks the planned
// hours against the free slots before a run, and reschedules one class for
// the manual adjustment views.
//
// Execute runs on one thread from start to end (a background task, or the
// interface thread in the debug setting). The only value another thread may
// write meanwhile is the rule store's cancel flag.
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/ScheduleGA.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class TLogMemo;

class TAutoScheduler
{
public:
    TAutoScheduler();
    ~TAutoScheduler();
    TAutoScheduler(const TAutoScheduler &) = delete;
    TAutoScheduler &operator=(const TAutoScheduler &) = delete;

    // ---- options (False after construction) ------------------------------
    bool EarlyFirstConsecutive = false;  // 同一教师早自习和上午第一节连排
    bool DailyDuplicateCourse = false;   // 允许一个班同一科目一天排两次课
    bool UseClassHoursDisable = false;   // 1003
    bool UseCourseDisable = false;       // 1004
    bool UseClassTeacherDisable = false; // 1005
    TRemoteApi Api;                      // the result writer's command document
    engine::TClassManager RuleStore;
    bool UseCourseWeeklyMutex = false;    // 2302
    bool EveningSelfStudyEnabled = false; // 晚修 (time type 5)
    bool MorningSelfStudyEnabled = false; // 早读 (time type 1)
    bool UsePlaceWeeklyMutex = false;     // 2303
    bool UsePrefixed = false;             // respect the lessons fixed by hand
    bool RegularEnabled = false;          // 正课 (time types 2, 3, 4)
    bool TeacherRotation = false;
    bool UseTeacherWeeklyMutex = false; // 2301
    bool LastAmFirstPmConsecutive = false;
    bool RetryUnscheduled = false;
    bool UnscheduledLog = false;
    engine::TScheduleWorker Worker;
    engine::TScheduleGA Driver;
    std::function<void(engine::TIndividual &)> OnUpdateState;
    TQMemTable ClassTable;                    // "class_id"
    TQMemTable PriorityTable;                 // "class_hours_id", "priority"
    bool UseCourseMutex = false;              // 2002
    bool UseCourseSectionMutex = false;       // 2202
    bool UsePlaceSectionMutex = false;        // 2203
    bool UsePlaceDisable = false;             // 1008
    bool UsePlaceMutex = false;               // 2003
    bool UseTeacherDisable = false;           // 1006
    bool UseTeacherGroupDisable = false;      // 1007
    bool UseTeacherMutex = false;             // 2001
    bool UseTeacherSectionMutex = false;      // 2201
    bool UseClassHoursLimitCondition = false; // 3003
    bool UseTeacherLimitCondition = false;    // 3001
    TLogMemo *LogMemo = nullptr;              // not owned; may be unset
    std::function<void(const QString &)> OnLog;
    std::function<void(int maxStage, int stage)> OnProgress;
    bool FixedTake = false;

    // ---- classes and priorities ---------------------------------------------
    void ClearClasses();
    void AddClass(int classId);
    void ClearLessonPriorities();
    void AddLessonPriority(int lessonId, int priority);

    // Every rule switch (the eighteen fields whose names begin with Use).
    void SetAllRuleSwitches(bool value);
    void SetLogMemo(TLogMemo *memo) { LogMemo = memo; }
    void SetFixedTake(bool value);
    void Log(const QString &text);
    void DoLog(const QString &text);
    bool SaveBest(engine::TIndividual &individual);

    // ---- the rule filters -------------------------------------------------------
    QString BuildDisableFilter() const;
    QString BuildMutexFilter() const;
    QString BuildLimitFilter() const;
    QString BuildTimetableFilter();

    // ---- running -----------------------------------------------------------------
    // Clears the cancel flag of an earlier run, then runs the job.
    void Execute(bool fixedTake);
    // Runs the job as it stands. A caller that hands the job to another
    // thread clears the flag (RuleStore.BeginRun) before that thread starts,
    // so that a cancel pressed at once is not wiped out by the reset.
    void ExecuteAsPrepared(bool fixedTake);
    // One pass; false when it ended before the search (load failed, no class).
    bool RunOnce();
    void ReportResult();
    void ColourLog();
    void CheckBeforeRun();
    static bool RescheduleClass(int classId, bool fixedTake);
    // Walks the class indexes of the rule store; changes nothing.
    void VisitClasses(engine::TIndividual &individual, TQMemTable *classDataSet);

    // The text of the last failed write ("" when none).
    QString LastSaveMessage;
    // The pre-run check of the last pass: lessons that cannot be placed in
    // full under the caps, and per lesson the periods that cannot be placed.
    std::vector<engine::TPlanShortfall> Shortfalls;
    std::map<int, int> ImpossibleShortfall() const;
    // The reported timetable: its lesson-periods placed, the periods of a
    // block not standing whole counted as not placed, and those blocks.
    int PlacedPeriods = 0;
    std::vector<engine::TBrokenBlock> BrokenBlocks;

private:
    QStringList ClassIdList();
};

#pragma once
// One automatic scheduling job: it owns the rule store, the school worker and
// the search driver, holds the request of its run (the classes, the lesson
// priorities and the options), and runs the whole road from the first query
// to the written course.timetable rows. It also checks the planned
// hours against the free slots before a run, and reschedules one class for
// the manual adjustment views.
//
// Execute runs on one thread from start to end (a background task, or the
// interface thread in the debug setting). The only value another thread may
// write meanwhile is the rule store's cancel flag.
#include "core/audit/WeekAudit.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/builder/BlockRoom.h"
#include "engine/builder/FixedConflicts.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/job/ScheduleRequest.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/WeekdayRuleRoom.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/ScheduleGA.h"
#include "engine/search/TightTeachers.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TLogMemo;
class TProjectTransaction;

class TAutoScheduler
{
public:
    TAutoScheduler();
    ~TAutoScheduler();
    TAutoScheduler(const TAutoScheduler &) = delete;
    TAutoScheduler &operator=(const TAutoScheduler &) = delete;

    // ---- the request -----------------------------------------------------------
    // The classes, priorities, options and take of the next run.
    void SetRequest(TScheduleRequest request);
    const TScheduleRequest &Request() const { return FRequest; }
    const TScheduleOptions &Options() const { return FRequest.Options; }

    TRemoteApi Api; // the result writer's command document
    engine::TClassManager RuleStore;
    engine::TScheduleWorker Worker;
    engine::TScheduleGA Driver;
    TLogMemo *LogMemo = nullptr; // not owned; may be unset
    std::function<void(const QString &)> OnLog;
    // Stage 0 the search started, 5 the write started, 6 it ended.
    std::function<void(int maxStage, int stage)> OnProgress;
    // Asked on the job's thread just before the run's write is committed,
    // inside its transaction (reads see what the run wrote); false rolls
    // the write back.
    std::function<bool()> BeforeCommit;
    // Set by a caller that asks the user about a week the week gate turns
    // back (on the GUI thread, after the run): such a run reports as one
    // that wrote, and WeekRefused() lists what the gate found. Unset, the
    // run ends with the gate's list as its failed write.
    bool HoldRefusedWeek = false;
    // What the gate found in the run's week at its commit (empty when the
    // week was kept or the write failed otherwise).
    const TWeekFindings &WeekRefused() const { return FWeekRefused; }
    // The findings the run approves as the user's own decision: periods
    // fixed by hand kept on a cell a rule closes to them.
    QStringList WeekApproved() const;

    void SetLogMemo(TLogMemo *memo) { LogMemo = memo; }
    void Log(const QString &text);
    void DoLog(const QString &text);

    // ---- the rule filters -------------------------------------------------------
    QString BuildDisableFilter() const;
    QString BuildMutexFilter() const;
    QString BuildLimitFilter() const;
    QString BuildTimetableFilter() const;

    // ---- running -----------------------------------------------------------------
    // Clears the cancel flag of an earlier run, then runs the request.
    void Execute();
    // Runs the request as it stands. A caller that hands the job to another
    // thread clears the flag (RuleStore.BeginRun) before that thread starts,
    // so that a cancel pressed at once is not wiped out by the reset.
    // The run's writes go into one transaction on the project connection,
    // opened at the first write and committed once at the end; a cancel, a
    // failed write or a raise rolls it back.
    void ExecuteAsPrepared();
    // One pass: the search, then the write of its best timetable. False when
    // it ended before the search (load failed, no class).
    bool RunOnce();
    void ReportResult();
    void ColourLog();
    void CheckBeforeRun();
    // Names each active merged class the loaded run would not schedule
    // merged, with why (MergedClassCheck); true when there is one.
    bool LogMergedClassFaults();
    static bool RescheduleClass(int classId, bool fixedTake);

    // The text of the run's failed write ("" when none).
    QString LastSaveMessage;
    // Why the last run ended unfinished on a raise, as its log says it
    // ("" when it did not): an allocation failed, or another raise. Such a
    // run counts nothing and keeps nothing.
    QString FailureMessage;
    // The pre-run check of the last pass: lessons that cannot be placed in
    // full under the caps, and per lesson the periods that cannot be placed.
    std::vector<engine::TPlanShortfall> Shortfalls;
    std::map<int, int> ImpossibleShortfall() const;
    // The same check's teachers with more periods of a type than cells where
    // one of their lessons may stand.
    struct TOverfullTeacher {
        int32_t TeacherId = 0;
        engine::TPeriodType Type = engine::ptRegular;
        engine::TTeacherRoom Room;
    };
    std::vector<TOverfullTeacher> OverfullTeachers;
    // The run's classes with more periods of a type than cells.
    struct TOverfullClass {
        int32_t ClassId = 0;
        engine::TPeriodType Type = engine::ptRegular;
        int Cells = 0;
        int Periods = 0;
    };
    std::vector<TOverfullClass> OverfullClasses;
    // The weekday rules no week can keep: found by the check, and by the
    // report of a run that left periods out.
    std::vector<engine::TCrowdedWeekdayRule> CrowdedRules;
    // The periods fixed by hand that a rule, the calendar or another fixed
    // period contradicts, as the run (or the check) settled them: kept where
    // fixed with the rule named, or placed elsewhere.
    std::vector<engine::TFixedConflict> FixedConflicts;
    // Block lessons, and teachers, classes and places, whose free cells hold
    // fewer whole blocks than the blocks need.
    std::vector<engine::TBlockRoomShort> BlockRooms;
    // The reported timetable: its lesson-periods placed (the rows written,
    // a block's periods standing apart among them), and the blocks not
    // standing whole.
    int PlacedPeriods = 0;
    std::vector<engine::TBrokenBlock> BrokenBlocks;

private:
    QStringList ClassIdList() const;
    // The period types the run schedules, in type order.
    std::vector<engine::TPeriodType> RunTypes() const;
    // The classes of the pass still short of a planned period or a whole
    // block: the cells a class has beyond its periods leave it finished.
    std::vector<int32_t> UnfinishedClasses(const engine::TIndividual &best) const;
    // "    ● class,teacher,course 正课n节未排课（why）." for each lesson short of
    // planned periods, why where the pre-run check knows it.
    void LogShortLessons(engine::TIndividual &best);
    QString ShortReason(int32_t lesson, engine::TPeriodType type) const;
    // Why a lesson is short of periods or whole blocks: what the pre-run
    // check knows (ShortReason), a tied member's, else the week's own.
    QString MissingReason(engine::TIndividual &best, int32_t lesson, engine::TPeriodType type) const;
    // The lesson as the log names it ("class,teachers,course").
    QString LessonText(int32_t lesson) const;
    // "【rule】…" of a weekday rule no week can keep, as the check and the
    // missing lines name it.
    QString CrowdedRuleText(const engine::TCrowdedWeekdayRule &rule) const;
    // Fill OverfullTeachers and OverfullClasses from the loaded store,
    // before the search.
    void FindOverfullTeachers();
    void FindOverfullClasses();
    // Settles the loaded store's fixed periods (FixedConflicts, added to
    // what earlier passes of the run named) and finds BlockRooms on it.
    void SettleFixedAndBlocks(bool keptStand);
    // The why of a missing line the pre-run check does not know: what keeps
    // the lesson out of its class's free cells in the week written.
    QString WeekReason(engine::TIndividual &best, int32_t lesson, engine::TPeriodType type) const;
    // "    ● …" for each fixed period the run kept against a rule or placed
    // elsewhere; the periods kept and moved.
    void LogFixedConflicts(int &kept, int &moved, bool write);
    // The options the rule store's passes read, copied into the loaded store.
    void ApplyOptionsToStore();
    // The classes and lesson priorities of the next pass.
    void FillPassTables(const std::vector<int> &classes, const std::vector<TLessonPriority> &priorities);
    // Writes the best timetable of the pass into the run's transaction.
    void WriteBest(engine::TIndividual &individual);

    TScheduleRequest FRequest;
    // The pass's classes and lesson priorities as the loader reads them.
    TQMemTable ClassTable;    // "class_id"
    TQMemTable PriorityTable; // "class_hours_id", "priority"
    std::unique_ptr<TProjectTransaction> FTransaction;
    TWeekFindings FWeekRefused;
    // The search reached its end and waits for the write.
    bool FWriteDue = false;
    bool FThreadsShortSaid = false; // this run's message box about threads is shown
    int FMaxStage = 0;
};

#include "engine/job/AutoScheduler.h"

#include "core/client/DBClient.h"
#include "core/notice/Messages.h"
#include "core/service/ProjectTransaction.h"
#include "engine/base/ThreadHeap.h"
#include "engine/job/LogMemo.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/job/TimetableWriter.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/search/KnownLeast.h"
#include "engine/timetable/Individual.h"

#include <QDateTime>

#include <memory>
#include <new>

namespace
{

QString FormatStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "hh:nn:ss.zzz" of a duration (hours of the day).
QString FormatDuration(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    const qint64 day = ms % 86400000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(day / 3600000, 2, 10, QLatin1Char('0'))
        .arg(day / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(day / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(day % 1000, 3, 10, QLatin1Char('0'));
}

// The period types (time_type) a run with these options schedules.
QStringList RunTimeTypes(const TScheduleOptions &o)
{
    QStringList types;
    if (o.MorningSelfStudyEnabled)
        types << QStringLiteral("1");
    if (o.RegularEnabled)
        types << QStringLiteral("2") << QStringLiteral("3") << QStringLiteral("4");
    if (o.EveningSelfStudyEnabled)
        types << QStringLiteral("5");
    return types;
}

// The lessons fixed by hand that a run without them leaves unloaded: those
// of its own classes and period types.
QString SetAsideFixedFilter(const TScheduleOptions &o, const QStringList &classes)
{
    const QStringList types = RunTimeTypes(o);
    QString where = QStringLiteral("schedule_type = 1");
    if (!classes.isEmpty())
        where += QStringLiteral(" AND class_id IN (%1)").arg(classes.join(QLatin1Char(',')));
    if (!types.isEmpty())
        where += QStringLiteral(" AND time_type IN (%1)").arg(types.join(QLatin1Char(',')));
    return where;
}

// How many hand-fixed lessons the filter finds; -1 when the read failed.
int CountTimetableRows(const QString &where)
{
    TQMemTable counted;
    QString msg;
    DBGetData(counted, QStringLiteral("course.timetable"), where, QStringLiteral("count(*) as n"), msg,
              false);
    if (!msg.isEmpty() || counted.RecordCount() == 0)
        return -1;
    return counted.RowValue(0, counted.FieldIndex(QStringLiteral("n"))).toInt();
}

QString Codes(const QList<int> &codes)
{
    QStringList parts;
    for (int c : codes)
        parts << QString::number(c);
    return parts.join(QLatin1Char(','));
}

} // namespace

TAutoScheduler::TAutoScheduler()
{
    Driver.SetRuleStore(&RuleStore);
    Driver.SetWorker(&Worker);
    Driver.OnLog = [this](const std::string &text) { DoLog(QString::fromStdString(text)); };
    Driver.OnProgress = [this](int maxStage, int stage) {
        // The search's end is reported once the job has written its best.
        if (stage == 6) {
            FWriteDue = true;
            FMaxStage = maxStage;
            return;
        }
        if (OnProgress)
            OnProgress(maxStage, stage);
    };
    Driver.SetScheduleLog(true);
    Driver.StagnationLimit = 10;
    Driver.TargetFitness = 0;
    Driver.SetObjectPool(false);
    Driver.SetFixedTake(true);
    ClassTable.AddField(QStringLiteral("class_id"), ftInteger);
    ClassTable.Open();
    PriorityTable.AddField(QStringLiteral("class_hours_id"), ftInteger);
    PriorityTable.AddField(QStringLiteral("priority"), ftInteger);
    PriorityTable.Open();
}

TAutoScheduler::~TAutoScheduler() = default;

void TAutoScheduler::SetRequest(TScheduleRequest request)
{
    FRequest = std::move(request);
    FillPassTables(FRequest.Classes, FRequest.LessonPriorities);
}

void TAutoScheduler::FillPassTables(const std::vector<int> &classes,
                                    const std::vector<TLessonPriority> &priorities)
{
    ClassTable.EmptyDataSet();
    for (int classId : classes)
        ClassTable.AppendRecord({classId});
    PriorityTable.EmptyDataSet();
    for (const TLessonPriority &p : priorities)
        PriorityTable.AppendRecord({p.LessonId, p.Priority});
}

void TAutoScheduler::Log(const QString &text)
{
    if (LogMemo)
        LogMemo->AppendLine(text);
}

void TAutoScheduler::DoLog(const QString &text)
{
    if (OnLog)
        OnLog(text);
}

void TAutoScheduler::WriteBest(engine::TIndividual &individual)
{
    if (RuleStore.IsCancelled())
        return;
    QString msg;
    // A pass run on its own writes in the writer's own transaction.
    bool ok = !FTransaction || FTransaction->Begin(&msg);
    if (ok) {
        msg.clear();
        ok = SaveIndividualTimetable(Api, individual, RuleStore, 2, &msg);
    }
    // One failed write spoils the run: nothing of it is kept. (A cancel seen
    // by the writer fails without a text.)
    if (!ok && LastSaveMessage.isEmpty())
        LastSaveMessage = msg;
}

// ---- filters -------------------------------------------------------------------

QString TAutoScheduler::BuildDisableFilter() const
{
    const TScheduleOptions &o = FRequest.Options;
    QList<int> codes{1001, 1002};
    if (o.UseClassHoursDisable)
        codes << 1003;
    if (o.UseCourseDisable)
        codes << 1004;
    if (o.UseClassTeacherDisable)
        codes << 1005;
    if (o.UseTeacherDisable)
        codes << 1006;
    if (o.UseTeacherGroupDisable)
        codes << 1007;
    if (o.UsePlaceDisable)
        codes << 1008;
    return QStringLiteral("disable_type IN (%1)").arg(Codes(codes));
}

QString TAutoScheduler::BuildMutexFilter() const
{
    const TScheduleOptions &o = FRequest.Options;
    QList<int> codes;
    const std::pair<bool, int> kinds[] = {
        {o.UseTeacherMutex, 2001},        {o.UseCourseMutex, 2002},        {o.UsePlaceMutex, 2003},
        {o.UseTeacherSectionMutex, 2201}, {o.UseCourseSectionMutex, 2202}, {o.UsePlaceSectionMutex, 2203},
        {o.UseTeacherWeeklyMutex, 2301},  {o.UseCourseWeeklyMutex, 2302},  {o.UsePlaceWeeklyMutex, 2303}};
    for (const auto &[on, code] : kinds)
        if (!on)
            codes << code;
    return codes.isEmpty() ? QStringLiteral("1 = 1")
                           : QStringLiteral("mutex_type not IN (%1)").arg(Codes(codes));
}

QString TAutoScheduler::BuildLimitFilter() const
{
    const TScheduleOptions &o = FRequest.Options;
    QList<int> codes;
    if (!o.UseTeacherLimitCondition)
        codes << 3001;
    if (!o.UseClassHoursLimitCondition)
        codes << 3003;
    return codes.isEmpty() ? QStringLiteral("1 = 1")
                           : QStringLiteral("limit_type not IN (%1)").arg(Codes(codes));
}

QStringList TAutoScheduler::ClassIdList() const
{
    QStringList ids;
    const int c = ClassTable.FieldIndex(QStringLiteral("class_id"));
    for (int r = 0; r < ClassTable.RecordCount(); ++r)
        ids << QString::number(ClassTable.RowValue(r, c).toInt());
    return ids;
}

QString TAutoScheduler::BuildTimetableFilter() const
{
    const TScheduleOptions &o = FRequest.Options;
    const QStringList classes = ClassIdList();
    const QStringList types = RunTimeTypes(o);
    QString inner;
    if (!classes.isEmpty() && !types.isEmpty())
        inner = QStringLiteral("(class_id NOT IN (%1)) OR (time_type NOT IN (%2))")
                    .arg(classes.join(QLatin1Char(',')), types.join(QLatin1Char(',')));
    else if (!classes.isEmpty())
        inner = QStringLiteral("class_id NOT IN (%1)").arg(classes.join(QLatin1Char(',')));
    else if (!types.isEmpty())
        inner = QStringLiteral("time_type NOT IN (%1)").arg(types.join(QLatin1Char(',')));
    if (o.UsePrefixed) {
        const QString base = QStringLiteral("schedule_type = %1").arg(1);
        return inner.isEmpty() ? base : QStringLiteral("%1 OR (schedule_type = 2 AND (%2))").arg(base, inner);
    }
    // Without the lessons fixed by hand, the pass keeps every placed row
    // (fixed by hand or scheduled) outside its own classes and period types
    // as context, and re-schedules its own cells from scratch: loading its
    // own earlier rows as kept ones would only repeat the last result.
    if (inner.isEmpty())
        return QStringLiteral("1 = 0");
    return QStringLiteral("schedule_type IN (1,2) AND (%1)").arg(inner);
}

// ---- running ----------------------------------------------------------------------

void TAutoScheduler::ApplyOptionsToStore()
{
    const TScheduleOptions &o = FRequest.Options;
    RuleStore.LastAmFirstPmConsecutive = o.LastAmFirstPmConsecutive;
    RuleStore.DailyDuplicateCourse = o.DailyDuplicateCourse;
    RuleStore.EarlyFirstConsecutive = o.EarlyFirstConsecutive;
    RuleStore.MorningSelfStudyEnabled = o.MorningSelfStudyEnabled;
    RuleStore.RegularEnabled = o.RegularEnabled;
    RuleStore.EveningSelfStudyEnabled = o.EveningSelfStudyEnabled;
    RuleStore.TeacherRotation = o.TeacherRotation;
}

bool TAutoScheduler::RunOnce()
{
    const TScheduleOptions &o = FRequest.Options;
    const QString timetableFilter = BuildTimetableFilter();
    if (!LoadScheduleData(RuleStore, BuildDisableFilter(), BuildMutexFilter(), BuildLimitFilter(),
                          timetableFilter))
        return false;
    // Without the lessons fixed by hand the log says how many were set aside,
    // so that nobody takes them for kept.
    if (!o.UsePrefixed) {
        const int setAside = CountTimetableRows(SetAsideFixedFilter(o, ClassIdList()));
        if (setAside >= 0)
            Log(QStringLiteral("预排固排已取消：%1节手动固排课未载入").arg(setAside));
    }
    if (!LoadRunClasses(RuleStore, ClassTable)) {
        Log(QStringLiteral("无班级可分配，操作被取消....."));
        return false;
    }
    LoadLessonPriorities(RuleStore, PriorityTable);
    ApplyOptionsToStore();
    // Periods fixed by hand stay where the user put them, the rules they
    // break named; what the week cannot hold there is named and goes
    // elsewhere. The checks below see the week the run will build.
    SettleFixedAndBlocks(true);
    // What no timetable can hold is named before the search starts.
    Shortfalls.clear();
    engine::TPeriodTypeSet types;
    for (engine::TPeriodType t : RunTypes())
        types.Include(t);
    int32_t unavoidable = 0;
    for (const engine::TPlanShortfall &s : engine::FindPlanShortfalls(RuleStore, types)) {
        Shortfalls.push_back(s);
        unavoidable += s.Missing() * engine::GetShortfallWeight(s.Type);
        Log(QString::fromStdString(engine::DescribeShortfall(RuleStore, s)));
    }
    // The blocks the fixed and kept periods leave no free runs for stay out
    // of every week too.
    unavoidable += engine::BlockRoomPenalty(RuleStore, BlockRooms, Shortfalls);
    // A week leaving out only those periods, breaking nothing, is the result
    // even where its blocks' periods standing apart cost more than the floor.
    // Without blocks known lost the floor says as much.
    Worker.LeastMissing = engine::LeastMissingPeriods(RuleStore, BlockRooms, Shortfalls);
    if (!engine::LeastBeyondShortfalls(RunTypes(), Worker.LeastMissing, Shortfalls))
        Worker.LeastMissing.clear();
    LogMergedClassFaults();
    FindOverfullTeachers();
    FindOverfullClasses();
    // The search need not run on for the periods no timetable can hold.
    Driver.FloorFitness = unavoidable;
    Log(QStringLiteral("待分配 %1 班级....").arg(ClassTable.RecordCount()));
    Log(QStringLiteral("正在排课分配....."));
    Worker.LogTarget = [this](const std::string &text) { Log(QString::fromStdString(text)); };
    // Threads the system would not start: in the log each time, in a box once a run.
    Worker.OnThreadsShort = [this](const std::string &text) {
        const QString said = QString::fromStdString(text);
        Log(said);
        if (!FThreadsShortSaid) {
            FThreadsShortSaid = true;
            ShowMessageBox(said);
        }
    };
    // The solver's figures are for those who ask for the detailed log.
    Worker.SolverLogTarget = o.UnscheduledLog ? Worker.LogTarget : nullptr;
    Driver.OutputEnabled = o.UnscheduledLog;
    FWriteDue = false;
    Driver.Run();
    // The best timetable is written once, after the search.
    if (FWriteDue) {
        if (engine::TIndividual *best = Driver.GetBest())
            WriteBest(*best);
        if (OnProgress)
            OnProgress(FMaxStage, 6);
    }
    if (!Driver.Failed)
        Log(QStringLiteral("排课分配完成....."));
    return true;
}

void TAutoScheduler::Execute()
{
    // A cancel of an earlier run of this job must not stop this one.
    RuleStore.BeginRun();
    // the job runs on the task runner's thread, on that thread's own heap
    engine::AdviseThreadHeapPages();
    ExecuteAsPrepared();
}

void TAutoScheduler::ExecuteAsPrepared()
{
    LastSaveMessage.clear();
    FThreadsShortSaid = false;
    PlacedPeriods = 0;
    BrokenBlocks.clear();
    FixedConflicts.clear();
    BlockRooms.clear();
    FWeekRefused.clear();
    FillPassTables(FRequest.Classes, FRequest.LessonPriorities);
    Driver.SetFixedTake(FRequest.FixedTake);
    // Opened by the first write; what is left open when the run raises is
    // rolled back on the way out, on this thread.
    FTransaction = std::make_unique<TProjectTransaction>();
    struct TRunEnd {
        std::unique_ptr<TProjectTransaction> &Transaction;
        ~TRunEnd() { Transaction.reset(); }
    } runEnd{FTransaction};
    const QDateTime start = QDateTime::currentDateTime();
    Log(QStringLiteral("排课开始时间: ") + FormatStamp(start));
    int pass = 0;
    const int maxRetry = FRequest.Options.RetryUnscheduled ? 1 : 0;
    qsizetype last = 2147483647;
    bool cancelled = false;
    bool report = false;
    bool allDone = false; // said once the week is kept
    // A raise ends the run unfinished: nothing is counted or kept.
    bool failed = false, outOfMemory = false;
    FailureMessage.clear();
    try {
        do {
            if (pass == 0)
                Log(QStringLiteral("正在初始化数据....."));
            else
                Log(QStringLiteral("正在进行第%1次局部重排...").arg(pass + 1));
            const bool searched = RunOnce();
            if (RuleStore.IsCancelled()) {
                cancelled = true;
                break;
            }
            if (Driver.Failed) {
                failed = true;
                outOfMemory = Driver.OutOfMemory;
                break;
            }
            engine::TIndividual *best = Driver.GetBest();
            // A pass without a timetable (no data, no class, no population) has
            // nothing to count or report.
            if (!searched || !best)
                break;
            report = true;
            // A write that failed spoils the run: no pass after it.
            if (!LastSaveMessage.isEmpty())
                break;
            const std::vector<int32_t> unfinished = UnfinishedClasses(*best);
            const qsizetype count = qsizetype(unfinished.size());
            if (count <= 0) {
                allDone = true;
                break;
            }
            if (count >= last && pass >= maxRetry) {
                DoLog(QStringLiteral("警告: 经过%1次尝试仍有%2个班级未排课").arg(maxRetry).arg(count));
                break;
            }
            last = count;
            DoLog(QStringLiteral("发现 %1 个班级排课未完成").arg(count));
            FillPassTables(std::vector<int>(unfinished.begin(), unfinished.end()), {});
            ++pass;
        } while (pass <= maxRetry);
    } catch (const std::bad_alloc &) {
        failed = outOfMemory = true;
    }
    // The week is kept (committed) before the result is told: a run whose
    // write failed, or whose commit found the disk full, saved nothing and
    // ends failed, never reporting a success.
    const bool keep =
        !RuleStore.IsCancelled() && !failed && LastSaveMessage.isEmpty() && (!BeforeCommit || BeforeCommit());
    QString saveFailure = LastSaveMessage.trimmed();
    if (!keep) {
        FTransaction->Rollback();
    } else {
        FTransaction->Approve(WeekApproved());
        if (QString msg; !FTransaction->Commit(&msg)) {
            FWeekRefused = FTransaction->WeekFindings();
            // A caller asks the user about it once the run is over.
            if (!HoldRefusedWeek || FWeekRefused.isEmpty())
                saveFailure = msg.trimmed();
        }
    }
    if (!cancelled && !failed && saveFailure.isEmpty() && report) {
        if (allDone)
            DoLog(QStringLiteral("所有班级排课成功完成"));
        try {
            ReportResult();
        } catch (const std::bad_alloc &) {
            Log(QStringLiteral("● 内存不足，排课结果未能全部列出，课表已保存。"));
        }
    }
    if (cancelled) {
        DoLog(QStringLiteral("排课已取消，课表未保存"));
        Log(QStringLiteral("● 排课已取消，课表未保存。"));
    } else if (failed) {
        FailureMessage = outOfMemory ? QStringLiteral("内存不足，排课未完成，课表未改动")
                                     : QStringLiteral("运行异常，排课未完成，课表未改动");
        Log(QStringLiteral("● %1。").arg(FailureMessage));
    } else if (!saveFailure.isEmpty()) {
        FailureMessage = QStringLiteral("保存课表失败：%1，排课未完成，课表未改动").arg(saveFailure);
        Log(QStringLiteral("● %1。").arg(FailureMessage));
    }
    ColourLog();
    const QDateTime end = QDateTime::currentDateTime();
    Log(QStringLiteral("排课结束时间: ") + FormatStamp(end));
    Log(QStringLiteral("总耗时: %1").arg(FormatDuration(start.msecsTo(end))));
}

void TAutoScheduler::ColourLog()
{
    if (!LogMemo)
        return;
    LogMemo->HighlightBetween(QStringLiteral("● "), QStringLiteral("."), 0xFF0000u);
    LogMemo->HighlightBetween(QStringLiteral("● "), QStringLiteral("。"), 0xFF0000u);
    LogMemo->HighlightBetween(QStringLiteral("★="), QStringLiteral("=★"), 0x0000FFu);
}

bool TAutoScheduler::RescheduleClass(int classId, bool fixedTake)
{
    if (classId <= 0)
        return false;
    auto job = std::make_unique<TAutoScheduler>();
    job->SetRequest(ClassRescheduleRequest(classId, fixedTake));
    job->Execute();
    return true;
}

std::map<int, int> TAutoScheduler::ImpossibleShortfall() const
{
    std::map<int, int> out;
    for (const engine::TPlanShortfall &s : Shortfalls)
        if (s.Missing() > 0)
            out[s.LessonId] += s.Missing();
    return out;
}

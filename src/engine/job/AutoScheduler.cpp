#include "engine/job/AutoScheduler.h"

#include "engine/job/LogMemo.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/job/TimetableWriter.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/timetable/Individual.h"

#include <QDateTime>

#include <memory>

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
    Worker.OnSaveBest = [this](engine::TIndividual &ind) { return SaveBest(ind); };
    Driver.SetRuleStore(&RuleStore);
    Driver.SetWorker(&Worker);
    Driver.OnLog = [this](const std::string &text) { DoLog(QString::fromStdString(text)); };
    Driver.OnProgress = [this](int maxStage, int stage) {
        if (OnProgress)
            OnProgress(maxStage, stage);
    };
    Driver.OnUpdateState = [this](engine::TIndividual &ind) {
        if (OnUpdateState)
            OnUpdateState(ind);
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

void TAutoScheduler::ClearClasses()
{
    if (ClassTable.Active())
        ClassTable.EmptyDataSet();
}

void TAutoScheduler::AddClass(int classId)
{
    if (ClassTable.Lookup(QStringLiteral("class_id"), {classId}, QStringLiteral("class_id")).isValid())
        return;
    ClassTable.AppendRecord({classId});
}

void TAutoScheduler::ClearLessonPriorities()
{
    if (PriorityTable.Active())
        PriorityTable.EmptyDataSet();
}

void TAutoScheduler::AddLessonPriority(int lessonId, int priority)
{
    if (PriorityTable.Lookup(QStringLiteral("class_hours_id"), {lessonId}, QStringLiteral("class_hours_id"))
            .isValid())
        return;
    PriorityTable.AppendRecord({lessonId, priority});
}

void TAutoScheduler::SetAllRuleSwitches(bool value)
{
    for (bool *flag : {&UseClassHoursDisable, &UseCourseDisable, &UseClassTeacherDisable,
                       &UseCourseWeeklyMutex, &UsePlaceWeeklyMutex, &UsePrefixed, &UseTeacherWeeklyMutex,
                       &UseCourseMutex, &UseCourseSectionMutex, &UsePlaceSectionMutex, &UsePlaceDisable,
                       &UsePlaceMutex, &UseTeacherDisable, &UseTeacherGroupDisable, &UseTeacherMutex,
                       &UseTeacherSectionMutex, &UseClassHoursLimitCondition, &UseTeacherLimitCondition})
        *flag = value;
}

void TAutoScheduler::SetFixedTake(bool value)
{
    FixedTake = value;
    Driver.SetFixedTake(value);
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

bool TAutoScheduler::SaveBest(engine::TIndividual &individual)
{
    if (RuleStore.IsCancelled())
        return false;
    QString msg;
    const bool ok = SaveIndividualTimetable(Api, individual, RuleStore, 2, &msg);
    LastSaveMessage = ok ? QString() : msg;
    return ok;
}

// ---- filters -------------------------------------------------------------------

QString TAutoScheduler::BuildDisableFilter() const
{
    QList<int> codes{1001, 1002};
    if (UseClassHoursDisable)
        codes << 1003;
    if (UseCourseDisable)
        codes << 1004;
    if (UseClassTeacherDisable)
        codes << 1005;
    if (UseTeacherDisable)
        codes << 1006;
    if (UseTeacherGroupDisable)
        codes << 1007;
    if (UsePlaceDisable)
        codes << 1008;
    return QStringLiteral("disable_type IN (%1)").arg(Codes(codes));
}

QString TAutoScheduler::BuildMutexFilter() const
{
    QList<int> codes;
    const std::pair<bool, int> kinds[] = {
        {UseTeacherMutex, 2001},        {UseCourseMutex, 2002},        {UsePlaceMutex, 2003},
        {UseTeacherSectionMutex, 2201}, {UseCourseSectionMutex, 2202}, {UsePlaceSectionMutex, 2203},
        {UseTeacherWeeklyMutex, 2301},  {UseCourseWeeklyMutex, 2302},  {UsePlaceWeeklyMutex, 2303}};
    for (const auto &[on, code] : kinds)
        if (!on)
            codes << code;
    return codes.isEmpty() ? QStringLiteral("1 = 1")
                           : QStringLiteral("mutex_type not IN (%1)").arg(Codes(codes));
}

QString TAutoScheduler::BuildLimitFilter() const
{
    QList<int> codes;
    if (!UseTeacherLimitCondition)
        codes << 3001;
    if (!UseClassHoursLimitCondition)
        codes << 3003;
    return codes.isEmpty() ? QStringLiteral("1 = 1")
                           : QStringLiteral("limit_type not IN (%1)").arg(Codes(codes));
}

QStringList TAutoScheduler::ClassIdList()
{
    QStringList ids;
    const int c = ClassTable.FieldIndex(QStringLiteral("class_id"));
    for (int r = 0; r < ClassTable.RecordCount(); ++r)
        ids << QString::number(ClassTable.RowValue(r, c).toInt());
    return ids;
}

QString TAutoScheduler::BuildTimetableFilter()
{
    const QStringList classes = ClassIdList();
    QStringList types;
    if (MorningSelfStudyEnabled)
        types << QStringLiteral("1");
    if (RegularEnabled)
        types << QStringLiteral("2") << QStringLiteral("3") << QStringLiteral("4");
    if (EveningSelfStudyEnabled)
        types << QStringLiteral("5");
    QString inner;
    if (!classes.isEmpty() && !types.isEmpty())
        inner = QStringLiteral("(class_id NOT IN (%1)) OR (time_type NOT IN (%2))")
                    .arg(classes.join(QLatin1Char(',')), types.join(QLatin1Char(',')));
    else if (!classes.isEmpty())
        inner = QStringLiteral("class_id NOT IN (%1)").arg(classes.join(QLatin1Char(',')));
    else if (!types.isEmpty())
        inner = QStringLiteral("time_type NOT IN (%1)").arg(types.join(QLatin1Char(',')));
    if (UsePrefixed) {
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

bool TAutoScheduler::RunOnce()
{
    const QString timetableFilter = BuildTimetableFilter();
    if (!LoadScheduleData(RuleStore, BuildDisableFilter(), BuildMutexFilter(), BuildLimitFilter(),
                          timetableFilter))
        return false;
    if (!LoadRunClasses(RuleStore, ClassTable)) {
        Log(QStringLiteral("无班级可分配，操作被取消....."));
        return false;
    }
    LoadLessonPriorities(RuleStore, PriorityTable);
    RuleStore.LastAmFirstPmConsecutive = LastAmFirstPmConsecutive;
    RuleStore.DailyDuplicateCourse = DailyDuplicateCourse;
    RuleStore.EarlyFirstConsecutive = EarlyFirstConsecutive;
    RuleStore.MorningSelfStudyEnabled = MorningSelfStudyEnabled;
    RuleStore.RegularEnabled = RegularEnabled;
    RuleStore.EveningSelfStudyEnabled = EveningSelfStudyEnabled;
    RuleStore.TeacherRotation = TeacherRotation;
    // What no timetable can hold is named before the search starts.
    Shortfalls.clear();
    engine::TPeriodTypeSet types;
    if (MorningSelfStudyEnabled)
        types.Include(engine::ptMorningReading);
    if (RegularEnabled)
        types.Include(engine::ptRegular);
    if (EveningSelfStudyEnabled)
        types.Include(engine::ptNightStudy);
    int32_t unavoidable = 0;
    for (const engine::TPlanShortfall &s : engine::FindPlanShortfalls(RuleStore, types)) {
        Shortfalls.push_back(s);
        unavoidable += s.Missing() * engine::GetShortfallWeight(s.Type);
        Log(QString::fromStdString(engine::DescribeShortfall(RuleStore, s)));
    }
    // The search need not run on for the periods no timetable can hold.
    Driver.FloorFitness = unavoidable;
    Log(QStringLiteral("待分配 %1 班级....").arg(ClassTable.RecordCount()));
    Log(QStringLiteral("正在排课分配....."));
    Worker.LogTarget = [this](const std::string &text) { Log(QString::fromStdString(text)); };
    Driver.OutputEnabled = UnscheduledLog;
    Driver.Run();
    Log(QStringLiteral("排课分配完成....."));
    return true;
}

void TAutoScheduler::Execute(bool fixedTake)
{
    // A cancel of an earlier run of this job must not stop this one.
    RuleStore.BeginRun();
    ExecuteAsPrepared(fixedTake);
}

void TAutoScheduler::ExecuteAsPrepared(bool fixedTake)
{
    LastSaveMessage.clear();
    PlacedPeriods = 0;
    BrokenBlocks.clear();
    SetFixedTake(fixedTake);
    const QDateTime start = QDateTime::currentDateTime();
    Log(QStringLiteral("排课开始时间: ") + FormatStamp(start));
    int pass = 0;
    const int maxRetry = RetryUnscheduled ? 1 : 0;
    qsizetype last = 2147483647;
    bool cancelled = false;
    bool report = false;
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
        engine::TIndividual *best = Driver.GetBest();
        // A pass without a timetable (no data, no class, no population) has
        // nothing to count or report.
        if (!searched || !best)
            break;
        report = true;
        if (!LastSaveMessage.isEmpty())
            Log(QStringLiteral("● 保存课表失败: %1。").arg(LastSaveMessage.trimmed()));
        const std::vector<int32_t> unfinished = best->GetUnfinishedClasses();
        const qsizetype count = qsizetype(unfinished.size());
        if (count <= 0) {
            // every cell filled is no success while a block stands apart
            if (engine::FindBrokenBlocks(*best).empty())
                DoLog(QStringLiteral("所有班级排课成功完成"));
            break;
        }
        if (count >= last && pass >= maxRetry) {
            DoLog(QStringLiteral("警告: 经过%1次尝试仍有%2个班级未排课").arg(maxRetry).arg(count));
            break;
        }
        last = count;
        DoLog(QStringLiteral("发现 %1 个班级排课未完成").arg(count));
        ClearLessonPriorities();
        ClearClasses();
        for (int32_t c : unfinished)
            AddClass(c);
        ++pass;
    } while (pass <= maxRetry);
    if (cancelled) {
        DoLog(QStringLiteral("排课已取消，课表未保存"));
        Log(QStringLiteral("● 排课已取消，课表未保存。"));
    } else if (report) {
        ReportResult();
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
    job->ClearClasses();
    job->AddClass(classId);
    job->SetAllRuleSwitches(true);
    job->LastAmFirstPmConsecutive = false;
    job->DailyDuplicateCourse = false;
    job->EarlyFirstConsecutive = false;
    job->MorningSelfStudyEnabled = true;
    job->RegularEnabled = true;
    job->EveningSelfStudyEnabled = true;
    job->Execute(fixedTake);
    return true;
}

void TAutoScheduler::VisitClasses(engine::TIndividual &, TQMemTable *classDataSet)
{
    if (!classDataSet || !classDataSet->Active())
        return;
    const auto mark = classDataSet->GetBookmark();
    for (int i = 0; i < RuleStore.GetClassCount(); ++i) {
        int32_t classId = 0;
        RuleStore.GetClassIdByIndex(i, classId);
    }
    if (mark && classDataSet->BookmarkValid(mark))
        classDataSet->GotoBookmark(mark);
}

std::map<int, int> TAutoScheduler::ImpossibleShortfall() const
{
    std::map<int, int> out;
    for (const engine::TPlanShortfall &s : Shortfalls)
        if (s.Missing() > 0)
            out[s.LessonId] += s.Missing();
    return out;
}

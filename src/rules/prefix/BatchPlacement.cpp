/*
 * Turns a list of chosen lessons into fixed rows at one weekday and period. The core judges the
 * lessons in list order, the accepted ones are queued as check records on one request, and
 * RunTimetableBatch sends them together. A refused lesson only adds its line to the outcome, so it
 * does not hold back the others.
 */
#include "rules/prefix/BatchPlacement.h"

#include "core/remote/RemoteApi.h"
#include "grids/schedule/ScheduleCore.h"
#include "rules/prefix/FixedTimetableWrites.h"

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

QStringList BatchPlacementChecks(int weeklyId, int periodId, bool anyTicked)
{
    QStringList lines;
    if (weeklyId < 1)
        lines << S("请先选择工作日，当前操作被取消");
    if (periodId < 1)
        lines << S("请先选择节次，当前操作被取消");
    if (!anyTicked)
        lines << S("请勾选班级课程，当前操作被取消");
    return lines;
}

TToolOutcome PlaceLessonsAtSlot(TScheduleCore &core, TRemoteApi &api, const QList<TChosenLesson> &lessons,
                                int periodId, int weeklyId)
{
    TToolOutcome outcome;
    // An empty list or a failed load ends with an empty outcome: no count, no refusal, nothing
    // written.
    if (lessons.isEmpty() || !core.LoadFixedTimetable())
        return outcome;
    api.ResetRequest();
    for (const TChosenLesson &l : lessons) {
        QString reason;
        if (!core.PlaceLesson(l.ClassHoursId, periodId, weeklyId, reason)) {
            if (reason.isEmpty())
                reason = S("课时或节次已不存在");
            outcome.Refusals << S("请%1 %2 %3【%4】，当前操作被取消")
                                    .arg(l.ClassName, l.TeacherName, l.CourseName, reason);
            continue;
        }
        const QString match = TimetableMatch(1, l.ClassId, periodId, weeklyId);
        // The match names class, period and weekday but not the lesson, so the batch holds at most
        // one record per class here.
        if (api.MarkKeyOnce(match)) {
            api.AddGroup(S("course.timetable"));
            api.AddCheck(match, true);
            api.SetDataInt(S("schedule_type"), 1);
            api.SetDataInt(S("class_id"), l.ClassId);
            api.SetDataInt(S("section_period_id"), periodId);
            api.SetDataInt(S("weekly_id"), weeklyId);
            api.SetDataInt(S("class_hours_id"), l.ClassHoursId);
            api.SetDataInt(S("is_locked"), 0);
            api.SetDataInt(S("sequence"), 0);
        }
        // Counted before the batch runs; Written tells whether the rows were stored.
        ++outcome.Count;
    }
    RunTimetableBatch(api, outcome);
    return outcome;
}

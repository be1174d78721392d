#include "engine/job/RunWeekCheck.h"

#include "core/audit/WeekGate.h"
#include "core/client/DBClient.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/TimetableWriter.h"

#include <QStringList>

#include <vector>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Every scheduled cell of the classes as the run wrote them; on the job's
// thread, inside its transaction. False when the read failed.
bool ReadRunWeek(const QList<int> &classes, std::vector<TTimetableRow> &rows)
{
    rows.clear();
    // This thread's own request object: the caller's belongs to its thread.
    TRemoteApi api;
    TQMemTable table;
    QString msg;
    QStringList ids;
    for (int id : classes)
        ids << QString::number(id);
    DBGetData(table, S("course.timetable"),
              S("schedule_type = 2 and class_id in (%1)").arg(ids.join(QLatin1Char(','))),
              S("class_id,section_period_id,weekly_id,class_hours_id"), msg, false, api.ConnectApi);
    if (!msg.isEmpty())
        return false;
    for (int r = 0; r < table.RecordCount(); ++r)
        rows.push_back({IntAt(table, r, S("class_id")), IntAt(table, r, S("section_period_id")),
                        IntAt(table, r, S("weekly_id")), IntAt(table, r, S("class_hours_id"))});
    return true;
}

} // namespace

TWeekRunOutcome RunAskingWeek(TRemoteApi &api, TAutoScheduler &job, const TScheduleRequest &request,
                              const QList<int> &classes, const std::function<int()> &run)
{
    TWeekRunOutcome outcome;
    job.SetRequest(request);
    std::vector<TTimetableRow> held;
    bool read = false;
    job.HoldRefusedWeek = true;
    job.BeforeCommit = [&] {
        read = ReadRunWeek(classes, held);
        return true;
    };
    outcome.Result = run();
    job.BeforeCommit = nullptr;
    job.HoldRefusedWeek = false;
    if (job.WeekRefused().isEmpty()) {
        outcome.Stands = true;
        return outcome;
    }
    if (!read || held.empty()) {
        outcome.Error = S("排课结果保存前未能读取课表，课表未保存。");
        return outcome;
    }
    // The run's own decisions stay approved; the rest is the gate's question.
    const TWeekApproval approval(job.WeekApproved());
    QString msg;
    outcome.Stands = SaveTimetableRows(api, held, 2, {}, &msg);
    if (!outcome.Stands)
        outcome.Error = msg;
    return outcome;
}

#include "engine/job/RunOrdersCheck.h"

#include "core/client/DBClient.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/AutoScheduler.h"

#include <QStringList>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

bool TRunOrdersCheck::Prepare(TRemoteApi &api, TAutoScheduler &job, const QList<int> &classes,
                              const TDatedOrders &named)
{
    FClasses = classes;
    FNamed = named;
    FFound = TOrdersInWay();
    FRows.clear();
    FHeld = false;
    FError.clear();
    job.BeforeCommit = nullptr;
    if (classes.isEmpty())
        return true;
    if (!LoadWeekCells(api, classes, FBefore))
        return false;
    job.BeforeCommit = [this] { return CheckWritten(); };
    return true;
}

bool TRunOrdersCheck::CheckWritten()
{
    // This thread's own request object: the caller's belongs to its thread.
    TRemoteApi api;
    TWeekCells after;
    QList<TLessonAt> leaving, arriving;
    // A failed read keeps the week back too: say so rather than let the
    // run's log stand for a written week.
    const QString readFailed = S("排课结果写入前未能读取临时调课或代课，课表未保存。");
    if (!LoadWeekCells(api, FClasses, after)) {
        FError = readFailed;
        return false;
    }
    WeekChanges(FBefore, after, leaving, arriving);
    TOrdersInWay found;
    if (!FindOrdersInWay(api, {}, arriving, found)) {
        FError = readFailed;
        return false;
    }
    found.Met = found.Met.Without(FNamed);
    if (found.Met.IsEmpty())
        return true;
    // Every scheduled cell of the classes, as the run wrote them.
    TQMemTable rows;
    QString msg;
    QStringList ids;
    for (int id : FClasses)
        ids << QString::number(id);
    DBGetData(rows, S("course.timetable"),
              S("schedule_type = 2 and class_id in (%1)").arg(ids.join(QLatin1Char(','))),
              S("class_id,section_period_id,weekly_id,class_hours_id"), msg, true, api.ConnectApi);
    if (!msg.isEmpty()) {
        FError = readFailed;
        return false;
    }
    for (int r = 0; r < rows.RecordCount(); ++r)
        FRows.push_back({IntAt(rows, r, S("class_id")), IntAt(rows, r, S("section_period_id")),
                         IntAt(rows, r, S("weekly_id")), IntAt(rows, r, S("class_hours_id"))});
    FFound = found;
    FHeld = !FRows.empty();
    return false;
}

bool TRunOrdersCheck::Settle(TRemoteApi &api)
{
    if (!FError.isEmpty())
        return false;
    if (!FHeld)
        return true;
    FHeld = false;
    if (!ConfirmOrdersInWay(FFound, QString()))
        return false;
    QString msg;
    // The week the run made, in place of the classes' rows.
    return SaveTimetableRows(api, FRows, 2, {}, &msg);
}

TOrdersRunOutcome RunKeepingOrders(TRemoteApi &api, TAutoScheduler &job, const TScheduleRequest &request,
                                   const QList<int> &classes, const TDatedOrders &named,
                                   const std::function<int()> &run)
{
    TOrdersRunOutcome outcome;
    job.SetRequest(request);
    // The week the run writes is checked against the orders before it is kept.
    TRunOrdersCheck orders;
    if (!orders.Prepare(api, job, classes, named))
        return outcome;
    outcome.Ran = true;
    outcome.Result = run();
    job.BeforeCommit = nullptr;
    outcome.Stands = orders.Settle(api);
    outcome.Error = orders.Error();
    return outcome;
}

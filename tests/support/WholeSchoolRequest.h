#pragma once
// The request of the whole scheduling job as the auto-schedule window starts
// it: every active class that is not locked, every rule switch on, all
// period types, the fixed take. Shared by the tests and the scheduling bench.
#include "core/db/UniConnection.h"
#include "engine/job/ScheduleRequest.h"

// `solverLog`: the exact stage's figures in the log, which some tests and
// the bench's --log read. False when the classes could not be read.
inline bool WholeSchoolRequest(TUniConnection &con, TScheduleRequest &request, bool solverLog, QString &msg)
{
    request = TScheduleRequest();
    request.Options.SetAllRuleSwitches(true);
    request.Options.MorningSelfStudyEnabled = request.Options.RegularEnabled =
        request.Options.EveningSelfStudyEnabled = true;
    request.Options.UnscheduledLog = solverLog;
    TSqlRows classes;
    if (!con.QueryRows(
            QStringLiteral("select id from school_class where active=1 and is_locked=0 order by sequence,id"),
            classes, &msg))
        return false;
    for (const QVariantList &r : classes.Rows)
        request.AddClass(r.value(0).toInt());
    request.FixedTake = true;
    return true;
}

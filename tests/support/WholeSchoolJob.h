#pragma once
// The whole scheduling job as the auto-schedule window starts it: every
// active class that is not locked, every rule switch on, all period types;
// seed 0 is the fixed take.
#include "core/db/UniConnection.h"
#include "engine/job/AutoScheduler.h"

#include <gtest/gtest.h>

#include <cstdint>

// The request of that job; `solverLog`: the exact stage's figures in the
// log, which some tests read. False when the classes could not be read.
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

inline void RunWholeSchool(TAutoScheduler &job, TUniConnection &con, uint32_t seed, bool solverLog = false)
{
    TScheduleRequest request;
    QString msg;
    ASSERT_TRUE(WholeSchoolRequest(con, request, solverLog, msg)) << msg.toStdString();
    job.SetRequest(request);
    job.Driver.HasSeed = seed != 0;
    job.Driver.Seed = seed;
    job.Execute();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
}

#pragma once
// The whole scheduling job as the auto-schedule window starts it: every
// active class that is not locked, every rule switch on, all period types;
// seed 0 is the fixed take.
#include "core/db/UniConnection.h"
#include "engine/job/AutoScheduler.h"

#include <gtest/gtest.h>

#include <cstdint>

// `solverLog`: the exact stage's figures in the log, which some tests read.
inline void RunWholeSchool(TAutoScheduler &job, TUniConnection &con, uint32_t seed, bool solverLog = false)
{
    TScheduleRequest request;
    request.Options.SetAllRuleSwitches(true);
    request.Options.MorningSelfStudyEnabled = request.Options.RegularEnabled =
        request.Options.EveningSelfStudyEnabled = true;
    request.Options.UnscheduledLog = solverLog;
    TSqlRows classes;
    QString msg;
    ASSERT_TRUE(con.QueryRows(
        QStringLiteral("select id from school_class where active=1 and is_locked=0 order by sequence,id"),
        classes, &msg))
        << msg.toStdString();
    for (const QVariantList &r : classes.Rows)
        request.AddClass(r.value(0).toInt());
    request.FixedTake = true;
    job.SetRequest(request);
    job.Driver.HasSeed = seed != 0;
    job.Driver.Seed = seed;
    job.Execute();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
}

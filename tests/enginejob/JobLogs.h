#pragma once
// What a scheduling job logs: the lines of the pre-run check alone, or of a
// whole run that saved its week.
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/WholeSchoolJob.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>

// The pre-run check's lines for `request`.
inline QStringList CheckLog(const TScheduleRequest &request)
{
    TAutoScheduler check;
    TStringLogMemo memo;
    check.SetLogMemo(&memo);
    check.SetRequest(request);
    check.CheckBeforeRun();
    return memo.Lines();
}

// `request` run to its end, its week saved; its lines into `log`.
inline void RunLogged(const TScheduleRequest &request, QStringList &log)
{
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.SetRequest(request);
    job.Execute();
    log = memo.Lines();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
}

// RunWholeSchool with its lines into `log`.
inline void RunWholeSchoolLogged(TUniConnection &con, uint32_t seed, QStringList &log)
{
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunWholeSchool(job, con, seed);
    log = memo.Lines();
}

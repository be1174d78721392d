#pragma once
// The whole scheduling job as the auto-schedule window starts it
// (WholeSchoolRequest), run to its end; seed 0 is the fixed take.
#include "engine/job/AutoScheduler.h"
#include "support/WholeSchoolRequest.h"

#include <gtest/gtest.h>

#include <cstdint>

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

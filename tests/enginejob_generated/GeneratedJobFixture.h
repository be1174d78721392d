#pragma once
// A project written from a generated school, and the whole job run on it:
// the fixture of the generated-school job tests.
#include "support/ProjectFixture.h"

#include "engine/job/AutoScheduler.h"

class GeneratedJobFixture : public ProjectFixture
{
protected:
    // The whole job on every class of the project, under the fixed take or
    // from `seed` (0: the fixed take).
    void RunJob(uint32_t seed, TAutoScheduler &job)
    {
        TScheduleRequest request;
        request.Options.SetAllRuleSwitches(true);
        request.Options.MorningSelfStudyEnabled = request.Options.RegularEnabled =
            request.Options.EveningSelfStudyEnabled = true;
        // the solver's figures in the log, which some tests read
        request.Options.UnscheduledLog = true;
        for (const QVariantList &r : rows(QStringLiteral(
                 "select id from school_class where active=1 and is_locked=0 order by sequence,id")))
            request.AddClass(r.value(0).toInt());
        request.FixedTake = true;
        job.SetRequest(request);
        job.Driver.HasSeed = seed != 0;
        job.Driver.Seed = seed;
        job.Execute();
        ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString() << " in " << sql.toStdString();
        return r.Rows;
    }
};

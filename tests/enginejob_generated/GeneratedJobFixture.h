#pragma once
// A project written from a generated school, and the whole job run on it:
// the fixture of the generated-school job tests.
#include "support/ProjectFixture.h"

#include "support/WholeSchoolJob.h"

class GeneratedJobFixture : public ProjectFixture
{
protected:
    // The whole job on every class of the project, under the fixed take or
    // from `seed` (0: the fixed take).
    void RunJob(uint32_t seed, TAutoScheduler &job) { RunWholeSchool(job, con(), seed, true); }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString() << " in " << sql.toStdString();
        return r.Rows;
    }
};

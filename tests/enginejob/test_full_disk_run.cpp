// A run that cannot save its week, on a full disk: it ends failed, says so
// in the program's words, never tells a success, and the stored week stays
// as it was.
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/FullDisk.h"

#include <QCryptographicHash>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

class FullDiskRun : public SchoolFixture
{
protected:
    QByteArray weekDigest()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QVariantList &r : rows(S("select * from course_timetable order by id")))
            for (const QVariant &v : r)
                h.addData(v.toString().toUtf8() + '\x1f');
        return h.result();
    }
};

TEST_F(FullDiskRun, ARunThatCannotSaveEndsFailedInChineseAndNeverSaysSuccess)
{
    addSmallSchool();
    // Full before the run, its first write fails; full just before the
    // commit, the writes are held in memory and the commit fails.
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "the commit" : "a write");
        TDatabaseOnSmallDisk disk(con());
        if (!disk.Ready())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        const QByteArray before = weekDigest();
        TStringLogMemo memo;
        QStringList said;
        TAutoScheduler job;
        job.SetRequest(twoClassRequest());
        job.SetLogMemo(&memo);
        job.OnLog = [&said](const QString &t) { said << t; };
        if (atCommit)
            job.BeforeCommit = [&disk] {
                disk.Fill();
                return true;
            };
        else
            disk.Fill();
        job.Execute();
        const QString log = memo.Lines().join(QLatin1Char('\n'));
        EXPECT_EQ(job.FailureMessage, S("保存课表失败：磁盘空间不足，排课未完成，课表未改动"))
            << log.toStdString();
        EXPECT_TRUE(memo.Lines().contains(S("● 保存课表失败：磁盘空间不足，排课未完成，课表未改动。")))
            << log.toStdString();
        EXPECT_FALSE(log.contains(S("排课成功"))) << log.toStdString();
        EXPECT_FALSE(said.join(QLatin1Char('\n')).contains(S("排课成功")));
        EXPECT_FALSE(log.contains(S("disk"), Qt::CaseInsensitive)) << log.toStdString();
        EXPECT_FALSE(log.contains(S("COMMIT"))) << log.toStdString();
        EXPECT_EQ(weekDigest(), before);
    }
}

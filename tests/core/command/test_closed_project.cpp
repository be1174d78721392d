// After a project is closed, requests are refused with a clear message and
// the file stays closed: only an open (the login's) opens it again.
#include "support/ProjectFixture.h"

#include "core/client/DBClient.h"

#include <thread>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

using ClosedProject = ProjectFixture;

TEST_F(ClosedProject, RequestsAfterCloseAreRefusedAndNeverReopenTheFile)
{
    addSchool();
    dc->CloseProjectDatabase(1);
    ASSERT_FALSE(con().Connected());

    // A read and a command, on this thread and on a worker.
    auto read = [](QString &msg) {
        TQMemTable t;
        DBGetData(t, S("course.course"), S("1=1"), S("id,name"), msg, false);
        return t.Active() && t.RecordCount() > 0;
    };
    auto write = [](QString &msg) {
        TQMsgPack rq = command();
        rq.SetInteger(S("TotalGroup"), 1);
        rq.SetString(S("Group1.modename"), S("course.course"));
        rq.SetString(S("Group1.method"), S("cmd.insert"));
        rq.SetString(S("Group1.data.name"), S("英语"));
        TQMsgPack rs = call(rq);
        msg = rs.ResultMsg();
        return rs.ResultOk();
    };
    QString readMsg, writeMsg, workerMsg;
    EXPECT_FALSE(read(readMsg));
    EXPECT_FALSE(write(writeMsg));
    bool workerOk = true;
    std::thread worker([&] { workerOk = write(workerMsg); });
    worker.join();
    EXPECT_FALSE(workerOk);
    for (const QString &m : {readMsg, writeMsg, workerMsg})
        EXPECT_TRUE(m.contains(TUniConnection::ClosedText())) << m.toStdString();
    EXPECT_FALSE(con().Connected());

    // Not held: another program may take the file exclusively meanwhile.
    {
        TUniConnection other;
        TDBControl::ConfigureProjectConnection(other, path);
        QString msg;
        ASSERT_TRUE(other.Connect(&msg)) << msg.toStdString();
        TSqlRows rows;
        ASSERT_TRUE(other.QueryRows(S("select count(*) from course_course where name='英语'"), rows, &msg));
        EXPECT_EQ(rows.Rows.value(0).value(0).toInt(), 0);
        other.Disconnect();
    }

    // The login's open brings the project back.
    QString msg;
    ASSERT_TRUE(dc->OpenProjectDatabase(path, 1, msg)) << msg.toStdString();
    EXPECT_TRUE(read(readMsg)) << readMsg.toStdString();
    EXPECT_TRUE(write(writeMsg)) << writeMsg.toStdString();
    EXPECT_EQ(count(S("course_course"), S("name='英语'")), 1);
}

// Remote mode of the data centre: open, calls, the retry after a failure and
// the heartbeat, against a real TCP server.
#include "TestServer.h"

#include "core/api/ApiRegistry.h"
#include "core/client/DBClient.h"
#include "core/net/RemoteServer.h"
#include "core/service/DBControl.h"
#include "core/service/RemoteClients.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace
{
const QString Host = QStringLiteral("127.0.0.1");
const QString Login = QStringLiteral("asLogin");

// Builds one reply for the test server: the document as framed bytes, and whether the server hangs
// up after it. The default keeps the connection, so the next call can reuse it.
TServerReply answer(const TQMsgPack &doc, bool close = false)
{
    return {TTestServer::Frame(doc), close};
}

// A successful answer that carries the called function's name back, so a test can tell that the
// reply belongs to its own call.
TQMsgPack ok(const QString &echo)
{
    TQMsgPack a;
    a.SetResult(true);
    a.SetString(QStringLiteral("__result.echo"), echo);
    return a;
}

class RemoteMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dc = std::make_unique<TDBControl>();
        InstallRemoteClients(*dc);
        ASSERT_FALSE(dc->RemoteMode()); // nothing in the program switches it on
        dc->SetRemoteModeForTests(true);
        // The second value is the read timeout in milliseconds. Three seconds each keep a broken
        // test from hanging for long.
        dc->RemoteClients()->SetTimeouts(3000, 3000);
    }

    // Opens through the program's own entry point on the port the fixture's server listens on.
    // When the open fails, msg holds the reason.
    bool open(QString &msg)
    {
        return DBCommonOpen(Host, QStringLiteral("u"), QStringLiteral("p"), {}, {}, {}, server.Port(), msg);
    }
    // Sends one request the way program code does, through CallApi by API name. It touches no
    // fixture member, so it also works after a test has replaced dc.
    static TQMsgPack execute(const QString &funname)
    {
        TQMsgPack rq, rs;
        rq.SetString(QStringLiteral("exetype"), QStringLiteral("asExecute"));
        rq.SetInteger(QStringLiteral("connectapi"), 1);
        rq.SetString(QStringLiteral("cmd.funname"), funname);
        CallApi(QStringLiteral("asDBCommonAPI"), rq, rs);
        return rs;
    }
    // Waits (serving posted events) until the server saw funname.
    bool waitFor(const QString &funname, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (server.Funnames().contains(funname))
                return true;
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return false;
    }

    // Declared before dc, and members are destroyed in reverse order, so the data centre and its
    // clients go away while the server still exists.
    TTestServer server;
    std::unique_ptr<TDBControl> dc;
};
} // namespace

TEST_F(RemoteMode, OpenThenCallsGoToTheServer)
{
    // The reply function must be in place before open(), because the login is already a request to
    // this server.
    server.SetReply([](const TQMsgPack &rq) {
        const QString f = rq.AsString(QStringLiteral("cmd.funname"));
        return answer(f == Login ? TTestServer::LoginAnswer(true) : ok(f));
    });
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    EXPECT_TRUE(dc->RemoteClients()->HeartbeatRunning());
    const TQMsgPack rs = execute(QStringLiteral("asCQRSResult"));
    EXPECT_TRUE(rs.ResultOk());
    EXPECT_EQ(rs.AsString(QStringLiteral("__result.echo")), QStringLiteral("asCQRSResult"));
    // The exact list also shows that one login serves the call and that nothing else was sent in
    // between.
    EXPECT_EQ(server.Funnames(), (QStringList{Login, QStringLiteral("asCQRSResult")}));
}

TEST_F(RemoteMode, FailedOpenAnswersTheReason)
{
    server.SetReply([](const TQMsgPack &) { return answer(TTestServer::LoginAnswer(false)); });
    QString msg;
    EXPECT_FALSE(open(msg));
    EXPECT_EQ(msg, QStringLiteral("登录失败"));
    EXPECT_FALSE(dc->RemoteClients()->HeartbeatRunning());

    // The server is running, but this open goes to port 1, so it fails at connecting and not at
    // the login. The text must differ from the refusal above.
    EXPECT_FALSE(DBCommonOpen(Host, QStringLiteral("u"), QStringLiteral("p"), {}, {}, {}, 1, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("建立连接失败"))) << msg.toStdString();
}

// A data centre in remote mode without its clients attached reaches no
// server: a call answers a failure, not an empty success.
TEST_F(RemoteMode, WithoutClientsACallAnswersAFailure)
{
    // Destroys the first data centre before the next is built. Assigning directly would construct
    // the second one while the first still existed.
    dc.reset();
    dc = std::make_unique<TDBControl>();
    dc->SetRemoteModeForTests(true);
    EXPECT_EQ(dc->RemoteClients(), nullptr);
    const TQMsgPack rs = execute(QStringLiteral("asGetData"));
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("连接失败"));
    // Not even a login may have arrived.
    EXPECT_TRUE(server.Funnames().isEmpty());
}

TEST_F(RemoteMode, RetryReconnectsAndLogsInAgain)
{
    // Atomic because the reply function runs on the server's thread. It counts calls other than
    // logins: 0 is cut off, 1 is answered.
    std::atomic<int> calls{0};
    server.SetReply([&](const TQMsgPack &rq) {
        const QString f = rq.AsString(QStringLiteral("cmd.funname"));
        if (f == Login)
            return answer(TTestServer::LoginAnswer(true));
        // The first call loses its connection without an answer.
        if (calls++ == 0)
            return TServerReply{{}, true};
        return answer(ok(f));
    });
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    const TQMsgPack rs = execute(QStringLiteral("asGetData"));
    EXPECT_TRUE(rs.ResultOk());
    EXPECT_EQ(rs.AsString(QStringLiteral("__result.echo")), QStringLiteral("asGetData"));
    // The order of a retry: login, lost call, new login, same call again. Without the second login
    // the new connection would carry a call from a user the server does not know.
    EXPECT_EQ(server.Funnames(),
              (QStringList{Login, QStringLiteral("asGetData"), Login, QStringLiteral("asGetData")}));
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(RemoteMode, SecondFailureBecomesTheAnswer)
{
    server.SetReply([](const TQMsgPack &rq) {
        if (rq.AsString(QStringLiteral("cmd.funname")) == Login)
            return answer(TTestServer::LoginAnswer(true));
        // The two magic bytes are in the wrong order, so the client rejects the header. The server
        // leaves the connection open, which means the break named in the message is the client's
        // own doing.
        return TServerReply{QByteArray("\x0E\x19garbage", 9), false};
    });
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    const TQMsgPack rs = execute(QStringLiteral("asGetData"));
    // A missing result could also read as false, so its presence is checked first.
    ASSERT_TRUE(rs.Exists(QStringLiteral("__result.result")));
    EXPECT_FALSE(rs.AsBoolean(QStringLiteral("__result.result")));
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("API执行错误: 错误的包头数据,断开与服务器的连接"));
    EXPECT_EQ(server.Funnames().count(QStringLiteral("asGetData")), 2); // tried twice, no more
}

TEST_F(RemoteMode, HeartbeatFollowsIdleTimeOnly)
{
    server.SetReply([](const TQMsgPack &rq) {
        const QString f = rq.AsString(QStringLiteral("cmd.funname"));
        return answer(f == Login ? TTestServer::LoginAnswer(true) : ok(f));
    });
    // Set before open(), which starts the heartbeat. The beat is due after 600 ms without a call.
    dc->RemoteClients()->SetHeartbeatTiming(600, 10);
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    // Calls every 50 ms keep the connection busy: no beat.
    QElapsedTimer t;
    t.start();
    // The loop runs 1000 ms, longer than the 600 ms idle time, so a beat that ignored the calls
    // would show up in the list.
    while (t.elapsed() < 1000) {
        execute(QStringLiteral("asGetData"));
        QThread::msleep(50);
    }
    EXPECT_FALSE(server.Funnames().contains(QStringLiteral("asExecuteHeart")));
    // Idle: the beat comes.
    ASSERT_TRUE(waitFor(QStringLiteral("asExecuteHeart"), 5000));
    // No call was made after the loop, so the last request can only be a beat.
    const TQMsgPack beat = server.Requests().constLast();
    EXPECT_EQ(beat.AsString(QStringLiteral("exetype")), QStringLiteral("asExecute"));
    EXPECT_EQ(beat.AsInteger(QStringLiteral("connectapi")), 1);

    dc->RemoteClients()->StopHeartbeat();
    EXPECT_FALSE(dc->RemoteClients()->HeartbeatRunning());
}

TEST_F(RemoteMode, ClosingDoesNotWaitForASilentServer)
{
    server.SetReply([](const TQMsgPack &rq) {
        if (rq.AsString(QStringLiteral("cmd.funname")) == Login)
            return answer(TTestServer::LoginAnswer(true));
        return TServerReply{}; // the beat is never answered
    });
    // The read timeout is 20 seconds, far above the 2 seconds allowed below. A close that waited
    // for the pending read would fail the test.
    dc->RemoteClients()->SetTimeouts(3000, 20000);
    dc->RemoteClients()->SetHeartbeatTiming(50, 10);
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    // Makes sure a beat has reached the server and is waiting for its answer when dc is destroyed.
    ASSERT_TRUE(waitFor(QStringLiteral("asExecuteHeart"), 5000));
    QElapsedTimer t;
    t.start();
    dc.reset();
    EXPECT_LT(t.elapsed(), 2000);
}

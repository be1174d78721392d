// The remote data server client against a real TCP server on its own thread.
#include "TestServer.h"

#include "core/db/UserInfo.h"
#include "core/net/CompressTools.h"
#include "core/net/NetError.h"
#include "core/net/RemoteServer.h"

#include "core/net/FrameParser.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <random>

namespace
{
const QString Host = QStringLiteral("127.0.0.1");

TServerReply answer(const TQMsgPack &doc, bool close = false)
{
    return {TTestServer::Frame(doc), close};
}

// A server that accepts the login and answers other calls with reply().
void serve(TTestServer &server, std::function<TServerReply(const TQMsgPack &)> reply)
{
    // The function is captured by value because the server keeps calling it after serve() has
    // returned. Whatever the caller's own lambda captures by reference must still outlive the
    // server's use of it.
    server.SetReply([reply](const TQMsgPack &rq) {
        if (rq.AsString(QStringLiteral("cmd.funname")) == QLatin1String("asLogin"))
            return answer(TTestServer::LoginAnswer(true));
        return reply(rq);
    });
}

// Every text argument is different, so two swapped parameters would show in the login request. The
// name is not ASCII and the password has a space and a dollar sign, which must arrive unchanged.
bool connectTo(TRemoteServer &client, const TTestServer &server, QString &error)
{
    return client.Connect(Host, QStringLiteral("张三"), QStringLiteral("pa ss$"), QStringLiteral("boss"),
                          QStringLiteral("A1B2"), QStringLiteral("9x7"), server.Port(), error);
}

// Makes one call and turns the exception into text. On success error is left as it was, and
// without an error pointer the failure is dropped, so the caller has to look at the document.
TQMsgPack call(TRemoteServer &client, const QString &funname, QString *error = nullptr)
{
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.funname"), funname);
    // A marker placed in the response beforehand: it is gone after a good answer and still there
    // after a failed call.
    rs.SetString(QStringLiteral("before"), QStringLiteral("kept"));
    try {
        client.Call(rq, rs);
    } catch (const ERemoteError &e) {
        if (error)
            *error = e.Message();
    }
    return rs;
}
} // namespace

TEST(RemoteServer, LoginSendsItsKeysAndFillsTheUser)
{
    TTestServer server;
    server.SetReply([](const TQMsgPack &) { return answer(TTestServer::LoginAnswer(true)); });
    TRemoteServer client;
    // UserInfo() is shared by the whole process. Clearing it first means the values checked below
    // come from this login.
    UserInfo() = TUserInfo{};
    QString error;
    ASSERT_TRUE(connectTo(client, server, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(client.IsConnected());

    // value(0) gives an empty document if no request arrived, so the checks below fail by key
    // instead of reading past the end of the list.
    const TQMsgPack rq = server.Requests().value(0);
    const std::pair<const char *, QString> keys[] = {
        {"cmd.funname", QStringLiteral("asLogin")}, {"cmd.username", QStringLiteral("张三")},
        {"cmd.password", QStringLiteral("pa ss$")}, {"cmd.authuser", QStringLiteral("boss")},
        {"cmd.authcode", QStringLiteral("A1B2")},   {"cmd.captcha", QStringLiteral("9x7")},
        {"cmd.device_type", QStringLiteral("pc")},  {"cmd.usertype", QStringLiteral("user")},
    };
    for (const auto &[k, v] : keys) {
        // The type is checked apart from the value. A missing key counts as Null and fails here
        // under its own name.
        EXPECT_EQ(rq.ItemByPath(QString::fromLatin1(k)) ? rq.ItemByPath(QString::fromLatin1(k))->DataType()
                                                        : TQMsgPackType::Null,
                  TQMsgPackType::String)
            << k;
        EXPECT_EQ(rq.AsString(QString::fromLatin1(k)), v) << k;
    }
    // The address may be empty on some machines, so the key must exist even when its text is
    // blank.
    ASSERT_TRUE(rq.Exists(QStringLiteral("cmd.mac_adr")));
    EXPECT_EQ(rq.AsString(QStringLiteral("cmd.mac_adr")), TRemoteServer::GetMacAddress());

    const TUserInfo &u = UserInfo();
    EXPECT_EQ(u.id, 7);
    EXPECT_EQ(u.group_id, 3);
    EXPECT_EQ(u.company_id, 11);
    EXPECT_EQ(u.partner_id, 12);
    EXPECT_EQ(u.is_inherit, 1);
    EXPECT_EQ(u.partner_type, QStringLiteral("school"));
    EXPECT_EQ(u.partner_name, QStringLiteral("实验中学"));
}

TEST(RemoteServer, RefusedLoginCarriesTheServersTextOrTheDefault)
{
    // An empty server text must produce the default message, and any other text is passed on
    // unchanged.
    const struct {
        QString serverMsg, expected;
    } cases[] = {
        {QString(), QStringLiteral("登录失败")},
        {QStringLiteral("授权码错误"), QStringLiteral("授权码错误")},
    };
    for (const auto &c : cases) {
        TTestServer server;
        server.SetReply(
            [&](const TQMsgPack &) { return answer(TTestServer::LoginAnswer(false, c.serverMsg)); });
        TRemoteServer client;
        QString error;
        EXPECT_FALSE(connectTo(client, server, error));
        EXPECT_EQ(error, c.expected);
        // The reason stays readable on the client after Connect has returned.
        EXPECT_EQ(client.LastMessage(), c.expected);
    }
}

TEST(RemoteServer, MacAddressIsSixUpperCaseBytesOrEmpty)
{
    const QString mac = TRemoteServer::GetMacAddress();
    if (!mac.isEmpty()) {
        // Five pairs with a dash and a last pair without one: 5 * 3 + 2 = 17 characters.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch())
            << mac.toStdString();
    }
}

TEST(RemoteServer, CallRoundTrip)
{
    TTestServer server;
    serve(server, [](const TQMsgPack &rq) {
        TQMsgPack a;
        a.SetResult(true);
        a.SetString(QStringLiteral("__result.echo"), rq.AsString(QStringLiteral("cmd.funname")));
        a.SetBytes(QStringLiteral("__result.data"), QByteArray(300000, 'r')); // several pieces each way
        return answer(a);
    });
    TRemoteServer client;
    QString error;
    ASSERT_TRUE(connectTo(client, server, error)) << error.toStdString();
    // Three calls in a row with different names: an answer left over from the previous call would
    // carry the wrong echo.
    for (int i = 0; i < 3; ++i) {
        const TQMsgPack rs = call(client, QStringLiteral("asGetData%1").arg(i), &error);
        EXPECT_TRUE(rs.ResultOk());
        EXPECT_EQ(rs.AsString(QStringLiteral("__result.echo")), QStringLiteral("asGetData%1").arg(i));
        EXPECT_EQ(rs.AsBytes(QStringLiteral("__result.data")).size(), 300000);
        EXPECT_FALSE(rs.Exists(QStringLiteral("before"))); // the answer replaces the document
    }
    // The login and all three calls shared one connection.
    EXPECT_EQ(server.Connections(), 1);
}

TEST(RemoteServer, BadRepliesAreClearErrorsAndKeepTheResponse)
{
    // The content is a valid MsgPack map with one entry, k to v, properly compressed, so the
    // checksum is the only thing wrong with this frame.
    QByteArray badSum = TTestServer::RawFrame(TCompressTools::Compress("\x81\xa1k\xa1v"));
    // Byte 2 is the first one after the two magic bytes and belongs to the checksum. Flipping one
    // bit there leaves the magic and the length intact.
    badSum[2] = char(badSum[2] ^ 1);
    // The handmade headers have ten bytes: magic 19 0E, four for the checksum, four for the length
    // with the high byte first. So 01 40 00 01 is 20971521, one more than 20 MiB. Their size is
    // passed explicitly because a plain C string would end at the first zero byte.
    const struct {
        const char *name;
        QByteArray reply;
        bool close;
        QString text;   // part of the message
        // True where the whole frame was read before the error: the stream then stands at the
        // start of the next frame. After a bad header or a cut-off frame that position is lost, so
        // the connection has to go.
        bool staysOpen; // the connection survives the error
    } cases[] = {
        {"another protocol", QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n"), true,
         QStringLiteral("错误的包头数据"), false},
        {"big-endian magic", QByteArray("\x0E\x19\0\0\0\0\0\0\0\0", 10), false,
         QStringLiteral("错误的包头数据"), false},
        {"length top bit", QByteArray("\x19\x0E\0\0\0\0\x80\0\0\0", 10), false,
         QStringLiteral("错误的数据,断开"), false},
        {"maximum + 1", QByteArray("\x19\x0E\0\0\0\0\x01\x40\0\x01", 10), false,
         QStringLiteral("错误的数据,断开"), false},
        {"wrong checksum", badSum, false, QStringLiteral("校验失败"), true},
        {"not zlib", TTestServer::RawFrame("not zlib at all"), false, QStringLiteral("解压数据失败"), true},
        {"zlib, not MsgPack", TTestServer::RawFrame(TCompressTools::Compress("\xc1\xc1\xc1")), false,
         QString(), true},
        {"cut off, then closed", TTestServer::Frame(TTestServer::LoginAnswer(true)).left(12), true,
         QStringLiteral("服务器已断开连接"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestServer server;
        serve(server, [&](const TQMsgPack &) { return TServerReply{c.reply, c.close}; });
        TRemoteServer client;
        client.SetTimeouts(5000, 5000);
        QString error;
        ASSERT_TRUE(connectTo(client, server, error)) << error.toStdString();
        QElapsedTimer t;
        t.start();
        const TQMsgPack rs = call(client, QStringLiteral("asGetData"), &error);
        // Less than the 5000 ms read timeout, so the error came from the bytes or the close and
        // not from waiting.
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_TRUE(error.startsWith(QStringLiteral("API执行错误: "))) << error.toStdString();
        // The MsgPack case has an empty text, which every string contains. For that case only the
        // prefix above is checked.
        EXPECT_TRUE(error.contains(c.text)) << error.toStdString();
        EXPECT_EQ(client.LastMessage(), error);
        EXPECT_EQ(rs.AsString(QStringLiteral("before")), QStringLiteral("kept"));
        // A failed call throws and must not leave a half-filled result in the response.
        EXPECT_FALSE(rs.Exists(QStringLiteral("__result.result")));
        EXPECT_EQ(client.IsConnected(), c.staysOpen);
    }
}

TEST(RemoteServer, SilentServerEndsAtTheReadTimeout)
{
    TTestServer server;
    serve(server, [](const TQMsgPack &) { return TServerReply{}; });
    TRemoteServer client;
    // Only the read timeout is short, so a slow connect cannot be mistaken for the timeout under
    // test.
    client.SetTimeouts(5000, 300);
    QString error;
    ASSERT_TRUE(connectTo(client, server, error)) << error.toStdString();
    QElapsedTimer t;
    t.start();
    call(client, QStringLiteral("asGetData"), &error);
    // The lower limit is a little under 300 ms to allow for timer precision. It proves that the
    // client really waited.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(error.contains(QStringLiteral("超时"))) << error.toStdString();
    EXPECT_FALSE(client.IsConnected()); // a late answer cannot be taken for the next one
}

TEST(RemoteServer, ClosedPortAnswersFalseQuickly)
{
    int port = 0;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of this block, so
        // the port is known but nobody listens on it any more.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TRemoteServer client;
    QString error;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(client.Connect(Host, QStringLiteral("u"), QStringLiteral("p"), {}, {}, {}, port, error));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(error.startsWith(QStringLiteral("与服务器[127.0.0.1:%1]建立连接失败\r\n").arg(port)))
        << error.toStdString();
    // Something must follow the fixed first line, namely the reason for the failure.
    EXPECT_GT(error.size(), QStringLiteral("与服务器[127.0.0.1:%1]建立连接失败\r\n").arg(port).size());
    EXPECT_FALSE(client.IsConnected());

    // A call on a client that never connected fails the same way, not with a hang.
    call(client, QStringLiteral("asGetData"), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("建立连接失败"))) << error.toStdString();
}

TEST(RemoteServer, OversizedRequestIsRefusedBeforeSending)
{
    TTestServer server;
    serve(server, [](const TQMsgPack &) { return answer(TQMsgPack()); });
    TRemoteServer client;
    QString error;
    ASSERT_TRUE(connectTo(client, server, error));
    // Random bytes do not compress: the payload stays above the maximum.
    QByteArray noise(RemoteFrame::MaxPayload + 1000, '\0');
    // A fixed seed gives the same bytes on every run.
    std::mt19937 rng(5);
    for (char &c : noise)
        c = char(rng());
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asUpload"));
    rq.SetBytes(QStringLiteral("cmd.data"), noise);
    try {
        client.Call(rq, rs);
        // Reached only if Call did not throw, in which case the request was let through.
        FAIL() << "sent";
    } catch (const ERemoteError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("数据包太大"))) << e.what();
    }
    // The server saw the login alone, and the zero below means that no part of the large frame
    // reached it either.
    EXPECT_EQ(server.Funnames(), QStringList{QStringLiteral("asLogin")});
    EXPECT_EQ(server.BrokenInputs(), 0);
}

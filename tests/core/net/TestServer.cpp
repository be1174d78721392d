/*
 * Runs a blocking accept, read and answer loop on a thread of its own, so no event loop is needed
 * to serve a client. Bytes pass through the frame parser, are inflated and decoded, recorded as a
 * request, then handed to the reply function. m_lock guards the recorded requests and that
 * function; the port, the counters and the stop flag are atomics.
 */
#include "TestServer.h"

#include "core/net/CompressTools.h"
#include "core/net/CustomCoder.h"
#include "core/net/FrameParser.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

TTestServer::TTestServer()
{
    std::atomic<bool> ready{false};
    m_thread = std::thread([this, &ready] {
        QTcpServer server;
        // Port 0 lets the system pick a free port; it is stored before ready is set, so Port() has
        // its value once the constructor returns.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        ready = true;
        std::unique_ptr<QTcpSocket> socket;
        TFrameParser parser;
        while (!m_stop) {
            // With a client connected this check does not wait, and otherwise it waits 20 ms at
            // most, so an idle loop soon sees m_stop.
            if (server.waitForNewConnection(socket ? 0 : 20) || server.hasPendingConnections()) {
                socket.reset(server.nextPendingConnection());
                // Drops a half-read frame of the previous connection, which would otherwise be
                // joined to the new one's first bytes.
                parser.Reset();
                ++m_connections;
            }
            if (!socket)
                continue;
            if (socket->bytesAvailable() == 0)
                socket->waitForReadyRead(20);
            parser.Feed(socket->readAll());
            QByteArray payload;
            for (;;) {
                const TFrameParser::Status s = parser.Next(payload);
                if (s == TFrameParser::Status::NeedMore)
                    break;
                if (s != TFrameParser::Status::Frame) {
                    ++m_broken;
                    if (parser.Broken())
                        break;
                    continue;
                }
                TQMsgPack request;
                if (!request.TryLoadFromMsgPack(TCompressTools::Decompress(payload))) {
                    ++m_broken;
                    continue;
                }
                TReplyFn fn;
                {
                    std::lock_guard g(m_lock);
                    m_requests << request;
                    // Copied under the lock but called after its release, so the function may
                    // itself use Requests() or SetReply() without deadlock.
                    fn = m_reply;
                }
                const TServerReply r = fn ? fn(request) : TServerReply{};
                if (!r.bytes.isEmpty()) {
                    socket->write(r.bytes);
                    // write() only queues the bytes; with no event loop on this thread they have
                    // to be pushed out here.
                    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) {
                    }
                }
                if (r.close) {
                    socket->disconnectFromHost();
                    if (socket->state() != QAbstractSocket::UnconnectedState)
                        socket->waitForDisconnected(1000);
                    socket.reset();
                    // Leaves the frame loop as well, since a further frame would be answered on a
                    // null socket.
                    break;
                }
            }
            if (socket && socket->state() == QAbstractSocket::UnconnectedState)
                socket.reset();
        }
    });
    while (!ready)
        std::this_thread::yield();
}

TTestServer::~TTestServer()
{
    // Set before the join, or the loop would not end.
    m_stop = true;
    m_thread.join();
}

void TTestServer::SetReply(TReplyFn fn)
{
    std::lock_guard g(m_lock);
    m_reply = std::move(fn);
}

QStringList TTestServer::Funnames() const
{
    std::lock_guard g(m_lock);
    QStringList names;
    for (const TQMsgPack &r : m_requests)
        names << r.AsString(QStringLiteral("cmd.funname"));
    return names;
}

QList<TQMsgPack> TTestServer::Requests() const
{
    std::lock_guard g(m_lock);
    return m_requests;
}

QByteArray TTestServer::Frame(const TQMsgPack &doc)
{
    return RawFrame(TCompressTools::Compress(doc.ToMsgPack()));
}

QByteArray TTestServer::RawFrame(const QByteArray &payload)
{
    return TCustomCoder::EncodeFrame(payload);
}

TQMsgPack TTestServer::LoginAnswer(bool ok, const QString &msg)
{
    TQMsgPack a;
    a.SetResult(ok);
    if (!msg.isEmpty())
        a.SetString(QStringLiteral("__result.msg"), msg);
    if (ok) {
        a.SetInteger(QStringLiteral("__result.id"), 7);
        a.SetInteger(QStringLiteral("__result.group_id"), 3);
        a.SetInteger(QStringLiteral("__result.company_id"), 11);
        a.SetInteger(QStringLiteral("__result.partner_id"), 12);
        a.SetInteger(QStringLiteral("__result.is_inherit"), 1);
        a.SetString(QStringLiteral("__result.partner_type"), QStringLiteral("school"));
        a.SetString(QStringLiteral("__result.partner_name"), QStringLiteral("实验中学"));
    }
    return a;
}

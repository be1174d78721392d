#pragma once
// A remote data server for the tests: listens on 127.0.0.1 on a thread of
// its own, one connection at a time (a new one replaces the old), reads
// frames and answers each request with whatever the test's reply function
// gives: the bytes to send, and whether to close the connection afterwards.
#include "core/api/QMsgPack.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

struct TServerReply {
    QByteArray bytes; // sent as they are (empty: nothing is sent)
    bool close = false;
};

class TTestServer
{
public:
    using TReplyFn = std::function<TServerReply(const TQMsgPack &request)>;

    TTestServer();
    ~TTestServer();

    int Port() const { return m_port; }
    void SetReply(TReplyFn fn);
    // The cmd.funname of every request received, in order.
    QStringList Funnames() const;
    QList<TQMsgPack> Requests() const;
    int Connections() const { return m_connections; }
    // Raw bytes that arrived but did not form a request.
    int BrokenInputs() const { return m_broken; }

    // A well-formed reply frame carrying the document.
    static QByteArray Frame(const TQMsgPack &doc);
    // A frame around raw payload bytes.
    static QByteArray RawFrame(const QByteArray &payload);
    // The login answer the tests use: accepted with user fields, or refused.
    static TQMsgPack LoginAnswer(bool ok, const QString &msg = QString());

private:
    void run();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_port{0};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_broken{0};
    mutable std::mutex m_lock;
    TReplyFn m_reply;
    QList<TQMsgPack> m_requests;
};

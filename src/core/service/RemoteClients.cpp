/*
 * Answers the data centre's remote requests through two server clients and sends a heartbeat when
 * no exchange has taken place for a while. Serve sorts requests by exetype: a successful open
 * starts the heartbeat thread, and an execute logs in again first if its client has lost the
 * connection. The idle clock is shared by the request path and the heartbeat thread, so it is
 * touched and read under m_clockLock.
 */
#include "core/service/RemoteClients.h"

#include "core/api/QMsgPack.h"
#include "core/net/NetError.h"
#include "core/net/RemoteServer.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"

#include <QThread>

namespace
{
QString key(const char *k)
{
    return QString::fromLatin1(k);
}
const QString HeartName = QStringLiteral("asExecuteHeart");
} // namespace

TRemoteClients::TRemoteClients(TDBControl &control)
    : m_control(control), m_client1(std::make_unique<TRemoteServer>()),
      m_client2(std::make_unique<TRemoteServer>())
{
    // elapsed() has no defined result on a timer that was not started, so the clock runs from the
    // outset.
    m_lastExchange.start();
    m_heartbeat.OnExecute = [this] { HeartbeatLoop(); };
    control.SetRemoteCall(
        [this](int api, TQMsgPack &request, TQMsgPack &response) { Serve(api, request, response); });
}

void InstallRemoteClients(TDBControl &control)
{
    control.AttachRemoteClients(std::make_shared<TRemoteClients>(control));
}

TRemoteClients::~TRemoteClients()
{
    // A beat waiting on a silent server must not hold up the program's end.
    m_client1->Abort();
    m_client2->Abort();
    StopHeartbeat();
}

TRemoteServer &TRemoteClients::Client(int connectapi)
{
    return connectapi == 2 ? *m_client2 : *m_client1;
}

void TRemoteClients::SetHeartbeatTiming(int idleMs, int tickMs)
{
    m_idleMs = idleMs;
    // A tick of 0 would skip the sleep in HeartbeatLoop and make it spin without a pause.
    m_tickMs = std::max(1, tickMs);
}

void TRemoteClients::SetTimeouts(int connectMs, int readMs)
{
    m_client1->SetTimeouts(connectMs, readMs);
    m_client2->SetTimeouts(connectMs, readMs);
}

void TRemoteClients::Serve(int connectapi, TQMsgPack &request, TQMsgPack &response)
{
    // A request with another exetype leaves the response untouched.
    const QString exetype = request.AsString(key("exetype"));
    if (exetype == QLatin1String("asOpen"))
        Open(Client(connectapi), request, response);
    else if (exetype == QLatin1String("asExecute"))
        Execute(Client(connectapi), request, response);
}

void TRemoteClients::Open(TRemoteServer &client, TQMsgPack &request, TQMsgPack &response)
{
    QString error;
    const bool ok = client.Connect(request.AsString(key("host")), request.AsString(key("username")),
                                   request.AsString(key("password")), request.AsString(key("authuser")),
                                   request.AsString(key("authcode")), request.AsString(key("captcha")),
                                   request.AsInteger(key("port")), error);
    response.SetResult(ok);
    // A failed login is reported in the response together with its reason, whereas Execute raises
    // its failures.
    if (!ok) {
        response.SetString(key("__result.msg"), error);
        return;
    }
    Touch();
    StartHeartbeat();
}

void TRemoteClients::Execute(TRemoteServer &client, TQMsgPack &request, TQMsgPack &response)
{
    // The heartbeat's own call does not count as traffic here; HeartbeatLoop restarts the clock
    // once the beat is over.
    if (request.AsString(key("cmd.funname")).compare(HeartName, Qt::CaseInsensitive) != 0)
        Touch();
    // After a failure the connection was dropped: the retry logs in again first.
    if (!client.IsConnected() && !client.Reconnect())
        throw ERemoteError(QStringLiteral("API执行错误: ") + client.LastMessage());
    try {
        client.Call(request, response);
    } catch (const ERemoteError &) {
        client.Disconnect();
        throw;
    }
}

void TRemoteClients::StartHeartbeat()
{
    // Cleared before the start, because the loop tests the flag on its first pass and would end at
    // once while it still holds its initial true. A later login finds the thread running and does
    // not start another.
    m_heartbeatStop = false;
    if (!m_heartbeat.IsRunning() && !m_heartbeat.Start())
        ShowMessageBox(ThreadStartFailedText(QStringLiteral("保持与服务器的连接（心跳）")));
}

void TRemoteClients::StopHeartbeat()
{
    // Either flag ends the loop. WaitFor then also waits for a beat under way, which is why the
    // destructor aborts both clients first.
    m_heartbeatStop = true;
    m_heartbeat.SetStop(true);
    m_heartbeat.WaitFor();
}

void TRemoteClients::HeartbeatLoop()
{
    Touch();
    const auto stopped = [this] { return m_heartbeatStop.load() || m_heartbeat.Stop(); };
    while (!stopped()) {
        // With the defaults (91000 ms idle, 1000 ms tick) a beat goes out roughly 91 to 92 s after
        // the last exchange.
        if (IdleMs() >= m_idleMs) {
            SendHeartbeat();
            Touch(); // whether it was answered or not: one beat per idle period
        }
        // Sleep in short steps so that stopping does not wait a whole tick.
        for (int slept = 0; slept < m_tickMs && !stopped(); slept += 20)
            QThread::msleep(std::min(20, m_tickMs - slept));
    }
}

// Goes through the data centre like an ordinary request for slot 1 instead of calling the client
// directly; the reply is dropped.
void TRemoteClients::SendHeartbeat()
{
    TQMsgPack request, response;
    request.SetString(key("exetype"), QStringLiteral("asExecute"));
    request.SetInteger(key("connectapi"), 1);
    request.SetString(key("cmd.funname"), HeartName);
    try {
        m_control.DoDBCommonAPI(request, response);
    } catch (const std::exception &) {
        // A missed beat is not an error of its own: the next call reconnects.
    }
}

void TRemoteClients::Touch()
{
    std::lock_guard g(m_clockLock);
    m_lastExchange.restart();
}

qint64 TRemoteClients::IdleMs() const
{
    std::lock_guard g(m_clockLock);
    return m_lastExchange.elapsed();
}

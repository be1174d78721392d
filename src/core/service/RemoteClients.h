#pragma once
#include "core/task/QwThread.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <mutex>

class TDBControl;
class TQMsgPack;
class TRemoteServer;

// The data centre's two remote data server clients (connection slots 1 and
// 2) and the heartbeat that keeps an idle connection alive. Installed as the
// data centre's remote call: in remote mode an "asOpen" request connects and
// logs in, an "asExecute" request is one exchange with the server.
//
// A failed exchange is raised to the data centre, whose retry calls again:
// a client left without a connection then connects and logs in anew with its
// stored values before the second exchange.
class TRemoteClients
{
public:
    explicit TRemoteClients(TDBControl &control);
    ~TRemoteClients();

    TRemoteClients(const TRemoteClients &) = delete;
    TRemoteClients &operator=(const TRemoteClients &) = delete;

    TRemoteServer &Client(int connectapi); // 2: slot 2; anything else: slot 1

    // The heartbeat goes out after idleMs without another exchange; the
    // loop looks every tickMs. Defaults 91 s and 1 s.
    void SetHeartbeatTiming(int idleMs, int tickMs);
    void StopHeartbeat();
    bool HeartbeatRunning() const { return m_heartbeat.IsRunning(); }
    // Every client's time-outs (defaults 30 s to connect, 60 s to read).
    void SetTimeouts(int connectMs, int readMs);

private:
    void Serve(int connectapi, TQMsgPack &request, TQMsgPack &response);
    void Open(TRemoteServer &client, TQMsgPack &request, TQMsgPack &response);
    void Execute(TRemoteServer &client, TQMsgPack &request, TQMsgPack &response);
    void StartHeartbeat();
    void HeartbeatLoop();
    void SendHeartbeat();
    void Touch();
    qint64 IdleMs() const;

    TDBControl &m_control;
    std::unique_ptr<TRemoteServer> m_client1;
    std::unique_ptr<TRemoteServer> m_client2;

    TQwthread m_heartbeat;
    std::atomic<bool> m_heartbeatStop{true};
    std::atomic<int> m_idleMs{91000};
    std::atomic<int> m_tickMs{1000};
    mutable std::mutex m_clockLock;
    QElapsedTimer m_lastExchange;
};

// Gives the data centre its remote clients (the program does it at start).
void InstallRemoteClients(TDBControl &control);

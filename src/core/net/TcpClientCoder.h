#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QTcpSocket;
class QThread;

// Raw bytes over one TCP connection to the remote data server. The socket
// lives on an I/O thread of its own; every operation may be called from any
// thread and blocks until it is done there, one operation at a time.
// With automatic connection on, a write first connects a closed connection,
// and a failed read or write closes it before raising.
// Failures are raised as ERemoteError.
class TIdTCPClientCoder
{
public:
    explicit TIdTCPClientCoder(bool autoConnect = true);
    ~TIdTCPClientCoder();

    TIdTCPClientCoder(const TIdTCPClientCoder &) = delete;
    TIdTCPClientCoder &operator=(const TIdTCPClientCoder &) = delete;

    void SetHost(const QString &host, int port);
    QString Host() const;
    int Port() const;
    void SetConnectTimeout(int ms) { m_connectTimeout = ms; }
    void SetReadTimeout(int ms) { m_readTimeout = ms; }
    int ConnectTimeout() const { return m_connectTimeout; }
    int ReadTimeout() const { return m_readTimeout; }

    // Closes any connection and connects again; raises "与服务器[%s:%d]建立
    // 连接失败" with the reason on the next line.
    void Connect();
    void Disconnect(); // never raises
    bool Connected();
    // Looks once for pending input without waiting, so that a connection
    // the server closed is noticed; never raises.
    void Poll();

    void WriteBytes(const char *data, qsizetype size);
    // Waits up to the read time-out for input and answers all that arrived
    // (at least one byte).
    QByteArray ReadSome();
    // Drops input that arrived outside an exchange.
    void DiscardPending();
    // Ends a wait in progress within a moment and refuses every later
    // operation; for shutting down. Callable from any thread without waiting.
    void Abort() { m_closing = true; }

private:
    void onIo(const std::function<void()> &work);
    void connectHere();
    void disconnectHere();
    [[noreturn]] void failHere(const QString &message);

    std::mutex m_opLock; // one operation at a time
    mutable std::mutex m_hostLock;
    QString m_host;
    int m_port = 0;
    bool m_autoConnect;
    std::atomic<int> m_connectTimeout{30000};
    std::atomic<int> m_readTimeout{60000};
    std::atomic<bool> m_closing{false};

    std::unique_ptr<QThread> m_thread;
    QObject *m_context = nullptr;   // lives on m_thread
    QTcpSocket *m_socket = nullptr; // lives on m_thread
};

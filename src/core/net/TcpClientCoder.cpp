/*
 * Carries raw bytes over a single TCP socket for callers on different threads. The socket
 * operations take m_opLock and pass their work through onIo to the I/O thread; the caller blocks
 * until the work ends, and an exception raised there is raised again in the caller. The methods
 * ending in Here touch the socket and so must run inside onIo. Host and port have a lock of their
 * own, so setting them does not wait for a transfer, and the atomic m_closing can end a wait whose
 * operation still holds m_opLock.
 */
#include "core/net/TcpClientCoder.h"

#include "core/net/NetError.h"
#include "core/task/QwThread.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTcpSocket>
#include <QThread>

#include <exception>

namespace
{
// Waits are cut into slices so that closing the client is noticed quickly.
constexpr int WaitSlice = 50;
} // namespace

TIdTCPClientCoder::TIdTCPClientCoder(bool autoConnect) : m_autoConnect(autoConnect) {}

TIdTCPClientCoder::~TIdTCPClientCoder()
{
    // Set before m_opLock is taken: a read or write waiting in another thread sees it after its
    // current slice and releases the lock, instead of holding up the destructor for the whole
    // time-out.
    m_closing = true;
    if (!m_thread)
        return; // never connected: no thread was started
    {
        std::lock_guard g(m_opLock);
        // A socket has to be deleted on the thread it lives on, so this happens while that
        // thread's event loop still runs.
        onIo([this] {
            disconnectHere();
            delete m_socket;
            m_socket = nullptr;
        });
    }
    m_thread->quit();
    m_thread->wait();
    // The thread has ended: nothing runs on its objects any more.
    delete m_context;
    m_context = nullptr;
}

void TIdTCPClientCoder::onIo(const std::function<void()> &work)
{
    // The thread starts with the first operation: most clients never connect.
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("remote-io"));
        m_context = new QObject;
        m_context->moveToThread(m_thread.get());
        m_thread->start();
        // Its loop runs until the client closes: not running, it was never made.
        if (!m_thread->isRunning()) {
            delete m_context;
            m_context = nullptr;
            // Null again, so that the next operation tries to start a thread anew.
            m_thread.reset();
            throw ERemoteError(ThreadStartFailedText(QStringLiteral("连接服务器")));
        }
    }
    // A blocking queued call to the thread's own event loop would wait for itself forever, so work
    // that is already there runs directly.
    if (QThread::currentThread() == m_thread.get()) {
        work();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            // Exceptions must not pass through Qt's event loop; this one is kept and rethrown in
            // the caller. Capturing by reference is sound because the caller stays blocked until
            // the work is done.
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void TIdTCPClientCoder::SetHost(const QString &host, int port)
{
    std::lock_guard g(m_hostLock);
    m_host = host;
    m_port = port;
}

QString TIdTCPClientCoder::Host() const
{
    std::lock_guard g(m_hostLock);
    return m_host;
}

int TIdTCPClientCoder::Port() const
{
    std::lock_guard g(m_hostLock);
    return m_port;
}

void TIdTCPClientCoder::Connect()
{
    std::lock_guard g(m_opLock);
    onIo([this] {
        disconnectHere();
        connectHere();
    });
}

void TIdTCPClientCoder::Disconnect()
{
    std::lock_guard g(m_opLock);
    if (!m_thread)
        return;
    onIo([this] { disconnectHere(); });
}

bool TIdTCPClientCoder::Connected()
{
    std::lock_guard g(m_opLock);
    bool up = false;
    if (!m_thread)
        return false;
    onIo([&] { up = m_socket && m_socket->state() == QAbstractSocket::ConnectedState; });
    return up;
}

void TIdTCPClientCoder::Poll()
{
    std::lock_guard g(m_opLock);
    if (!m_thread)
        return;
    onIo([this] {
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->waitForReadyRead(0);
    });
}

void TIdTCPClientCoder::WriteBytes(const char *data, qsizetype size)
{
    std::lock_guard g(m_opLock);
    onIo([&] {
        if (m_autoConnect && (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState))
            connectHere();
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            failHere(QStringLiteral("与服务器的连接已断开"));
        if (m_socket->write(data, size) != size)
            failHere(m_socket->errorString());
        QElapsedTimer t;
        t.start();
        // The write above only queues the bytes. The loop ends when the system has taken them all,
        // which does not yet mean that the server has them. The read time-out limits sending too.
        while (m_socket->bytesToWrite() > 0) {
            if (m_closing)
                failHere(QStringLiteral("连接已关闭"));
            if (t.elapsed() >= m_readTimeout)
                failHere(QStringLiteral("向服务器发送数据超时"));
            // A slice that merely ran out is no failure; other socket errors end the write.
            if (!m_socket->waitForBytesWritten(WaitSlice) &&
                m_socket->error() != QAbstractSocket::SocketTimeoutError)
                failHere(m_socket->errorString());
        }
    });
}

QByteArray TIdTCPClientCoder::ReadSome()
{
    std::lock_guard g(m_opLock);
    QByteArray got;
    onIo([&] {
        // No connecting here: a reply never comes over a connection newer
        // than its request.
        if (!m_socket)
            failHere(QStringLiteral("与服务器的连接已断开"));
        QElapsedTimer t;
        t.start();
        // Buffered bytes are tested before the state, so that data which arrived just before the
        // server closed is still returned.
        while (m_socket->bytesAvailable() == 0) {
            if (m_closing)
                failHere(QStringLiteral("连接已关闭"));
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                failHere(QStringLiteral("服务器已断开连接"));
            if (t.elapsed() >= m_readTimeout)
                failHere(QStringLiteral("等待服务器应答超时(%1秒)").arg(m_readTimeout / 1000.0));
            m_socket->waitForReadyRead(std::min<qint64>(WaitSlice, m_readTimeout - t.elapsed()));
        }
        got = m_socket->readAll();
    });
    return got;
}

void TIdTCPClientCoder::DiscardPending()
{
    std::lock_guard g(m_opLock);
    onIo([this] {
        if (!m_socket)
            return;
        // Fetches what the system already holds into Qt's buffer, so that the readAll below drops
        // that as well.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->waitForReadyRead(0);
        m_socket->readAll();
    });
}

// ---- on the I/O thread -------------------------------------------------------

void TIdTCPClientCoder::connectHere()
{
    if (!m_socket)
        m_socket = new QTcpSocket(m_context);
    const QString host = Host();
    const int port = Port();
    // The reason is evaluated before disconnectHere runs, so it describes the failed attempt and
    // not the closing.
    const auto refuse = [&](const QString &reason) {
        disconnectHere();
        throw ERemoteError(QStringLiteral("与服务器[%1:%2]建立连接失败").arg(host).arg(port) +
                           QStringLiteral("\r\n") + reason);
    };
    if (m_closing)
        refuse(QStringLiteral("连接已关闭"));
    if (host.isEmpty() || port <= 0 || port > 65535)
        refuse(QStringLiteral("服务器地址或端口无效"));
    m_socket->connectToHost(host, quint16(port));
    if (!m_socket->waitForConnected(m_connectTimeout)) {
        refuse(m_socket->error() == QAbstractSocket::SocketTimeoutError
                   ? QStringLiteral("连接超时(%1秒)").arg(m_connectTimeout / 1000.0)
                   : m_socket->errorString());
    }
}

void TIdTCPClientCoder::disconnectHere()
{
    if (!m_socket)
        return;
    m_socket->abort();
}

void TIdTCPClientCoder::failHere(const QString &message)
{
    // Closing gives up the half-done exchange: the next write opens a new connection, where the
    // rest of an old answer cannot turn up.
    if (m_autoConnect)
        disconnectHere();
    throw ERemoteError(message);
}

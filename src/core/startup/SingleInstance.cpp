#include "core/startup/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace
{
const QByteArray kRestore = QByteArrayLiteral("restore\n");
const QByteArray kDone = QByteArrayLiteral("done\n");

QString defaultFolder()
{
    // Per user: the runtime folder is private to the user.
    QString f = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (f.isEmpty())
        f = QDir::tempPath();
    return f;
}
} // namespace

TSingleInstance::TSingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent)
{
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    QDir().mkpath(dir);
    m_socketPath = QDir(dir).filePath(name);
    m_lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
}

TSingleInstance::~TSingleInstance()
{
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(m_socketPath);
    }
    if (m_first)
        m_lock->unlock();
}

bool TSingleInstance::CheckSingleInstance()
{
    if (m_first)
        return true;
    if (!m_lock->tryLock(0)) {
        // Another copy holds the lock: ask it to come to the front. It may
        // still be starting up, so its socket gets a short while to appear.
        SendRestoreRequest();
        return false;
    }
    m_first = true;
    // A socket file left by a crashed copy would block listening.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_socketPath))
        connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::onNewConnection);
    // Without a socket this copy still runs alone; later starts just exit.
    return true;
}

void TSingleInstance::onNewConnection()
{
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s]() {
            while (s->canReadLine()) {
                const QByteArray line = s->readLine(64);
                if (line == kRestore) {
                    emit restoreRequested();
                    s->write(kDone);
                    s->flush();
                }
            }
            if (s->bytesAvailable() > 64) // not one of ours
                s->abort();
        });
    }
}

bool TSingleInstance::SendRestoreRequest(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(kRestore);
            if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
            while (!socket.canReadLine()) {
                if (deadline.hasExpired() ||
                    !socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
                    return false;
            }
            return socket.readLine(64) == kDone;
        }
        QThread::msleep(50);
    }
    return false;
}

// Its meta-object stays in this file, so only programs that use it link the network library.
#include "moc_SingleInstance.cpp"

#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// Makes sure that only one copy of the program runs for a user. The lock
// file stands for the named mutex: it is held for the life of the process
// and released by the system when the process ends, also after a crash (a
// stale lock of a dead process is taken over). The first copy listens on a
// local socket; a later start connects, asks it to come to the front and
// waits for its answer, like a synchronous window message.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: "QXcourseschedule" for the program; folder: where the lock and
    // socket live (empty: the user's runtime folder).
    explicit TSingleInstance(const QString &name = QStringLiteral("QXcourseschedule"),
                             const QString &folder = QString(), QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first copy (it then listens for later starts).
    // Otherwise asks the running copy to come to the front and answers False;
    // the caller then ends with exit code 0.
    bool CheckSingleInstance();

    bool IsFirst() const { return m_first; }
    QString SocketPath() const { return m_socketPath; }

    // Used by a later start: connects to the first copy, sends the restore
    // request and waits up to timeoutMs for its answer. False when nobody
    // answered.
    bool SendRestoreRequest(int timeoutMs = 3000) const;

signals:
    // In the first copy: a later start asked the main window to come to the
    // front. Handlers run before the later start gets its answer.
    void restoreRequested();

private:
    void onNewConnection();

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};

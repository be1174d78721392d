// The built program under a cap on its address space, as `ulimit -v` sets
// it: it starts, logs in and keeps answering a later start (a program that
// can not says "内存不足" and ends); a termination signal ends it.
#include "ProgramSandbox.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{

using namespace ProgramSandbox;
using Sandbox = TSandbox;

// Asks the running copy to come to the front, as a later start does: true
// when its event loop answered within `ms`.
bool Answers(const QString &socketPath, int ms)
{
    QDeadlineTimer deadline(ms);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    socket.write("restore\n");
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    while (!socket.canReadLine())
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    return socket.readLine(64) == "done\n";
}

// One start under the cap (in KB, as ulimit -v counts): answers what the
// run came to, having ended the program in every case.
QString StartUnderCap(qint64 capKb)
{
    Sandbox box;
    QProcess p;
    p.setProcessEnvironment(box.env());
    p.setChildProcessModifier([capKb] {
        const rlimit limit{rlim_t(capKb) * 1024, rlim_t(capKb) * 1024};
        setrlimit(RLIMIT_AS, &limit);
    });
    p.start(ProgramPath(), {QStringLiteral("--login")});
    if (!p.waitForStarted())
        return QStringLiteral("not started");
    // Up: the project open and the main window shown; every restore asks
    // the window to the front again, so a loop stuck in drawing it stops
    // answering.
    int answered = 0;
    const QDeadlineTimer up(90000);
    while (answered < 5 && !up.hasExpired() && p.state() == QProcess::Running) {
        // Logged in: the project is held open, its journal beside it.
        if (QFileInfo::exists(box.demo() + QStringLiteral("-journal")) &&
            QFileInfo::exists(box.socketPath()) && Answers(box.socketPath(), 10000))
            ++answered;
        else
            answered = 0;
        QThread::msleep(300);
    }
    QString came;
    if (p.state() != QProcess::Running) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        came =
            p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0 &&
                    err.contains(QStringLiteral("内存不足"))
                ? QStringLiteral("said out of memory")
                : QStringLiteral("ended without a word: code %1, %2").arg(p.exitCode()).arg(err.right(300));
        return came;
    }
    came = answered == 5 ? QStringLiteral("answered") : QStringLiteral("not logged in and answering");
    // A termination signal ends it in order when it answers, else at once.
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return came + QStringLiteral(", then ignored the termination signal");
    }
    if (came == QStringLiteral("answered") && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        return came + QStringLiteral(", then ended badly on the termination signal");
    return came +
           (p.exitStatus() == QProcess::NormalExit ? QStringLiteral(", ended") : QStringLiteral(", cut off"));
}

} // namespace

TEST(CappedStart, StartsAndAnswersOrSaysOutOfMemoryAndATerminationEndsIt)
{
    if (!QFileInfo::exists(ProgramPath()))
        GTEST_SKIP() << "courseschedule is not built";
    // 1 GB as reported; at 800 MB the heaps' reservations once left no
    // room for the thread that opens the project.
    for (const qint64 capKb : {1000000, 800000})
        EXPECT_EQ(StartUnderCap(capKb).toStdString(), "answered, ended") << "cap " << capKb << " KB";
}

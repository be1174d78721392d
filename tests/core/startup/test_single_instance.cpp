#include "core/startup/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs fn on a thread of its own while this thread's event loop serves the
// requests it makes (the answering copy lives on this thread).
void runWhileServing(const std::function<void()> &fn)
{
    QThread *t = QThread::create(fn);
    t->start();
    while (!t->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t->wait();
    delete t;
}
} // namespace

TEST(SingleInstance, SecondStartAsksTheFirstAndIsRefused)
{
    QTemporaryDir dir;
    TSingleInstance first(QStringLiteral("guard"), dir.path());
    ASSERT_TRUE(first.CheckSingleInstance());
    int restores = 0;
    QObject::connect(&first, &TSingleInstance::restoreRequested, [&] { ++restores; });

    // The second copy's request is answered by the first one's event loop;
    // run the second in a thread so this thread can serve it.
    bool secondFirst = true, answered = false;
    runWhileServing([&] {
        TSingleInstance second(QStringLiteral("guard"), dir.path());
        secondFirst = second.CheckSingleInstance();
        answered = second.SendRestoreRequest(3000);
    });
    EXPECT_FALSE(secondFirst);
    EXPECT_TRUE(answered);
    EXPECT_EQ(restores, 2); // once from the check, once from the explicit request
}

TEST(SingleInstance, FirstCopyGoneLetsTheNextBecomeFirst)
{
    QTemporaryDir dir;
    {
        TSingleInstance first(QStringLiteral("guard"), dir.path());
        ASSERT_TRUE(first.CheckSingleInstance());
    }
    TSingleInstance next(QStringLiteral("guard"), dir.path());
    EXPECT_TRUE(next.CheckSingleInstance());
}

TEST(SingleInstance, StaleLockAndSocketOfACrashedCopyAreTakenOver)
{
    QTemporaryDir dir;
    // A crashed copy leaves its lock file naming a dead process, and its
    // socket file.
    QProcess dead;
    dead.start(QStringLiteral("true"));
    ASSERT_TRUE(dead.waitForStarted());
    const qint64 deadPid = dead.processId();
    ASSERT_TRUE(dead.waitForFinished());
    ASSERT_GT(deadPid, 0);
    const QString sock = dir.filePath(QStringLiteral("guard"));
    {
        QFile lock(sock + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(deadPid) + "\ncourseschedule-tests\n\n");
    }
    {
        QFile stale(sock);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    TSingleInstance next(QStringLiteral("guard"), dir.path());
    ASSERT_TRUE(next.CheckSingleInstance());
    // It listens: a later start is answered.
    bool answered = false;
    runWhileServing([&] {
        TSingleInstance later(QStringLiteral("guard"), dir.path());
        answered = !later.CheckSingleInstance();
    });
    EXPECT_TRUE(answered);
}

TEST(SingleInstance, NobodyListeningGivesUpWithoutHanging)
{
    QTemporaryDir dir;
    TSingleInstance lonely(QStringLiteral("nobody"), dir.path());
    EXPECT_FALSE(lonely.SendRestoreRequest(300));
}

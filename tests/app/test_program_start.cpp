// The built program started twice, as a user would.
#include "ProgramSandbox.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace
{

using namespace ProgramSandbox;
using Sandbox = TSandbox;
QString programPath()
{
    return ProgramPath();
}

bool waitFor(const std::function<bool()> &cond, int ms)
{
    return WaitFor(cond, ms);
}

void startFirst(QProcess &p, const Sandbox &box)
{
    p.setProcessEnvironment(box.env());
    // The first start preselects the demo project; --login logs in at once.
    p.start(programPath(), {QStringLiteral("--login")});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(box.socketPath()); }, 15000))
        << p.readAllStandardError().constData();
}

void stop(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

TEST(ProgramStart, SecondStartEndsAtOnceWithCodeZeroAndTheFirstStays)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    Sandbox box;
    QProcess first;
    startFirst(first, box);

    QProcess second;
    second.setProcessEnvironment(box.env());
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

TEST(ProgramStart, WhileTheLoginIsUpASecondStartEndsAndTheFirstWaitsForItsUser)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    Sandbox box;
    QProcess first;
    first.setProcessEnvironment(box.env());
    first.start(programPath(), {}); // no --login: the login dialog waits
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(box.socketPath()); }, 15000));
    // The demo project is made and preselected, but nothing is logged in.
    const QString project = box.home.path() + QStringLiteral("/data/courseschedule/演示课表.qvx");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(project); }, 15000));

    QProcess second;
    second.setProcessEnvironment(box.env());
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
}

TEST(ProgramStart, AfterACrashTheNextStartBecomesTheFirst)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    Sandbox box;
    QProcess crashed;
    startFirst(crashed, box);
    crashed.kill(); // leaves its lock and socket files behind
    crashed.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(box.socketPath()));

    QProcess next;
    next.setProcessEnvironment(box.env());
    next.start(programPath(), {});
    ASSERT_TRUE(next.waitForStarted());
    EXPECT_FALSE(next.waitForFinished(2000)) << "the next start ended instead of running";
    EXPECT_EQ(next.state(), QProcess::Running);

    // And it answers a further start.
    QProcess later;
    later.setProcessEnvironment(box.env());
    later.start(programPath(), {});
    ASSERT_TRUE(later.waitForFinished(10000));
    EXPECT_EQ(later.exitCode(), 0);
    stop(next);
}

TEST(ProgramStart, TerminationShutsDownInOrder)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "courseschedule is not built";
    Sandbox box;
    QProcess p;
    startFirst(p, box);
    // The demo project is open (exclusively, with its journal beside it)
    // once the main window runs.
    const QString project = box.home.path() + QStringLiteral("/data/courseschedule/演示课表.qvx");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(project); }, 15000));
    QThread::msleep(500);

    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Closed, not cut off: no journal left and the lock released.
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(box.socketPath()));
}

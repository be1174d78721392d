// The built program given a bad project path: it says why, leaves the file
// as it was, and a termination signal ends it in order while the message is
// still on screen.
#include "ProgramSandbox.h"
#include "core/AppPaths.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"
#include "support/FileContents.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Each start gets its own home and runtime folder: two sandboxes are two
// users' copies of the program, which the single-instance guard lets run.
using Sandbox = ProgramSandbox::TSandbox;
using ProgramSandbox::ProgramPath;
using ProgramSandbox::WaitFor;

// A process that outlives the 5 seconds is killed, and QProcess then reports CrashExit, so a
// caller can still tell from exitStatus() whether the program ended by itself.
void stop(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

// SetUp makes one good project from the template and keeps its bytes. The test derives its damaged
// files from those bytes, so `good` itself stays intact.
class StartupRefusals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppPaths::setRoot(files.path());
        QString msg;
        good = files.filePath(S("good.qvx"));
        ASSERT_TRUE(CreateProjectFromTemplate(good, msg)) << msg.toStdString();
        goodBytes = FileBytes(good);
    }
    // The root is set through a static call, so it outlives the fixture and has to be put back for
    // the tests that follow.
    void TearDown() override { AppPaths::setRoot(TestEnv::root()); }
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString f = files.filePath(S(name));
        WriteFileBytes(f, bytes);
        return f;
    }
    // A journal of another database, left beside `target`.
    void strayJournalBeside(const QString &target)
    {
        const QString other = files.filePath(S("other.db"));
        TUniConnection c;
        TDBControl::ConfigureProjectConnection(c, other);
        c.SetCreateMissing(true);
        ASSERT_TRUE(c.Connect());
        ASSERT_TRUE(c.ExecScript(S("create table x(a text);")));
        ASSERT_TRUE(c.StartTransaction());
        // 400 rows of 3000 random bytes, each doubled by hex(), come to about 2.4 MB of text
        // written inside the open transaction.
        ASSERT_TRUE(c.Exec(S("with recursive n(i) as (select 1 union all select i+1 from n where i<400) "
                             "insert into x select hex(randomblob(3000)) from n;")));
        // Copied before the rollback, because ending the transaction lets SQLite delete or reset
        // its journal. SQLite looks for a database's journal under the database name plus
        // "-journal".
        ASSERT_TRUE(QFile::copy(other + S("-journal"), target + S("-journal")));
        ASSERT_TRUE(c.Rollback());
    }

    QTemporaryDir files;
    QString good;
    QByteArray goodBytes;
};

} // namespace

TEST_F(StartupRefusals, EachBadPathSaysWhyKeepsTheFileAndEndsOnSigterm)
{
    if (!QFileInfo::exists(ProgramPath()))
        GTEST_SKIP() << "courseschedule is not built";

    const QString fifo = files.filePath(S("pipe.qvx"));
    // A plain read-only open of a FIFO blocks until a writer appears, so a program that opened the
    // path before checking its type would hang without saying anything.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = files.filePath(S("folder.qvx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QByteArray corrupt = goodBytes;
    // Overwrites offsets 4196 to 8095 and leaves the SQLite header at the start intact. The
    // template must be at least 8096 bytes long.
    for (int i = 4096 + 100; i < 4096 + 4000; ++i)
        corrupt[i] = char(0x5a);
    QByteArray header = goodBytes;
    header[18] = 3; // a write version SQLite only reads
    const QString journalled = file("journalled.qvx", goodBytes);
    strayJournalBeside(journalled);
    const QString locked = file("locked.qvx", goodBytes);

    // Another user's copy of the program holds `locked` open.
    Sandbox otherUser;
    QProcess holder;
    holder.setProcessEnvironment(otherUser.env());
    holder.start(ProgramPath(), {locked, S("--login")});
    ASSERT_TRUE(holder.waitForStarted());
    // The socket shows only that the other copy is up, not that it has opened the project, hence
    // the pause after it.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(otherUser.socketPath()); }, 15000));
    QThread::msleep(1000); // past the project's open

    struct Case {
        QString path;
        const char *words;
        // Empty means no comparison: the folder and the missing path have no bytes to compare, and
        // reading the FIFO would block.
        QByteArray before; // what the file must still hold afterwards
    };
    const Case cases[] = {
        {fifo, "不是普通文件", {}},
        {folder, "文件夹", {}},
        {files.filePath(S("missing.qvx")), "不存在", {}},
        {file("notes.qvx", QByteArray(8192, 'x')), "非法的课表文件", QByteArray(8192, 'x')},
        {file("truncated.qvx", goodBytes.left(goodBytes.size() / 2)), "课表文件",
         goodBytes.left(goodBytes.size() / 2)},
        {file("corrupt.qvx", corrupt), "已损坏", corrupt},
        {file("header.qvx", header), "只能只读", header},
        {journalled, "日志文件", goodBytes},
        {locked, "courseschedule（进程", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Sandbox box;
        QProcess p;
        p.setProcessEnvironment(box.env());
        p.start(ProgramPath(), {c.path, S("--login")});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray err;
        const bool said = WaitFor(
            [&] {
                p.waitForReadyRead(10);
                // The raw bytes are gathered and decoded as a whole each time, since one read can
                // end in the middle of a multi-byte character.
                err += p.readAllStandardError();
                return QString::fromLocal8Bit(err).contains(S(c.words));
            },
            15000);
        EXPECT_TRUE(said) << err.constData();
        QThread::msleep(300); // the message box is up
        // Had the program already exited, the signal below would prove nothing.
        ASSERT_EQ(p.state(), QProcess::Running) << err.constData();
        QElapsedTimer clock;
        clock.start();
        p.terminate();
        const bool ended = p.waitForFinished(2000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_TRUE(ended) << "SIGTERM did not end the program within 2 s";
        EXPECT_LT(clock.elapsed(), 2100);
        // A process that dies of SIGTERM's default action counts as CrashExit, so NormalExit shows
        // that the program handled the signal and left by itself.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        if (!c.before.isEmpty()) {
            EXPECT_EQ(FileBytes(c.path), c.before);
        }
    }
    stop(holder);
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
}

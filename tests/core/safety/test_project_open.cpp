// Paths and files that are not a usable project are refused before or while
// opening, with a message naming the cause, and the file stays byte-identical.
#include "NewProjectFolder.h"

#include "core/db/TemplateProject.h"
#include "core/service/DBControl.h"
#include "core/startup/QuitOnSignal.h"
#include "core/task/QwThread.h"
#include "core/util/ProjectFileCheck.h"
#include "support/FileContents.h"
#include "support/LockingChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class ProjectOpen : public NewProjectFolder
{
protected:
    void SetUp() override
    {
        NewProjectFolder::SetUp();
        if (HasFatalFailure())
            return;
        dc = std::make_unique<TDBControl>();
    }
    void TearDown() override
    {
        dc.reset();
        NewProjectFolder::TearDown();
    }
    // A copy of the project under another name.
    QString copyOfGood(const char *name)
    {
        const QString f = dir.filePath(S(name));
        QFile::remove(f);
        EXPECT_TRUE(QFile::copy(project, f));
        return f;
    }

    std::unique_ptr<TDBControl> dc;
};

} // namespace

TEST_F(ProjectOpen, PathsThatAreNotReadableFilesAreRefusedBeforeOpening)
{
    const QString fifo = dir.filePath(S("pipe.qvx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(S("folder.qvx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        QString path;
        TPathProblem problem;
        const char *words;
    };
    const Case cases[] = {
        {fifo, TPathProblem::NotAFile, "不是普通文件"},
        {folder, TPathProblem::Folder, "文件夹"},
        {dir.filePath(S("missing.qvx")), TPathProblem::Missing, "不存在"},
        {project, TPathProblem::None, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(CheckProjectPath(c.path), c.problem);
        if (c.problem == TPathProblem::None)
            continue;
        QString msg;
        EXPECT_FALSE(dc->OpenProjectDatabase(c.path, 1, msg)); // returns: a FIFO is never opened
        EXPECT_TRUE(msg.contains(S(c.words))) << msg.toStdString();
        EXPECT_FALSE(QFile::exists(c.path + S("-journal")));
    }
    if (::geteuid() != 0) { // root reads and writes whatever the mode says
        const QString locked = copyOfGood("noread.qvx");
        ::chmod(QFile::encodeName(locked).constData(), 0200);
        QString msg;
        EXPECT_FALSE(dc->OpenProjectDatabase(locked, 1, msg));
        EXPECT_TRUE(msg.contains(S("没有读取"))) << msg.toStdString();
        const QString readOnly = copyOfGood("readonly.qvx");
        ::chmod(QFile::encodeName(readOnly).constData(), 0444);
        EXPECT_FALSE(dc->OpenProjectDatabase(readOnly, 1, msg));
        EXPECT_TRUE(msg.contains(S("没有写入"))) << msg.toStdString();
    }
}

TEST_F(ProjectOpen, DamagedFilesGetTheirOwnMessageAndStayAsTheyWere)
{
    const QByteArray goodBytes = FileBytes(project);
    struct Case {
        const char *name, *words;
        std::function<QByteArray(QByteArray)> damage;
    };
    const Case cases[] = {
        // The header's write version above 2: SQLite would open it read-only.
        {"header.qvx", "只能只读",
         [](QByteArray b) {
             b[18] = 3;
             return b;
         }},
        // The read version above 2: a format this program cannot read.
        {"format.qvx", "格式",
         [](QByteArray b) {
             b[19] = 3;
             return b;
         }},
        {"corrupt.qvx", "已损坏",
         [](QByteArray b) {
             for (int i = 4096 + 100; i < 4096 + 4000; ++i)
                 b[i] = char(0x5a);
             return b;
         }},
        {"truncated.qvx", "课表文件", [](QByteArray b) { return b.left(b.size() / 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = dir.filePath(S(c.name));
        WriteFileBytes(f, c.damage(goodBytes));
        const QByteArray before = FileBytes(f);
        QString msg;
        EXPECT_FALSE(dc->OpenProjectDatabase(f, 1, msg));
        EXPECT_TRUE(msg.contains(S(c.words))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(S("malformed")));
        EXPECT_FALSE(dc->ProjectConnection(1)->Connected());
        EXPECT_EQ(FileBytes(f), before);
    }
    QString msg;
    EXPECT_TRUE(dc->OpenProjectDatabase(project, 1, msg)) << msg.toStdString();
}

TEST_F(ProjectOpen, AFileLockedByAnotherProcessNamesThatProcess)
{
    const QString f = copyOfGood("shared.qvx");
    const QByteArray before = FileBytes(f);
    QString msg;
    {
        LockingChild holder(f);
        ASSERT_TRUE(holder.Holding());
        EXPECT_FALSE(dc->OpenProjectDatabase(f, 1, msg));
        EXPECT_TRUE(msg.contains(QStringLiteral("进程 %1").arg(holder.Pid()))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(S("database is locked")));
    }
    EXPECT_EQ(FileBytes(f), before);
    // The same file open in this program's other slot is named as such.
    ASSERT_TRUE(dc->OpenProjectDatabase(f, 2, msg)) << msg.toStdString();
    EXPECT_FALSE(dc->OpenProjectDatabase(f, 1, msg));
    EXPECT_TRUE(msg.contains(S("本程序"))) << msg.toStdString();
    dc->CloseProjectDatabase(2);
}

TEST_F(ProjectOpen, AStrayJournalIsUndoneAndTheFileKeptAsItWas)
{
    // A journal of another, small database, left beside the project.
    const QString other = dir.filePath(S("other.db"));
    {
        TUniConnection c;
        TDBControl::ConfigureProjectConnection(c, other);
        c.SetCreateMissing(true);
        ASSERT_TRUE(c.Connect());
        ASSERT_TRUE(c.ExecScript(S("create table x(a text); insert into x values(hex(randomblob(3000)));")));
        ASSERT_TRUE(c.Exec(S("PRAGMA cache_size=1;")));
        ASSERT_TRUE(c.StartTransaction());
        // Large enough to spill pages into the file, which syncs a valid journal header.
        ASSERT_TRUE(c.Exec(S("with recursive n(i) as (select 1 union all select i+1 from n where i<400) "
                             "insert into x select hex(randomblob(3000)) from n;")));
        ASSERT_TRUE(QFile::exists(other + S("-journal")));
        ASSERT_TRUE(QFile::copy(other + S("-journal"), project + S("-journal")));
        ASSERT_TRUE(c.Rollback());
    }
    const QByteArray before = FileBytes(project);
    QString msg;
    EXPECT_FALSE(dc->OpenProjectDatabase(project, 1, msg));
    EXPECT_TRUE(msg.contains(S("日志文件"))) << msg.toStdString();
    EXPECT_EQ(FileBytes(project), before);
    EXPECT_FALSE(QFile::exists(project + S(".before-journal")));
    // The journal spent or set aside, the project opens as before.
    EXPECT_TRUE(dc->OpenProjectDatabase(project, 1, msg)) << msg.toStdString();
}

TEST_F(ProjectOpen, TheFilesOwnInterruptedWriteIsStillRolledBack)
{
    // A write cut off half way: changed pages already in the file, their old
    // images in the journal. Copies of both are what a crash leaves.
    const QString crashed = dir.filePath(S("crashed.qvx"));
    {
        TUniConnection c;
        TDBControl::ConfigureProjectConnection(c, project);
        ASSERT_TRUE(c.Connect());
        ASSERT_TRUE(c.Exec(S("PRAGMA cache_size=1;")));
        ASSERT_TRUE(c.StartTransaction());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(c.Exec(
                QStringLiteral("insert into school_department(id,name) values(%1, hex(randomblob(500)));")
                    .arg(5000 + i)));
        ASSERT_TRUE(QFile::copy(project, crashed));
        ASSERT_TRUE(QFile::copy(project + S("-journal"), crashed + S("-journal")));
        ASSERT_TRUE(c.Rollback());
    }
    QString msg;
    ASSERT_TRUE(dc->OpenProjectDatabase(crashed, 1, msg)) << msg.toStdString();
    TSqlRows rows;
    ASSERT_TRUE(dc->ProjectConnection(1)->QueryRows(S("select count(*) from school_department"), rows));
    EXPECT_EQ(rows.Rows.first().value(0).toInt(), 0);
    EXPECT_FALSE(QFile::exists(crashed + S(".before-journal")));
}

// The open of a large file spends minutes in its integrity check: a stop
// asked meanwhile, by the open's task or by a termination signal, ends the
// open at its next steps, refused with the stop named and the file as it was.
TEST_F(ProjectOpen, AStopAskedWhileOpeningEndsTheOpenAndLeavesTheFile)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const QByteArray before = FileBytes(project);
    const QString stopped = S("已停止打开课表文件，文件未改动：%1").arg(QDir::toNativeSeparators(project));
    TQwthread task;
    bool opened = true;
    QString msg;
    task.OnExecute = [&] {
        task.SetStop(true); // as the login's window does when it goes
        opened = dc->OpenProjectDatabase(project, 1, msg);
    };
    ASSERT_TRUE(task.Start());
    task.WaitFor();
    EXPECT_FALSE(opened);
    EXPECT_EQ(msg, stopped);
    EXPECT_FALSE(dc->ProjectConnection(1)->Connected());
    EXPECT_EQ(FileBytes(project), before);

    EXPECT_EXIT(
        {
            QuitOnTerminationSignals();
            std::raise(SIGTERM);
            QString m;
            const bool ok =
                !dc->OpenProjectDatabase(project, 1, m) && m == stopped && FileBytes(project) == before;
            std::fprintf(stderr, "%s\n", qUtf8Printable(m));
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // Unstopped, the same file opens.
    EXPECT_TRUE(dc->OpenProjectDatabase(project, 1, msg)) << msg.toStdString();
}

TEST(ProjectCreation, APartFileLeftByAnInterruptedCreationIsReplaced)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(S("新课表.qvx"));
    WriteFileBytes(target + S(".part"), QByteArray(10000, 'x'));
    WriteFileBytes(target + S(".part-journal"), QByteArray(600, 'y'));
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(target, msg)) << msg.toStdString();
    EXPECT_FALSE(QFile::exists(target + S(".part")));
    EXPECT_FALSE(QFile::exists(target + S(".part-journal")));
    TDBControl dc;
    EXPECT_TRUE(dc.OpenProjectDatabase(target, 1, msg)) << msg.toStdString();
}

// What a kill during 新建课表 leaves beside the project (the new file under
// its hidden name, or an older program's "<name>.part", and SQLite's journal
// of either) goes at the next write of that path or the next open of the
// project; a file another copy of the program is writing right now, held by
// its SQLite locks, stays byte for byte.
#include "NewProjectFolder.h"

#include "core/db/TemplateProject.h"
#include "core/service/DBControl.h"
#include "support/FileContents.h"
#include "support/LockingChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class WriteLeftovers : public NewProjectFolder
{
protected:
    void SetUp() override
    {
        NewProjectFolder::SetUp();
        if (HasFatalFailure())
            return;
        // Another copy's new project under way: its hidden file, locked by
        // its SQLite connection, and the journal of that file.
        running = dir.filePath(S(".课表.qvx.Zz09Yy"));
        WriteFileBytes(running, QByteArray(4096, 'r'));
        WriteFileBytes(running + S("-journal"), QByteArray(512, 'j'));
        // An older program's new project under way, under its old name.
        olderRunning = project + S(".part");
        WriteFileBytes(olderRunning, QByteArray(4096, 'p'));
        WriteFileBytes(olderRunning + S("-journal"), QByteArray(512, 'k'));
        // What killed writes left, which nothing holds.
        for (const char *name : {".课表.qvx.a1B2c3", ".课表.qvx.a1B2c3-journal", ".课表.qvx.QQQQQQ-journal"})
            WriteFileBytes(dir.filePath(S(name)), QByteArray(1024, 'x'));
    }
    // Only the project, its own journal and the running writes' files.
    void expectOnlyTheRunningWritesBesideTheProject()
    {
        QStringList expected = {S("课表.qvx"), S(".课表.qvx.Zz09Yy"), S(".课表.qvx.Zz09Yy-journal"),
                                S("课表.qvx.part"), S("课表.qvx.part-journal")};
        if (QFile::exists(project + S("-journal")))
            expected << S("课表.qvx-journal");
        expected.sort();
        EXPECT_EQ(FolderEntries(dir.path()), expected);
        EXPECT_EQ(FileBytes(running), QByteArray(4096, 'r'));
        EXPECT_EQ(FileBytes(running + S("-journal")), QByteArray(512, 'j'));
        EXPECT_EQ(FileBytes(olderRunning), QByteArray(4096, 'p'));
        EXPECT_EQ(FileBytes(olderRunning + S("-journal")), QByteArray(512, 'k'));
    }

    QString running, olderRunning;
};
} // namespace

TEST_F(WriteLeftovers, TheNextNewProjectOfThePathRemovesThemAndKeepsRunningWrites)
{
    LockingChild holdsHidden(running), holdsPart(olderRunning);
    ASSERT_TRUE(holdsHidden.Holding());
    ASSERT_TRUE(holdsPart.Holding());
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(project, msg)) << msg.toStdString();
    expectOnlyTheRunningWritesBesideTheProject();
}

TEST_F(WriteLeftovers, TheNextOpenOfTheProjectRemovesThemAndKeepsRunningWrites)
{
    LockingChild holdsHidden(running), holdsPart(olderRunning);
    ASSERT_TRUE(holdsHidden.Holding());
    ASSERT_TRUE(holdsPart.Holding());
    TDBControl dc;
    QString msg;
    ASSERT_TRUE(dc.OpenProjectDatabase(project, 1, msg)) << msg.toStdString();
    expectOnlyTheRunningWritesBesideTheProject();
}

TEST_F(WriteLeftovers, ANewProjectLeavesNothingButItsFile)
{
    QFile::remove(running);
    QFile::remove(running + S("-journal"));
    QFile::remove(olderRunning);
    QFile::remove(olderRunning + S("-journal"));
    const QString made = dir.filePath(S("新课表.qvx"));
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(made, msg)) << msg.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()).filter(S("新课表")), QStringList{S("新课表.qvx")});
}

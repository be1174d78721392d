// What a kill during 新建课表 leaves beside the project (the new file under
// its hidden name, or an older program's "<name>.part", and SQLite's journal
// of either) goes at the next write of that path or the next open of the
// project; a file another copy of the program is writing right now, held by
// its SQLite locks, stays byte for byte.
#include "core/AppPaths.h"
#include "core/db/DbNotice.h"
#include "core/db/TemplateProject.h"
#include "core/service/DBControl.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QByteArray bytesOf(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &f, const QByteArray &b)
{
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(b);
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Another process holding the write locks SQLite takes on a file it writes,
// until destroyed.
class LockingChild
{
public:
    explicit LockingChild(const QString &file)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        const QByteArray path = QFile::encodeName(file);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls here.
            const int fd = ::open(path.constData(), O_RDWR);
            struct flock lk {
            };
            lk.l_type = F_WRLCK;
            lk.l_whence = SEEK_SET;
            lk.l_start = 0x40000000;
            lk.l_len = 512 + 2;
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lk) == 0) ? 1 : 0;
            [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
            char c;
            n = ::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        char ok = 0;
        m_holding = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockingChild()
    {
        if (m_pid > 0) {
            const char c = 1;
            [[maybe_unused]] auto n = ::write(m_release[1], &c, 1);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_release[0]);
        ::close(m_release[1]);
    }
    bool Holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_holding = false;
};

class WriteLeftovers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([](const QString &) {});
        project = dir.filePath(S("课表.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(project, msg)) << msg.toStdString();
        // Another copy's new project under way: its hidden file, locked by
        // its SQLite connection, and the journal of that file.
        running = dir.filePath(S(".课表.qvx.Zz09Yy"));
        writeBytes(running, QByteArray(4096, 'r'));
        writeBytes(running + S("-journal"), QByteArray(512, 'j'));
        // An older program's new project under way, under its old name.
        olderRunning = project + S(".part");
        writeBytes(olderRunning, QByteArray(4096, 'p'));
        writeBytes(olderRunning + S("-journal"), QByteArray(512, 'k'));
        // What killed writes left, which nothing holds.
        for (const char *name : {".课表.qvx.a1B2c3", ".课表.qvx.a1B2c3-journal", ".课表.qvx.QQQQQQ-journal"})
            writeBytes(dir.filePath(S(name)), QByteArray(1024, 'x'));
    }
    void TearDown() override
    {
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }
    // Only the project, its own journal and the running writes' files.
    void expectOnlyTheRunningWritesBesideTheProject()
    {
        QStringList expected = {S("课表.qvx"), S(".课表.qvx.Zz09Yy"), S(".课表.qvx.Zz09Yy-journal"),
                                S("课表.qvx.part"), S("课表.qvx.part-journal")};
        if (QFile::exists(project + S("-journal")))
            expected << S("课表.qvx-journal");
        expected.sort();
        EXPECT_EQ(entriesOf(dir.path()), expected);
        EXPECT_EQ(bytesOf(running), QByteArray(4096, 'r'));
        EXPECT_EQ(bytesOf(running + S("-journal")), QByteArray(512, 'j'));
        EXPECT_EQ(bytesOf(olderRunning), QByteArray(4096, 'p'));
        EXPECT_EQ(bytesOf(olderRunning + S("-journal")), QByteArray(512, 'k'));
    }

    QTemporaryDir dir;
    QString project, running, olderRunning;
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
    EXPECT_EQ(entriesOf(dir.path()).filter(S("新课表")), QStringList{S("新课表.qvx")});
}

// The open project's file replaced or removed by another program: the
// program writes nothing more, neither into the file it holds nor beside the
// file now at the path, and says so at the next write; 另存课表 and the exit
// backup keep what it holds, never the file now at the path.
#include "SessionFixture.h"

#include "core/db/OpenFileIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <ostream>

#include <unistd.h>

namespace
{
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

struct Meddling {
    const char *what;
    bool replaced; // another project renamed over it; else the file is removed
};

void PrintTo(const Meddling &m, std::ostream *os)
{
    *os << m.what;
}

class LostProjectFile : public SessionFixture, public ::testing::WithParamInterface<Meddling>
{
protected:
    // Another program takes the file away; `held` keeps a name for the file
    // the program has open, to read it afterwards.
    void meddle()
    {
        held = dir.filePath(QStringLiteral("held.qvx"));
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(held).constData()), 0);
        if (GetParam().replaced) {
            const QString other = dir.filePath(QStringLiteral("other.qvx"));
            QString msg;
            ASSERT_TRUE(CreateProjectFromTemplate(other, msg)) << msg.toStdString();
            ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
                      0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
    }
    int departments(const QString &file)
    {
        TUniConnection c;
        TDBControl::ConfigureProjectConnection(c, file);
        TSqlRows r;
        if (!c.Connect() || !c.QueryRows(QStringLiteral("select count(*) from school_department"), r))
            return -1;
        return r.Rows.value(0).value(0).toInt();
    }

    QString held;
};
} // namespace

TEST_P(LostProjectFile, NothingMoreIsWrittenAndWhatTheProgramHoldsIsKept)
{
    exec(QStringLiteral("insert into school_department(id,name) values(1001,'初中部');"));
    meddle();
    const QByteArray heldBefore = digestOf(held);
    const QByteArray atPathBefore = digestOf(path);
    const QByteArray journalBefore = digestOf(path + QStringLiteral("-journal"));
    const QStringList folderBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    ASSERT_TRUE(dc->ProjectFileLost(1));
    // Each road to the file says so, in the program's words, and writes nothing.
    const QString lost = LostProjectText(path);
    QString msg;
    EXPECT_FALSE(
        con().Exec(QStringLiteral("insert into school_department(id,name) values(1002,'高中部');"), &msg));
    EXPECT_EQ(msg, lost);
    msg.clear();
    EXPECT_FALSE(con().StartTransaction(&msg));
    EXPECT_EQ(msg, lost);
    msg.clear();
    EXPECT_FALSE(con().ExecScript(QStringLiteral("delete from school_department;"), &msg));
    EXPECT_EQ(msg, lost);
    // Reading what it holds still works.
    EXPECT_EQ(count(QStringLiteral("school_department")), 1);

    EXPECT_EQ(digestOf(held), heldBefore);
    EXPECT_EQ(digestOf(path), atPathBefore);
    EXPECT_EQ(digestOf(path + QStringLiteral("-journal")), journalBefore);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), folderBefore);

    // 另存课表 saves what the program holds, also back to the file's own path
    // when nothing is there any more.
    const QString saved = GetParam().replaced ? dir.filePath(QStringLiteral("saved.qvx")) : path;
    chooseInDialogs(saved);
    shown.clear();
    ASSERT_TRUE(SaveProjectAs()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.value(0).contains(QStringLiteral("当前课表已另存为"))) << shown.value(0).toStdString();
    EXPECT_EQ(digestOf(saved), heldBefore);
    EXPECT_EQ(departments(saved), 1);
    if (GetParam().replaced) {
        EXPECT_EQ(digestOf(path), atPathBefore);
    }

    // The exit backup keeps the same and says where; the file at the path
    // is not backed up under the project's name.
    shown.clear();
    AutoBackupProject();
    EXPECT_FALSE(ProjectOpen());
    const QStringList backups = QDir(BackupFolderPath()).entryList({QStringLiteral("课表-*.qvx.bak")});
    ASSERT_EQ(backups.size(), 1);
    const QString backup = QDir(BackupFolderPath()).filePath(backups.first());
    EXPECT_EQ(digestOf(backup), heldBefore);
    EXPECT_TRUE(shown.value(0).contains(QDir::toNativeSeparators(backup))) << shown.value(0).toStdString();
    // Closing wrote nothing into it either.
    EXPECT_EQ(digestOf(held), heldBefore);
}

INSTANTIATE_TEST_SUITE_P(Meddlings, LostProjectFile,
                         ::testing::Values(Meddling{"replaced", true}, Meddling{"removed", false}),
                         [](const ::testing::TestParamInfo<Meddling> &info) {
                             return std::string(info.param.what);
                         });

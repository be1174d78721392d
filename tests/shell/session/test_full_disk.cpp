// Save-as, the backup before an overwrite and the backup at exit on a disk
// that fills up while the copy is written: the old file stays as it was,
// nothing cut is left, and the user is told.
#include "SessionFixture.h"

#include "core/settings/Settings.h"
#include "core/util/WholeFile.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace
{
QByteArray bytesOf(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kFull = QStringLiteral("磁盘空间不足，课表文件未保存：");
} // namespace

class FullDisk : public SessionFixture
{
protected:
    // A good earlier copy of the project at `name`.
    QString goodCopy(const QString &name)
    {
        const QString copy = dir.filePath(name);
        QString msg;
        EXPECT_TRUE(BackupProjectFile(path, QStringLiteral("seed"), msg)) << msg.toStdString();
        const QStringList seeds =
            QDir(AppPaths::backupFolder()).entryList({QStringLiteral("seed-*.qvx.bak")});
        EXPECT_EQ(seeds.size(), 1);
        EXPECT_TRUE(QFile::rename(QDir(AppPaths::backupFolder()).filePath(seeds.value(0)), copy));
        EXPECT_TRUE(IsSQLiteFile(copy));
        return copy;
    }
    QStringList backups() const
    {
        return QDir(AppPaths::backupFolder()).entryList({QStringLiteral("*.bak")}, QDir::Files);
    }
    // The files beside the project but its journal, which comes and goes with its writes.
    QStringList entries() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QFileInfo(path).fileName() + QStringLiteral("-journal"));
        return names;
    }
};

TEST_F(FullDisk, EachCopyCutShortLeavesTheOldFileAndSaysSo)
{
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 64 * 1024);
    const QString copy = goodCopy(QStringLiteral("good.qvx"));
    const QString fresh = dir.filePath(QStringLiteral("new.qvx"));
    const QByteArray good = bytesOf(copy);
    QByteArray project = bytesOf(path);
    const QStringList files = entries();
    struct Case {
        const char *name;
        std::function<void()> run;
        QString message; // the whole message, or its start when `exact` is false
        bool exact;
        bool closes; // the command ends with the project closed
    };
    const QString bak = AppPaths::backupFolder();
    const Case cases[] = {
        {"save as over a good copy",
         [&] {
             chooseInDialogs(copy);
             EXPECT_FALSE(SaveProjectAs());
         },
         kFull + QDir::toNativeSeparators(copy), true, false},
        {"save as to a new name",
         [&] {
             chooseInDialogs(fresh);
             EXPECT_FALSE(SaveProjectAs());
         },
         kFull + QDir::toNativeSeparators(fresh), true, false},
        {"new project over an existing one",
         [&] {
             chooseInDialogs(copy);
             QString made;
             EXPECT_FALSE(NewProjectFile(made, true));
         },
         kFull + QDir::toNativeSeparators(bak + QStringLiteral("/good-")), false, false},
        {"backup at exit",
         [&] {
             // Closing writes to the project: it is compared as it was closed.
             CloseProject();
             project = bytesOf(path);
             AutoBackupProject();
         },
         QStringLiteral("课表文件备份失败：") + kFull +
             QDir::toNativeSeparators(bak + QStringLiteral("/课表-")),
         false, true},
    };
    for (const Case &c : cases) {
        shown.clear();
        {
            TFullDisk disk(size / 2);
            c.run();
        }
        const QString said = shown.value(shown.size() - 1);
        EXPECT_EQ(c.exact ? said : said.left(c.message.size()), c.message) << c.name;
        EXPECT_TRUE(said.endsWith(QStringLiteral(".qvx")) || said.endsWith(QStringLiteral(".qvx.bak")))
            << c.name;
        EXPECT_EQ(bytesOf(copy), good) << c.name;
        if (c.closes) { // the others close and open the project, which writes to it
            EXPECT_EQ(bytesOf(path), project) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(fresh)) << c.name;
        EXPECT_TRUE(backups().isEmpty()) << c.name;
        EXPECT_EQ(entries(), files) << c.name; // nothing cut left beside
        // The project in use is open again after a refused save or new project.
        EXPECT_EQ(dc->ProjectConnection(1)->Connected(), !c.closes) << c.name;
    }
}

// A real small file system that fills up, where the test may mount one.
TEST_F(FullDisk, SaveAsNewProjectAndBackupsOnASmallTmpfs)
{
    TSmallDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const qint64 size = QFileInfo(path).size();
    const QString copy = disk.FilePath(QStringLiteral("good.qvx"));
    ASSERT_TRUE(QFile::copy(goodCopy(QStringLiteral("seed.qvx")), copy));
    const QByteArray good = bytesOf(copy);
    const QString bak = disk.FilePath(QStringLiteral("备份"));
    TLocalSettings::SetStr(QStringLiteral("asautobak"), QStringLiteral("1"));
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), bak);
    disk.FillLeaving(size / 2);
    const QStringList files = QDir(disk.FilePath(QString())).entryList(QDir::Files | QDir::Hidden);
    auto nothingLeft = [&](const char *step) {
        EXPECT_EQ(bytesOf(copy), good) << step;
        EXPECT_EQ(QDir(disk.FilePath(QString())).entryList(QDir::Files | QDir::Hidden), files) << step;
        EXPECT_TRUE(QDir(bak).entryList(QDir::Files | QDir::Hidden).isEmpty()) << step;
    };

    chooseInDialogs(copy);
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(shown.value(shown.size() - 1), kFull + QDir::toNativeSeparators(copy));
    nothingLeft("save as");

    QString made;
    EXPECT_FALSE(NewProjectFile(made, true));
    EXPECT_TRUE(shown.value(shown.size() - 1)
                    .startsWith(kFull + QDir::toNativeSeparators(bak + QStringLiteral("/good-"))));
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
    nothingLeft("new project over a project");

    // The new project's database is written by SQLite: a full disk there is
    // refused too, and nothing is left of it.
    const QString fresh = disk.FilePath(QStringLiteral("new.qvx"));
    disk.FillLeaving(16 * 1024);
    chooseInDialogs(fresh);
    EXPECT_FALSE(NewProjectFile(made, true));
    EXPECT_EQ(shown.value(shown.size() - 1), kFull + QDir::toNativeSeparators(fresh));
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
    nothingLeft("new project");

    AutoBackupProject();
    EXPECT_TRUE(shown.value(shown.size() - 1)
                    .startsWith(QStringLiteral("课表文件备份失败：") + kFull +
                                QDir::toNativeSeparators(bak + QStringLiteral("/课表-"))));
    nothingLeft("backup at exit");
    TLocalSettings::SetStr(QStringLiteral("asautobak"), QStringLiteral("0"));
}

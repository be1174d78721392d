// Whole-file writes on a disk that fills up while they run.
#include "core/util/WholeFile.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 3 MB that differ in every block, so a copy out of order shows.
QByteArray Source()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += QByteArray::number(i).rightJustified(16, '.');
    return bytes;
}

// A source of Source() and an earlier target beside it.
class WholeFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteBytes(source, Source());
        WriteBytes(target, "the good copy");
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("课表.qvx"));
    const QString target = dir.filePath(QStringLiteral("copy.qvx"));
};

TEST_F(WholeFile, ACopyCutByAFullDiskLeavesTheOldTargetAndNothingBeside)
{
    struct Case {
        const char *name;
        qint64 room;
    };
    // Full at once, within the first chunk, at a chunk's end, one byte short.
    const Case cases[] = {
        {"none", 0}, {"some", 300 * 1024}, {"chunk", 1 << 20}, {"short", 3 * 1024 * 1024 - 1}};
    for (const Case &c : cases) {
        TFullDisk disk(c.room);
        QString why;
        EXPECT_EQ(CopyFileWhole(source, target, why), TCopyResult::DiskFull) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_EQ(ReadBytes(target), QByteArray("the good copy")) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.name;
    }
}

TEST_F(WholeFile, ShortWritesWithRoomLeftAreWrittenAgainUntilWhole)
{
    {
        TFullDisk disk(4 * 1024 * 1024, 1000); // room for all, a thousand bytes a write
        QString why;
        ASSERT_EQ(CopyFileWhole(source, target, why), TCopyResult::Copied) << why.toStdString();
    }
    EXPECT_EQ(ReadBytes(target), Source());

    TWholeSaveFile file(dir.filePath(QStringLiteral("new.csv")));
    QString why;
    ASSERT_TRUE(file.Open(why));
    {
        TFullDisk disk(100, 7);
        EXPECT_FALSE(file.Write(QByteArray(101, 'x')));
    }
    EXPECT_TRUE(file.DiskFull());
    EXPECT_FALSE(file.Commit(why));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.csv"))));
}

// The same on a real file system that fills up, where mounts are allowed.
TEST_F(WholeFile, ACopyOntoASmallTmpfsThatFillsUpLeavesTheOldTarget)
{
    TSmallDisk disk(2 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    WriteBytes(source, Source().left(700 * 1024));
    const QString onDisk = disk.FilePath(QStringLiteral("copy.qvx"));
    WriteBytes(onDisk, QByteArray(655360, 'g'));
    disk.FillLeaving(300 * 1024);
    QString why;
    EXPECT_EQ(CopyFileWhole(source, onDisk, why), TCopyResult::DiskFull) << why.toStdString();
    EXPECT_EQ(ReadBytes(onDisk), QByteArray(655360, 'g'));
}

} // namespace

#include "core/util/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ReplacingFile, TheOldFileStaysUntilTheNewOneIsRenamedOverIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("课程表.docx"));
    WriteBytes(target, "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    TReplacingFile file(target);
    QString error;
    ASSERT_TRUE(file.Open(error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(file.TempName()).fileName().startsWith(QStringLiteral(".课程表.docx.")));
    WriteBytes(file.TempName(), "new");
    EXPECT_EQ(ReadBytes(target), QByteArray("old"));
    ASSERT_TRUE(file.Commit(error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(target), QByteArray("new"));
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("课程表.docx")});
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(ReplacingFile, AnUncommittedWriteLeavesTheOldFileAndNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("课程表.xlsx"));
    WriteBytes(target, "old");
    {
        TReplacingFile file(target);
        QString error;
        ASSERT_TRUE(file.Open(error));
        WriteBytes(file.TempName(), "half");
    }
    EXPECT_EQ(ReadBytes(target), QByteArray("old"));
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("课程表.xlsx")});
}

TEST(ReplacingFile, LeftoversOfInterruptedWritesOfTheSameFileAreRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("课程表.xlsx"));
    const QStringList leftovers = {QStringLiteral(".课程表.xlsx.a1B2c3"),
                                   QStringLiteral(".课程表.xlsx.ZZZZZZ"), QStringLiteral("课程表.xlsx.part")};
    // Other files, also ones that look alike, are kept.
    const QStringList kept = {QStringLiteral(".课程表.xlsx.a1B2c"),  QStringLiteral(".课程表.xlsx.a1B2c3d"),
                              QStringLiteral(".课程表.xlsx.a1-2c3"), QStringLiteral(".其他.xlsx.a1B2c3"),
                              QStringLiteral("其他.xlsx.part"),      QStringLiteral("课程表.xlsx")};
    for (const QString &name : leftovers + kept)
        WriteBytes(dir.filePath(name), "x");
    TReplacingFile file(target);
    QStringList expected = kept;
    expected.sort();
    QStringList entries = Entries(dir);
    entries.sort();
    EXPECT_EQ(entries, expected);
}

TEST(ReplacingFile, AFolderThatCannotBeWrittenIsReported)
{
    TReplacingFile file(QStringLiteral("/nonexistent-folder/课程表.xlsx"));
    QString error;
    EXPECT_FALSE(file.Open(error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

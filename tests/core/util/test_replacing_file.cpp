/*
 * Exercises a writer that replaces a target file by way of a hidden file beside it. The order of
 * use is to construct it with the target's path, Open to make the hidden file, write to TempName()
 * and Commit to rename that file over the target. Construction already sweeps away leftovers of
 * earlier writes, and destruction without Commit drops the hidden file. Several tests compare the
 * folder's whole listing, so a stray file fails them too.
 */
#include "core/util/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// WriteOnly empties an existing file in place instead of making a new one, so writing to
// TempName() keeps the very file that Open made. A failed ASSERT_TRUE leaves this helper only; the
// calling test runs on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so it fails a comparison with the expected bytes.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed because the temporary names start with a dot and would otherwise go
// unseen.
QStringList Entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ReplacingFile, TheOldFileStaysUntilTheNewOneIsRenamedOverIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("课程表.docx"));
    WriteBytes(target, "old");
    // Set on the old file to show that the new one takes over its permissions.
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
    // The mask keeps the owner, group and other bits. Qt also reports separate bits for the
    // current user, which would upset the comparison.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(ReplacingFile, AnUncommittedWriteLeavesTheOldFileAndNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("课程表.xlsx"));
    WriteBytes(target, "old");
    {
        // The end of this block destroys the writer without a Commit, as an export that breaks off
        // would.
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
    // A leftover is a dot, the target's name, a dot and exactly six letters or digits, or else the
    // target's name with .part; either may carry -journal. The kept names miss this narrowly: five
    // characters, seven, or a hyphen among the six.
    const QStringList leftovers = {QStringLiteral(".课程表.xlsx.a1B2c3"),
                                   QStringLiteral(".课程表.xlsx.ZZZZZZ"), QStringLiteral("课程表.xlsx.part"),
                                   QStringLiteral(".课程表.xlsx.a1B2c3-journal"),
                                   QStringLiteral("课程表.xlsx.part-journal")};
    // Other files, also ones that look alike, are kept; so is the target's
    // own journal.
    const QStringList kept = {
        QStringLiteral(".课程表.xlsx.a1B2c"),  QStringLiteral(".课程表.xlsx.a1B2c3d"),
        QStringLiteral(".课程表.xlsx.a1-2c3"), QStringLiteral(".其他.xlsx.a1B2c3"),
        QStringLiteral("其他.xlsx.part"),      QStringLiteral("课程表.xlsx"),
        QStringLiteral("课程表.xlsx-journal"), QStringLiteral(".课程表.xlsx.a1B2c-journal")};
    for (const QString &name : leftovers + kept)
        WriteBytes(dir.filePath(name), "x");
    // Construction alone does the sweep; Open is not called here.
    TReplacingFile file(target);
    QStringList expected = kept;
    expected.sort();
    QStringList entries = Entries(dir);
    entries.sort();
    EXPECT_EQ(entries, expected);
}

// Commit has to find that the path no longer leads to the file that Open made, or that this file
// holds nothing, and refuse with the matching reason.
TEST(ReplacingFile, AHiddenFileThatIsGoneOrEmptyIsNeverRenamedOverTheTarget)
{
    struct Case {
        const char *what;
        std::function<void(const QString &temp)> meddle; // after the writer opened the hidden file
        const char *reason;
    };
    const Case cases[] = {
        {"removed", [](const QString &temp) { QFile::remove(temp); }, "被删除或替换"},
        {"removed, then made again empty",
         [](const QString &temp) {
             QFile::remove(temp);
             WriteBytes(temp, QByteArray());
         },
         "被删除或替换"},
        {"removed, then written again by name",
         [](const QString &temp) {
             QFile::remove(temp);
             // The file has content again, so a check on size alone would let it through; what
             // gives it away is that it is another file under the same name.
             WriteBytes(temp, "other");
         },
         "被删除或替换"},
        {"cut to nothing", [](const QString &temp) { QFile(temp).resize(0); }, "内容为空"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("课程表.docx"));
        WriteBytes(target, "old");
        TReplacingFile file(target);
        QString error;
        ASSERT_TRUE(file.Open(error)) << error.toStdString();
        // The writer holds the hidden file open while it writes, as the zip
        // writers do.
        QFile writer(file.TempName());
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        writer.write("new");
        // Flushed before the meddling so that the cut really removes the bytes. Left in the
        // buffer, they would be written by close() and the file would not be empty.
        writer.flush();
        c.meddle(file.TempName());
        writer.close();
        EXPECT_FALSE(file.Commit(error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("原文件未改动"))) << error.toStdString();
        EXPECT_EQ(ReadBytes(target), QByteArray("old"));
    }
}

TEST(ReplacingFile, ASecondWriteOfTheSameTargetLeavesTheRunningOnesFileAlone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("课程表.docx"));
    WriteBytes(target, "old");
    TReplacingFile running(target);
    QString error;
    ASSERT_TRUE(running.Open(error)) << error.toStdString();
    WriteBytes(running.TempName(), "first");
    // An interrupted write's leftover beside it, which no one holds.
    const QString leftover = dir.filePath(QStringLiteral(".课程表.docx.a1B2c3"));
    WriteBytes(leftover, "left");
    {
        // The constructor sweeps while the first writer is still open. Both hidden names fit the
        // leftover pattern, so the name alone cannot decide which one goes.
        TReplacingFile second(target);
        EXPECT_FALSE(QFile::exists(leftover));
        EXPECT_TRUE(QFile::exists(running.TempName()));
        ASSERT_TRUE(second.Open(error)) << error.toStdString();
        WriteBytes(second.TempName(), "second");
        ASSERT_TRUE(second.Commit(error)) << error.toStdString();
        EXPECT_EQ(ReadBytes(target), QByteArray("second"));
    }
    EXPECT_EQ(ReadBytes(running.TempName()), QByteArray("first"));
    // The last Commit wins: the target goes from "old" to "second" and then to "first".
    ASSERT_TRUE(running.Commit(error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(target), QByteArray("first"));
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("课程表.docx")});
}

TEST(ReplacingFile, AFolderThatCannotBeWrittenIsReported)
{
    // The constructor must get through a missing folder quietly; the failure comes from Open, with
    // a text for the user.
    TReplacingFile file(QStringLiteral("/nonexistent-folder/课程表.xlsx"));
    QString error;
    EXPECT_FALSE(file.Open(error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

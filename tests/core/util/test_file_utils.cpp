/*
 * Checks a file-in-use test and a directory maker inside temporary folders. An open handle alone
 * does not make a file count as in use; an exclusive SQLite lock does, even one held by the same
 * process.
 */
#include "core/util/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

TEST(FileUtils, MissingAndUnlockedFilesAreNotInUse)
{
    QTemporaryDir dir;
    EXPECT_FALSE(IsFileInUse(dir.filePath(QStringLiteral("none.qvx"))));
    QFile f(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush();
    EXPECT_FALSE(IsFileInUse(f.fileName()));
}

TEST(FileUtils, ADatabaseHeldExclusivelyByThisProcessIsInUse)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("课表.qvx")));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    // Exclusive locking mode keeps the lock after the insert has finished, until the connection
    // closes. In normal mode the lock would be gone before the check.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; create table t(a); insert into t values(1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(IsFileInUse(QFile::decodeName(path)));
    sqlite3_close(db);
    EXPECT_FALSE(IsFileInUse(QFile::decodeName(path)));
}

TEST(FileUtils, MakeDirectoryMakesOneLevel)
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("备份"));
    EXPECT_TRUE(MakeDirectory(one));
    EXPECT_TRUE(QDir(one).exists());
    EXPECT_FALSE(MakeDirectory(one)); // exists already
    // The parent `a` is missing, and it is not made on the way.
    EXPECT_FALSE(MakeDirectory(dir.filePath(QStringLiteral("a/b"))));
    EXPECT_FALSE(MakeDirectory(QString()));
}

// A full disk under the project file and under config.db, through the roads
// that write them: every failure is said in the program's words, never in
// SQLite's English with its statement, and nothing is written.
#include "support/FullDisk.h"
#include "support/ProjectFixture.h"

#include "core/db/LocalSQL.h"
#include "core/db/SqliteFailure.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/session/RecentFiles.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cerrno>
#include <sqlite3.h>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Words of SQLite's or of a statement in a text shown to the user.
bool hasEnglish(const QString &text)
{
    // Three ASCII letters in a row count as English, so "disk" is caught while Chinese text,
    // digits and one or two stray letters pass.
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")));
}

// Fingerprint of a whole table, to compare before and after a failed write. Rows are taken in
// rowid order so that equal content gives equal bytes, and the 0x1f after each value keeps
// "ab","c" apart from "a","bc". A null and an empty text hash alike.
QByteArray digest(TUniConnection &con, const char *table)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    TSqlRows r;
    QString msg;
    EXPECT_TRUE(con.QueryRows(S("select * from %1 order by rowid").arg(QLatin1String(table)), r, &msg));
    for (const QVariantList &row : r.Rows)
        for (const QVariant &v : row)
            h.addData(v.toString().toUtf8() + '\x1f');
    return h.result();
}

} // namespace

class StorageWords : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TMessageWindows w;
        // Both handlers just record the text, so no window waits for a user, and a message box is
        // answered with OK. They capture this and must not outlive the fixture.
        w.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return int(ID::OK);
        };
        w.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(w);
    }
    void TearDown() override
    {
        // Taken out before the base class tears down, as the handlers write to this object's
        // boxes.
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }
    QStringList boxes;
};

TEST_F(StorageWords, SqliteFailuresOfTheDiskAndTheFileAreSaidInTheProgramsWords)
{
    // The errno decides where SQLite's code is too coarse: SQLITE_CANTOPEN is a missing permission
    // with EACCES but a read-only file with EROFS, and a failed write with ENOSPC reads the same
    // as SQLITE_FULL.
    const struct {
        int Code;
        int Errno;
        const char *Said;
    } cases[] = {
        {SQLITE_FULL, 0, "磁盘空间不足"},           {SQLITE_IOERR_WRITE, ENOSPC, "磁盘空间不足"},
        {SQLITE_IOERR_FSYNC, EIO, "读写磁盘出错"},  {SQLITE_READONLY, 0, "文件只读"},
        {SQLITE_CANTOPEN, EACCES, "没有权限"},      {SQLITE_CANTOPEN, EROFS, "文件只读"},
        {SQLITE_BUSY, 0, "文件正由另一个程序使用"}, {SQLITE_CORRUPT, 0, "文件已损坏"},
    };
    for (const auto &c : cases) {
        // Each case passes the same English message and statement, so an exact match shows that
        // neither leaks into the text.
        const QString said = StatementFailureText(c.Code, c.Errno, S("database or disk is full"),
                                                  S("insert into t values(1)"));
        EXPECT_EQ(said, S(c.Said)) << c.Code;
    }
    // A statement the database refuses is no failure of the disk: said as
    // it is, for whoever wrote it.
    EXPECT_EQ(StatementFailureText(SQLITE_ERROR, 0, S("no such table: t"), S("select * from t")),
              S("no such table: t[select * from t]"));
}

TEST_F(StorageWords, ACommandDocumentAndTheRecentFilesOnAFullDiskSayItAndWriteNothing)
{
    {
        // The enclosing block ends this disk's life before the one for config.db is made.
        TDatabaseOnSmallDisk disk(con());
        if (!disk.Ready())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        disk.Fill();
        const QByteArray before = digest(con(), "course_teacher");
        TRemoteApi api;
        api.ResetRequest();
        api.AddGroup(S("course.teacher"));
        api.AddInsert();
        api.SetDataString(S("name"), S("张三"));
        QString msg;
        EXPECT_LE(api.Execute(msg, true, false), 0);
        EXPECT_EQ(msg, S("磁盘空间不足"));
        EXPECT_EQ(digest(con(), "course_teacher"), before);
    }
    TDatabaseOnSmallDisk disk(*dc->ConfigConnection());
    // Asserted rather than skipped: the first half got past its own Ready() check, so mounting
    // works here.
    ASSERT_TRUE(disk.Ready());
    disk.Fill();
    const QByteArray before = digest(*dc->ConfigConnection(), "recentfiles");
    // Drops what the first half may have shown, so the comparison below demands exactly one box
    // from AddRecentFile.
    boxes.clear();
    EXPECT_FALSE(AddRecentFile(dir.filePath(S("另一个课表.qvx"))));
    EXPECT_EQ(boxes, QStringList{S("磁盘空间不足")});
    for (const QString &b : boxes)
        EXPECT_FALSE(hasEnglish(b)) << b.toStdString();
    EXPECT_EQ(digest(*dc->ConfigConnection(), "recentfiles"), before);
}

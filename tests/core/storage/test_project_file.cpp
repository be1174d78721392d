// Project files: written with the project cipher they keep a plain header,
// are unreadable without the key, open exclusively through the data centre,
// and every bad file is refused with a message while the file stays as it was.
#include "core/util/KeySettings.h"
#include "storage_support.h"

#include <QSettings>

#include <sqlite3.h>

namespace
{

// Adds nothing to the root fixture; the separate name only groups these tests.
class ProjectFileTest : public storage::RootFixture
{
};

TEST_F(ProjectFileTest, FileBeginsWithThePlainHeaderAndIsUnreadableWithoutTheKey)
{
    const QString file = path(QStringLiteral("a.qvx"));
    ASSERT_TRUE(storage::makeProject(file));
    EXPECT_TRUE(FileBytes(file).startsWith("SQLite format 3"));
    EXPECT_FALSE(FileBytes(file).contains("课表")); // pages are encrypted

    sqlite3 *raw = nullptr;
    // Opening succeeds even without the key, because SQLite does not read the pages until the
    // first statement. That is why the refusal is checked on the query and not here.
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(raw, "select count(*) from t", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

TEST_F(ProjectFileTest, OpenCloseAndReopenThroughTheDataCentre)
{
    const QString file = path(QStringLiteral("a.qvx"));
    ASSERT_TRUE(storage::makeProject(file));
    TDBControl dc;
    QString msg;
    ASSERT_TRUE(dc.OpenProjectDatabase(file, 1, msg)) << msg.toStdString();
    // The pointer is kept across the close and reopen below, so slot 1 must go on using the same
    // connection object.
    TUniConnection *con = dc.ProjectConnection(1);
    TSqlRows rows;
    ASSERT_TRUE(con->QueryRows(QStringLiteral("PRAGMA foreign_keys;"), rows));
    EXPECT_EQ(rows.Rows.value(0).value(0).toInt(), 1);
    ASSERT_TRUE(con->QueryRows(QStringLiteral("PRAGMA journal_mode;"), rows));
    EXPECT_EQ(rows.Rows.value(0).value(0).toString(), QStringLiteral("delete"));
    ASSERT_TRUE(con->QueryRows(QStringLiteral("PRAGMA synchronous;"), rows));
    EXPECT_EQ(rows.Rows.value(0).value(0).toInt(), 2); // FULL
    // This row is read back after the reopen to show that it reached the file.
    ASSERT_TRUE(con->Exec(QStringLiteral("insert into t values(2, '二')"), &msg));

    // Held exclusively: another connection cannot use the file meanwhile.
    TUniConnection other;
    TDBControl::ConfigureProjectConnection(other, file);
    // dc still has the file open in slot 1, so this connect must fail, and with a message.
    EXPECT_FALSE(other.Connect(&msg));
    EXPECT_FALSE(msg.isEmpty());

    EXPECT_FALSE(dc.OpenProjectDatabase(file, 3, msg)); // no such slot
    dc.CloseProjectDatabase(1);
    EXPECT_FALSE(con->Connected());
    ASSERT_TRUE(dc.OpenProjectDatabase(file, 1, msg)) << msg.toStdString();
    ASSERT_TRUE(con->QueryRows(QStringLiteral("select name from t where id=2"), rows));
    EXPECT_EQ(rows.Rows.value(0).value(0).toString(), QStringLiteral("二"));
}

TEST_F(ProjectFileTest, TheKeyComesFromTheKeysGroup)
{
    const QString file = path(QStringLiteral("k.qvx"));
    {
        // The inner scope matters: QSettings writes its file at the latest when it is destroyed,
        // so the key is on disk before ProjectKey reads it.
        QSettings s(AppPaths::keysSettingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("keys/project"), QStringLiteral("another"));
    }
    EXPECT_EQ(KeySettings::ProjectKey(), QStringLiteral("another"));
    // No key is passed, so the file is encrypted with the one ConfigureProjectConnection supplies,
    // here the one from the settings file.
    ASSERT_TRUE(storage::makeProject(file));
    TDBControl dc;
    QString msg;
    EXPECT_TRUE(dc.OpenProjectDatabase(file, 1, msg)) << msg.toStdString();
    dc.CloseProjectDatabase(1);
    // Without the settings file the built-in key applies again, and the project written under the
    // other key can no longer be opened.
    QFile::remove(AppPaths::keysSettingsFile());
    EXPECT_EQ(KeySettings::ProjectKey(), QStringLiteral("PLW4863"));
    EXPECT_FALSE(dc.OpenProjectDatabase(file, 1, msg));
}

// One way to spoil a project file. The name labels failures and also becomes the file name; make
// has to leave the finished file at the path it is given.
struct BadFile {
    const char *name;
    std::function<void(const QString &file, const QString &good)> make;
};

TEST_F(ProjectFileTest, BadFilesAreRefusedWithAMessageAndLeftUntouched)
{
    const QString good = path(QStringLiteral("good.qvx"));
    ASSERT_TRUE(storage::makeProject(good));
    const QByteArray goodBytes = FileBytes(good);
    const BadFile cases[] = {
        {"other key", [](const QString &f, const QString &) { storage::makeProject(f, "not-the-key"); }},
        {"not sqlite", [](const QString &f, const QString &) { WriteFileBytes(f, QByteArray(8192, 'x')); }},
        {"header only",
         [&](const QString &f, const QString &) {
             // The explicit 16 keeps the NUL that ends the SQLite header. With 4080 filler bytes
             // the file is 4096 bytes long, so the header looks right and the rest is not a
             // database.
             WriteFileBytes(f, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a'));
         }},
        {"truncated",
         [&](const QString &f, const QString &) { WriteFileBytes(f, goodBytes.left(goodBytes.size() / 2)); }},
        {"one page", [&](const QString &f, const QString &) { WriteFileBytes(f, goodBytes.left(4096)); }},
        {"tiny", [&](const QString &f, const QString &) { WriteFileBytes(f, "SQLite"); }},
        {"plain sqlite",
         [](const QString &f, const QString &) {
             // No cipher is set here, so the file is a valid SQLite database that even has an
             // ir_model table, and is still refused.
             TUniConnection c;
             c.SetDatabase(f);
             ASSERT_TRUE(c.Connect());
             ASSERT_TRUE(c.ExecScript(
                 QStringLiteral("create table ir_model(id int); insert into ir_model values(1);")));
         }},
        {"no catalogue",
         [](const QString &f, const QString &) {
             // The opposite case: the encryption is right, but the catalogue tables are missing.
             TUniConnection c;
             TDBControl::ConfigureProjectConnection(c, f);
             c.SetCreateMissing(true);
             ASSERT_TRUE(c.Connect());
             ASSERT_TRUE(c.ExecScript(QStringLiteral("create table other(id int);")));
         }},
    };
    TDBControl dc;
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".qvx"));
        c.make(file, good);
        // Taken after the file is made and before the open, so the comparison below catches any
        // write by the refused open.
        const QByteArray before = FileBytes(file);
        QString msg;
        EXPECT_FALSE(dc.OpenProjectDatabase(file, 1, msg));
        EXPECT_FALSE(msg.isEmpty());
        // The message may reach the user, so it must not contain the project key.
        EXPECT_FALSE(msg.contains(QLatin1String("PLW4863")));
        EXPECT_FALSE(dc.ProjectConnection(1)->Connected());
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    }
    QString msg;
    // Opening a path that does not exist must fail without creating an empty file there.
    EXPECT_FALSE(dc.OpenProjectDatabase(path(QStringLiteral("missing.qvx")), 1, msg));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.qvx"))));

    // The form that shows its message hands it to the message window.
    notices.clear();
    // This form has no message parameter. Its text goes through DbNotice to the fixture's handler,
    // which must receive it exactly once.
    EXPECT_FALSE(dc.OpenProjectDatabase(path(QStringLiteral("tiny.qvx")), 1));
    EXPECT_EQ(notices.size(), 1);
    // And a good file still opens afterwards.
    EXPECT_TRUE(dc.OpenProjectDatabase(good, 1, msg)) << msg.toStdString();
}

} // namespace

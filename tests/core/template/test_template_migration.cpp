// Project files made from the previous template (the committed fixture was
// written by the program before the timetable forms were renamed) are
// brought up to date when opened, and only the rows still as seeded change.
#include "ProjectFile.h"

#include "core/AppPaths.h"
#include "core/db/DbNotice.h"
#include "core/db/TemplateMigration.h"
#include "core/parser/MainClientParser.h"
#include "support/FullDisk.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QFile>

namespace
{

// Tests copy this file and never open it in place, because an open through the data centre
// rewrites what it opens.
const QString kFixture = QStringLiteral(CS_TESTS_DIR "/core/template/fixtures/previous-template.qvx");

// Every row of every table, as text, table by table.
QMap<QString, QByteArray> snapshot(TUniConnection &con)
{
    // One SHA-256 per table name, so a difference names the table that changed but not the row.
    QMap<QString, QByteArray> out;
    TSqlRows tables;
    QString msg;
    // In LIKE a bare underscore matches any character; the escape makes it literal, so just
    // SQLite's own sqlite_ tables are left out.
    EXPECT_TRUE(con.QueryRows(QStringLiteral("select name from sqlite_master where type='table'"
                                             " and name not like 'sqlite\\_%' escape '\\' order by name"),
                              tables, &msg))
        << msg.toStdString();
    for (const QVariantList &t : tables.Rows) {
        const QString name = t.value(0).toString();
        TSqlRows rows;
        // The rowid order is fixed, so two snapshots of the same rows hash alike; an update in
        // place does not move a row.
        EXPECT_TRUE(
            con.QueryRows(QStringLiteral("select * from \"%1\" order by rowid").arg(name), rows, &msg))
            << msg.toStdString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The separator after each value keeps neighbouring columns apart: "ab","c" and "a","bc"
        // would otherwise feed the hash the same bytes.
        for (const QVariantList &r : rows.Rows)
            for (const QVariant &v : r)
                hash.addData(v.toString().toUtf8() + '\x1f');
        out.insert(name, hash.result());
    }
    return out;
}

// A file that cannot be opened reads as empty bytes.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test works on its own copy of the fixture and switches between two ways in: raw() looks at
// the file without upgrading it, open() takes the program's own path, which does. Raw connections
// are kept in inner blocks so that they are closed before open() runs.
class TemplateMigration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setRoot(dir.path());
        DbNotice::SetHandler([](const QString &) {});
        path = dir.filePath(QStringLiteral("旧课表.qvx"));
        ASSERT_TRUE(QFile::copy(kFixture, path)) << "fixture missing: " << kFixture.toStdString();
        // QFile::copy carries the permissions over, so a read-only fixture would give a copy that
        // no upgrade could write to.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        // The data centre goes before the handler and the root folder it ran with are put back.
        dc.reset();
        DbNotice::SetHandler({});
        AppPaths::setRoot(TestEnv::root());
    }
    // The file as it is, without the data centre (no upgrade).
    std::unique_ptr<TUniConnection> raw()
    {
        QString msg;
        auto con = OpenProjectFile(path, msg);
        EXPECT_TRUE(con) << msg.toStdString();
        return con;
    }
    bool open(QString &msg)
    {
        dc.reset();
        dc = std::make_unique<TDBControl>();
        InstallMainClientParsers(*dc);
        // The result is kept in a local because dc is destroyed before the return; the caller can
        // then read the file's bytes or open it raw with no other connection on it.
        const bool ok = dc->OpenProjectDatabase(path, 1, msg);
        dc.reset(); // closes the file
        return ok;
    }
    // Gives each row as "id:master/slave", such as "1:master/detail". The order by id puts id n at
    // index n - 1, which the expected lists below rely on.
    static QStringList forms(TUniConnection &con)
    {
        TSqlRows r;
        con.QueryRows(QStringLiteral("select id||':'||master||'/'||slave from ir_report_form order by id"),
                      r);
        QStringList out;
        for (const QVariantList &row : r.Rows)
            out << row.value(0).toString();
        return out;
    }

    // Declared before dc and so destroyed after it: the folder outlives whatever still has a file
    // open in it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TDBControl> dc;
};

// Forms 1 to 3 take the new timetable names; forms 4 to 7 keep master/detail, so an update that
// hit every row would fail the comparison.
const QStringList kMigratedForms{QStringLiteral("1:课程表/课程表明细"), QStringLiteral("2:课程表/课程表明细"),
                                 QStringLiteral("3:课程表/课程表明细"), QStringLiteral("4:master/detail"),
                                 QStringLiteral("5:master/detail"),     QStringLiteral("6:master/detail"),
                                 QStringLiteral("7:master/detail")};

// Guards the other tests: a fixture made anew from the current template would leave them nothing
// to upgrade, and this test would say so first.
TEST_F(TemplateMigration, TheFixtureIsOfThePreviousTemplate)
{
    auto con = raw();
    ASSERT_TRUE(con);
    EXPECT_EQ(ProjectTemplateVersion(*con), 0);
    EXPECT_EQ(forms(*con).first(), QStringLiteral("1:master/detail"));
    TSqlRows r;
    ASSERT_TRUE(con->QueryRows(QStringLiteral("select count(*) from school_class"), r));
    EXPECT_EQ(r.Rows.first().value(0).toInt(), 12); // the demo school
}

TEST_F(TemplateMigration, OpeningRenamesTheTimetableFormsSetsTheVersionAndChangesNothingElse)
{
    QMap<QString, QByteArray> before;
    {
        auto con = raw();
        ASSERT_TRUE(con);
        before = snapshot(*con);
    }
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    QMap<QString, QByteArray> after;
    {
        auto con = raw();
        ASSERT_TRUE(con);
        EXPECT_EQ(ProjectTemplateVersion(*con), CurrentTemplateVersion());
        EXPECT_EQ(forms(*con), kMigratedForms);
        after = snapshot(*con);
    }
    // The same set of tables must exist before the hashes are compared, or a lost or added table
    // would go unnamed. ir_report_form is passed over in the loop since its rows have to change;
    // forms() has checked them above.
    ASSERT_EQ(after.keys(), before.keys());
    for (const QString &table : before.keys())
        if (table != QLatin1String("ir_report_form")) {
            EXPECT_EQ(after.value(table), before.value(table)) << table.toStdString();
        }

    // a second open has nothing left to do
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    // This time the whole snapshot must match, ir_report_form included. The version is asserted
    // separately because snapshot() reads table rows only.
    auto con = raw();
    ASSERT_TRUE(con);
    EXPECT_EQ(snapshot(*con), after);
    EXPECT_EQ(ProjectTemplateVersion(*con), CurrentTemplateVersion());
}

TEST_F(TemplateMigration, AFormTheUserChangedKeepsItsNames)
{
    {
        auto con = raw();
        ASSERT_TRUE(con);
        ASSERT_TRUE(con->Exec(QStringLiteral("update ir_report_form set master='教师' where id=2")));
    }
    QString msg;
    ASSERT_TRUE(open(msg)) << msg.toStdString();
    auto con = raw();
    ASSERT_TRUE(con);
    QStringList expected = kMigratedForms;
    // One changed name is enough to protect the whole row: slave stays "detail" although it still
    // has its seeded value. The version moves on all the same, so the row is not tried again.
    expected[1] = QStringLiteral("2:教师/detail");
    EXPECT_EQ(forms(*con), expected);
    EXPECT_EQ(ProjectTemplateVersion(*con), CurrentTemplateVersion());
}

TEST_F(TemplateMigration, AFailedStepRefusesTheOpenAndLeavesTheFileAsItWas)
{
    {
        auto con = raw();
        ASSERT_TRUE(con);
        // a step that cannot run: the rows refuse to change
        ASSERT_TRUE(con->Exec(QStringLiteral("create trigger keep_forms before update on ir_report_form"
                                             " begin select raise(abort, 'forms are locked'); end")));
    }
    // Taken after the trigger is stored and its connection closed, so any difference later comes
    // from open() alone.
    const QByteArray bytes = fileBytes(path);
    QString msg;
    EXPECT_FALSE(open(msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("课表文件升级失败，无法打开："))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("forms are locked"))) << msg.toStdString();
    EXPECT_EQ(fileBytes(path), bytes);
    auto con = raw();
    ASSERT_TRUE(con);
    EXPECT_EQ(ProjectTemplateVersion(*con), 0);
}

// The upgrade itself succeeds here and a later part of the open fails, so the renamed forms and
// the new version must both be undone with it.
TEST_F(TemplateMigration, AnOpenRefusedAfterTheUpdateLeavesTheFileAsItWas)
{
    {
        auto con = raw();
        ASSERT_TRUE(con);
        // the update can run, the model catalogue cannot be read after it
        ASSERT_TRUE(con->Exec(QStringLiteral("alter table ir_model rename to ir_model_kept")));
    }
    const QByteArray bytes = fileBytes(path);
    QString msg;
    EXPECT_FALSE(open(msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("ir_model"))) << msg.toStdString();
    EXPECT_EQ(fileBytes(path), bytes);
    auto con = raw();
    ASSERT_TRUE(con);
    EXPECT_EQ(ProjectTemplateVersion(*con), 0);
    EXPECT_EQ(forms(*con).first(), QStringLiteral("1:master/detail"));
}

// An older file on a full disk cannot be brought up to date: refused in the
// program's words, without SQLite's text or statement, the file as it was.
TEST_F(TemplateMigration, AnUpgradeOnAFullDiskIsRefusedInChineseAndLeavesTheFileAsItWas)
{
    TSmallDisk disk(32 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Replaces the path set in SetUp, so open() and the byte comparison work on the small disk.
    // The copy must be made before FillLeaving takes the remaining space.
    path = disk.FilePath(QStringLiteral("旧课表.qvx"));
    ASSERT_TRUE(QFile::copy(kFixture, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = fileBytes(path);
    disk.FillLeaving(0);
    QString msg;
    EXPECT_FALSE(open(msg));
    // Compared whole rather than by its start, so any SQLite text added at the end would fail.
    EXPECT_EQ(msg, QStringLiteral("课表文件升级失败，无法打开：磁盘空间不足"));
    EXPECT_EQ(fileBytes(path), bytes);
}

// A new file already has what an upgrade would give it, so running the migration on it directly
// must succeed and leave the version alone.
TEST_F(NewProjectTest, ANewFileCarriesTheTemplateVersionAndTheTimetableTableNames)
{
    EXPECT_EQ(value(QStringLiteral("PRAGMA user_version;")).toInt(), CurrentTemplateVersion());
    EXPECT_EQ(value(QStringLiteral("select master||'/'||slave from ir_report_form where id=1")).toString(),
              QStringLiteral("课程表/课程表明细"));
    QString msg;
    EXPECT_TRUE(MigrateProjectTemplate(*m_con, msg)) << msg.toStdString(); // nothing to do
    EXPECT_EQ(value(QStringLiteral("PRAGMA user_version;")).toInt(), CurrentTemplateVersion());
}

} // namespace

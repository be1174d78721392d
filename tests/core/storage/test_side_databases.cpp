// The data centre's side databases and named handlers.
#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/db/LocalSQL.h"
#include "core/db/SideDatabases.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangText.h"
#include "core/model/ModelMetadata.h"
#include "storage_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>
#include <vector>

#include <sqlite3.h>

namespace
{

// Runs the side databases of a data centre in a temporary root and checks which files exist, what
// they hold and which notices are raised. Constructing a TDBControl makes or opens config.db at
// once, while public.db and reportres.db wait for the first request for their connection. Tests
// reach a connection through the TDBControl or by name through GetLocalConnection, and both must
// lead to the same object. Any file that a start is meant to find has to be in the data folder
// before the TDBControl is constructed. The later tests send requests through CallApi to the
// handlers that the same TDBControl serves.
class SideDatabasesTest : public storage::RootFixture
{
protected:
    // Leaves out SQLite's own tables and sorts by name, so the result compares directly with the
    // sorted list from tablesOf(). The connection must not be null. A failed query marks the test
    // as failed but does not stop it.
    QStringList tables(TUniConnection *c)
    {
        TSqlRows rows;
        EXPECT_TRUE(c->QueryRows(QStringLiteral("select name from sqlite_master where type='table' "
                                                "and name not like 'sqlite_%' order by name"),
                                 rows));
        QStringList names;
        for (const auto &r : rows.Rows)
            names << r.value(0).toString();
        return names;
    }
    // Takes the expected names from the creation script itself, so a table added to a script needs
    // no change here.
    static QStringList tablesOf(const QStringList &script)
    {
        QStringList names;
        // The prefix is 27 characters long and the name runs to the first bracket: in "create
        // table if not exists langinfo(" the bracket is at 35, so mid(27, 8) gives "langinfo".
        // Statements that begin differently, in letter case too, are passed over.
        for (const QString &s : script)
            if (s.startsWith(QLatin1String("create table if not exists ")))
                names << s.mid(27, s.indexOf(QLatin1Char('(')) - 27);
        names.sort();
        return names;
    }
    // A side database of the data folder written under another key, with a
    // table of its own; its bytes as written.
    QByteArray writeUnderAnotherKey(const QString &file)
    {
        const QString data = path(QStringLiteral("data"));
        // No TDBControl has run yet in the tests that call this, so the folder has to be made
        // here.
        QDir().mkpath(data);
        {
            // The inner scope ends this connection before the bytes are read below.
            TUniConnection c;
            c.SetDatabase(data + QLatin1Char('/') + file);
            c.SetCipher(TCipher::Rc4, "other");
            // ASSERT macros need a void function, so failures are only recorded here and the
            // callers test HasFailure() before going on.
            EXPECT_TRUE(c.Connect());
            EXPECT_TRUE(
                c.ExecScript(QStringLiteral("create table mine(a int); insert into mine values(1);")));
        }
        return FileBytes(data + QLatin1Char('/') + file);
    }
};

TEST_F(SideDatabasesTest, FirstStartCreatesTheFilesWithExactlyTheirTablesAndASecondKeepsRows)
{
    {
        // The scope ends the first start before the file bytes are read and a second TDBControl is
        // built.
        TDBControl dc;
        EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        EXPECT_TRUE(QDir(path(QStringLiteral("data"))).exists());
        // Asking for the public and report connections is also what brings their files into being,
        // and the byte checks further down need all three.
        EXPECT_EQ(tables(dc.PublicConnection()), tablesOf(SideDatabases::PublicScript()));
        EXPECT_EQ(tables(dc.ConfigConnection()), tablesOf(SideDatabases::ConfigScript()));
        EXPECT_EQ(tables(dc.ReportConnection()), tablesOf(SideDatabases::ReportScript()));
        TSqlRows rows;
        // Each file is made in one transaction; auto_vacuum holds in all.
        for (TUniConnection *c : {dc.PublicConnection(), dc.ConfigConnection(), dc.ReportConnection()}) {
            // Mode 1 is full auto-vacuum. SQLite takes this setting freely only before the first
            // table exists, so it has to come ahead of the creation script.
            ASSERT_TRUE(c->QueryRows(QStringLiteral("PRAGMA auto_vacuum;"), rows));
            EXPECT_EQ(rows.Rows.value(0).value(0).toInt(), 1) << c->Name().toStdString();
        }
        // The column really is spelled defalut_index in the schema, and a query with another
        // spelling would fail. Only the read is checked here, not the rows.
        ASSERT_TRUE(
            dc.ConfigConnection()->QueryRows(QStringLiteral("select defalut_index from devpath"), rows));
        ASSERT_TRUE(
            dc.PublicConnection()->QueryRows(QStringLiteral("select name, field_name from gridset"), rows));
        QString msg;
        // This row is the marker that the second start must still find.
        ASSERT_TRUE(LocalExecSQLList({QStringLiteral("insert into langinfo(lang_index) values(2)")}, msg,
                                     QStringLiteral("asConfig")));
    }
    for (const char *f : {"public.db", "config.db", "reportres.db"}) {
        // An unencrypted SQLite file opens with a 16-byte header that begins with this text, so
        // its presence would show that the first page was stored in the clear.
        const QByteArray head = FileBytes(path(QStringLiteral("data/") + QString::fromLatin1(f))).left(16);
        EXPECT_FALSE(head.startsWith("SQLite format 3")) << f << " is not encrypted";
    }
    QList<QByteArray> before;
    for (const char *f : {"public.db", "config.db", "reportres.db"})
        before << FileBytes(path(QStringLiteral("data/") + QString::fromLatin1(f)));
    TDBControl again;
    EXPECT_TRUE(notices.isEmpty());
    // a start that finds its tables writes nothing
    int at = 0;
    // The index at walks through the saved bytes in step with the names, so both loops must list
    // the files in the same order.
    for (const char *f : {"public.db", "config.db", "reportres.db"})
        EXPECT_EQ(FileBytes(path(QStringLiteral("data/") + QString::fromLatin1(f))), before.value(at++)) << f;
    int id = 0;
    QString msg;
    // An id of 1 shows that the marker was the first row of its table and that the second start
    // did not replace it.
    EXPECT_TRUE(LocalGetFirstRow(QStringLiteral("langinfo"), QStringLiteral("lang_index=2"), msg, id,
                                 QStringLiteral("asConfig")));
    EXPECT_EQ(id, 1);
}

// The leftover lies under the name config.db.new. The start must neither fail on it nor take it
// for a finished database, and must clear it away.
TEST_F(SideDatabasesTest, AFileLeftHalfMadeByAStartCutShortIsMadeAgain)
{
    const QString data = path(QStringLiteral("data"));
    QDir().mkpath(data);
    QFile junk(data + QStringLiteral("/config.db.new"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(700, 'x'));
    // Closing flushes the 700 bytes to disk before the start looks at the folder.
    junk.close();
    TDBControl dc;
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(tables(dc.ConfigConnection()), tablesOf(SideDatabases::ConfigScript()));
    // The whole folder is listed, so a leftover of any side database would be caught, as would a
    // rollback journal.
    const QStringList left = QDir(data).entryList(QDir::Files);
    for (const QString &name : left)
        EXPECT_FALSE(name.endsWith(QLatin1String(".new")) || name.endsWith(QLatin1String("-journal")))
            << name.toStdString();
}

TEST_F(SideDatabasesTest, SideDatabaseUnderAnotherKeyIsReportedAndLeftUnusable)
{
    const QString data = path(QStringLiteral("data"));
    const QByteArray before = writeUnderAnotherKey(QStringLiteral("config.db"));
    // The setup helper can only record a failure. Without a file under the other key, the checks
    // below would prove nothing.
    if (HasFailure())
        return;
    TDBControl dc;
    // Only config.db is opened by the start itself, so one refused file gives exactly one notice.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QLatin1String("config.db"))) << notices.first().toStdString();
    // The notice is shown to the user, so it has to name the file without giving away the key.
    EXPECT_FALSE(notices.first().contains(QLatin1String("PLW4863")));
    // A refused file is answered with null, and the other two databases must still open.
    EXPECT_EQ(GetLocalConnection(QStringLiteral("asConfig")), nullptr);
    EXPECT_NE(GetLocalConnection(QStringLiteral("asPublic")), nullptr);
    EXPECT_NE(GetLocalConnection(QStringLiteral("asReport")), nullptr);
    QString msg;
    // The table mine does exist in the file, so the refusal comes from the unusable connection and
    // not from a missing table.
    EXPECT_FALSE(
        LocalExecSQLList({QStringLiteral("insert into mine values(2)")}, msg, QStringLiteral("asConfig")));
    // Equal bytes show that the file was neither written to nor made anew, so its owner can still
    // open it with the other key.
    EXPECT_EQ(FileBytes(data + QStringLiteral("/config.db")), before);
}

TEST_F(SideDatabasesTest, PublicAndReportDatabasesAreOpenedOnceAtTheirFirstUse)
{
    const QString data = path(QStringLiteral("data"));
    TDBControl dc;
    // A start that never asks for them neither makes nor opens them.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/public.db")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/reportres.db")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/config.db")));
    // They belong to the folder of the start, wherever the paths point later.
    QTemporaryDir elsewhere;
    // The root is moved after the start but before the first use, so a path worked out only at
    // opening time would lead to the wrong folder.
    AppPaths::setRoot(elsewhere.path());
    // Threads asking at once share one open: each gets the same connection, usable.
    for (const char *name : {"asReport", "asPublic"}) {
        SCOPED_TRACE(name);
        // The vector has its full size before any thread starts, so each thread writes its own
        // element and no lock is needed.
        std::vector<TUniConnection *> got(4, nullptr);
        std::vector<std::thread> threads;
        // The index and name are captured by value because the loops move on while threads run.
        // The vector is captured by reference and outlives them, as they are joined below.
        for (size_t i = 0; i < got.size(); ++i)
            threads.emplace_back([&got, i, name] { got[i] = GetLocalConnection(QString::fromLatin1(name)); });
        for (std::thread &t : threads)
            t.join();
        ASSERT_NE(got[0], nullptr);
        for (TUniConnection *c : got)
            EXPECT_EQ(c, got[0]);
        const QStringList expected =
            tablesOf(QLatin1String(name) == QLatin1String("asReport") ? SideDatabases::ReportScript()
                                                                      : SideDatabases::PublicScript());
        EXPECT_EQ(tables(got[0]), expected);
    }
    EXPECT_EQ(dc.ReportConnection(), GetLocalConnection(QStringLiteral("asReport")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/public.db")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/reportres.db")));
    // No data folder under the new root means that neither late opening followed the moved path.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + QStringLiteral("/data")));
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

// Differs from the config.db case in its timing: the start stays silent, and the notice comes only
// when the connection is first asked for.
TEST_F(SideDatabasesTest, PublicDatabaseUnderAnotherKeyIsReportedAtItsFirstUseAndLeftUnusable)
{
    const QString data = path(QStringLiteral("data"));
    const QByteArray before = writeUnderAnotherKey(QStringLiteral("public.db"));
    if (HasFailure())
        return;
    TDBControl dc;
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(GetLocalConnection(QStringLiteral("asPublic")), nullptr);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QLatin1String("public.db"))) << notices.first().toStdString();
    EXPECT_FALSE(notices.first().contains(QLatin1String("PLW4863")));
    // Reported once: a second use finds it unusable without another notice.
    QString msg;
    EXPECT_FALSE(
        LocalExecSQLList({QStringLiteral("insert into mine values(2)")}, msg, QStringLiteral("asPublic")));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_NE(GetLocalConnection(QStringLiteral("asReport")), nullptr);
    EXPECT_EQ(FileBytes(data + QStringLiteral("/public.db")), before);
}

// A second connection stands in for the other program. It connects and writes while the first is
// still open, which an exclusive lock held by the data centre would prevent.
TEST_F(SideDatabasesTest, SideDatabasesAreSharedWithAnotherProgram)
{
    TDBControl dc;
    TUniConnection second;
    second.SetDatabase(dc.ConfigConnection()->Database());
    // Cipher and key must both match those of the data centre, or the file cannot be read at all.
    second.SetCipher(TCipher::Rc4, "PLW4863");
    QString msg;
    ASSERT_TRUE(second.Connect(&msg)) << msg.toStdString();
    EXPECT_TRUE(
        second.Exec(QStringLiteral("insert into localsetting(keyname,keyvalue) values('a','1')"), &msg));
}

// One request with a single field. The flag answered tells whether the reply holds a result entry
// at all, not what its value is.
struct HandlerCase {
    const char *api;
    const char *key;
    const char *value;
    bool answered;
};

TEST_F(SideDatabasesTest, NamedHandlersAnswerOnlyWhatTheyServe)
{
    TDBControl dc;
    // Connection names must match in letter case, while blanks around an image list or field name
    // are ignored. A field name counts only as a whole: class_hours is not served although it is
    // part of weekly_class_hours.
    const HandlerCase cases[] = {
        {"asLocalAPI", "cmd.conname", "asConfig", true},
        {"asLocalAPI", "cmd.conname", "asconfig", false},
        {"asLocalAPI", "cmd.conname", "asTemplate", true},
        {"asLocalAPI", "cmd.conname", "asOther", false},
        {"asGetImageList", "cmd.funname", "  treeimagelist ", true},
        {"asGetImageList", "cmd.funname", "NoList", false},
        {"asIsNumFieldBit", "cmd.Fieldname", " Weekly_Class_Hours ", true},
        {"asIsNumFieldBit", "cmd.Fieldname", "class_hours", false},
    };
    for (const HandlerCase &c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.value);
        // New packs for each case keep an earlier answer from passing as the present one.
        TQMsgPack rq, rs;
        rq.SetString(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        CallApi(QString::fromLatin1(c.api), rq, rs);
        EXPECT_EQ(rs.Exists(QStringLiteral("__result.result")), c.answered);
    }
    TQMsgPack rq, rs;
    rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("  treeimagelist "));
    CallApi(QStringLiteral("asGetImageList"), rq, rs);
    // Compares addresses: the reply must carry the data centre's own list, not a copy.
    EXPECT_EQ(rs.AsObject<TImageList>(QStringLiteral("__result.ToolsImageList")), &dc.ilVst);
    rq.SetString(QStringLiteral("cmd.conname"), QStringLiteral("asReport"));
    CallApi(QStringLiteral("asLocalAPI"), rq, rs);
    EXPECT_EQ(rs.AsObject<TUniConnection>(QStringLiteral("__result.Connection")), dc.ReportConnection());
    // The never-opened template connection is never handed out as usable.
    EXPECT_EQ(GetLocalConnection(QStringLiteral("asTemplate")), nullptr);
    // "asModelAPI" fills the caller's table of master models.
    QList<TExceptModelRow> masters;
    TQMsgPack mq, ms;
    mq.SetString(QStringLiteral("cmd.apiname"), QStringLiteral("asUpdateExceptModel"));
    // The handler receives the address of the list and fills it in place, so the list has to
    // outlive the call. No result entry is set, which leaves the rows as the only sign of success.
    mq.SetObject(QStringLiteral("cmd.dsData"), &masters);
    CallApi(QStringLiteral("asModelAPI"), mq, ms);
    EXPECT_FALSE(masters.isEmpty());
    EXPECT_FALSE(ms.Exists(QStringLiteral("__result.result")));

    // The data centre entered the period terms into the text lookup.
    EXPECT_EQ(GetLangText(QStringLiteral("上午")), QStringLiteral("morning"));
    EXPECT_EQ(GetLangText(QStringLiteral("afternoon")), QStringLiteral("下午"));
}

TEST_F(SideDatabasesTest, DataRequestsReachTheProcessorOfTheirSlot)
{
    TDBControl dc;
    QList<int> seen;
    TUniConnection *last = nullptr;
    // The processor records each slot and connection it is given and answers only the login
    // request. It captures local variables by reference, so no request may be sent once this test
    // has ended.
    dc.SetProcessor([&](TUniConnection *c, int api, TQMsgPack &rq, TQMsgPack &rs) {
        seen << api;
        last = c;
        if (rq.AsString(QStringLiteral("cmd.funname")) == QLatin1String("asLogin") &&
            rq.AsString(QStringLiteral("cmd.username")) == QStringLiteral("管理员")) {
            rs.SetResult(true);
            rs.SetInteger(QStringLiteral("__result.id"), 1001);
            rs.SetInteger(QStringLiteral("__result.group_id"), 7);
        }
    });
    // A null exetype leaves the field out altogether, which is a different case from an unknown
    // value.
    auto send = [](const char *exetype, int api) {
        TQMsgPack rq, rs;
        if (exetype)
            rq.SetString(QStringLiteral("exetype"), QString::fromLatin1(exetype));
        rq.SetInteger(QStringLiteral("connectapi"), api);
        rq.SetString(QStringLiteral("username"), QStringLiteral("管理员"));
        CallApi(QStringLiteral("asDBCommonAPI"), rq, rs);
        return rs.ResultOk();
    };
    // A missing exetype, an unknown one and slot 3 must each be turned away before the processor
    // is called.
    send(nullptr, 1);
    send("asOther", 1);
    send("asExecute", 3);
    EXPECT_TRUE(seen.isEmpty());
    send("asExecute", 2);
    // One entry in the list means one call, so the three refused requests left no trace.
    EXPECT_EQ(seen, QList<int>{2});
    EXPECT_EQ(last, dc.ProjectConnection(2));
    // Slot 0 is passed on as slot 1. The helper sets no funname, so the login branch can run only
    // if that name is supplied on the way to the processor.
    EXPECT_TRUE(send("asOpen", 0));
    EXPECT_EQ(seen.last(), 1);
    // The ids from the processor's reply must end up in the global user record.
    EXPECT_EQ(UserInfo().id, 1001);
    EXPECT_EQ(UserInfo().group_id, 7);
}

} // namespace

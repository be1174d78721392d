/*
 * Checks what a statement must not leave behind or use up: connection settings, cipher functions,
 * oversized results, endless queries and memory. The usual course is to take a snapshot of the
 * settings or a hash of the files, run the text, compare, and then make an ordinary save to show
 * that the project still accepts writes. Most tests go through DBRunSqlTool, while those on
 * cancelling and memory drive TSqlToolRunner directly, because they set its StopRequested callback
 * or its HeapBytes bound. The last test needs no project and checks how text is cut into
 * statements and cleared of comments.
 */
#include "SqlToolFixture.h"
#include "core/client/SqlToolClient.h"
#include "core/data/QMemTable.h"
#include "core/parser/SqlStatements.h"
#include "core/parser/SqlToolRunner.h"

#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <thread>

namespace
{

// The connection settings a statement could leave behind.
class SqlToolGuardTest : public SqlToolTest
{
protected:
    QStringList settings()
    {
        QStringList out;
        for (const char *p : {"query_only", "locking_mode", "temp_store", "foreign_keys",
                              "recursive_triggers", "synchronous", "cache_spill", "cache_size", "mmap_size",
                              "journal_mode", "secure_delete", "busy_timeout", "case_sensitive_like"})
            out << QString::fromLatin1(p) + QLatin1Char('=') +
                       value(QStringLiteral("pragma %1").arg(QString::fromLatin1(p))).toString();
        return out;
    }
    // A save of the program's own still goes through.
    void expectWritable()
    {
        QString msg;
        // Fails if, say, query_only was left on or a transaction was left in a bad state. It
        // changes the file itself, so tests that compare hashes must do so before calling it.
        EXPECT_TRUE(con().Exec(QStringLiteral("update school_class set sequence = sequence + 1"), &msg))
            << msg.toStdString();
    }
    static QString sharedFile(const QString &name)
    {
        // The path starts from the tests directory fixed at build time, not from the working
        // directory, so the place the tests are started from does not matter.
        return QDir(QStringLiteral(CS_TESTS_DIR)).filePath(QStringLiteral("../../shared/sql-tool/") + name);
    }
};

TEST_F(SqlToolGuardTest, SettingsOfHowTheFileIsHeldAreRefusedAndTakeNoEffect)
{
    const char *const cases[] = {
        "PRAGMA query_only=1",
        "PRAGMA locking_mode=NORMAL",
        "PRAGMA temp_store=FILE",
        "PRAGMA query_only=1; ATTACH 'x.db' AS x",
        "select 1; pragma main.synchronous = 0",
        "PRAGMA 'cache_spill' = 0",
        "pragma mmap_size(268435456)",
        "pragma journal_mode = memory",
        "pragma cache_size=-200000",
        "EXPLAIN PRAGMA query_only=1",
        "/* harmless */ pragma\n  \"temp_store\" -- file\n = 1",
        "pragma wal_checkpoint",
        "pragma incremental_vacuum",
        "pragma busy_timeout = 1",
    };
    const QStringList before = settings();
    const QByteArray file = fileHash();
    for (const char *sql : cases) {
        // Both values of consent are tried, since these settings may not be changed even when the
        // user agrees.
        for (bool allow : {false, true}) {
            TQMemTable rows;
            const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(sql), allow, rows);
            EXPECT_FALSE(a.Ok) << sql;
            EXPECT_FALSE(a.NeedsConsent) << sql;
            EXPECT_TRUE(a.Message.contains(QStringLiteral("改变课表文件的打开、写入或缓存方式")))
                << sql << " / " << a.Message.toStdString();
            EXPECT_TRUE(a.Message.endsWith(QStringLiteral("操作被取消"))) << sql;
            // Compared after every run and not once at the end, so the failure names the statement
            // that caused it.
            EXPECT_EQ(settings(), before) << sql;
        }
    }
    // Has to come before expectWritable, which alters the file.
    EXPECT_EQ(fileHash(), file);
    expectWritable();
}

TEST_F(SqlToolGuardTest, DeclinedSettingsTakeNoEffect)
{
    const QStringList before = settings();
    // Unlike the settings above these may be changed, but only with consent. "foreign_keys(0)" is
    // the bracketed form of an assignment and must ask just as "=OFF" does.
    for (const char *sql : {"PRAGMA foreign_keys=OFF", "pragma recursive_triggers = on; select 1",
                            "explain pragma case_sensitive_like = 1", "pragma foreign_keys(0)"}) {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(sql), false, rows);
        ASSERT_TRUE(a.Ok) << sql << " / " << a.Message.toStdString();
        EXPECT_TRUE(a.NeedsConsent) << sql;
        EXPECT_EQ(settings(), before) << sql;
    }
    // A refusal later in the text keeps an earlier setting from taking effect too.
    TQMemTable rows;
    const TSqlToolAnswer a =
        DBRunSqlTool(QStringLiteral("pragma recursive_triggers=1; attach 'x.db' as x"), true, rows);
    EXPECT_TRUE(a.Message.contains(QStringLiteral("附加或分离数据库"))) << a.Message.toStdString();
    EXPECT_EQ(settings(), before);
    expectWritable();
}

TEST_F(SqlToolGuardTest, ReadingASettingRunsWithoutAsking)
{
    // The same names as in the refused cases are fine without a value. Brackets alone do not make
    // a write either: table_info takes a table name there and only reads.
    for (const char *sql :
         {"pragma journal_mode", "PRAGMA temp_store", "pragma query_only",
          "pragma main.table_info('school_class')", "select * from pragma_table_info('school_class')"}) {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(sql), false, rows);
        ASSERT_TRUE(a.Ok) << sql << " / " << a.Message.toStdString();
        EXPECT_FALSE(a.NeedsConsent) << sql;
        EXPECT_TRUE(a.HasRows) << sql;
        // HasRows alone could be true for an empty result, so the count shows that the setting was
        // really read.
        EXPECT_GT(rows.RecordCount(), 0) << sql;
    }
}

TEST_F(SqlToolGuardTest, AReadThatReachesASettingWhileItRunsIsStopped)
{
    const QByteArray file = fileHash();
    for (const char *sql : {"select * from pragma_optimize", "select * from pragma_optimize(0x10002)"}) {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(sql), false, rows);
        EXPECT_FALSE(a.Ok) << sql;
        EXPECT_FALSE(a.NeedsConsent) << sql;
        EXPECT_TRUE(a.Message.contains(QStringLiteral("在读取时修改设置")))
            << sql << " / " << a.Message.toStdString();
    }
    EXPECT_EQ(fileHash(), file);
}

TEST_F(SqlToolGuardTest, TheSharedPragmaFileIsRefusedAndTheProjectStaysWritable)
{
    QFile f(sharedFile(QStringLiteral("prepare_time_pragmas.sql")));
    // Without the shared file the test is skipped and not failed, so a checkout that lacks it
    // still passes.
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no shared statement files here";
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList before = settings();
    // One clock runs over both passes, so the two refusals together must take less than a second.
    QElapsedTimer t;
    t.start();
    for (bool allow : {false, true}) {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(text, allow, rows);
        EXPECT_FALSE(a.Ok);
        EXPECT_TRUE(a.Message.contains(QStringLiteral("PRAGMA query_only=1"))) << a.Message.toStdString();
    }
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(settings(), before);
    expectWritable();
}

TEST_F(SqlToolGuardTest, TheCipherLibrarysFunctionsAreRefused)
{
    const QByteArray file = fileHash();
    // The calls appear in the result list and in a where clause, and one is in mixed case, because
    // SQLite does not tell function names apart by case. The refusal must hold wherever the
    // function stands.
    for (const char *sql :
         {"SELECT sqlite3mc_config('cipher')", "select sqlite3mc_config('default:cipher', 'rc4')",
          "SELECT sqlite3mc_codec_data('cipher_salt')", "select SQLite3MC_Version()",
          "select name from school_class where sqlite3mc_codec_data('raw_key', 'main') is null"}) {
        for (bool allow : {false, true}) {
            TQMemTable rows;
            const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(sql), allow, rows);
            EXPECT_FALSE(a.Ok) << sql;
            EXPECT_FALSE(a.HasRows) << sql;
            EXPECT_TRUE(a.Message.contains(QStringLiteral("涉及密钥、加密或数据库结构")))
                << sql << " / " << a.Message.toStdString();
        }
    }
    EXPECT_EQ(fileHash(), file);
}

TEST_F(SqlToolGuardTest, ReadingStopsAtATotalSizeOfValues)
{
    // atMost is the highest number of rows that may come back. The second value alone is
    // 83,886,080 bytes, over the cap by itself, so its row must be left out entirely and not cut
    // short.
    struct Case {
        const char *sql;
        int atMost; // rows
    };
    // About 70 MB in rows of 1 KB, and one value larger than the whole cap.
    const Case cases[] = {
        {"with recursive n(i) as (select 1 union all select i + 1 from n where i < 70000) "
         "select i, hex(zeroblob(500)) as t from n",
         TSqlToolRunner::MaxRows},
        {"select zeroblob(80 * 1024 * 1024) as b", 0},
    };
    for (const Case &c : cases) {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(c.sql), false, rows);
        ASSERT_TRUE(a.Ok) << a.Message.toStdString();
        // Reaching the cap is no error: the answer is Ok and the rows read so far stay, with
        // Truncated telling that more existed.
        EXPECT_TRUE(a.Truncated) << c.sql;
        EXPECT_LE(rows.RecordCount(), c.atMost);
        // Adds up the UTF-8 size of every kept value. In the first case hex turns 500 bytes into
        // 1000 characters, so the row with i = 12345 counts 5 + 1000 = 1005 bytes.
        qint64 bytes = 0;
        for (rows.First(); !rows.Eof(); rows.Next())
            for (int f = 0; f < rows.FieldCount(); ++f)
                bytes += rows.Field(f)->AsString().toUtf8().size();
        EXPECT_LE(bytes, TSqlToolRunner::MaxValueBytes) << c.sql;
    }
}

TEST_F(SqlToolGuardTest, ColumnNamesTheGridCannotTakeAreAnsweredInOurWords)
{
    TQMemTable rows;
    // One name is a blank and the other is empty; in the second statement a good column comes
    // first, so every column has to be looked at.
    for (const char *sql : {"SELECT 1 AS \" \"", "select 1 as a, 2 as \"\""}) {
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(sql), false, rows);
        EXPECT_FALSE(a.Ok) << sql;
        EXPECT_TRUE(a.Message.contains(QStringLiteral("列没有列名")))
            << sql << " / " << a.Message.toStdString();
        // The English wording must not reach the user; the Chinese message checked above takes its
        // place.
        EXPECT_FALSE(a.Message.contains(QStringLiteral("Field name"))) << sql;
    }
    // Names that differ only by blanks around them are both shown.
    const TSqlToolAnswer a = DBRunSqlTool(QStringLiteral("select 1 as a, 2 as \" a \""), false, rows);
    ASSERT_TRUE(a.Ok) << a.Message.toStdString();
    // Trimmed, " a " becomes "a", which the first column already has, so it gets the suffix _1.
    // Both columns stay because field names in the table must differ.
    EXPECT_EQ(rows.FieldNames(), (QStringList{QStringLiteral("a"), QStringLiteral("a_1")}));
}

TEST_F(SqlToolGuardTest, WritingStatementsAreListedWithoutComments)
{
    // At 406 characters the comment is long enough to push the delete behind it out of sight if it
    // were listed along with it.
    const QString comment = QStringLiteral("/* ") + QString(400, QLatin1Char('x')) + QStringLiteral(" */");
    TQMemTable rows;
    const TSqlToolAnswer a = DBRunSqlTool(
        comment + QStringLiteral("\nDELETE FROM school_class -- every one\n  WHERE id > 0;\n"
                                 "update school_class set name = '-- not a comment /* */' where id = 1"),
        false, rows);
    ASSERT_TRUE(a.NeedsConsent) << a.Message.toStdString();
    // The leading comment is gone, and so is "-- every one" with the blank before it, while the
    // line break and indent stay. Comment marks inside the string literal are data and must be
    // kept.
    EXPECT_EQ(a.Writes, (QStringList{QStringLiteral("DELETE FROM school_class\n  WHERE id > 0;"),
                                     QStringLiteral("update school_class set name = '-- not a comment /* */' "
                                                    "where id = 1")}));
}

TEST_F(SqlToolGuardTest, AnEndlessQueryStopsWhenAsked)
{
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c");
    for (bool writing : {false, true}) {
        TSqlToolRunner runner(con());
        QElapsedTimer t;
        t.start();
        // The runner asks this while the statement is running. It begins to answer true after 200
        // ms, which leaves a second for the query to stop before the limit checked below.
        runner.StopRequested = [&t] { return t.elapsed() > 200; };
        // In the second pass an update comes first and succeeds, so cancelling the endless query
        // must also undo work already done.
        const QString sql =
            writing ? QStringLiteral("update school_class set name = 'x';") + endless : endless;
        const TSqlToolResult r = runner.Run(sql, true);
        EXPECT_LT(t.elapsed(), 1200);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_FALSE(r.HasRows);
        // The message mentions undone changes only when there were some to undo.
        EXPECT_EQ(r.Message,
                  writing ? QStringLiteral("执行已取消，所有修改已撤销") : QStringLiteral("查询已取消"));
    }
    EXPECT_EQ(classNames(),
              (QStringList{QStringLiteral("1班"), QStringLiteral("2班"), QStringLiteral("3班")}));
    expectWritable();
}

TEST_F(SqlToolGuardTest, AStatementThatNeedsTooMuchMemoryIsRefusedAndTheProjectStaysUsable)
{
    // Sorts 20,000 values of 100 KB (2 GB) to give the first row; a smaller
    // bound than the window's refuses it sooner.
    const QString sorting =
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                       "select i || hex(zeroblob(50000)) as b from n order by b");
    // Passing -1 reads a heap limit without changing it. Both are kept to compare after each run.
    const qint64 hard = sqlite3_hard_heap_limit64(-1);
    const qint64 soft = sqlite3_soft_heap_limit64(-1);
    const QByteArray file = fileHash();
    for (bool writing : {false, true}) {
        TSqlToolRunner runner(con());
        // 16 MB, a small part of the 2 GB the sort would need. The refusal below has to quote this
        // same figure.
        runner.HeapBytes = 16 * 1024 * 1024;
        const QString sql =
            writing ? QStringLiteral("update school_class set name = 'x';") + sorting : sorting;
        const TSqlToolResult r = runner.Run(sql, true);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.HasRows);
        EXPECT_FALSE(r.Wrote);
        EXPECT_TRUE(r.Message.contains(QStringLiteral("需要的内存超过16MB"))) << r.Message.toStdString();
        EXPECT_TRUE(
            r.Message.endsWith(writing ? QStringLiteral("所有修改已撤销") : QStringLiteral("操作被取消")))
            << r.Message.toStdString();
        // SQLite's own error text must not show through; the user gets the message naming the
        // bound instead.
        EXPECT_FALSE(r.Message.contains(QStringLiteral("out of memory"))) << r.Message.toStdString();
        // The limit is the program's: it is as it was once the statement ends.
        EXPECT_EQ(sqlite3_hard_heap_limit64(-1), hard);
        EXPECT_EQ(sqlite3_soft_heap_limit64(-1), soft);
        // Hashes are compared for the read only. A write that is rolled back may still leave other
        // bytes in the journal files, so the names below are the check for that pass.
        if (!writing) {
            EXPECT_EQ(fileHash(), file);
        }
    }
    EXPECT_EQ(classNames(),
              (QStringList{QStringLiteral("1班"), QStringLiteral("2班"), QStringLiteral("3班")}));
    expectWritable();
    // A statement of a school's size still runs under the window's own bound.
    TQMemTable rows;
    // Goes through DBRunSqlTool, which is given no HeapBytes here, so the small bound of the runs
    // above must not have stuck.
    const TSqlToolAnswer a =
        DBRunSqlTool(QStringLiteral("select name from school_class order by name desc"), false, rows);
    ASSERT_TRUE(a.Ok) << a.Message.toStdString();
    EXPECT_EQ(rows.RecordCount(), 3);
}

// The bound is the statement's own: while it sits at it, a read on another
// connection (on another thread, as other windows' tasks read) gets what
// it needs.
TEST_F(SqlToolGuardTest, OtherConnectionsReadOnWhileAStatementSitsAtItsBound)
{
    // A separate database in memory: it shares nothing with the project but the process, and
    // SQLite's heap limits apply to the whole process.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    int reads = 0;
    QStringList failures;
    // 12 MB of text, more than is left under the bound once the sort has
    // taken a third of it.
    const auto readElsewhere = [&] {
        sqlite3_stmt *s = nullptr;
        // hex doubles the length, so 6,000,000 random bytes become the 12,000,000 characters
        // expected below.
        int rc = sqlite3_prepare_v2(other, "select length(hex(randomblob(6000000)))", -1, &s, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(s);
        // If preparing failed, rc is not SQLITE_ROW either, so that case lands here too and the
        // column is read only when there is a row. Finalizing a null statement afterwards does
        // nothing.
        if (rc != SQLITE_ROW || sqlite3_column_int(s, 0) != 12000000)
            failures << QString::fromUtf8(sqlite3_errmsg(other));
        sqlite3_finalize(s);
    };
    TSqlToolRunner runner(con());
    runner.HeapBytes = 16 * 1024 * 1024;
    runner.StopRequested = [&] {
        // Joined at once, so the statement waits while the other thread reads. That keeps the read
        // within the time the sort is holding memory, and lets the counter and the list do without
        // a lock.
        std::thread(readElsewhere).join();
        ++reads;
        // Never asks to stop, so the run can end only at its memory bound and not by cancelling.
        return false;
    };
    const TSqlToolResult r = runner.Run(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                       "select i || hex(zeroblob(50000)) as b from n order by b"),
        false);
    // Closed only after Run has returned, as the callback uses this connection until then.
    sqlite3_close(other);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("需要的内存超过16MB"))) << r.Message.toStdString();
    // Without this the test would pass with no read made at all, and one read could fall before
    // the sort has grown.
    EXPECT_GT(reads, 1);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << reads
                                    << " reads failed: " << failures.join(QLatin1Char('|')).toStdString();
}

TEST(SqlStatements, TextIsCutAsSQLiteCutsIt)
{
    struct Case {
        const char *text;
        QList<QByteArray> statements;
    };
    // A statement keeps its semicolon, and pieces with nothing but blanks or comments are dropped.
    // Semicolons do not cut inside strings, any of the quoted name styles or a trigger body, which
    // runs to its "end;". A string or comment left open takes in the rest of the text.
    const Case cases[] = {
        {"select 1; select 2", {"select 1;", "select 2"}},
        {" ; -- only a comment ;\n ; /* ; */ ", {}},
        {"select ';' as \"a;b\", [c;d], `e;f` from t; pragma x",
         {"select ';' as \"a;b\", [c;d], `e;f` from t;", "pragma x"}},
        {"create temp trigger tr after insert on t begin update t set a = 1; delete from u; end; select 1",
         {"create temp trigger tr after insert on t begin update t set a = 1; delete from u; end;",
          "select 1"}},
        {"select 'open; string", {"select 'open; string"}},
        {"select 1 /* open; comment", {"select 1 /* open; comment"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitSqlStatements(QByteArray(c.text)), c.statements) << c.text;
    EXPECT_EQ(SqlWithoutComments("  -- lead\n\tdelete/**/from t -- tail\n    where a = '/* kept */'; -- end"),
              QStringLiteral("delete from t\n    where a = '/* kept */';"));
}

} // namespace

/*
 * Checks the SQL tool at two levels over a project of three classes with ids 2001 to 2003. The
 * first tests hand text straight to DBRunSqlTool, which either refuses it, reports that it needs
 * consent and lists the writes, or runs it and fills a table of rows. The window tests send the
 * same kinds of text through the "asquery" action and look at the grid, the caught message boxes
 * and the clipboard. Hashes of the project's files and a fresh read of the class names show
 * whether a run left a trace. The window's consent box is modal, so its answer has to be arranged
 * before the action is called.
 */
#include "SqlToolFixture.h"
#include "core/client/SqlToolClient.h"
#include "core/data/QMemTable.h"
#include "core/parser/SqlStatements.h"
#include "core/parser/SqlToolPragmas.h"
#include "core/parser/SqlToolRunner.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTabWidget>

namespace
{

TEST_F(SqlToolTest, ASelectAnswersItsRows)
{
    TQMemTable rows;
    const TSqlToolAnswer a =
        DBRunSqlTool(QStringLiteral("select id, name as 班级 from school_class order by id"), false, rows);
    // ASSERT rather than EXPECT: on a refusal the checks below would read rows that were not
    // filled.
    ASSERT_TRUE(a.Ok) << a.Message.toStdString();
    EXPECT_TRUE(a.HasRows);
    EXPECT_FALSE(a.NeedsConsent);
    EXPECT_FALSE(a.Truncated);
    ASSERT_EQ(rows.RecordCount(), 3);
    EXPECT_EQ(rows.FieldNames(), (QStringList{QStringLiteral("id"), QStringLiteral("班级")}));
    rows.First();
    EXPECT_EQ(rows.Field(1)->AsString(), QStringLiteral("1班"));
}

TEST_F(SqlToolTest, GuardedStatementsAreRefusedBeforeAnythingRuns)
{
    // Pairs a statement with a piece of the refusal it must get, so a statement turned down for
    // the wrong reason fails too.
    struct Case {
        const char *sql;
        const char *text;
    };
    const Case cases[] = {
        {"attach database 'other.db' as other", "附加或分离数据库"},
        {"select 1; ATTACH ':memory:' AS x", "附加或分离数据库"},
        {"detach database main", "附加或分离数据库"},
        {"vacuum", "整理数据库文件"},
        {"/* tidy */ VACUUM INTO 'copy.db'", "整理数据库文件"},
        {"update school_class set name='x'; vacuum", "整理数据库文件"},
        {"pragma rekey='abc'", "涉及密钥、加密或数据库结构"},
        {"PRAGMA key='abc'", "涉及密钥、加密或数据库结构"},
        {"pragma hexkey='00'", "涉及密钥、加密或数据库结构"},
        {"pragma main.cipher='aes256cbc'", "涉及密钥、加密或数据库结构"},
        {"pragma cipher_compatibility", "涉及密钥、加密或数据库结构"},
        {"pragma kdf_iter=1", "涉及密钥、加密或数据库结构"},
        {"pragma legacy=1", "涉及密钥、加密或数据库结构"},
        {"pragma hmac_use=0", "涉及密钥、加密或数据库结构"},
        {"pragma plaintext_header_size=32", "涉及密钥、加密或数据库结构"},
        {"pragma writable_schema=1", "涉及密钥、加密或数据库结构"},
        {"update school_class set name='x'; begin", "自行控制事务"},
        {"commit", "自行控制事务"},
        {"select 'abc", "有错误"},
        {"update no_such_table set a=1", "有错误"},
    };
    // The hash covers the project file with its -wal and -journal files, so a write that has only
    // reached a journal shows up as well.
    const QByteArray before = fileHash();
    for (const Case &c : cases) {
        // Consent must make no difference here: with allow set to true the same text is still
        // refused, and with false it must not turn into a question.
        for (bool allow : {false, true}) {
            TQMemTable rows;
            const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(c.sql), allow, rows);
            EXPECT_FALSE(a.Ok) << c.sql;
            EXPECT_FALSE(a.NeedsConsent) << c.sql;
            EXPECT_TRUE(a.Message.contains(QString::fromUtf8(c.text)))
                << c.sql << " / " << a.Message.toStdString();
            EXPECT_TRUE(a.Message.endsWith(QStringLiteral("操作被取消"))) << c.sql;
        }
    }
    // Several cases put a valid update in front of the refused statement. With allow true that
    // update had leave to run, so unchanged names show that the whole text was turned down and not
    // just its last part.
    EXPECT_EQ(classNames(),
              (QStringList{QStringLiteral("1班"), QStringLiteral("2班"), QStringLiteral("3班")}));
    EXPECT_EQ(fileHash(), before);
    // The project's own statements still run: no authorizer is left behind.
    exec(QStringLiteral("begin; update school_class set sequence=sequence; commit;"));
}

TEST_F(SqlToolTest, WritesWaitForConsentThenRunInOneTransaction)
{
    const QString sql = QStringLiteral("select count(*) from school_class;\n"
                                       "update school_class set name = name || '*';\n"
                                       "delete from school_class where id = 2003");
    // Taken before the first call, which has no consent and so must do nothing but list the
    // writes.
    const QByteArray before = fileHash();
    TQMemTable rows;
    TSqlToolAnswer a = DBRunSqlTool(sql, false, rows);
    ASSERT_TRUE(a.Ok) << a.Message.toStdString();
    EXPECT_TRUE(a.NeedsConsent);
    // Only the two writing statements are listed, not the leading count. Each keeps its own
    // semicolon, which is why the last one, typed without any, has none here.
    EXPECT_EQ(a.Writes, (QStringList{QStringLiteral("update school_class set name = name || '*';"),
                                     QStringLiteral("delete from school_class where id = 2003")}));
    // Not even the harmless select runs while consent is outstanding, so there are no rows yet.
    EXPECT_FALSE(a.HasRows);
    EXPECT_EQ(fileHash(), before);

    // The same text again, now with consent. The table from the first call is reused.
    a = DBRunSqlTool(sql, true, rows);
    ASSERT_TRUE(a.Ok) << a.Message.toStdString();
    EXPECT_TRUE(a.Wrote);
    // Changes adds up over the statements: the update touches 3 classes and the delete removes 1,
    // which gives 4.
    EXPECT_EQ(a.Changes, 4);
    EXPECT_TRUE(a.HasRows); // the count ran first and is the last statement with rows
    EXPECT_EQ(classNames(), (QStringList{QStringLiteral("1班*"), QStringLiteral("2班*")}));
}

TEST_F(SqlToolTest, AFailingWriteRollsBackTheOthersAndNamesItself)
{
    TQMemTable rows;
    // The first statement succeeds on all three classes; the second then fails because id 2001
    // already belongs to the first class. Consent is given, so the failure comes from running and
    // not from a missing answer.
    const TSqlToolAnswer a =
        DBRunSqlTool(QStringLiteral("update school_class set name = 'x';"
                                    "insert into school_class(id, name) values (2001, 'dup')"),
                     true, rows);
    EXPECT_FALSE(a.Ok);
    EXPECT_FALSE(a.Wrote);
    // The message has to quote the statement that failed, since the text holds several and the
    // user must know which one to mend.
    EXPECT_TRUE(a.Message.contains(QStringLiteral("insert into school_class(id, name) values (2001, 'dup')")))
        << a.Message.toStdString();
    EXPECT_TRUE(a.Message.contains(QStringLiteral("所有修改已撤销")));
    EXPECT_EQ(classNames(),
              (QStringList{QStringLiteral("1班"), QStringLiteral("2班"), QStringLiteral("3班")}));
}

TEST_F(SqlToolTest, OutsizedInputIsRefusedAndRowsAreCapped)
{
    TQMemTable rows;
    // SQLite would read this as a plain "select 1", as the 10,485,760 letters sit in a comment. It
    // is the length of the whole text that gets it refused, before its meaning counts.
    TSqlToolAnswer a = DBRunSqlTool(
        QStringLiteral("select 1 -- ") + QString(10 * 1024 * 1024, QLatin1Char('x')), false, rows);
    EXPECT_FALSE(a.Ok);
    EXPECT_TRUE(a.Message.contains(QStringLiteral("SQL文本过长")));

    // A comment and a lone semicolon hold no statement. The answer is compared whole, so it
    // carries no further ending such as the one refusals have.
    a = DBRunSqlTool(QStringLiteral("  -- nothing here\n ; "), false, rows);
    EXPECT_FALSE(a.Ok);
    EXPECT_EQ(a.Message, QStringLiteral("SQL语句为空"));

    // The recursion yields 100005 rows. The answer still counts as a success, with Truncated set
    // and exactly MaxRows rows kept, so MaxRows must stay below 100005 for this check to mean
    // anything.
    a = DBRunSqlTool(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100005) "
                       "select i from n"),
        false, rows);
    ASSERT_TRUE(a.Ok) << a.Message.toStdString();
    EXPECT_TRUE(a.Truncated);
    EXPECT_EQ(rows.RecordCount(), TSqlToolRunner::MaxRows);
}

TEST_F(SqlToolTest, SettingsAskFirstAndNoExtensionLoads)
{
    // The two flags give three outcomes: true and true waits for consent, true and false runs at
    // once, and false and false is refused without a question.
    struct Case {
        const char *sql;
        bool ok, asks;
    };
    const Case cases[] = {
        {"pragma foreign_keys = off", true, true},
        {"pragma table_info(school_class)", true, false},
        {"create table scratch(a)", true, true},
        {"select load_extension('/nonexistent/lib.so')", false, false},
    };
    for (const Case &c : cases) {
        TQMemTable rows;
        const TSqlToolAnswer a = DBRunSqlTool(QString::fromUtf8(c.sql), false, rows);
        EXPECT_EQ(a.Ok, c.ok) << c.sql << " " << a.Message.toStdString();
        EXPECT_EQ(a.NeedsConsent, c.asks) << c.sql;
    }
    // The create table above was only asked about, so the schema must not hold the new table.
    EXPECT_EQ(count(QStringLiteral("sqlite_master"), QStringLiteral("name='scratch'")), 0);
}

TEST(SqlToolRunner, GuardedPragmaNamesAndFirstKeywords)
{
    // Mixed case is deliberate: the names are matched without regard to it.
    for (const char *n :
         {"key", "REKEY", "hexrekey", "cipher_page_size", "legacy_page_size", "hmac_algorithm", "kdf_iter",
          "plaintext_header_size", "writable_schema", "schema_version"})
        EXPECT_TRUE(IsGuardedPragmaName(QString::fromLatin1(n))) << n;
    // "keyword" begins with the guarded name "key" but must pass, so "key" has to be matched as a
    // whole name and not as a prefix.
    for (const char *n : {"table_info", "foreign_keys", "user_version", "integrity_check", "keyword"})
        EXPECT_FALSE(IsGuardedPragmaName(QString::fromLatin1(n))) << n;
    // Blanks and both kinds of comment before the first word are skipped, and the word comes back
    // in lower case. Here the line comment ends at the newline and the block comment at its mark,
    // leaving "vacuum".
    EXPECT_EQ(SqlFirstKeyword(QByteArrayLiteral(" -- c\n /* x */ Vacuum;")), QStringLiteral("vacuum"));
    EXPECT_EQ(SqlFirstKeyword(QByteArrayLiteral("select 1")), QStringLiteral("select"));
    // A comment that is never closed swallows the rest of the text, so there is no keyword to
    // return.
    EXPECT_EQ(SqlFirstKeyword(QByteArrayLiteral("/* open")), QString());
}

TEST_F(SqlToolWindowTest, QueryShowsRowsAndASecondQueryReplacesTheColumns)
{
    // "asquery" runs the text of the page in front, so the first page has to be the one showing.
    EXPECT_EQ(w->pcMain->currentIndex(), 0);
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->dsmain->RecordCount(), 3);
    EXPECT_EQ(columnTitles(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    w->show();
    const QImage img = Screenshot::save(w.get(), QStringLiteral("sql_tool"));
    EXPECT_TRUE(Screenshot::notBlank(img));

    // An aggregate without group by gives one row. Three new column names follow two old ones, so
    // a column left over from the first query would show in the titles.
    w->syndtSQL->setText(
        QStringLiteral("select grade_id as g, count(*) as n, max(name) as m from school_class"));
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_EQ(w->dsmain->RecordCount(), 1);
    EXPECT_EQ(columnTitles(), (QStringList{QStringLiteral("g"), QStringLiteral("n"), QStringLiteral("m")}));

    // An error keeps what the grid showed.
    w->syndtSQL->setText(QStringLiteral("select nothing from nowhere"));
    w->Actions.Call(QStringLiteral("asquery"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("select nothing from nowhere")))
        << boxes.first().toStdString();
    EXPECT_EQ(columnTitles(), (QStringList{QStringLiteral("g"), QStringLiteral("n"), QStringLiteral("m")}));
    // The window was shown above, so this tells something about the label itself; a child of a
    // hidden window never counts as visible.
    EXPECT_FALSE(w->lblRowsNote->isVisible());
}

TEST_F(SqlToolWindowTest, TheSecondPageRunsAndCopiesItsOwnText)
{
    // The first page still holds its own select of three rows, so a single row below proves that
    // the second page's text was run.
    w->pcMain->setCurrentIndex(1);
    w->Actions.Call(QStringLiteral("asquery"));
    ASSERT_EQ(w->dsmain->RecordCount(), 1);
    w->dsmain->First();
    EXPECT_EQ(w->dsmain->Field(0)->AsString(), QStringLiteral("2班"));
    w->Actions.Call(QStringLiteral("ascopysql"));
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("select name from school_class where id = 2002"));
    // The clipboard still holds the statement copied above, so an empty result means that copying
    // blank text replaces it rather than leaving it alone.
    w->syndtSQL1->setText(QStringLiteral("  \n\t\n "));
    w->Actions.Call(QStringLiteral("ascopysql"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST_F(SqlToolWindowTest, AnUpdateAsksAndCancelLeavesTheFileAsItWas)
{
    // Fills the grid with three rows, which the end of this test expects to find untouched by the
    // update.
    w->Actions.Call(QStringLiteral("asquery"));
    const QByteArray before = fileHash();
    w->syndtSQL->setText(QStringLiteral("update school_class set name = 'x' where id > 2001"));
    QString question, statements;
    // Must be set up before the action, which does not return until the box is closed. The look
    // callback runs inside that call, so it can fill these locals by reference.
    answerConsent(false, [&](Tfrmshowmsgbox *box) {
        question = box->lblInfo->text();
        statements = box->redtMsg->toPlainText();
    });
    w->Actions.Call(QStringLiteral("asquery"));
    EXPECT_EQ(question, QStringLiteral("以下语句将修改当前课表文件，是否执行?"));
    EXPECT_TRUE(statements.contains(QStringLiteral("update school_class set name = 'x' where id > 2001")));
    // Cancelling ends quietly: no message follows the declined question.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fileHash(), before);

    // Each poll answers one box and then removes itself, so the second run needs a new one.
    answerConsent(true);
    w->Actions.Call(QStringLiteral("asquery"));
    ASSERT_EQ(boxes.size(), 1);
    // The condition id > 2001 matches 2002 and 2003, hence two rows.
    EXPECT_EQ(boxes.at(0), QStringLiteral("执行成功，影响2行"));
    EXPECT_EQ(classNames(), (QStringList{QStringLiteral("1班"), QStringLiteral("x"), QStringLiteral("x")}));
    // A statement without rows leaves the grid as it was.
    EXPECT_EQ(w->dsmain->RecordCount(), 3);
    EXPECT_EQ(columnTitles(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
}

TEST_F(SqlToolWindowTest, RefusalsAreShownAndNothingIsAsked)
{
    const QByteArray before = fileHash();
    for (const char *sql : {"attach database 'x.db' as x", "vacuum", "pragma rekey='abc'"}) {
        // Emptied on each pass, so that the count of one below belongs to this statement alone.
        boxes.clear();
        w->syndtSQL->setText(QString::fromUtf8(sql));
        w->Actions.Call(QStringLiteral("asquery"));
        ASSERT_EQ(boxes.size(), 1) << sql;
        EXPECT_TRUE(boxes.first().contains(QString::fromUtf8(sql))) << sql;
        // These words come from the consent question. A refusal must only inform, and no answer to
        // a consent box is set up in this test.
        EXPECT_FALSE(boxes.first().contains(QStringLiteral("是否执行"))) << sql;
    }
    EXPECT_EQ(fileHash(), before);
}

} // namespace

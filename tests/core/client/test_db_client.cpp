/*
 * Runs the client database routines, first against a real project file and then against a
 * processor that returns prepared answers. The first group checks that rows, page totals and error
 * texts reach the caller's tables and variables. The second replaces the processor of the data
 * centre, records the request a routine sends and checks how it interprets each form of answer. In
 * both groups a table may change only after a successful answer that carries rows.
 */
#include "support/ProjectFixture.h"

#include "core/client/DBClient.h"

#include <functional>

using DBClientReads = ProjectFixture;

TEST_F(DBClientReads, QueryFillsEachTableAndSendsCompleteSelects)
{
    addClasses(3);
    TQMemTable classes, grades, users;
    // Read the lists by column: position 0 of each list belongs to classes, position 1 to grades
    // and position 2 to users. The lists hold the conditions, the tables and the fields in that
    // order. A complete select in the first list needs no table or fields, so grades has empty
    // strings in the other two.
    const QList<QStringList> lists{
        {QStringLiteral("grade_id=1001"), QStringLiteral("select id,name from school_grade"),
         QStringLiteral("id=1")},
        {QStringLiteral("school.class"), QString(), QStringLiteral("res.users")},
        {QStringLiteral("id,name,grade_name"), QString(), QStringLiteral("name")},
    };
    QString msg;
    ASSERT_TRUE(DBQuery({&classes, &grades, &users}, lists, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_EQ(classes.RecordCount(), 3);
    EXPECT_EQ(classes.FieldByName(QStringLiteral("grade_name"))->AsString(), QStringLiteral("初一"));
    EXPECT_EQ(grades.RecordCount(), 1);
    EXPECT_EQ(users.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("管理员"));

    // A failing query fails the whole request and leaves every table as it was.
    const QList<QStringList> bad{
        {QStringLiteral("select id from school_grade"), QStringLiteral("select x from nowhere")}};
    // The first select is valid and would give one row; classes still having three afterwards
    // shows that no table is filled until every query has succeeded.
    EXPECT_FALSE(DBQuery({&classes, &grades}, bad, msg, false));
    EXPECT_TRUE(msg.contains(QStringLiteral("nowhere")));
    EXPECT_EQ(classes.RecordCount(), 3);
}

TEST_F(DBClientReads, PagesTotalsAndRowChecks)
{
    addClasses(41);
    struct Case {
        int pageSize, pageIndex;
        bool showAll;
        int rows, pages;
    };
    // With 41 rows, 20 per page gives 3 pages and a single row on the last; 41 per page gives
    // exactly one. A page size of 0 behaves like showAll with all rows on one page, and page index
    // 0 returns the first page.
    const Case cases[] = {
        {20, 1, false, 20, 3}, {20, 3, false, 1, 3}, {41, 1, false, 41, 1}, {10, 5, false, 1, 5},
        {20, 1, true, 41, 1},  {0, 1, false, 41, 1}, {20, 0, false, 20, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageSize << "/" << c.pageIndex << "/" << c.showAll);
        TQMemTable t;
        QString msg;
        // Starting at -1 makes a call that does not write the totals fail the checks.
        int total = -1, pages = -1;
        DBGetPageData(t, QStringLiteral("school.class"), QStringLiteral("id"), QString(), QString(),
                      c.pageSize, c.pageIndex, QStringLiteral("*"), c.showAll, 0, msg, total, pages, 0,
                      false);
        EXPECT_TRUE(msg.isEmpty()) << msg.toStdString();
        EXPECT_EQ(total, 41);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(t.RecordCount(), c.rows);
    }
    TQMemTable t;
    QString msg;
    // The condition leaves out the class with id 2001, so 40 rows remain. They divide evenly into
    // 2 pages, and a third empty page must not be counted.
    int total = -1, pages = 7;
    DBGetPageData(t, QStringLiteral("school.class"), QStringLiteral("id"), QStringLiteral("id>=2002"),
                  QString(), 20, 1, QStringLiteral("*"), false, 0, msg, total, pages, 0, false);
    EXPECT_EQ(total, 40);
    EXPECT_EQ(pages, 2);

    // The 41 classes are numbered in their names from 1, so 41 is the last name that exists and 42
    // the first that does not.
    EXPECT_TRUE(DBHasData(QStringLiteral("school.class"), QStringLiteral("name='41班'"), msg));
    EXPECT_FALSE(DBHasData(QStringLiteral("school.class"), QStringLiteral("name='42班'"), msg));

    TQMemTable rows;
    DBFetchData(rows, QStringLiteral("select count(*) as n from school_class"), msg);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("n"))->AsInteger(), 41);
    QString view;
    DBGetNewTableView(QStringLiteral("school.class"), 1, view);
    EXPECT_TRUE(view.contains(QStringLiteral("v_school_class")));
}

// The routines against a processor that gives canned answers.
class DBClientAnswers : public ProjectFixture
{
protected:
    void answerWith(std::function<void(TQMsgPack &rq, TQMsgPack &rs)> fn)
    {
        // The function is captured by value because the processor keeps it after this call
        // returns. The request is copied before the function runs, so sent shows what the routine
        // sent and not what the answer function may change.
        dc->SetProcessor([this, fn](TUniConnection *, int, TQMsgPack &rq, TQMsgPack &rs) {
            sent = rq;
            fn(rq, rs);
        });
    }
    TQMsgPack sent;
};

TEST_F(DBClientAnswers, CommandReadsTheNewIdFromTheAnswer)
{
    struct Case {
        const char *name;
        std::function<void(TQMsgPack &)> fill;
        qint64 id;
    };
    // A successful answer gives the id of Group1 if there is one, else the id at the root. Without
    // either the result is 1, unless TotalGroup is present and 0, which gives 0. A refusal or an
    // empty answer gives 0, even where an id is present, as with the 5 in "refused".
    const Case cases[] = {
        {"group id",
         [](TQMsgPack &rs) {
             rs.SetResult(true);
             rs.SetInteger(QStringLiteral("TotalGroup"), 2);
             rs.SetInteger(QStringLiteral("Group1.id"), 1234);
         },
         1234},
        {"groups without id",
         [](TQMsgPack &rs) {
             rs.SetResult(true);
             rs.SetInteger(QStringLiteral("TotalGroup"), 2);
         },
         1},
        {"no groups, no id", [](TQMsgPack &rs) { rs.SetResult(true); }, 1},
        {"root id",
         [](TQMsgPack &rs) {
             rs.SetResult(true);
             rs.SetInteger(QStringLiteral("id"), 77);
         },
         77},
        {"zero groups",
         [](TQMsgPack &rs) {
             rs.SetResult(true);
             rs.SetInteger(QStringLiteral("TotalGroup"), 0);
         },
         0},
        {"refused",
         [](TQMsgPack &rs) {
             rs.SetResult(false, QStringLiteral("不行"));
             rs.SetInteger(QStringLiteral("id"), 5);
         },
         0},
        {"no answer", [](TQMsgPack &) {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda refers to the current case, so it must be replaced before the next one is
        // run; each pass does so here.
        answerWith([&](TQMsgPack &, TQMsgPack &rs) { c.fill(rs); });
        TQMsgPack doc;
        // The old text must be gone afterwards, both when the command succeeds and when there is
        // no answer.
        QString msg = QStringLiteral("old");
        EXPECT_EQ(DBCommand(doc, msg, false, false, true), c.id);
        EXPECT_EQ(msg,
                  QString::fromUtf8(c.name) == QLatin1String("refused") ? QStringLiteral("不行") : QString());
        EXPECT_EQ(sent.AsString(QStringLiteral("CQRSQueryState")), QStringLiteral("cmd.Command"));
        EXPECT_EQ(sent.AsInteger(QStringLiteral("connectapi")), 1);
        EXPECT_FALSE(sent.AsBoolean(QStringLiteral("isTransaction")));
        EXPECT_TRUE(sent.AsBoolean(QStringLiteral("IsDebug")));
    }
}

TEST_F(DBClientAnswers, TablesChangeOnlyOnASuccessfulAnswerWithRows)
{
    TQMemTable t;
    t.AddField(QStringLiteral("keep"), ftInteger);
    t.Open();
    t.AppendRecord({1});
    QString msg;
    // Success without any table data: the existing record has to survive.
    answerWith([](TQMsgPack &, TQMsgPack &rs) { rs.SetResult(true); });
    DBGetData(t, QStringLiteral("school.class"), QStringLiteral("1=1"), QStringLiteral("*"), msg, false);
    EXPECT_EQ(t.FieldByName(QStringLiteral("keep"))->AsInteger(), 1);
    answerWith([](TQMsgPack &, TQMsgPack &rs) {
        rs.SetResult(false, QStringLiteral("坏了"));
        TQMemTable other;
        other.AddField(QStringLiteral("x"), ftInteger);
        other.Open();
        // The refused answer carries a valid table on purpose. Its column x would replace keep if
        // the routine loaded the data before looking at the flag.
        rs.SetBytes(QStringLiteral("__result.data"), other.SaveToBytes());
    });
    DBGetData(t, QStringLiteral("school.class"), QStringLiteral("1=1"), QStringLiteral("*"), msg, false);
    EXPECT_EQ(msg, QStringLiteral("坏了"));
    EXPECT_NE(t.FindField(QStringLiteral("keep")), nullptr);
    answerWith([](TQMsgPack &, TQMsgPack &) {});
    msg = QStringLiteral("old");
    DBGetData(t, QStringLiteral("school.class"), QStringLiteral("1=1"), QStringLiteral("*"), msg, false);
    EXPECT_TRUE(msg.isEmpty());
    // The processor that answers nothing is still installed, so these two routines show their
    // failure values, false and 0.
    EXPECT_FALSE(DBInitTablesByBookID(msg));
    EXPECT_EQ(DBReserveIDs(QStringLiteral("school.class")), 0);
}

/*
 * Checks the reading requests of the parser: single selects, grouped queries, pages and the lookup
 * of view texts. Each test fills a request document, sends it through the fixture's call() and
 * loads the returned data into a TQMemTable to compare rows and columns. Row counts and ids follow
 * from addClasses(n), whose classes have ids from 2001 upwards and belong to grade 1001. Failures
 * are read from the result flag and message inside the answer.
 */
#include "support/ProjectFixture.h"

#include "core/data/QMemTable.h"

namespace
{

// The case tables hold plain C strings with Chinese text, which must be decoded as UTF-8.
QString str(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

using ParserReads = ProjectFixture;

TEST_F(ParserReads, GetDataReadsModelsThroughTheirViews)
{
    addClasses(2);
    struct Case {
        const char *model, *where, *fields, *column, *value;
    };
    // Names such as grade_name and dept_name belong to a linked record, so finding them shows that
    // the view was read. The second case asks for two named columns instead of the star.
    const Case cases[] = {
        {"school.class", "id=2002", "*", "grade_name", "初一"},
        {"school.class", "id=2001", "name,dept_name", "dept_name", "初中部"},
        {"school.grade", "id=1001", "*", "dept_name", "初中部"},
        {"res.users", "id=1", "name", "name", "管理员"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        TQMsgPack rq = request(QStringLiteral("cmd.GetData"));
        rq.SetString(QStringLiteral("cmd.modelname"), str(c.model));
        rq.SetString(QStringLiteral("cmd.wheresql"), str(c.where));
        rq.SetString(QStringLiteral("cmd.fieldsname"), str(c.fields));
        TQMsgPack rs = call(rq);
        ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
        TQMemTable t;
        load(rs, t);
        ASSERT_EQ(t.RecordCount(), 1);
        // FindField answers null for a missing column, so the test stops here before the value is
        // read through FieldByName.
        ASSERT_NE(t.FindField(str(c.column)), nullptr);
        EXPECT_EQ(t.FieldByName(str(c.column))->AsString(), str(c.value));
    }
}

TEST_F(ParserReads, FailedSelectsAnswerFalseWithTheDatabaseMessage)
{
    // Empty column list (GetData has no default), a broken select, an empty condition.
    TQMsgPack a = request(QStringLiteral("cmd.GetData"));
    a.SetString(QStringLiteral("cmd.modelname"), QStringLiteral("school.class"));
    a.SetString(QStringLiteral("cmd.wheresql"), QStringLiteral("1=1"));
    TQMsgPack b = request(QStringLiteral("cmd.FetchData"));
    b.SetString(QStringLiteral("cmd.SQL"), QStringLiteral("select nosuchcolumn from school_class"));
    TQMsgPack c = request(QStringLiteral("cmd.GetPageData"));
    c.SetString(QStringLiteral("cmd.modelname"), QStringLiteral("school.class"));
    c.SetString(QStringLiteral("cmd.fieldsname"), QStringLiteral("*"));
    // The page select is ordered by the key field, so a column that does not exist makes the
    // statement fail.
    c.SetString(QStringLiteral("cmd.keyfield"), QStringLiteral("no_such_key"));
    c.SetInteger(QStringLiteral("cmd.pagesize"), 10);
    c.SetInteger(QStringLiteral("cmd.pageindex"), 1);
    for (TQMsgPack *rq : {&a, &b, &c}) {
        TQMsgPack rs = call(*rq);
        SCOPED_TRACE(rq->AsString(QStringLiteral("CQRSQueryState")).toStdString());
        // The flag must be present and false. A missing one could also read as false and hide an
        // answer that was never filled in.
        ASSERT_TRUE(rs.Exists(QStringLiteral("__result.result")));
        EXPECT_FALSE(rs.ResultOk());
        EXPECT_FALSE(rs.ResultMsg().isEmpty());
        EXPECT_TRUE(rs.AsBytes(QStringLiteral("__result.data")).isEmpty());
    }
}

TEST_F(ParserReads, QueryAnswersEveryGroupUnderItsOwnNode)
{
    addClasses(3);
    TQMsgPack rq = request(QStringLiteral("cmd.Query"));
    // Tells the parser how many GroupN nodes to read, counted from 1.
    rq.SetInteger(QStringLiteral("TotalGroup"), 4);
    rq.SetString(QStringLiteral("Group1.cmd.modelname"), QStringLiteral("school.class"));
    rq.SetString(QStringLiteral("Group1.cmd.fieldsname"), QString()); // empty: " * "
    rq.SetString(QStringLiteral("Group1.cmd.wheresql"), QStringLiteral("grade_id=1001"));
    rq.SetString(QStringLiteral("Group2.cmd.SQL"), QStringLiteral("select id,name from school_grade"));
    // A name the catalogue does not know, behind "SRC.", reads the table named after it.
    rq.SetString(QStringLiteral("Group3.cmd.modelname"), QStringLiteral("SRC.school.class"));
    rq.SetString(QStringLiteral("Group3.cmd.fieldsname"), QStringLiteral("id"));
    rq.SetString(QStringLiteral("Group3.cmd.wheresql"), QStringLiteral("id>2001"));
    // A custom-sql marker fills the source and leaves " 1=1 " and the rest.
    rq.SetString(QStringLiteral("Group4.cmd.modelname"),
                 QStringLiteral("(select * from school_class where sequence=@customsql) as q"));
    rq.SetString(QStringLiteral("Group4.cmd.fieldsname"), QStringLiteral("name"));
    // The value between "@customsql=" and "@@" is 2 and goes into the source, which becomes
    // "sequence=2". The condition that remains is " 1=1  and grade_id=1001".
    rq.SetString(QStringLiteral("Group4.cmd.wheresql"), QStringLiteral("@customsql=2@@ and grade_id=1001"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // Three classes in grade 1001, one grade, ids 2002 and 2003 above 2001, and the one class with
    // sequence 2.
    const int expected[] = {3, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const TQMsgPack *g = rs.ItemByPath(QStringLiteral("Group%1").arg(i + 1));
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->AsBoolean(QStringLiteral("__result.result")));
        TQMemTable t;
        load(*g, t);
        EXPECT_EQ(t.RecordCount(), expected[i]) << "group " << i + 1;
    }
    // The count alone would not show which row the marker selected, so the name is compared as
    // well.
    TQMemTable custom;
    load(*rs.ItemByPath(QStringLiteral("Group4")), custom);
    EXPECT_EQ(custom.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("3班"));
    TQMemTable viewRows;
    load(*rs.ItemByPath(QStringLiteral("Group1")), viewRows);
    // The empty field list became a star over the view, so the linked column is there.
    EXPECT_NE(viewRows.FindField(QStringLiteral("grade_name")), nullptr);
}

TEST_F(ParserReads, QueryWithAFailingGroupFailsAndSubModelWithoutParentsAnswersNoRows)
{
    addClasses(1);
    // Group 1 reads a parent model and then the sub-model rows linked to it. Group 2 fails on
    // purpose, to show how one bad group affects the whole answer.
    TQMsgPack rq = request(QStringLiteral("cmd.Query"));
    rq.SetInteger(QStringLiteral("TotalGroup"), 2);
    rq.SetString(QStringLiteral("Group1.cmd.modelname"), QStringLiteral("school.grade"));
    rq.SetString(QStringLiteral("Group1.cmd.submodelname"), QStringLiteral("school.class"));
    rq.SetString(QStringLiteral("Group1.cmd.wheresql"), QStringLiteral("id=99999"));
    // relationid is the column on the parent side, subrelationid the one in the sub-model that
    // points to it.
    rq.SetString(QStringLiteral("Group1.cmd.relationid"), QStringLiteral("id"));
    rq.SetString(QStringLiteral("Group1.cmd.subrelationid"), QStringLiteral("grade_id"));
    rq.SetString(QStringLiteral("Group2.cmd.SQL"), QStringLiteral("select * from no_such_table"));
    TQMsgPack rs = call(rq);
    EXPECT_TRUE(rs.AsBoolean(QStringLiteral("Group1.__result.result")));
    // No parent matches id 99999. That is a success without data, not an error.
    EXPECT_TRUE(rs.AsBytes(QStringLiteral("Group1.__result.data")).isEmpty());
    EXPECT_FALSE(rs.AsBoolean(QStringLiteral("Group2.__result.result")));
    // One failed group makes the whole query fail, although group 1 keeps its own success. The
    // overall message carries the database's text.
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().contains(QStringLiteral("no_such_table")));

    // With a parent row the sub-model rows linked to it come back.
    rq.SetString(QStringLiteral("Group1.cmd.wheresql"), QStringLiteral("id=1001"));
    // Group 2 is still in the request, but with a total of 1 it is no longer read, so the query
    // succeeds.
    rq.SetInteger(QStringLiteral("TotalGroup"), 1);
    rs = call(rq);
    ASSERT_TRUE(rs.ResultOk());
    TQMemTable t;
    load(*rs.ItemByPath(QStringLiteral("Group1")), t);
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(ParserReads, PageSelectsCountAndNeverGoNegative)
{
    // 41 rows make two full pages of 20 and a third with a single row, which tests the end of the
    // list.
    addClasses(41);
    struct Case {
        int pagesize, pageindex, ordertype;
        bool showall;
        int rows;
        qint64 firstId;
    };
    // Page 3 of 20 skips 40 rows and starts at id 2041. Order type 1 sorts downwards, so its first
    // page starts at that same id.
    const Case cases[] = {
        {20, 1, 0, false, 20, 2001}, {20, 3, 0, false, 1, 2041}, {10, 1, 1, false, 10, 2041}, // descending
        {20, 0, 0, false, 20, 2001}, // page 0 reads the first page
        {0, 1, 0, false, 41, 2001},  // no page size: every row
        {20, 2, 0, true, 41, 2001},  // show all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pagesize << "/" << c.pageindex << "/" << c.showall);
        TQMsgPack rq = request(QStringLiteral("cmd.GetPageData"));
        // Written with capitals on purpose: the model must be found without regard to case.
        rq.SetString(QStringLiteral("cmd.modelname"), QStringLiteral("School.Class"));
        rq.SetString(QStringLiteral("cmd.fieldsname"), QStringLiteral(" * "));
        rq.SetString(QStringLiteral("cmd.keyfield"), QStringLiteral("id"));
        rq.SetInteger(QStringLiteral("cmd.pagesize"), c.pagesize);
        rq.SetInteger(QStringLiteral("cmd.pageindex"), c.pageindex);
        rq.SetInteger(QStringLiteral("cmd.ordertype"), c.ordertype);
        rq.SetBoolean(QStringLiteral("cmd.showall"), c.showall);
        TQMsgPack rs = call(rq);
        ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
        // The total counts all matching rows, whatever the page size, so a caller can work out the
        // number of pages from it.
        EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.totalnum")), 41);
        TQMemTable t;
        load(rs, t);
        EXPECT_EQ(t.RecordCount(), c.rows);
        EXPECT_NE(t.FindField(QStringLiteral("grade_name")), nullptr);
        // Without index fields the rows stay in the order the select delivered them, so the first
        // record shows how the page was sorted.
        t.SetIndexFieldNames(QString());
        EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsLargeInt(), c.firstId);
    }
    TMainClientParser p;
    p.SetConnection(&con());
    // Page 3 of 20 gives the offset (3 - 1) * 20 = 40. The comparison is exact, so the double
    // spaces around the star and after the view name count too.
    EXPECT_EQ(
        p.BuildPageSQL(QStringLiteral("v"), QStringLiteral("id"), 1, QString(), QStringLiteral(" * "), 3, 20),
        QStringLiteral("SELECT  *  FROM v   order by id DESC  limit  20 OFFSET 40"));
}

TEST_F(ParserReads, StateNamesAreExactAndUnknownOnesAnswerNothing)
{
    // The first name differs from a known one only in case, the second is unknown and the third is
    // empty.
    for (const char *state : {"cmd.getdata", "cmd.NoSuchState", ""}) {
        TQMsgPack rq = request(QString::fromLatin1(state));
        rq.SetString(QStringLiteral("cmd.modelname"), QStringLiteral("school.class"));
        rq.SetString(QStringLiteral("cmd.wheresql"), QStringLiteral("1=1"));
        rq.SetString(QStringLiteral("cmd.fieldsname"), QStringLiteral("*"));
        // The answer has no entries at all, not even a result flag, so a caller must not expect a
        // message here.
        EXPECT_EQ(call(rq).Count(), 0) << state;
    }
    TQMsgPack rq = request(QStringLiteral("cmd.GetData"));
    // A request without the key is treated like one with an unknown name.
    rq.Remove(QStringLiteral("CQRSQueryState"));
    EXPECT_EQ(call(rq).Count(), 0);
    TQMsgPack view = request(QStringLiteral("cmd.GetNewTableView"));
    // This request takes modelname at the top level, not under cmd as the reads above do.
    view.SetString(QStringLiteral("modelname"), QStringLiteral("school.class"));
    TQMsgPack rs = call(view);
    EXPECT_TRUE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().contains(QStringLiteral("v_school_class")));
    view.SetString(QStringLiteral("modelname"), QStringLiteral("no.such.model"));
    rs = call(view);
    // An unknown model is still a success, so only the empty text tells the caller that there is
    // no view.
    EXPECT_TRUE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().isEmpty());
}

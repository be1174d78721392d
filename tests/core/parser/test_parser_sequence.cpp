/*
 * Exercises the commands that draw document numbers and reserve ids, and compares both the replies
 * and the rows they leave behind. SetUp seeds two sequences and a plain doc table, then reloads
 * the catalogue; bySql packs statements into one request group, and value() reads the outcome back
 * from the database. Counters carry on from one request to the next inside a test, so the expected
 * numbers depend on the order of the calls.
 */
#include "support/ProjectFixture.h"

#include "core/client/DBClient.h"
#include "core/model/SysID.h"

#include <QDate>

class SequenceTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Sequence 5 starts at 42 with padding 5, a year in its prefix and a suffix, so in 2031
        // its first number is SO31-00042/A. Sequence 6 counts by month and has no suffix; its
        // first number is PO001.
        exec(QStringLiteral(
            "insert into ir_sequence(id,code,padding,prefix,suffix,number_next,number_increment)"
            " values(5,'sale.order',5,'SO%(y)s-','/A',42,1);"
            "insert into ir_sequence(id,code,padding,prefix,number_next,use_date_range,date_type)"
            " values(6,'purchase.order',3,'PO',1,1,'month');"
            "create table doc(id integer primary key, no1 text, no2 text);"));
        // The reload follows the inserts, so whatever it reads from the database already includes
        // both sequences.
        QString msg;
        ASSERT_TRUE(DBInitTablesByBookID(msg)) << msg.toStdString();
    }
    // Builds a single group whose keys run from SQL1 to SQLn, counted from 1 while the list counts
    // from 0. TotalSQL has to agree with the keys present, because a missing key makes the request
    // fail.
    TQMsgPack bySql(const QStringList &statements)
    {
        TQMsgPack rq = request(QStringLiteral("cmd.CommandBySQL"));
        rq.SetInteger(QStringLiteral("TotalGroup"), 1);
        rq.SetInteger(QStringLiteral("Group1.TotalSQL"), statements.size());
        for (int i = 0; i < statements.size(); ++i)
            rq.SetString(QStringLiteral("Group1.SQL%1").arg(i + 1), statements.at(i));
        return call(rq);
    }
    // Two-digit year of the local date, the same text that %(y)s in the prefix of sequence 5 turns
    // into.
    QString yy() const { return QDate::currentDate().toString(QStringLiteral("yy")); }
};

// Tokens with the same text share one number within a command, while the next command draws a new
// one.
TEST_F(SequenceTest, EachCommandDrawsOneNumberPerToken)
{
    const QString same = QStringLiteral(
        "insert into doc values(%1,'GetSequence(sale.order:name)','GetSequence(sale.order:name)');");
    // A counter left behind by another project file never goes below the file's own.
    SequenceCache().SetValue(QStringLiteral("ir_sequence-5-1"), 3);
    TQMsgPack rs = bySql({same.arg(1)});
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    const QString first = QStringLiteral("SO%1-00042/A").arg(yy());
    EXPECT_EQ(rs.AsString(QStringLiteral("__result.orderno0")), first);
    // Joining both columns in one query shows that the two equal tokens of this statement received
    // the same number.
    EXPECT_EQ(value(QStringLiteral("select no1||'|'||no2 from doc where id=1")).toString(),
              first + QLatin1Char('|') + first);

    rs = bySql({same.arg(2)});
    ASSERT_TRUE(rs.ResultOk());
    EXPECT_EQ(value(QStringLiteral("select no1 from doc where id=2")).toString(),
              QStringLiteral("SO%1-00043/A").arg(yy()));
    // The row holds the next number to give out: 42 and 43 are used, so 44 is stored.
    EXPECT_EQ(value(QStringLiteral("select number_next from ir_sequence where id=5")).toInt(), 44);

    // Two different tokens give two numbers; "[id]" picks the row by id; a
    // token without ":" is left as it is.
    rs = bySql(
        {QStringLiteral("insert into doc values(3,'GetSequence(x.y[6]:f)','GetSequence(sale.order:name)');"),
         QStringLiteral("insert into doc values(4,'GetSequence(abc)',null);")});
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // The name x.y matches neither seeded code, so only the id in brackets can lead to sequence 6.
    EXPECT_EQ(value(QStringLiteral("select no1 from doc where id=3")).toString(), QStringLiteral("PO001"));
    EXPECT_EQ(value(QStringLiteral("select no2 from doc where id=3")).toString(),
              QStringLiteral("SO%1-00044/A").arg(yy()));
    EXPECT_EQ(value(QStringLiteral("select no1 from doc where id=4")).toString(),
              QStringLiteral("GetSequence(abc)"));
    // SetUp inserts no range row, so the one read here comes from the draw. With date_type 'month'
    // it spans the whole current month: in February 2024 it would read 2024-02-01
    // 00:00:00/2024-02-29 00:00:00.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(value(QStringLiteral(
                        "select date_from||'/'||date_to from ir_sequence_date_range where sequence_id=6"))
                  .toString(),
              QStringLiteral("%1 00:00:00/%2 00:00:00")
                  .arg(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd")),
                       QDate(today.year(), today.month(), today.daysInMonth())
                           .toString(QStringLiteral("yyyy-MM-dd"))));

    // Parsing a token by itself also draws a number. The counter of sequence 6 already gave PO001
    // above, so the answer, returned as the result message, is PO002.
    TQMsgPack parse = request(QStringLiteral("cmd.ParseSequence"));
    parse.SetString(QStringLiteral("cmd.Sequence"), QStringLiteral("GetSequence(purchase.order:f)"));
    rs = call(parse);
    EXPECT_TRUE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("PO002"));
}

TEST_F(SequenceTest, AnUnknownSequenceRunsNothing)
{
    const TQMsgPack rs = bySql({QStringLiteral("insert into doc values(1,'a',null);"),
                                QStringLiteral("insert into doc values(2,'GetSequence(no.such:x)',null);")});
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("单号预约失败,操作补取消"));
    // A count of 0 covers the first insert as well, although that statement is valid and has no
    // token.
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc")).toInt(), 0);

    // A missing statement key stops the request before anything runs.
    TQMsgPack rq = request(QStringLiteral("cmd.CommandBySQL"));
    rq.SetInteger(QStringLiteral("TotalGroup"), 1);
    // The request is put together by hand because bySql would set TotalSQL to match its keys; here
    // it announces two statements and supplies one.
    rq.SetInteger(QStringLiteral("Group1.TotalSQL"), 2);
    rq.SetString(QStringLiteral("Group1.SQL1"), QStringLiteral("insert into doc values(1,'a',null);"));
    const TQMsgPack r2 = call(rq);
    EXPECT_FALSE(r2.ResultOk());
    EXPECT_EQ(r2.ResultMsg(), QStringLiteral("CQRSCommandBySQL-SQL2:不存在"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc")).toInt(), 0);

    // A failing last statement undoes the earlier ones.
    const TQMsgPack r3 = bySql({QStringLiteral("insert into doc values(1,'a',null);"),
                                QStringLiteral("insert into doc values(1,'dup',null);")});
    // Both inserts use id 1, the primary key of doc, so the first can succeed and the second must
    // fail.
    EXPECT_FALSE(r3.ResultOk());
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc")).toInt(), 0);
}

// Three ways to obtain ids are compared: single ids by flag, the id of an existing row by
// condition, and a run of consecutive ids.
TEST_F(SequenceTest, ReservedIds)
{
    addClasses(1);
    TQMsgPack rq = request(QStringLiteral("cmd.GetReserveID"));
    rq.SetInteger(QStringLiteral("TotalGroup"), 2);
    rq.SetInteger(QStringLiteral("Group1.TotalID"), 2);
    rq.SetString(QStringLiteral("Group1.ReserveModel"), QStringLiteral("school.class"));
    rq.SetBoolean(QStringLiteral("Group1.ID1"), true);
    // An entry set to false asks for nothing, so the reply has no node for it.
    rq.SetBoolean(QStringLiteral("Group1.ID2"), false);
    rq.SetInteger(QStringLiteral("Group2.TotalID"), 1);
    rq.SetString(QStringLiteral("Group2.ReserveModel"), QStringLiteral("school.class"));
    rq.SetBoolean(QStringLiteral("Group2.ID1"), true);
    // The condition belongs to ID1 of this group. It matches the class made by addClasses, so the
    // answer is that row's id, 2001, and not a new one.
    rq.SetString(QStringLiteral("Group2.checkwhere1"), QStringLiteral("name='1班'"));
    TQMsgPack run = request(QStringLiteral("cmd.GetReserveID"));
    run.SetInteger(QStringLiteral("TotalGroup"), 1);
    run.SetInteger(QStringLiteral("Group1.TotalID"), 3);
    run.SetString(QStringLiteral("Group1.ReserveModel"), QStringLiteral("school.class"));
    run.SetBoolean(QStringLiteral("Group1.Run"), true);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_TRUE(rs.AsBoolean(QStringLiteral("Group1.ID1.result")));
    const int reserved = rs.AsInteger(QStringLiteral("Group1.ID1.id"));
    EXPECT_GE(reserved, 1000);
    // Reserving only sets a number aside; no row with that id is written.
    EXPECT_EQ(value(QStringLiteral("select count(*) from school_class where id=%1").arg(reserved)).toInt(),
              0);
    EXPECT_FALSE(rs.Exists(QStringLiteral("Group1.ID2")));
    EXPECT_EQ(rs.AsInteger(QStringLiteral("Group2.ID1.id")), 2001);
    // A run of ids: the first is answered, the next id comes after the last.
    rs = call(run);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // The lookup of group 2 used up no id, so the run starts right after the reserved one. If
    // reserved were 3000, the run would be 3001 to 3003 and the next single id 3004.
    EXPECT_EQ(rs.AsInteger(QStringLiteral("Group1.FirstID")), reserved + 1);
    EXPECT_FALSE(rs.Exists(QStringLiteral("Group1.ID1")));
    EXPECT_EQ(DBReserveIDs(QStringLiteral("school.class")), reserved + 4);

    const qint64 a = DBReserveIDs(QStringLiteral("school.grade"));
    const qint64 b = DBReserveIDs(QStringLiteral("school.grade"));
    EXPECT_GE(a, 1000);
    // No grade row is stored between the two calls, so the increase comes from the reservation
    // itself.
    EXPECT_GT(b, a);
    EXPECT_EQ(DBReserveIDs(QStringLiteral("school.class"), QStringLiteral("id=2001")), 2001);

    // Group 1 is still complete, yet one group without a model is enough to fail the request.
    rq.Remove(QStringLiteral("Group2.ReserveModel"));
    rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("GetReserveIDApi-ReserveModel:不存在"));
}

// The last argument of the read and of the reservation picks the project slot, so two open files
// keep their rows and id counters apart.
TEST_F(SequenceTest, SlotTwoReadsItsOwnFileAndAllocatesUnderItsOwnKeys)
{
    const QString second = dir.filePath(QStringLiteral("第二.qvx"));
    QString msg;
    ASSERT_TRUE(CreateProjectFromTemplate(second, msg)) << msg.toStdString();
    ASSERT_TRUE(dc->OpenProjectDatabase(second, 2, msg)) << msg.toStdString();
    addClasses(2); // slot 1 only
    TQMemTable t;
    DBGetData(t, QStringLiteral("school.class"), QStringLiteral("1=1"), QStringLiteral("id,grade_name"), msg,
              false, 2);
    EXPECT_TRUE(msg.isEmpty()) << msg.toStdString();
    // An active table with no records is a read that worked and found nothing, which a failed read
    // could otherwise be mistaken for.
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_GE(DBReserveIDs(QStringLiteral("school.grade"), QString(), 2), 1000);
    // The cache key joins the table name, with its underscore, and the slot number.
    EXPECT_TRUE(SysID().Contains(QStringLiteral("school_grade-2")));
    dc->CloseProjectDatabase(2);
}

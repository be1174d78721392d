// The SQL wrapper on a project connection: failures become messages, statement lists are all or
// nothing, and one connection shared by threads never mixes a transaction of
// one thread with another thread's statements.
#include "core/data/QMemTable.h"
#include "core/db/CustomDB.h"
#include "core/util/Zstd.h"
#include "storage_support.h"

#include <QtEndian>

#include <atomic>
#include <thread>

namespace
{

// Each test gets its own project file in its own root. db keeps working through con, and con is
// declared first, so it is destroyed after db. The thread tests put further TCustomDB objects on
// the same con, which makes the connection the thing being shared.
class CustomDBTest : public storage::RootFixture
{
protected:
    void SetUp() override
    {
        // The base step has to run first, so that the program folders already point at this test's
        // temporary folder when the project file is made.
        RootFixture::SetUp();
        // The project file's own connection, as the command processor uses it.
        const QString file = path(QStringLiteral("w.qvx"));
        // makeProject disconnects before it returns. That matters because an open project
        // connection holds its file exclusively and con could not connect.
        ASSERT_TRUE(storage::makeProject(file));
        TDBControl::ConfigureProjectConnection(con, file);
        QString msg;
        ASSERT_TRUE(con.Connect(&msg)) << msg.toStdString();
        // The helper's t has no column n and already holds one row. Replacing it gives the tests
        // an integer column and lets their counts start from zero.
        ASSERT_TRUE(con.ExecScript(
            QStringLiteral("drop table t; create table t(id integer primary key, name text, n int);"), &msg));
        db.SetConnection(&con);
    }
    // The message is dropped here, so a failing query shows up only as an unexpected number.
    int count(const QString &cond = QStringLiteral("1=1"))
    {
        QString msg;
        return db.GetCount(QStringLiteral("t"), cond, msg);
    }

    TUniConnection con;
    TCustomDB db;
};

TEST_F(CustomDBTest, ListFailingHalfWayLeavesNothingWrittenAndNamesTheStatement)
{
    QString msg;
    const QString bad = QStringLiteral("insert into nosuch values(2)");
    // With true as the last argument the list is one transaction. The insert of 'a' succeeds, the
    // second statement fails, and 'a' is undone, so the count below is 0.
    EXPECT_FALSE(db.ExecSQLList({QStringLiteral("insert into t(name) values('a')"), bad,
                                 QStringLiteral("insert into t(name) values('c')")},
                                msg, true));
    // The failing statement is appended in square brackets after the database's own text, so a
    // caller can tell which entry of the list was at fault.
    EXPECT_TRUE(msg.endsWith(QLatin1Char('[') + bad + QLatin1Char(']'))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QLatin1String("no such table"))) << msg.toStdString();
    EXPECT_EQ(count(), 0);
    // The failed list must also end its own transaction, or later statements would silently join
    // it.
    EXPECT_FALSE(db.InTransaction());

    // Without a transaction the statements before the failing one stay.
    EXPECT_FALSE(db.ExecSQLList({QStringLiteral("insert into t(name) values('a')"), bad}, msg, false));
    EXPECT_EQ(count(), 1);
}

TEST_F(CustomDBTest, ListInsideAnOpenTransactionUndoesOnlyItself)
{
    QString msg;
    ASSERT_TRUE(db.StartTransaction(msg));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into t(name) values('kept')"), msg));
    // The list runs inside the transaction opened above. The bogus statement takes back 'x' but
    // neither 'kept' nor the outer transaction, which is why the Commit that follows still
    // succeeds.
    EXPECT_FALSE(db.ExecSQLList({QStringLiteral("insert into t(name) values('x')"), QStringLiteral("bogus")},
                                msg, true));
    ASSERT_TRUE(db.Commit(msg)) << msg.toStdString();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(QStringLiteral("name='kept'")), 1);
}

// Rows of bound integers as ExecRows takes them.
QByteArray packed(std::initializer_list<qint64> values)
{
    // Values lie back to back as eight little-endian bytes each, with no row marks; the column
    // count passed to ExecRows decides where rows end. Six values at two columns are 48 bytes, or
    // three rows.
    QByteArray bytes;
    for (qint64 v : values) {
        char b[sizeof v];
        qToLittleEndian(v, b);
        bytes.append(b, sizeof b);
    }
    return bytes;
}

TEST_F(CustomDBTest, RowsRunTheStatementOncePerRowAllOrNothing)
{
    QString msg;
    const QString insert = QStringLiteral("insert into t(id,n) values(?,?)");
    // The third row's value, 2 to the power 40, does not fit in 32 bits, and the second is
    // negative, so both the full width and the sign have to survive the binding.
    ASSERT_TRUE(db.ExecRows(insert, 2, packed({1, 10, 2, -20, 3, qint64(1) << 40}), msg, true))
        << msg.toStdString();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count(QStringLiteral("id=2 and n=-20")), 1);
    EXPECT_EQ(count(QStringLiteral("id=3 and n=1099511627776")), 1);

    // A row that fails undoes the rows before it and names the statement.
    EXPECT_FALSE(db.ExecRows(insert, 2, packed({4, 40, 1, 11}), msg, true));
    EXPECT_TRUE(msg.endsWith(QLatin1Char('[') + insert + QLatin1Char(']'))) << msg.toStdString();
    // Row (4, 40) goes in, then (1, 11) collides with the existing primary key 1. Row 4 is undone,
    // so the count stays at 3.
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(db.InTransaction());

    // Values that do not fit the statement run nothing.
    const struct {
        // The refused cases, in order: three values cannot fill rows of two; three columns do not
        // match two placeholders; a second statement follows the first; a select is not a write; a
        // row has no columns.
        const char *sql;
        int columns;
        QByteArray values;
    } refused[] = {
        {"insert into t(id,n) values(?,?)", 2, packed({5, 50, 6})},
        {"insert into t(id,n) values(?,?)", 3, packed({5, 50, 6})},
        {"insert into t(id,n) values(?,?); delete from t", 2, packed({5, 50})},
        {"select id from t where id=?", 1, packed({1})},
        {"insert into t(id,n) values(?,?)", 0, QByteArray()},
    };
    for (const auto &r : refused) {
        EXPECT_FALSE(db.ExecRows(QString::fromUtf8(r.sql), r.columns, r.values, msg, true)) << r.sql;
        EXPECT_FALSE(msg.isEmpty()) << r.sql;
    }
    // Still three rows: no refused insert left anything, and the trailing delete did not run
    // either.
    EXPECT_EQ(count(), 3);
    // No values means no rows to run, which counts as success, unlike the zero column count above.
    EXPECT_TRUE(db.ExecRows(insert, 2, QByteArray(), msg, true)) << msg.toStdString();
}

TEST_F(CustomDBTest, FirstRowAndCountAnswers)
{
    QString msg;
    int v = 7;
    // A blank condition is refused, with a message naming the table, and the output variable keeps
    // its earlier value.
    EXPECT_FALSE(db.GetFirstRowInt(QStringLiteral("t"), QStringLiteral("  "), QStringLiteral("id"), v, msg));
    EXPECT_EQ(msg, QStringLiteral("WhereSQL为空：t"));
    EXPECT_EQ(v, 7);

    EXPECT_EQ(count(QStringLiteral("id=99")), 0);
    msg.clear();
    // An update that matches no row also returns false, but leaves the message empty. Callers need
    // the message to tell "nothing changed" from a real failure.
    EXPECT_FALSE(db.ExecSQL(QStringLiteral("update t set name='z' where id=99"), msg));
    EXPECT_TRUE(msg.isEmpty());

    ASSERT_TRUE(db.ExecSQL(QStringLiteral("insert into t(id,name,n) values(5,'五',3)"), msg));
    QString text;
    // One call fills both outputs from the same row. The column is asked for as ID although the
    // table declares id, so the case of the name does not matter.
    EXPECT_TRUE(db.GetFirstRowValues(QStringLiteral("t"), QStringLiteral("n=3"), msg, v, text,
                                     QStringLiteral("ID"), QStringLiteral("name")));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(text, QStringLiteral("五"));
    EXPECT_FALSE(
        db.GetFirstRowInt(QStringLiteral("t"), QStringLiteral("n=3"), QStringLiteral("nocol"), v, msg));

    QVariant value;
    EXPECT_TRUE(db.GetFieldValue(QStringLiteral("select name from t"), msg, QStringLiteral("name"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("五"));
}

TEST_F(CustomDBTest, BoundValuesCarryQuotesAndBlobsUnchanged)
{
    QString msg;
    const QString evil = QStringLiteral("x'); drop table t; --");
    // The explicit length is needed because the data starts with a NUL; without it the array would
    // come out empty.
    const QByteArray blob("\0\1\2zz", 5);
    // The parameter is named without its colon. Because the text is bound and not pasted into the
    // SQL, its quote and its drop table remain plain data.
    ASSERT_TRUE(db.ExecSQL(QStringLiteral("insert into t(name) values(:name)"), msg,
                           {{QStringLiteral("name"), evil}}));
    TSqlRows rows;
    // Both kinds of placeholder are mixed: the entry named b fills :b, and the entry without a
    // name fills the question mark.
    ASSERT_TRUE(db.QueryRows(QStringLiteral("select name, :b as b from t where name = ?"), rows, msg,
                             {{QStringLiteral("b"), blob}, {QString(), evil}}))
        << msg.toStdString();
    ASSERT_EQ(rows.Rows.size(), 1);
    EXPECT_EQ(rows.Rows[0][0].toString(), evil);
    EXPECT_EQ(rows.Rows[0][1].toByteArray(), blob);
}

TEST_F(CustomDBTest, OpenSQLFillsATableAndStreamFailureNamesTheModel)
{
    QString msg;
    ASSERT_TRUE(db.ExecSQL(QStringLiteral("insert into t(name,n) values('甲',1),('乙','')"), msg));
    TQMemTable table;
    ASSERT_TRUE(db.OpenSQL(table, QStringLiteral("select t.id, t.name, t.n, t.id from t order by id"), msg))
        << msg.toStdString();
    EXPECT_EQ(table.RecordCount(), 2);
    // The second t.id becomes id_1, which keeps the field names of the table distinct.
    EXPECT_EQ(table.FieldNames(), QStringList({"id", "name", "n", "id_1"}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("甲"));
    table.Next();
    EXPECT_TRUE(table.FieldByName(QStringLiteral("n"))->IsNull()); // '' in an int column

    QByteArray bytes;
    ASSERT_TRUE(db.OpenSQLToStream(QStringLiteral("select * from t"), bytes, msg));
    TQMemTable back;
    // The streamed bytes are in the form LoadFromBytes reads, so the rows can be rebuilt without
    // the database.
    back.LoadFromBytes(bytes);
    EXPECT_EQ(back.RecordCount(), 2);

    // The message prefix is derived from the view name in the failing text: v_course_class_hours
    // loses its v_ and its underscores turn into dots.
    EXPECT_FALSE(db.OpenSQLToStream(QStringLiteral("select * from nosuch v_course_class_hours where 1=1"),
                                    bytes, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("[course.class.hours]:"))) << msg.toStdString();
}

TEST_F(CustomDBTest, EmptyResultStillNamesItsColumns)
{
    QString msg;
    TQMemTable table;
    // The condition 0 matches nothing, so the column names have to come from the statement and not
    // from a first row.
    ASSERT_TRUE(db.OpenSQL(table, QStringLiteral("select id, name from t where 0"), msg))
        << msg.toStdString();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FieldNames(), QStringList({"id", "name"}));
}

TEST_F(CustomDBTest, BlobIsStoredAsOneFrameOnlyInAnExistingRow)
{
    QString msg;
    ASSERT_TRUE(db.Exec(QStringLiteral("alter table t add column res blob"), msg)) << msg.toStdString();
    ASSERT_TRUE(db.ExecSQL(QStringLiteral("insert into t(id,name) values(5,'a')"), msg));
    const QByteArray body(3000, 'x');
    // There is no row 6, and saving a blob does not create one.
    EXPECT_FALSE(db.SaveBlobFromStream(6, body, QStringLiteral("t"), QStringLiteral("res")));
    ASSERT_TRUE(db.SaveBlobFromStream(5, body, QStringLiteral("t"), QStringLiteral("res")));
    QVariant stored;
    ASSERT_TRUE(
        db.GetFieldValue(QStringLiteral("select res from t where id=5"), msg, QStringLiteral("res"), stored));
    QByteArray back;
    ASSERT_TRUE(ZSTDDecompressIfFramed(stored.toByteArray(), back));
    // 3000 equal bytes shrink well, so a smaller stored size shows that the body was really
    // compressed.
    EXPECT_LT(stored.toByteArray().size(), body.size());
    EXPECT_EQ(back, body);
}

TEST_F(CustomDBTest, AClosedConnectionIsOpenedOnceAndAnOpenOneIsKept)
{
    // The handle is remembered to show that EnsureConnected does not reopen a connection that is
    // already open.
    auto *handle = con.Handle();
    ASSERT_TRUE(con.EnsureConnected());
    EXPECT_EQ(con.Handle(), handle);
    con.Disconnect();
    QString msg;
    // A project's connection is opened by the login alone: closed, it stays so.
    EXPECT_FALSE(db.ExecSQL(QStringLiteral("insert into t(name) values('x')"), msg));
    EXPECT_EQ(msg, TUniConnection::ClosedText());
    EXPECT_FALSE(con.Connected());
    // Any other connection opens on demand.
    con.SetOpenOnDemand(true);
    msg.clear();
    EXPECT_TRUE(db.ExecSQL(QStringLiteral("insert into t(name) values('x')"), msg)) << msg.toStdString();
    EXPECT_TRUE(con.Connected());
    // Only the second insert counts; the one refused while the connection was closed was not kept
    // for later.
    EXPECT_EQ(count(), 1);
}

TEST_F(CustomDBTest, NoConnectionAnswersFalseQuietly)
{
    TCustomDB none;
    QString msg;
    int v = 0;
    EXPECT_EQ(none.GetCount(QStringLiteral("t"), QStringLiteral("1=1"), msg), 0);
    EXPECT_FALSE(
        none.GetFirstRowInt(QStringLiteral("t"), QStringLiteral("1=1"), QStringLiteral("id"), v, msg));
    // The reading helpers leave the message empty when there is no connection, while ExecSQL below
    // reports one.
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_FALSE(none.ExecSQL(QStringLiteral("select 1"), msg));
    EXPECT_FALSE(msg.isEmpty());
}

// While one thread holds a transaction, another thread's write must wait
// for it: if it landed inside, the rollback would take it away.
TEST_F(CustomDBTest, AnotherThreadsWriteNeverLandsInsideATransaction)
{
    // Set only after the first thread has written inside its transaction, so the second thread is
    // sure to start its insert while that transaction is open.
    std::atomic<bool> inTx{false};
    std::thread a([&] {
        TCustomDB mine(&con);
        QString msg;
        ASSERT_TRUE(mine.StartTransaction(msg));
        mine.Exec(QStringLiteral("insert into t(name) values('a')"), msg);
        inTx = true;
        // The pause gives the other thread time to try its write before this one looks for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int seen = 0;
        mine.GetFirstRowInt(QStringLiteral("t"), QStringLiteral("name='b'"), QStringLiteral("id"), seen, msg);
        EXPECT_EQ(seen, 0) << "a write of another thread appeared inside the transaction";
        mine.Rollback(msg);
    });
    std::thread b([&] {
        while (!inTx)
            std::this_thread::yield();
        TCustomDB theirs(&con);
        QString msg;
        EXPECT_TRUE(theirs.ExecSQL(QStringLiteral("insert into t(name) values('b')"), msg))
            << msg.toStdString();
    });
    a.join();
    b.join();
    EXPECT_EQ(count(QStringLiteral("name='a'")), 0);
    EXPECT_EQ(count(QStringLiteral("name='b'")), 1);
}

TEST_F(CustomDBTest, ManyThreadsWritingListsLoseNothing)
{
    constexpr int threads = 6, rounds = 40;
    std::vector<std::thread> pool;
    std::atomic<int> failures{0};
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&, i] {
            TCustomDB mine(&con);
            QString msg;
            for (int r = 0; r < rounds; ++r) {
                // Each number is unique because rounds stay below 1000: thread 2 in round 5 writes
                // 2005. Every update therefore touches only the row its own list inserted.
                const QString n = QString::number(i * 1000 + r);
                if (!mine.ExecSQLList({QStringLiteral("insert into t(name,n) values('x',%1)").arg(n),
                                       QStringLiteral("update t set name='y' where n=%1").arg(n)},
                                      msg, true))
                    ++failures;
            }
        });
    for (auto &t : pool)
        t.join();
    EXPECT_EQ(failures, 0);
    // Six threads with 40 rounds each must leave 240 updated rows.
    EXPECT_EQ(count(QStringLiteral("name='y'")), threads * rounds);
}

TEST_F(CustomDBTest, CommitFromAThreadWithoutTheTransactionIsRefused)
{
    QString msg;
    ASSERT_TRUE(db.StartTransaction(msg));
    std::thread other([&] {
        // Waits for the owner, then finds no transaction of its own.
        TCustomDB theirs(&con);
        QString m;
        EXPECT_FALSE(theirs.Commit(m));
        EXPECT_FALSE(m.isEmpty());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into t(name) values('own')"), msg));
    ASSERT_TRUE(db.Commit(msg));
    // The join must come after the commit. The other thread waits for the transaction's owner, so
    // joining earlier would leave both waiting forever.
    other.join();
    EXPECT_EQ(count(), 1);
}

} // namespace

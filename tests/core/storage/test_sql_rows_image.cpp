// A read answered as a table image is written straight from the rows: its
// bytes must be those of the table the same rows fill, for every kind of
// column the project's reads meet, and a refused name fails the same way.
#include "core/data/QMemTable.h"
#include "core/db/CustomDB.h"
#include "core/db/SqlRowsToTable.h"
#include "storage_support.h"

namespace
{

// Checks two routes from the same rows to a saved table against each other. One fills a TQMemTable
// and saves it, the other writes the image directly, and the bytes, or the error message on a
// refusal, must be identical. The table route is the reference, so a change to the saved layout
// has to reach both. Some tests read through TCustomDB from the project file that SetUp() fills,
// while others hand a TSqlRows to the two converters, which allows names and declared types to be
// chosen freely.
class SqlRowsImageTest : public storage::RootFixture
{
protected:
    // The base class goes first because path() depends on its root folder. A failed ASSERT in here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        RootFixture::SetUp();
        const QString file = path(QStringLiteral("i.qvx"));
        ASSERT_TRUE(storage::makeProject(file));
        TDBControl::ConfigureProjectConnection(con, file);
        QString msg;
        ASSERT_TRUE(con.Connect(&msg)) << msg.toStdString();
        // SQLite does not enforce declared types, and the rows use that: '12' in an int column is
        // stored as the number 12, but 'abc' stays text and 2.6 stays a real. The big value is 2
        // to the power of 40, beyond 32 bits.
        ASSERT_TRUE(con.ExecScript(
            QStringLiteral(
                "create table k(id integer primary key, name nvarchar(20), n int, big bigint, f double,"
                " flag bool, d date, dt datetime, b blob, loose int);"
                "insert into k values(1,'甲',3,1099511627776,0.25,1,'2024-02-29','2024-02-29 13:14:15',"
                " x'00ff',7);"
                "insert into k values(2,'',null,-5,null,0,null,null,null,' ');"
                "insert into k values(3,null,'12',null,'1.5','true','',null,'txt',2.6);"
                "insert into k values(4,'x''y',-1,0,-0.0,null,null,'',null,'abc');"
                // Texts whose bytes a QString does not keep: not UTF-8, a
                // byte order mark, a lone surrogate; and some it does keep.
                "create table odd_text(id integer primary key, s text);"
                "insert into odd_text values(1,cast(x'ff41' as text)),(2,cast(x'efbbbf41' as text)),"
                " (3,cast(x'eda080' as text)),(4,cast(x'410042' as text)),(5,cast(x'efbfbe' as text)),"
                " (6,'中文 ok'),(7,cast(x'f09f9880' as text)),(8,cast(x'c080' as text));"),
            &msg))
            << msg.toStdString();
        db.SetConnection(&con);
    }

    // Declared before db, so it is destroyed after it; db works through a pointer to this
    // connection.
    TUniConnection con;
    TCustomDB db;
};

TEST_F(SqlRowsImageTest, ImageEqualsTheSavedTableOfTheSameRows)
{
    // Repeated names, even ones that differ only in letter case, must pass on both routes. In the
    // mixed column ids 1 and 2 are numbers and 3 and 4 are text, so the first rows alone do not
    // settle its type. The query without rows still has to give its columns.
    const char *const selects[] = {
        "select * from k order by id",
        "select id, name, id, name as NAME, n+1, f*2, name||'-'||id as label from k order by id",
        "select count(*), sum(f), max(name), null as empty_col from k",
        "select id, case when id>2 then 'many' else id end as mixed from k order by id",
        "select id, loose from k order by id", // a text no number in an int column: the column is text
        "select id, n from k where n is null or n = '' order by id", // blanks in a numeric column: nulls
        "select id, name from k where 0",
        "select id, s, s as again from odd_text order by id",
        "select id, s from odd_text union all select id, 'z' from k order by 1", // the same text repeated
    };
    for (const char *sql : selects) {
        SCOPED_TRACE(sql);
        QString msg;
        TQMemTable table;
        ASSERT_TRUE(db.OpenSQL(table, QString::fromUtf8(sql), msg)) << msg.toStdString();
        QByteArray image;
        ASSERT_TRUE(db.OpenSQLToStream(QString::fromUtf8(sql), image, msg)) << msg.toStdString();
        EXPECT_EQ(image, table.SaveToBytes());
        TQMemTable back;
        // Equal bytes alone would not show that the image can be loaded, so it is read back as
        // well.
        back.LoadFromBytes(image);
        EXPECT_EQ(back.FieldNames(), table.FieldNames());
        EXPECT_EQ(back.RecordCount(), table.RecordCount());
    }
}

TEST_F(SqlRowsImageTest, ARefusedColumnNameFailsAsTheTableDoes)
{
    // The first name is blank and the second pair becomes equal once trailing blanks are dropped.
    // Types and values are valid, so only the names can cause the refusal.
    const QStringList names[] = {{QStringLiteral(" ")}, {QStringLiteral("a"), QStringLiteral("a ")}};
    for (const QStringList &columns : names) {
        TSqlRows rows;
        rows.Columns = columns;
        rows.DeclTypes = QStringList(columns.size(), QStringLiteral("int"));
        rows.Rows << QVariantList(columns.size(), QVariant(qint64(1)));
        TQMemTable table;
        QString tableMsg, imageMsg;
        EXPECT_FALSE(SqlRowsToTable(rows, table, &tableMsg));
        // Starts with old content to show that a failed conversion empties the image and does not
        // leave earlier bytes behind.
        QByteArray image("stale");
        EXPECT_FALSE(SqlRowsToImage(rows, image, &imageMsg));
        // Without this check, two empty messages would count as equal.
        EXPECT_FALSE(imageMsg.isEmpty());
        EXPECT_EQ(imageMsg, tableMsg);
        EXPECT_TRUE(image.isEmpty());
    }
}

TEST_F(SqlRowsImageTest, ARefusedColumnNameFailsTheReadAsTheTable)
{
    // The quotes keep the trailing blank in the second alias, so the clash reaches the converters
    // through a real read.
    const QString sql = QStringLiteral("select 1 as \"a\", 2 as \"a \"");
    TQMemTable table;
    QString tableMsg, imageMsg;
    EXPECT_FALSE(db.OpenSQL(table, sql, tableMsg));
    QByteArray image;
    EXPECT_FALSE(db.OpenSQLToStream(sql, image, imageMsg));
    EXPECT_FALSE(imageMsg.isEmpty());
    EXPECT_EQ(imageMsg, tableMsg);
}

TEST_F(SqlRowsImageTest, TextColumnsTakeTheFirstSizeTheirDeclaredTypeGives)
{
    // The size is the first bracket pair holding nothing but digits. In "x(a)(12)" the first pair
    // is passed over and 12 is taken, "character(3) (9)" stops at 3, and the blank inside
    // "varchar( 20)" leaves 0, the value for no size.
    const std::pair<const char *, int> cases[] = {
        {"nvarchar(20)", 20}, {"VARCHAR(255)", 255}, {"char (8)", 8},  {"varchar( 20)", 0},
        {"text", 0},          {"varchar()", 0},      {"x(a)(12)", 12}, {"character(3) (9)", 3},
    };
    for (const auto &[decl, size] : cases) {
        SCOPED_TRACE(decl);
        TSqlRows rows;
        rows.Columns = {QStringLiteral("c")};
        rows.DeclTypes = {QString::fromLatin1(decl)};
        rows.Rows << QVariantList{QVariant(QStringLiteral("v"))};
        TQMemTable table;
        ASSERT_TRUE(SqlRowsToTable(rows, table));
        ASSERT_EQ(table.FieldDefs().size(), 1);
        EXPECT_EQ(table.FieldDefs().first().Size, size);
        QByteArray image;
        ASSERT_TRUE(SqlRowsToImage(rows, image));
        // The size is part of the field definition, so the direct route has to work it out in the
        // same way to give equal bytes.
        EXPECT_EQ(image, table.SaveToBytes());
    }
}

} // namespace

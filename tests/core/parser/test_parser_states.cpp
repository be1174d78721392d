/*
 * Sends the user list, server time, script, query and upload requests through the fixture and
 * checks the replies together with the database. Tests that create their own tables first enter
 * the model in ModelTablesOf(1), because the commands resolve model names there. The last test
 * breaks the catalogue on purpose to see what its reload reports.
 */
#include "support/ProjectFixture.h"

#include "core/model/ModelTables.h"

#include "core/client/DBClient.h"

#include <QDateTime>

using ParserStates = ProjectFixture;

TEST_F(ParserStates, UserListServerTimeAndScripts)
{
    // This row is the source of the sysver value expected in the reply to asUser.
    exec(QStringLiteral("insert into res_config(id,keyname,keyvalue) values(1001,'assysver','1.4');"));
    TQMsgPack rq;
    rq.SetString(QStringLiteral("exetype"), QStringLiteral("asExecute"));
    rq.SetInteger(QStringLiteral("connectapi"), 1);
    rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asUser"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(rs.AsString(QStringLiteral("__result.sysver")), QStringLiteral("1.4"));
    TQMemTable users;
    load(rs, users);
    // The whole list of names is compared, so any further column of the user table in the reply
    // would fail the test.
    EXPECT_EQ(users.FieldNames(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));

    rq.SetString(QStringLiteral("cmd.funname"), QStringLiteral("asuser")); // names are exact
    // An unknown function name gives an empty reply document, with no result entry at all.
    EXPECT_EQ(call(rq).Count(), 0);

    TQMsgPack t = request(QStringLiteral("cmd.GetServerDateTime"));
    // In the requested format nn stands for minutes and mm for the month, whereas the Qt pattern
    // used for reading the reply writes the month as MM and minutes as mm.
    t.SetString(QStringLiteral("cmd.DateTimeFormat"), QStringLiteral("yyyy-mm-dd hh:nn"));
    rs = call(t);
    EXPECT_TRUE(rs.ResultOk());
    const QDateTime got = QDateTime::fromString(rs.ResultMsg(), QStringLiteral("yyyy-MM-dd hh:mm"));
    ASSERT_TRUE(got.isValid()) << rs.ResultMsg().toStdString();
    // The format drops the seconds, so even an immediate answer can be up to 59 seconds behind;
    // two minutes leave room for that.
    EXPECT_LE(qAbs(got.secsTo(QDateTime::currentDateTime())), 120);

    TQMsgPack script = request(QStringLiteral("cmd.ExeSQLScript"));
    // The first two statements are valid and the third names a table that does not exist, so the
    // failure comes after work has been done.
    script.SetString(QStringLiteral("SQL"),
                     QStringLiteral("create table s1(a int); insert into s1 values(1); "
                                    "insert into nowhere values(2);"));
    rs = call(script);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_FALSE(rs.ResultMsg().isEmpty());
    // The script counts as one unit, and even its create table is undone. The lookup goes to
    // sqlite_master because selecting from a missing s1 would itself be an error.
    EXPECT_EQ(value(QStringLiteral("select count(*) from sqlite_master where name='s1'")).toInt(), 0);
}

// The query can gather attribute rows of another model and write them as one text into a field of
// its own rows.
TEST_F(ParserStates, AttributeTextIsFilledIntoTheRows)
{
    // Product 1001 has two attribute rows, 1002 has one and 1003 none, which covers joining, a
    // single pair and an empty result.
    exec(QStringLiteral("create table prod(id integer primary key, name text, attribute_name text);"
                        "insert into prod values(1001,'a',''),(1002,'b',''),(1003,'c','');"
                        "create table product_attribute_value_prod_rel(id integer primary key, prod_id int,"
                        " attribute_name text, attribute_value_name text);"
                        "insert into product_attribute_value_prod_rel "
                        "values(1,1001,'颜色','红'),(2,1001,'尺码','L'),(3,1002,'颜色','蓝');"));
    // Reads name only models the catalogue knows.
    TTableInfo info;
    info.TableName = QStringLiteral("product_attribute_value_prod_rel");
    info.PKName = QStringLiteral("id");
    ModelTablesOf(1)->Put(QStringLiteral("product.attribute.value.prod.rel"), info);
    TQMsgPack rq = request(QStringLiteral("cmd.Query"));
    rq.SetInteger(QStringLiteral("TotalGroup"), 1);
    rq.SetString(QStringLiteral("Group1.cmd.SQL"), QStringLiteral("select * from prod order by id"));
    // caclmodel names the model that holds the attribute rows and caclkey its linking column.
    // modelkey is the column of the main rows it is matched with, and modelfield the one that
    // receives the text.
    rq.SetString(QStringLiteral("Group1.cmd.caclmodel"), QStringLiteral("product.attribute.value.prod.rel"));
    rq.SetString(QStringLiteral("Group1.cmd.caclkey"), QStringLiteral("prod_id"));
    rq.SetString(QStringLiteral("Group1.cmd.modelkey"), QStringLiteral("id"));
    rq.SetString(QStringLiteral("Group1.cmd.modelfield"), QStringLiteral("attribute_name"));
    const TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    TQMemTable t;
    // The rows of a query sit under the node of their group, so that node is loaded and not the
    // whole reply.
    load(*rs.ItemByPath(QStringLiteral("Group1")), t);
    QStringList texts;
    for (t.First(); !t.Eof(); t.Next())
        texts << t.FieldByName(QStringLiteral("attribute_name"))->AsString();
    // Pairs are written as name:value and joined by commas in the order of the rows. In Qt a null
    // QString equals an empty one, so the last entry accepts either.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("颜色:红,尺码:L"), QStringLiteral("颜色:蓝"), QString()}));
}

// UploadStream fills a blob column of a row that already exists, while UploadDoc adds an
// attachment row with its name and extension.
TEST_F(ParserStates, UploadsStoreTheirBytes)
{
    exec(QStringLiteral("create table doc_file(id integer primary key, data blob);"
                        "insert into doc_file(id) values(1001);"
                        "create table doc_att(id integer primary key, order_id int, form_type text,"
                        " attachment_name text, attachment_ext text, attachment_data blob);"));
    for (const char *model : {"doc.file", "doc.att"}) { // uploads go only to models the catalogue knows
        TTableInfo info;
        // The table name is the model name with its dots turned into underscores: doc.file becomes
        // doc_file.
        info.TableName = QString::fromLatin1(model).replace(QLatin1Char('.'), QLatin1Char('_'));
        ModelTablesOf(1)->Put(QString::fromLatin1(model), info);
    }
    TQMsgPack up = request(QStringLiteral("cmd.UploadStream"));
    up.SetInteger(QStringLiteral("id"), 1001);
    up.SetString(QStringLiteral("modelname"), QStringLiteral("doc.file"));
    up.SetString(QStringLiteral("field_name"), QStringLiteral("data"));
    up.SetBytes(QStringLiteral("res_data"), QByteArray("abc"));
    TQMsgPack rs = call(up);
    EXPECT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_GT(value(QStringLiteral("select length(data) from doc_file where id=1001")).toInt(), 0);
    // A column name is never more than a name.
    up.SetString(QStringLiteral("field_name"), QStringLiteral("data=null, id"));
    // Placed in the set list of an update, this text would clear data and start an assignment to
    // id. The request has to fail, and the row must still be found under its id.
    EXPECT_FALSE(call(up).ResultOk());
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc_file where id=1001")).toInt(), 1);

    TQMsgPack doc = request(QStringLiteral("cmd.UploadDoc"));
    doc.SetString(QStringLiteral("modelname"), QStringLiteral("doc.att"));
    // With optype 2 the row is stored under the id given in the request, here 1005; with optype 1,
    // further down, the command has to obtain a new one.
    doc.SetInteger(QStringLiteral("optype"), 2);
    doc.SetInteger(QStringLiteral("id"), 1005);
    doc.SetInteger(QStringLiteral("order_id"), 1001);
    // The apostrophe has to arrive in the column unchanged, which it does only if the value is
    // quoted on its way into the statement.
    doc.SetString(QStringLiteral("name"), QStringLiteral("O'Brien.txt"));
    doc.SetString(QStringLiteral("ext"), QStringLiteral("txt"));
    doc.SetBytes(QStringLiteral("docdata"), QByteArray("hello"));
    rs = call(doc);
    EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.id")), 1005);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(value(QStringLiteral("select attachment_name from doc_att where id=1005")).toString(),
              QStringLiteral("O'Brien.txt"));

    // A new attachment of a model the catalogue has no ids for is refused,
    // not stored under id 0.
    doc.SetInteger(QStringLiteral("optype"), 1);
    rs = call(doc);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), QStringLiteral("获得系统ID失败"));
    EXPECT_EQ(rs.AsInteger(QStringLiteral("__result.id")), 0);
    // The request still carries id 1005 from before, but with optype 1 that is not used, and the
    // only row left is the one stored earlier.
    EXPECT_EQ(count(QStringLiteral("doc_att")), 1);
}

// The first reload must succeed with an empty message, so the later failure can only come from the
// renamed table, whose name the message has to contain.
TEST_F(ParserStates, AFailedCatalogueReloadSaysWhy)
{
    QString msg;
    ASSERT_TRUE(DBInitTablesByBookID(msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());
    exec(QStringLiteral("alter table ir_model rename to ir_model_old;"));
    EXPECT_FALSE(DBInitTablesByBookID(msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("ir_model"))) << msg.toStdString();
}

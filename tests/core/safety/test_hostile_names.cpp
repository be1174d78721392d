// Names and texts from a request reach SQL only in forms that cannot add a
// statement: hostile model, field and key names through every read and
// command path leave every table as it was.
#include "support/ProjectFixture.h"

#include "core/parser/MainClientParser.h"

#include <QCryptographicHash>
#include <QMap>

namespace
{

// Reads up to the terminating NUL, so a text with a NUL inside has to be put together from pieces,
// as the NUL test does.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Four shapes of name: a known model with a statement behind it, a table name continued by a where
// clause, one that closes a double-quoted identifier, and a plain unknown name. The last has no
// odd characters, so it is refused only if names are looked up rather than searched for suspicious
// text.
const char *const kHostileModels[] = {
    "course.teacher; DROP TABLE school_class; --",
    "course_teacher where 1=0; delete from school_class; --",
    "school.class\"; drop table school_class; --",
    "no.such.model",
};

} // namespace

class HostileNames : public ProjectFixture
{
protected:
    // Every table's rows, hashed, by table name: a changed byte anywhere shows.
    QMap<QString, QByteArray> snapshot()
    {
        QMap<QString, QByteArray> out;
        TSqlRows tables;
        QString msg;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a map.
        EXPECT_TRUE(con().QueryRows(S("select name from sqlite_master where type='table' order by name"),
                                    tables, &msg));
        for (const QVariantList &t : std::as_const(tables.Rows)) {
            const QString name = t.value(0).toString();
            QCryptographicHash h(QCryptographicHash::Sha256);
            // The fixed rowid order makes two snapshots comparable: without it, equal tables could
            // hash differently.
            con().Query(S("select * from \"%1\" order by rowid").arg(name),
                        [&](const QStringList &, const QVariantList &vals) {
                            // A separator follows each value and another each row, so that ab, c
                            // and a, bc do not run together into the same bytes.
                            for (const QVariant &v : vals)
                                h.addData(v.toString().toUtf8() + '\x1f');
                            h.addData("\x1e");
                            return true;
                        });
            // An empty table gets an entry as well, so a table created or dropped between two
            // snapshots changes the map even if it held no rows.
            out.insert(name, h.result());
        }
        return out;
    }
};

TEST_F(HostileNames, ReadsRefuseUnknownModelsAndBadNamesAndChangeNothing)
{
    addSchool();
    const auto before = snapshot();
    for (const char *model : kHostileModels) {
        SCOPED_TRACE(model);
        TQMsgPack get = request(S("cmd.GetData"));
        get.SetString(S("cmd.modelname"), S(model));
        get.SetString(S("cmd.fieldsname"), S("*"));
        get.SetString(S("cmd.wheresql"), S("1=1"));
        TQMsgPack rs = call(get);
        EXPECT_FALSE(rs.ResultOk());
        // The message has to be exactly the unknown-model text with the whole name in it, so an
        // SQL error from a name that got further would fail here.
        EXPECT_EQ(rs.ResultMsg(), TMainClientParser::UnknownModelText(S(model)));

        TQMsgPack page = request(S("cmd.GetPageData"));
        page.SetString(S("cmd.modelname"), S(model));
        page.SetString(S("cmd.fieldsname"), S("*"));
        page.SetString(S("cmd.keyfield"), S("id"));
        page.SetInteger(S("cmd.pagesize"), 10);
        EXPECT_FALSE(call(page).ResultOk());

        TQMsgPack query = request(S("cmd.Query"));
        // One request tries three places for the name: as the model, behind the SRC. prefix, and
        // as the sub-model of a known model. The first two have their own result flags checked;
        // whatever the third might change would show in the final snapshot.
        query.SetInteger(S("TotalGroup"), 3);
        query.SetString(S("Group1.cmd.modelname"), S(model));
        query.SetString(S("Group2.cmd.modelname"), S("SRC.") + S(model));
        query.SetString(S("Group3.cmd.modelname"), S("school.grade"));
        query.SetString(S("Group3.cmd.submodelname"), S(model));
        query.SetString(S("Group3.cmd.wheresql"), S("1=1"));
        query.SetString(S("Group3.cmd.relationid"), S("id"));
        query.SetString(S("Group3.cmd.subrelationid"), S("grade_id"));
        rs = call(query);
        EXPECT_FALSE(rs.ResultOk());
        EXPECT_FALSE(rs.AsBoolean(S("Group1.__result.result")));
        EXPECT_FALSE(rs.AsBoolean(S("Group2.__result.result")));
    }
    // Field lists, key fields and conditions of a known model.
    struct Case {
        const char *state, *fields, *keyfield, *where;
    };
    // Each row puts the second statement into one place, the field list, the key field or the
    // condition, and some add comments around it. The rest of the request stays ordinary.
    const Case cases[] = {
        {"cmd.GetData", "id from school_class; drop table course_course --", "", "1=1"},
        {"cmd.GetData", "*", "", "1=1; DROP TABLE school_class"},
        {"cmd.GetData", "*", "", "1=1; delete from course_teacher /* hidden */"},
        {"cmd.GetPageData", "*", "id; drop table school_class", "1=1"},
        {"cmd.GetPageData", "id /* x */ ; delete from course_teacher", "id", ""},
        {"cmd.GetPageData", "*", "id", "1=1; delete from course_teacher"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fields << " | " << c.keyfield << " | " << c.where);
        TQMsgPack rq = request(S(c.state));
        rq.SetString(S("cmd.modelname"), S("course.teacher"));
        rq.SetString(S("cmd.fieldsname"), S(c.fields));
        rq.SetString(S("cmd.keyfield"), S(c.keyfield));
        rq.SetString(S("cmd.wheresql"), S(c.where));
        rq.SetInteger(S("cmd.pagesize"), 10);
        TQMsgPack rs = call(rq);
        // A refusal may arrive as a failed result or as a message on a result still marked ok, so
        // either passes. In both cases no table data may come back.
        EXPECT_TRUE(!rs.ResultOk() || !rs.ResultMsg().isEmpty());
        EXPECT_TRUE(rs.AsBytes(S("__result.data")).isEmpty());
    }
    TQMsgPack fetch = request(S("cmd.FetchData"));
    fetch.SetString(S("cmd.SQL"), S("select * from course_teacher; drop table school_class;"));
    EXPECT_FALSE(call(fetch).ResultOk());
    // One comparison covers every request above, so a change made by any of them fails here
    // without telling which one it was.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(S("school_class")), 1);
}

TEST_F(HostileNames, CommandsRefuseUnknownModelsAndBadKeysAndWriteNothing)
{
    addSchool();
    const auto before = snapshot();
    // Apart from the model this is a valid command: the reserved-id test sends the same insert
    // with id 4100 for course.teacher and it succeeds. A refusal here therefore comes from the
    // name under test.
    auto insertGroup = [](TQMsgPack &rq, const QString &model) {
        rq.SetInteger(S("TotalGroup"), 1);
        rq.SetString(S("Group1.modename"), model);
        rq.SetString(S("Group1.method"), S("cmd.insert"));
        rq.SetInteger(S("Group1.reserveid"), 4100);
        rq.SetString(S("Group1.data.name"), S("王老师"));
    };
    for (const char *model : kHostileModels) {
        SCOPED_TRACE(model);
        TQMsgPack rq = command();
        insertGroup(rq, S(model));
        TQMsgPack rs = call(rq);
        EXPECT_FALSE(rs.ResultOk());
        // Contains rather than equals, since a command's message may hold more than the
        // unknown-model text.
        EXPECT_TRUE(rs.ResultMsg().contains(TMainClientParser::UnknownModelText(S(model))));

        // The same name as the renamed target or a sub-record model.
        rq = command();
        insertGroup(rq, S("course.teacher"));
        rq.SetString(S("Group1.moderename"), S(model));
        EXPECT_FALSE(call(rq).ResultOk());
        rq = command();
        // The master insert is ordinary and only the sub-model name is hostile. If the master row
        // were kept although its sub-record is refused, the snapshot at the end would show it.
        rq.SetInteger(S("TotalGroup"), 1);
        rq.SetString(S("Group1.modename"), S("course.class.hours"));
        rq.SetString(S("Group1.method"), S("cmd.insert"));
        rq.SetString(S("Group1.relatetype"), S("one2many"));
        rq.SetString(S("Group1.data.class_id"), S("2001"));
        rq.SetInteger(S("Group1.TotalSubGroup"), 1);
        rq.SetString(S("Group1.SubGroup1.submodename"), S(model));
        rq.SetString(S("Group1.SubGroup1.relatid"), S("order_id"));
        rq.SetInteger(S("Group1.SubGroup1.subdata.TotalRec"), 1);
        rq.SetString(S("Group1.SubGroup1.subdata.Rec1.data.sequence"), S("1"));
        EXPECT_FALSE(call(rq).ResultOk());
    }
    // A key column that is not a plain name, and raw statement groups that
    // carry a second statement.
    TQMsgPack rq = command();
    insertGroup(rq, S("course.teacher"));
    // The text begins as a complete comparison, id=0, so pasted in as a column name it could end
    // one statement and start the delete.
    rq.SetString(S("Group1.pkid"), S("id=0; delete from school_class; --"));
    EXPECT_FALSE(call(rq).ResultOk());
    rq = command();
    rq.SetInteger(S("TotalGroup"), 1);
    rq.SetString(S("Group1.modename"), S("course.teacher"));
    rq.SetString(S("Group1.method"), S("cmd.sql"));
    // The first statement is valid by itself. Running it and stopping at the second would rename
    // the teachers, which the snapshot would show, so the text has to be refused as a whole.
    rq.SetString(S("Group1.sql"), S("update course_teacher set name='x'; delete from school_class"));
    EXPECT_FALSE(call(rq).ResultOk());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(HostileNames, ReservedIdInsertChecksAndWritesInOneTransaction)
{
    addSchool();
    // A reserved id that is free is inserted; one that exists is left alone
    // (no "update" flag) and the command still succeeds.
    for (int id : {4100, 4001}) {
        TQMsgPack rq = command();
        rq.SetInteger(S("TotalGroup"), 1);
        rq.SetString(S("Group1.modename"), S("course.teacher"));
        rq.SetString(S("Group1.method"), S("cmd.insert"));
        rq.SetInteger(S("Group1.reserveid"), id);
        rq.SetString(S("Group1.data.name"), S("王老师"));
        TQMsgPack rs = call(rq);
        ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
        EXPECT_EQ(rs.AsInteger(S("Group1.id")), id);
    }
    // Both rounds report success and their own id, but only 4100 adds a row; teacher 4001 keeps
    // its name, so the count is 1 and not 2.
    EXPECT_EQ(count(S("course_teacher"), S("name='王老师'")), 1);
    EXPECT_FALSE(con().InTransaction());

    // A later group that fails takes the reserved insert with it.
    const auto before = snapshot();
    TQMsgPack rq = command();
    rq.SetInteger(S("TotalGroup"), 2);
    rq.SetString(S("Group1.modename"), S("course.teacher"));
    rq.SetString(S("Group1.method"), S("cmd.insert"));
    rq.SetInteger(S("Group1.reserveid"), 4200);
    rq.SetString(S("Group1.data.name"), S("赵老师"));
    rq.SetString(S("Group2.modename"), S("course.teacher"));
    rq.SetString(S("Group2.method"), S("cmd.insert"));
    // The column does not exist, so this group fails while the one before it is fine on its own.
    // If 4200 were found afterwards, the two groups would not have shared a transaction.
    rq.SetString(S("Group2.data.no_such_column"), S("1"));
    EXPECT_FALSE(call(rq).ResultOk());
    EXPECT_FALSE(con().InTransaction());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(HostileNames, TextWithANulCharacterIsRefusedBeforeAnySql)
{
    addSchool();
    const auto before = snapshot();
    TQMsgPack rq = command();
    rq.SetInteger(S("TotalGroup"), 1);
    rq.SetString(S("Group1.modename"), S("course.teacher"));
    rq.SetString(S("Group1.method"), S("cmd.insert"));
    // QString can hold the NUL, but SQLite stops reading a statement at the first one, which would
    // cut the name off inside its quotes.
    rq.SetString(S("Group1.data.name"), QString(S("王")) + QChar(0) + S("老师"));
    TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().contains(S("空字符"))) << rs.ResultMsg().toStdString();
    EXPECT_TRUE(rs.ResultMsg().contains(S("Group1.data.name"))) << rs.ResultMsg().toStdString();
    // That is SQLite's own complaint about a cut-off literal; its absence shows the refusal did
    // not come from the database. The message names the path of the offending value instead.
    EXPECT_FALSE(rs.ResultMsg().contains(S("unrecognized token")));
    EXPECT_EQ(snapshot(), before);
}

TEST(StatementRoutines, RunOneStatementAndRefuseTextAfterIt)
{
    TUniConnection c;
    c.SetDatabase(S(":memory:"));
    ASSERT_TRUE(c.Connect());
    // Table b starts with one row, so its count at the end tells whether a delete or drop from the
    // refused texts ran.
    ASSERT_TRUE(c.ExecScript(S("create table a(x int); create table b(x int); insert into b values(1);")));
    struct Case {
        const char *sql;
        bool ok;
    };
    // Only blanks, comments and a closing semicolon may follow the first statement. In the last
    // text the comment ends at the line break, so the semicolon closes the insert and the drop is
    // a second statement.
    const Case cases[] = {
        {"insert into a values(1);", true},
        {"insert into a values(2); -- a comment", true},
        {"insert into a values(3) /* note */ ;\n  ", true},
        {"insert into a values(9); delete from b", false},
        {"insert into a values(9);;delete from b;", false},
        {"insert into a values(9) -- x\n; drop table b", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sql);
        QString msg;
        EXPECT_EQ(c.Exec(S(k.sql), &msg), k.ok) << msg.toStdString();
        TSqlRows rows;
        // The replacement turns the insert into a query and keeps the tail: insert into a
        // values(1); becomes select * from a where x in(1); so QueryRows meets the same endings as
        // Exec.
        EXPECT_EQ(
            c.QueryRows(QString(S(k.sql)).replace(S("insert into a values"), S("select * from a where x in")),
                        rows, &msg),
            k.ok);
    }
    TSqlRows rows;
    ASSERT_TRUE(c.QueryRows(S("select count(*) from a"), rows));
    EXPECT_EQ(rows.Rows.first().value(0).toInt(), 3); // nothing of the refused texts ran
    ASSERT_TRUE(c.QueryRows(S("select count(*) from b"), rows));
    EXPECT_EQ(rows.Rows.first().value(0).toInt(), 1);
    // Scripts still run every statement.
    EXPECT_TRUE(c.ExecScript(S("insert into b values(2); insert into b values(3);")));
}

TEST_F(HostileNames, StateGuardsAndUploadsRefuseUnknownModels)
{
    addSchool();
    const auto before = snapshot();
    for (const char *model : kHostileModels) {
        SCOPED_TRACE(model);
        // A command guarded by a document state of an unknown model.
        TQMsgPack rq = command();
        // The update itself is ordinary and its teacher exists; only the model named in CheckState
        // is unknown. The refusal has to come from the guard, and the snapshot shows that 4001 was
        // not renamed.
        rq.SetInteger(S("TotalGroup"), 1);
        rq.SetString(S("Group1.modename"), S("course.teacher"));
        rq.SetString(S("Group1.method"), S("cmd.update"));
        rq.SetString(S("Group1.where"), S("id=4001"));
        rq.SetString(S("Group1.data.name"), S("改名"));
        rq.SetString(S("CheckState.modelname"), S(model));
        rq.SetString(S("CheckState.checkwhere"), S("1=1"));
        rq.SetString(S("CheckState.curstate"), S("draft"));
        TQMsgPack rs = call(rq);
        EXPECT_FALSE(rs.ResultOk());
        EXPECT_EQ(rs.ResultMsg(), TMainClientParser::UnknownModelText(S(model)));

        TQMsgPack up = request(S("cmd.UploadStream"));
        up.SetInteger(S("id"), 4001);
        up.SetString(S("modelname"), S(model));
        up.SetString(S("field_name"), S("name"));
        up.SetBytes(S("res_data"), QByteArray("abc"));
        EXPECT_FALSE(call(up).ResultOk());
        TQMsgPack doc = request(S("cmd.UploadDoc"));
        doc.SetString(S("modelname"), S(model));
        doc.SetInteger(S("optype"), 1);
        doc.SetString(S("name"), S("a.txt"));
        EXPECT_FALSE(call(doc).ResultOk());
    }
    // Deletes: a condition carrying a second statement runs nothing.
    TQMsgPack del = command();
    del.SetInteger(S("TotalGroup"), 1);
    del.SetString(S("Group1.modename"), S("course.teacher"));
    del.SetString(S("Group1.method"), S("cmd.delete"));
    // The part before the semicolon would delete a teacher on its own. That row has to survive
    // too, so stopping after the first statement would not be enough.
    del.SetString(S("Group1.where"), S("id=4002; delete from school_class"));
    EXPECT_FALSE(call(del).ResultOk());
    EXPECT_EQ(snapshot(), before);
}

/*
 * Sends request documents to a command processor and checks both the answer and the tables
 * afterwards. Each test seeds rows with addSchool and exec, fills a request by dotted paths,
 * passes it to call, then reads the database back through count and value, so a refusal is proved
 * by its message and by what stayed unwritten. A request holds numbered groups; a group may hold
 * numbered sub-groups, whose records sit under subdata. Numbering starts at 1 and a separate total
 * stands beside the entries, so both have to be kept in step. Tests that send several requests
 * share one database, and later counts build on earlier calls.
 */
#include "support/ProjectFixture.h"

#include "core/parser/CommandBuilder.h"
#include "core/parser/StatementText.h"

#include <QtEndian>

#include <functional>

namespace
{

// Decoding as UTF-8 matters here: the Chinese literals are compared with stored names and with
// whole messages.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Group<n> of the request: model, method, relation type.
TQMsgPack *group(TQMsgPack &rq, int n, const char *model, const char *method, const char *rel = "")
{
    // The total is overwritten, not raised to a maximum, so groups must be added in ascending
    // order: adding 2 and then 1 would leave a total of 1 and hide Group2.
    rq.SetInteger(S("TotalGroup"), n);
    TQMsgPack *g = rq.ForcePath(QStringLiteral("Group%1").arg(n));
    g->SetString(S("modename"), S(model));
    g->SetString(S("method"), S(method));
    // With no relation type the key stays absent instead of being stored as an empty text.
    if (*rel)
        g->SetString(S("relatetype"), S(rel));
    // Writes through the returned pointer land in the request itself, so tests may set a group
    // either through it or by a path such as Group2.where on the request.
    return g;
}

// One "cmd.insert" line record under Group.SubGroup1 of course.class.hours.line.
void addLine(TQMsgPack &g, int course, int teacher)
{
    // Setting this again on the second call is harmless, as both lines go to the same SubGroup1.
    g.SetInteger(S("TotalSubGroup"), 1);
    TQMsgPack *sub = g.ForcePath(S("SubGroup1"));
    sub->SetString(S("submodename"), S("course.class.hours.line"));
    sub->SetString(S("relatid"), S("order_id"));
    // The stored total doubles as the counter. It is missing before the first call and reads as 0,
    // which gives Rec1; the second call reads 1 and gives Rec2.
    const int k = sub->AsInteger(S("subdata.TotalRec")) + 1;
    sub->SetInteger(S("subdata.TotalRec"), k);
    TQMsgPack *rec = sub->ForcePath(QStringLiteral("subdata.Rec%1").arg(k));
    rec->SetString(S("method"), S("cmd.insert"));
    rec->SetInteger(S("data.course_id"), course);
    rec->SetInteger(S("data.teacher_id"), teacher);
}

// Group1 updating course.class.hours 5001 (course_all_name := name) with one
// sub-group of lines holding `records` records; answers the sub-group.
TQMsgPack *updateHoursWithLines(TQMsgPack &rq, const char *name, int records)
{
    TQMsgPack *g = group(rq, 1, "course.class.hours", "cmd.update", "one2many");
    // The id and the condition name the same row and have to be changed together: the id is what
    // tests expect back as Group1.id and as order_id of new lines.
    g->SetInteger(S("id"), 5001);
    g->SetString(S("where"), S("id=5001"));
    g->SetString(S("data.course_all_name"), S(name));
    g->SetInteger(S("TotalSubGroup"), 1);
    TQMsgPack *sub = g->ForcePath(S("SubGroup1"));
    sub->SetString(S("submodename"), S("course.class.hours.line"));
    sub->SetString(S("relatid"), S("order_id"));
    // Only the total is written here. The caller must fill Rec1 up to Rec<records> itself, or the
    // total promises records that do not exist.
    sub->SetInteger(S("subdata.TotalRec"), records);
    return sub;
}

} // namespace

using CommandGroups = ProjectFixture;

// The lines are sent without an order_id, because the master has no id yet when the request is
// built. The link can only come from the id handed out while the command runs, and the test
// follows that id from the answer into both tables.
TEST_F(CommandGroups, MasterWithLinesIsInsertedAndAnswersItsNewId)
{
    addSchool();
    TQMsgPack rq = command();
    TQMsgPack *g = group(rq, 1, "course.class.hours", "cmd.insert", "one2many");
    g->SetInteger(S("data.class_id"), 2001);
    g->SetString(S("data.course_all_name"), S("语文&数学"));
    addLine(*g, 3001, 4001);
    addLine(*g, 3002, 4002);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(rs.AsInteger(S("TotalGroup")), 1);
    const int id = rs.AsInteger(S("Group1.id"));
    // Seeded rows have fixed ids, so a new id is checked by its lower bound of 1000 and not by an
    // exact value.
    EXPECT_GE(id, 1000);
    EXPECT_EQ(value(QStringLiteral("select course_all_name from course_class_hours where id=%1").arg(id))
                  .toString(),
              S("语文&数学"));
    EXPECT_EQ(count(S("course_class_hours_line"), QStringLiteral("order_id=%1").arg(id)), 2);
    // Two lines alone would also be counted if the first had been written twice; matching course
    // 3002 with teacher 4002 proves the second record kept its own values.
    EXPECT_EQ(count(S("course_class_hours_line"),
                    QStringLiteral("order_id=%1 and course_id=3002 and teacher_id=4002").arg(id)),
              1);
}

// Groups 1 and 2 are valid by themselves and only the third fails, so whatever the first two wrote
// has to be undone. One inserts and the other updates, which covers both a row that must vanish
// and a value that must return.
TEST_F(CommandGroups, FailureInTheLastStatementLeavesNothingWritten)
{
    addSchool();
    TQMsgPack rq = command();
    group(rq, 1, "course.course", "cmd.insert")->SetString(S("data.name"), S("英语"));
    group(rq, 2, "course.course", "cmd.update")->SetString(S("data.name"), S("改名"));
    rq.SetString(S("Group2.where"), S("id=3001"));
    group(rq, 3, "course.course", "cmd.sql")->SetString(S("sql"), S("insert into no_such_table values(1);"));
    TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    // The database's own complaint has to reach the caller, so the unknown table must be named in
    // the message.
    EXPECT_TRUE(rs.ResultMsg().contains(S("no_such_table"))) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_course"), S("name='英语'")), 0);
    EXPECT_EQ(value(S("select name from course_course where id=3001")).toString(), S("语文"));
}

// A group of rows runs its statement per row of bound values, inside the
// command: a later failing group undoes its rows too.
TEST_F(CommandGroups, RowsGroupBindsEachRowAndFailsWithTheCommand)
{
    // Values are packed without separators or row marks, as 64-bit integers row after row. Six
    // values make 48 bytes, and with 3 columns that is two rows: (6001,2001,5001) and
    // (6002,2001,5002).
    QByteArray rows;
    for (qint64 v : {6001, 2001, 5001, 6002, 2001, 5002}) {
        char b[sizeof v];
        // A fixed byte order keeps the packed rows the same on any host.
        qToLittleEndian(v, b);
        rows.append(b, sizeof b);
    }
    // Builds the same request with or without a failing second group, so the two runs differ in
    // nothing but that group.
    auto rowsCommand = [&](bool failAfter) {
        TQMsgPack rq = command();
        TQMsgPack *g = group(rq, 1, "course.timetable", "cmd.rows");
        g->SetString(S("sql"), S("insert into course_timetable(id,class_id,class_hours_id) values(?,?,?)"));
        // The column count has to equal the number of placeholders in the statement, since it is
        // what cuts the bytes into rows.
        g->SetInteger(S("columns"), 3);
        g->SetBytes(S("rows"), rows);
        if (failAfter)
            group(rq, 2, "course.course", "cmd.sql")
                ->SetString(S("sql"), S("insert into no_such_table values(1)"));
        return rq;
    };
    // The failing form runs first, while the table is still empty; after a good run a count of 0
    // could not show that the rows were undone.
    TQMsgPack rq = rowsCommand(true);
    EXPECT_FALSE(call(rq).ResultOk());
    EXPECT_EQ(count(S("course_timetable")), 0);

    rq = rowsCommand(false);
    const TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // Checking the second row shows that binding moved on by three values and did not repeat the
    // first row.
    EXPECT_EQ(count(S("course_timetable"), S("id=6002 and class_id=2001 and class_hours_id=5002")), 1);
    EXPECT_EQ(count(S("course_timetable")), 2);

    // The statement and column count stay in place, so the missing row data is the only reason
    // left for a refusal.
    rq.Remove(S("Group1.rows"));
    const QString refused = call(rq).ResultMsg();
    EXPECT_TRUE(refused.contains(S("rows"))) << refused.toStdString();
}

// One batch deletes the lines of a plan row and then the plan row itself, while a timetable cell
// still refers to the latter. The refusal has to name the cell's view, and the lines of the first
// group must survive.
TEST_F(CommandGroups, RefusedDeleteNamesTheReferenceAndDeletesNothing)
{
    addSchool();
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001);"
           "insert into course_class_hours_line(id,order_id,course_id) values(5101,5001,3001);"
           "insert into course_timetable(id,class_id,class_hours_id) values(6001,2001,5001);"));
    TQMsgPack rq = command();
    group(rq, 1, "course.class.hours.line", "cmd.delete")->SetString(S("where"), S("order_id=5001"));
    rq.SetString(S("Group1.action"), S("cascade"));
    group(rq, 2, "course.class.hours", "cmd.delete")->SetString(S("where"), S("id=5001"));
    // Asks for the reference check on the master's delete.
    rq.SetBoolean(S("Group2.chkRefTable"), true);
    TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    const QString msg = rs.ResultMsg();
    // The whole text is compared. The plan row was seeded without a name, so no line listing
    // records stands between the reason and the references; the next test names its rows and
    // expects one. The lines are not listed as a reference either, only the timetable.
    EXPECT_EQ(msg, S("完整的错误信息\r\n该操作无法完成，可能是由于以下原因：\r\n"
                     "-删除：你可能试图删除一个记录,但是仍有其它记录引用到它\r\n[对象及引用: 课表]"));
    // The line belongs to the first group, which had nothing against it, so finding it here proves
    // the batch stands or falls as a whole.
    EXPECT_EQ(count(S("course_class_hours_line")), 1);
    EXPECT_EQ(count(S("course_class_hours")), 1);

    // Without the timetable cell the same batch goes through: the lines are
    // exempt (except_model) and removed with their master.
    exec(S("delete from course_timetable;"));
    TQMsgPack again = rq;
    rs = call(again);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_class_hours_line")), 0);
    EXPECT_EQ(count(S("course_class_hours")), 0);
}

// A refusal names the rows being deleted that are still referred to and
// the views where the referring rows are; never a table or the condition.
TEST_F(CommandGroups, RefusedDeleteNamesTheRowsAndTheViewsOfTheReferences)
{
    addSchool();
    // Each kind of row gets a reference from one view only, so each case can expect a single
    // place. Teacher 4002, for instance, is used by the limit object alone, because all four lines
    // name teacher 4001.
    exec(S("insert into course_course(id,name) values(3003,'英语'),(3004,'物理');"
           "insert into course_class_hours(id,class_id,name) values(5001,2001,'1班语文');"
           "insert into course_class_hours_line(id,order_id,course_id,teacher_id) values"
           " (5101,5001,3001,4001),(5102,5001,3002,4001),(5103,5001,3003,4001),(5104,5001,3004,4001);"
           "insert into course_limit_object(id,order_id,teacher_id) values(7001,1,4002);"
           "insert into course_disable_object(id,order_id,place_id) values(7101,1,8001);"
           "insert into course_place(id,name) values(8001,'实验室');"
           "insert into course_timetable(id,class_id,class_hours_id) values(6001,2001,5001);"));
    // The names and place texts are joined to form the expected end of the message.
    struct Case {
        const char *model, *where, *names, *place;
    };
    // Up to three names are listed. The condition id > 0 matches all four courses, so three are
    // named and 等 stands for the rest, while one or two matches are listed without it.
    const Case cases[] = {
        {"course.course", "id IN (3001)", "-记录：语文\r\n", "[对象及引用: 教学授课计划]"},
        {"course.course", "id IN (3001,3002)", "-记录：语文、数学\r\n", "[对象及引用: 教学授课计划]"},
        {"course.course", "id > 0", "-记录：语文、数学、英语等\r\n", "[对象及引用: 教学授课计划]"},
        {"course.teacher", "id IN (4002)", "-记录：李老师\r\n", "[对象及引用: 教师特殊设置]"},
        {"course.place", "id=8001", "-记录：实验室\r\n", "[对象及引用: 场地排课设置]"},
        {"course.class.hours", "id=5001", "-记录：1班语文\r\n", "[对象及引用: 课表]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        TQMsgPack rq = command();
        group(rq, 1, c.model, "cmd.delete")->SetString(S("where"), S(c.where));
        rq.SetBoolean(S("Group1.chkRefTable"), true);
        const QString msg = call(rq).ResultMsg();
        // Only the end is compared, since the general explanation before it is covered by the
        // previous test.
        EXPECT_TRUE(msg.endsWith(S(c.names) + S(c.place))) << msg.toStdString();
        // All the tables involved start with course_, so this prefix would betray a table name in
        // the text.
        EXPECT_FALSE(msg.contains(QStringLiteral("course_"))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(S("条件"))) << msg.toStdString();
    }
    // Two seeded courses and the two added above make 4. The counts are taken after the loop, so
    // they cover all the refused deletes together.
    EXPECT_EQ(count(S("course_course")), 4);
    EXPECT_EQ(count(S("course_teacher")), 2);
    EXPECT_EQ(count(S("course_place")), 1);
}

TEST_F(CommandGroups, ReferenceCheckTestsTheRowsTheConditionMatches)
{
    // Class 2001 belongs to grade 1001 of department 1001: whatever columns
    // the condition names, a delete that matches the grade is refused.
    addSchool();
    struct Case {
        const char *where;
        bool refused;
    };
    // The refused conditions reach the same grade by id, department or name, with stray spaces or
    // a closing semicolon. The fifth has id=1001 and also the word id inside a quoted name:
    // picking the id out of the text would refuse it, while running the condition matches no row
    // and lets it pass.
    const Case cases[] = {
        {"id=1001", true},
        {" dept_id IN (1001) ", true},
        {"name='初一'", true},
        {"dept_id=1001 and name='初一';", true},
        {"id=1001 and name='valid id'", false},
        {"id=9999", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        TQMsgPack rq = command();
        group(rq, 1, "school.grade", "cmd.delete")->SetString(S("where"), S(c.where));
        TQMsgPack rs = call(rq);
        EXPECT_EQ(rs.ResultOk(), !c.refused) << rs.ResultMsg().toStdString();
        if (c.refused) {
            EXPECT_TRUE(rs.ResultMsg().endsWith(S("-记录：初一\r\n[对象及引用: 全校班级名称]")))
                << rs.ResultMsg().toStdString();
        }
        // A delete that passes matches no row, so the grade is there after each case and the next
        // one can use the same seed.
        EXPECT_EQ(count(S("school_grade"), S("id=1001")), 1);
    }
}

TEST_F(CommandGroups, EverySecondReferringFieldOfATableIsTestedToo)
{
    // Adjustment lines refer to lessons through two columns; a reference
    // through the second one refuses as well.
    addSchool();
    // Plan row 5001 is referred to only through dest_class_hours_id, as the source column holds
    // 5002. A check that stopped at the first referring column would let the delete through.
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001),(5002,2001);"
           "insert into course_timetable_adjust_line(id,src_class_hours_id,dest_class_hours_id) "
           "values(7001,5002,5001);"));
    TQMsgPack rq = command();
    // Neither chkRefTable nor an action is set, so the check has to apply to a plain group delete
    // by default.
    group(rq, 1, "course.class.hours", "cmd.delete")->SetString(S("where"), S("id=5001"));
    TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().startsWith(S("完整的错误信息"))) << rs.ResultMsg().toStdString();
    // Both plan rows remain, the one to be deleted and the one used as the source.
    EXPECT_EQ(count(S("course_class_hours")), 2);
}

// Groups 1 and 2 are identical and must yield one statement. The request is first run as a debug
// copy, which answers its SQL as the message, and then for real, so the same groups are seen both
// as text and as effect.
TEST_F(CommandGroups, DuplicatesRunOnceAndDebugWritesNothing)
{
    addSchool();
    TQMsgPack rq = command();
    for (int i = 1; i <= 2; ++i) {
        group(rq, i, "course.course", "cmd.delete")->SetString(S("where"), S("id=3002"));
        rq.SetString(QStringLiteral("Group%1.action").arg(i), S("cascade"));
    }
    group(rq, 3, "course.course", "cmd.insert")->SetString(S("data.name"), S("O'Brien"));
    // The copy has to be independent: the flag set on it must not reach the original, which is
    // executed further down.
    TQMsgPack debug = rq;
    debug.SetBoolean(S("IsDebug"), true);
    TQMsgPack rs = call(debug);
    ASSERT_TRUE(rs.ResultOk());
    const QStringList lines = rs.ResultMsg().split(S("\r\n"), Qt::SkipEmptyParts);
    // Three groups give two statements, the delete counted once and the insert.
    ASSERT_EQ(lines.size(), 2) << rs.ResultMsg().toStdString();
    EXPECT_EQ(lines[0], S("delete from course_course where id=3002;"));
    // Only the tail is compared, as it holds the quoting under test: the quote in O'Brien is
    // doubled so that it cannot end the SQL text early.
    EXPECT_TRUE(lines[1].endsWith(S(",'O''Brien');"))) << lines[1].toStdString();
    // Still the two seeded courses: the delete would have made it 1 and the insert 3, and both
    // together 2 again, so the real run below checks each row by itself.
    EXPECT_EQ(count(S("course_course")), 2);

    rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_course"), S("id=3002")), 0);
    EXPECT_EQ(count(S("course_course"), S("name='O''Brien'")), 1);
}

// A check looks for a row by checkwhere first and then decides what to do. Found without the
// update flag, it only answers the row's id; found with the flag, it rewrites the row; not found,
// it inserts one.
TEST_F(CommandGroups, CheckGroupFindingItsRowSucceedsWithoutStatements)
{
    addSchool();
    TQMsgPack rq = command();
    group(rq, 1, "course.course", "cmd.check")->SetString(S("checkwhere"), S("name='数学'"));
    rq.SetString(S("Group1.data.name"), S("数学"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // A count of 0 tells a mere lookup from an update that happens to write the same name back.
    EXPECT_EQ(rs.AsInteger(S("__result.sqlcount")), 0);
    EXPECT_EQ(rs.AsInteger(S("Group1.id")), 3002);

    // With "update" the found row is rewritten; an unknown name is inserted.
    rq.SetBoolean(S("Group1.update"), true);
    // The name is already 数学, so a second column is needed to make the rewrite visible.
    rq.SetString(S("Group1.data.short_name"), S("数"));
    // Adding the second group also raises the total to 2; Group1 keeps its earlier values and is
    // sent again.
    group(rq, 2, "course.course", "cmd.check")->SetString(S("checkwhere"), S("name='物理'"));
    rq.SetString(S("Group2.data.name"), S("物理"));
    rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(value(S("select short_name from course_course where id=3002")).toString(), S("数"));
    // The answered id is compared with the stored one, so a check that inserts must report the new
    // row's id.
    EXPECT_EQ(value(S("select id from course_course where name='物理'")).toInt(),
              rs.AsInteger(S("Group2.id")));
}

// Each case damages an otherwise plain request in one way and expects a failure with an exact
// message. The prefixes in the messages tell at which level the fault was met: a group's model, a
// group number or a sub-record's key.
TEST_F(CommandGroups, MalformedDocumentsAreRefusedWithTheirMessage)
{
    struct Case {
        const char *what;
        std::function<void(TQMsgPack &)> build;
        const char *msg;
    };
    // In the missing group case the total says 2 while only Group1 exists, so the number named is
    // that of the absent group. The last case removes the method after addLine has written it,
    // leaving a record that is complete apart from that key.
    const Case cases[] = {
        {"no method", [](TQMsgPack &rq) { group(rq, 1, "course.course", "cmd.insert")->Remove(S("method")); },
         "ComputeGroupSQLList-course.course-method 不存在"},
        {"missing group",
         [](TQMsgPack &rq) {
             group(rq, 1, "course.course", "cmd.insert")->SetString(S("data.name"), S("x"));
             rq.SetInteger(S("TotalGroup"), 2);
         },
         "ComputeSQLList-Group2:不存在"},
        {"many2many only", [](TQMsgPack &rq) { group(rq, 1, "course.course", "cmd.insert", "many2many"); },
         ""},
        {"sub-record without method",
         [](TQMsgPack &rq) {
             TQMsgPack *g = group(rq, 1, "course.class.hours", "cmd.insert", "one2many");
             g->SetInteger(S("data.class_id"), 2001);
             addLine(*g, 3001, 4001);
             g->Remove(S("SubGroup1.subdata.Rec1.method"));
         },
         "ComputeOne2ManyByUpdate-course.class.hours.line-subdata-method 不存在"},
    };
    addSchool();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh request per case keeps one case's damage out of the next.
        TQMsgPack rq = command();
        c.build(rq);
        TQMsgPack rs = call(rq);
        EXPECT_FALSE(rs.ResultOk());
        EXPECT_EQ(rs.ResultMsg(), S(c.msg));
    }
    // The second case has a valid Group1 ahead of the missing one, so an unchanged count also
    // shows that nothing runs before the whole document has been accepted or its effects are
    // undone.
    EXPECT_EQ(count(S("course_course")), 2);
    EXPECT_EQ(count(S("course_class_hours")), 0);
}

TEST_F(CommandGroups, SubRecordChecksLinkToFoundRowsAndWriteBackLinks)
{
    addSchool();
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001);"
           "insert into course_class_hours_line(id,order_id,course_id) values(5101,5001,3001);"));
    TQMsgPack rq = command();
    TQMsgPack *sub = updateHoursWithLines(rq, "语文&数学", 2);
    TQMsgPack *found = sub->ForcePath(S("subdata.Rec1"));
    found->SetString(S("method"), S("cmd.check"));
    found->SetString(S("checkwhere"), S("course_id=3001"));
    found->SetInteger(S("data.course_id"), 3001);
    TQMsgPack *fresh = sub->ForcePath(S("subdata.Rec2"));
    fresh->SetString(S("method"), S("cmd.check"));
    fresh->SetString(S("checkwhere"), S("course_id=3002"));
    fresh->SetInteger(S("data.course_id"), 3002);
    // After inserting, the new line's id goes back into the master's name
    // column (a column of the master model chosen for the test).
    fresh->SetString(S("backmodename"), S("course.class.hours"));
    // The pair of keys names the model and the column that receive the id; the value is read back
    // from is_main_course of row 5001 below.
    fresh->SetString(S("backid"), S("is_main_course"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(rs.AsInteger(S("Group1.id")), 5001);
    // One old line and one new one. A count of 3 would mean the found line had been inserted
    // again.
    EXPECT_EQ(count(S("course_class_hours_line"), S("order_id=5001")), 2);
    const int newLine = value(S("select id from course_class_hours_line where course_id=3002")).toInt();
    EXPECT_GE(newLine, 1000);
    EXPECT_EQ(value(S("select is_main_course from course_class_hours where id=5001")).toInt(), newLine);
    // The parent is written twice, by its own update and by the id going back; the second write
    // must not disturb the name set by the first.
    EXPECT_EQ(value(S("select course_all_name from course_class_hours where id=5001")).toString(),
              S("语文&数学"));
}

// The same insert is sent twice: once behind a guard that expects another state, once without the
// guard but asking for the state to be answered.
TEST_F(CommandGroups, StateGuardRefusesAndReadBackAnswersTheState)
{
    addSchool();
    exec(S("update ir_model set state='done' where model='course.course';"));
    TQMsgPack rq = command();
    group(rq, 1, "course.course", "cmd.insert")->SetString(S("data.name"), S("英语"));
    // The guard goes on a copy, so the original can be sent without it afterwards.
    TQMsgPack guarded = rq;
    guarded.SetString(S("CheckState.modelname"), S("ir.model"));
    guarded.SetString(S("CheckState.checkwhere"), S("model='course.course'"));
    // The stored state is done and the guard demands draft, so the command is refused and the
    // message names the state that was found.
    guarded.SetString(S("CheckState.curstate"), S("draft"));
    TQMsgPack rs = call(guarded);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(), S("当前单据为【done】状态,该操作被取消"));
    EXPECT_EQ(count(S("course_course")), 2);

    rq.SetString(S("GetState.modelname"), S("ir.model"));
    rq.SetString(S("GetState.checkwhere"), S("model='course.course'"));
    rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(rs.AsString(S("state")), S("done"));
    // Two seeded courses plus one: the guarded insert left nothing behind and the second one was
    // written.
    EXPECT_EQ(count(S("course_course")), 3);
}

// Five inserts run in chunks. With a size of 2 they fall into 2, 2 and 1, so the short last chunk
// must not be lost; sizes 1 and 0 must neither skip statements nor go on without end.
TEST_F(CommandGroups, SplitModeRunsEveryChunk)
{
    // A chunk size of 1 or less still runs every statement.
    for (const int perGroup : {2, 1, 0}) {
        SCOPED_TRACE(perGroup);
        // Rows of earlier rounds stay in the table, so each round has its own prefix: with a size
        // of 2 the names run from 课2-1 to 课2-5, and the count below sees only those.
        const QString prefix = QStringLiteral("课%1-").arg(perGroup);
        TQMsgPack rq = command();
        for (int i = 1; i <= 5; ++i)
            group(rq, i, "course.course", "cmd.insert")
                ->SetString(S("data.name"), prefix + QString::number(i));
        rq.SetBoolean(S("isSplit"), true);
        rq.SetInteger(S("PerGroupNum"), perGroup);
        TQMsgPack rs = call(rq);
        ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
        EXPECT_EQ(count(S("course_course"), QStringLiteral("name like '%1%'").arg(prefix)), 5);
    }
}

// The delete sits in a sub-record of a class that is itself being renamed. The refused child must
// take the parent's update down with it.
TEST_F(CommandGroups, SubRecordDeleteWithReferenceCheckIsRefused)
{
    addSchool();
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001);"
           "insert into course_timetable(id,class_id,class_hours_id) values(6001,2001,5001);"));
    TQMsgPack rq = command();
    TQMsgPack *g = group(rq, 1, "school.class", "cmd.update", "one2many");
    g->SetInteger(S("id"), 2001);
    g->SetString(S("where"), S("id=2001"));
    g->SetString(S("data.name"), S("改名"));
    g->SetInteger(S("TotalSubGroup"), 1);
    g->SetString(S("SubGroup1.submodename"), S("course.class.hours"));
    g->SetString(S("SubGroup1.relatid"), S("class_id"));
    g->SetInteger(S("SubGroup1.subdata.TotalRec"), 1);
    g->SetString(S("SubGroup1.subdata.Rec1.method"), S("cmd.delete"));
    // A sub-record of this kind gives its condition as relatedwhere, not as where.
    g->SetString(S("SubGroup1.subdata.Rec1.relatedwhere"), S("id=5001"));
    // The flag is set on the record itself; timetable cell 6001 is the reference that makes the
    // check fail.
    g->SetBoolean(S("SubGroup1.subdata.Rec1.chkRefTable"), true);
    TQMsgPack rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().startsWith(S("完整的错误信息"))) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_class_hours")), 1);
    // The rename was valid by itself, so the old name shows that the refusal reached the parent
    // too.
    EXPECT_EQ(value(S("select name from school_class where id=2001")).toString(), S("1班"));
}

TEST_F(CommandGroups, RelatedSubRecordsUpdateTheFoundRowOrInsertLinkedToTheirId)
{
    addSchool();
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001),(5002,2001);"
           "insert into course_class_hours_line(id,order_id,course_id) values(5101,5001,3001);"));
    TQMsgPack rq = command();
    TQMsgPack *sub = updateHoursWithLines(rq, "语文", 2);
    TQMsgPack *found = sub->ForcePath(S("subdata.Rec1"));
    found->SetString(S("method"), S("cmd.related"));
    found->SetString(S("relatedwhere"), S("id=5101"));
    // This id is the order_id to link to, not the id of the line: the line itself is 5101 and is
    // found by relatedwhere.
    found->SetInteger(S("id"), 5001);
    found->SetBoolean(S("update"), true);
    found->SetInteger(S("data.teacher_id"), 4001);
    // Not found: a new line linked to the record's own "id" value, not to
    // the parent.
    TQMsgPack *fresh = sub->ForcePath(S("subdata.Rec2"));
    fresh->SetString(S("method"), S("cmd.related"));
    fresh->SetString(S("relatedwhere"), S("course_id=3002"));
    // The parent of the request is 5001, so linking to 5002 shows which of the two ids was used.
    fresh->SetInteger(S("id"), 5002);
    fresh->SetInteger(S("data.course_id"), 3002);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(value(S("select teacher_id from course_class_hours_line where id=5101")).toInt(), 4001);
    EXPECT_EQ(count(S("course_class_hours_line"), S("order_id=5001")), 1);
    EXPECT_EQ(count(S("course_class_hours_line"), S("order_id=5002 and course_id=3002 and id>=1000")), 1);

    // A related record without its "id" fails the command with the key named.
    fresh->Remove(S("id"));
    // The pointer still leads into the same request, so this sends the earlier document again with
    // just that one key missing.
    rs = call(rq);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_EQ(rs.ResultMsg(),
              S("ComputeOne2ManyByUpdate-course.class.hours.line-subdata-cmd.related-id 不存在"));
}

TEST_F(CommandGroups, SubRecordCheckNeverFindsTheRowsOfAnotherParent)
{
    addSchool();
    // Parent 5001 has no lines; the only line for course 3001 belongs to parent 5002.
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001),(5002,2001);"
           "insert into course_class_hours_line(id,order_id,course_id) values(5201,5002,3001);"));
    TQMsgPack rq = command();
    TQMsgPack *rec = updateHoursWithLines(rq, "语文", 1)->ForcePath(S("subdata.Rec1"));
    rec->SetString(S("method"), S("cmd.check"));
    rec->SetString(S("checkwhere"), S("course_id=3001 or course_id=3002"));
    rec->SetBoolean(S("update"), true);
    rec->SetInteger(S("data.course_id"), 3001);
    rec->SetInteger(S("data.teacher_id"), 4001);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // The other parent's line never had a teacher, and coalesce turns that into 0; a value of 4001
    // would mean it had been found and rewritten.
    EXPECT_EQ(value(S("select coalesce(teacher_id,0) from course_class_hours_line where id=5201")).toInt(),
              0);
    EXPECT_EQ(count(S("course_class_hours_line"), S("order_id=5001 and teacher_id=4001")), 1);
}

TEST_F(CommandGroups, ChildrenThenParentDeleteInOneCommandPassesTheReferenceCheck)
{
    // The timetable cell refers to the plan row; deleting the cell in an
    // earlier group of the same command clears the plan row's reference.
    addSchool();
    // Each plan row has its own cell. The first command removes only the cell of 5001, which
    // leaves 5002 referred to for the second command.
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001),(5002,2001);"
           "insert into course_timetable(id,class_id,class_hours_id) values(6001,2001,5001),"
           "(6002,2001,5002);"));
    TQMsgPack rq = command();
    group(rq, 1, "course.timetable", "cmd.delete")->SetString(S("where"), S("class_hours_id=5001"));
    // The check has to see the state after Group1, because cell 6001 still exists when the request
    // arrives.
    group(rq, 2, "course.class.hours", "cmd.delete")->SetString(S("where"), S("id=5001"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_class_hours"), S("id=5001")), 0);
    EXPECT_EQ(count(S("course_timetable"), S("class_hours_id=5001")), 0);

    // A row still referred to after the earlier groups refuses the whole
    // command, and what those groups wrote is undone with it.
    TQMsgPack refused = command();
    group(refused, 1, "course.course", "cmd.insert")->SetString(S("data.name"), S("英语"));
    // Cell 6002 was not touched by the first command, so this delete fails after the insert in
    // Group1 was accepted.
    group(refused, 2, "course.class.hours", "cmd.delete")->SetString(S("where"), S("id=5002"));
    rs = call(refused);
    EXPECT_FALSE(rs.ResultOk());
    EXPECT_TRUE(rs.ResultMsg().startsWith(S("完整的错误信息"))) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_class_hours"), S("id=5002")), 1);
    EXPECT_EQ(count(S("course_course"), S("name='英语'")), 0);
}

// Runs the same delete and write-back twice, once as a check group and once as an insert carrying
// a checkwhere, as both look for an existing row before writing.
TEST_F(CommandGroups, ChecksAfterADeleteSeeTheRowsGone)
{
    // Delete a class's cells, then write one cell back with a check: the
    // check must insert (the row it would have found is deleted), not update
    // a row that is gone.
    addSchool();
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001);"));
    // Used both as the request's checkwhere and in the final count, so the row written is tested
    // by the very condition that was searched for.
    const QString cell = S("schedule_type=1 and class_id=2001 and section_period_id=1 and weekly_id=1");
    struct Case {
        const char *what, *method, *rel;
    };
    const Case cases[] = {{"check group", "cmd.check", ""},
                          {"insert with checkwhere", "cmd.insert", "one2many"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each round from the same two cells and clears what the round before inserted.
        exec(S("delete from course_timetable;"
               "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,"
               "class_hours_id) values(6001,1,2001,1,1,5001),(6002,1,2001,2,1,5001);"));
        TQMsgPack rq = command();
        // The condition is wider than the one cell: it removes 6001, which the check would have
        // found, and also 6002 of another period.
        group(rq, 1, "course.timetable", "cmd.delete")
            ->SetString(S("where"), S("schedule_type=1 and class_id=2001"));
        rq.SetString(S("Group1.action"), S("cascade"));
        TQMsgPack *g = group(rq, 2, "course.timetable", c.method, c.rel);
        g->SetString(S("checkwhere"), cell);
        // With the flag set, a lookup that still saw 6001 would choose an update, which would hit
        // no row after the delete and leave the table empty.
        g->SetBoolean(S("update"), true);
        for (const char *col : {"schedule_type", "weekly_id", "section_period_id"})
            g->SetInteger(S("data.") + S(col), 1);
        g->SetInteger(S("data.class_id"), 2001);
        g->SetInteger(S("data.class_hours_id"), 5001);
        TQMsgPack rs = call(rq);
        ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
        EXPECT_EQ(count(S("course_timetable")), 1);
        const int id = rs.AsInteger(S("Group2.id"));
        // An old id in the answer would mean the lookup had run against the rows as they were
        // before the delete.
        EXPECT_TRUE(id != 6001 && id != 6002) << id;
        EXPECT_EQ(count(S("course_timetable"),
                        QStringLiteral("%1 and class_hours_id=5001 and id=%2").arg(cell).arg(id)),
                  1);
    }
}

// The same order question as in the previous test, one level down: the check is a sub-record and
// the delete is in a group before its parent.
TEST_F(CommandGroups, SubRecordCheckAfterAnEarlierGroupsDeleteInserts)
{
    addSchool();
    exec(S("insert into course_class_hours(id,class_id) values(5001,2001);"
           "insert into course_class_hours_line(id,order_id,course_id) values(5101,5001,3001);"));
    TQMsgPack rq = command();
    group(rq, 1, "course.class.hours.line", "cmd.delete")->SetString(S("where"), S("order_id=5001"));
    rq.SetString(S("Group1.action"), S("cascade"));
    // updateHoursWithLines writes to Group1, which holds the delete here, so the same shape is
    // built by hand as Group2.
    TQMsgPack *g = group(rq, 2, "course.class.hours", "cmd.update", "one2many");
    g->SetInteger(S("id"), 5001);
    g->SetString(S("where"), S("id=5001"));
    g->SetString(S("data.course_all_name"), S("语文"));
    g->SetInteger(S("TotalSubGroup"), 1);
    TQMsgPack *sub = g->ForcePath(S("SubGroup1"));
    sub->SetString(S("submodename"), S("course.class.hours.line"));
    sub->SetString(S("relatid"), S("order_id"));
    sub->SetInteger(S("subdata.TotalRec"), 1);
    TQMsgPack *rec = sub->ForcePath(S("subdata.Rec1"));
    rec->SetString(S("method"), S("cmd.check"));
    rec->SetString(S("checkwhere"), S("course_id=3001"));
    rec->SetBoolean(S("update"), true);
    rec->SetInteger(S("data.course_id"), 3001);
    rec->SetInteger(S("data.teacher_id"), 4001);
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    EXPECT_EQ(count(S("course_class_hours_line"), S("order_id=5001 and course_id=3001 and teacher_id=4001")),
              1);
    EXPECT_EQ(count(S("course_class_hours_line"), S("id=5101")), 0);
}

TEST_F(CommandGroups, DocumentNumbersAreAnsweredByTheirPlaceInTheWholeCommand)
{
    addSchool();
    // The next number 1, padded to 3 digits behind the prefix T, gives T001.
    exec(S("insert into ir_sequence(id,code,number_next,number_increment,padding,prefix,"
           "use_date_range,implement) values(1001,'test.order',1,1,3,'T',0,'standard');"));
    TQMsgPack rq = command();
    group(rq, 1, "course.course", "cmd.insert")->SetString(S("data.name"), S("英语"));
    // The name is set as an expression to be worked out, not as plain text, so the stored value
    // has to be the number and not the call.
    SetExprValue(*group(rq, 2, "course.course", "cmd.insert")->ForcePath(S("data")), S("name"),
                 S("GetSequence(test.order:x)"));
    TQMsgPack rs = call(rq);
    ASSERT_TRUE(rs.ResultOk()) << rs.ResultMsg().toStdString();
    // The index is the zero-based place within the command: the number belongs to Group2, hence
    // orderno1. Counting only the numbers handed out would have given orderno0, which must not
    // exist.
    EXPECT_EQ(rs.AsString(S("__result.orderno1")), S("T001"));
    EXPECT_FALSE(rs.Exists(S("__result.orderno0")));
    EXPECT_EQ(count(S("course_course"), S("name='T001'")), 1);
}

/*
 * Builds TRemoteApi requests and checks them from two sides: the plain tests read back the paths
 * written into the request document, and the fixture tests send batches to a project database and
 * look at the rows. Calls must follow the nesting of the document: ResetRequest, then AddGroup,
 * one command for that group, then its data, sub-groups and sub-records, each going to whatever
 * was opened last. Execute or SaveRecord then runs the batch and reports through a result and a
 * message. Edit values, results and excluded keys live beside the request in the api object and
 * are moved into it, into SQL parameters or into a filter by separate calls.
 */
#include "support/ProjectFixture.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

namespace
{

// Decodes as UTF-8, so the Chinese names and messages compare correctly with what the program
// produces.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(RemoteApiDocument, GroupsSubGroupsAndRecordsAreNumberedFromTheirCounters)
{
    TRemoteApi api;
    api.DefaultModel = S("school.class");
    api.ResetRequest();
    for (int i = 0; i < 3; ++i) {
        // The empty model name falls back to DefaultModel, which is why every group below reads
        // school.class. The 50 arrives as PerGroupNum and switches isSplit on.
        api.AddGroup(QString(), QString(), 50);
        // Without an id the insert carries procname P_GetSysID and no reserveid; the later
        // AddInsert(1234) stores its argument as reserveid.
        api.AddInsert();
    }
    // A reference, not a copy: the checks after the second ResetRequest read the rebuilt document
    // through it.
    const TQMsgPack &rq = api.Request;
    EXPECT_EQ(api.GetGroupCount(), 3);
    EXPECT_TRUE(rq.AsBoolean(S("isSplit")));
    EXPECT_EQ(rq.AsInteger(S("PerGroupNum")), 50);
    for (int i = 1; i <= 3; ++i) {
        const QString g = QStringLiteral("Group%1.").arg(i);
        EXPECT_EQ(rq.AsString(g + S("modename")), S("school.class"));
        EXPECT_EQ(rq.AsString(g + S("method")), S("cmd.insert"));
        EXPECT_EQ(rq.AsString(g + S("procname")), S("P_GetSysID"));
        EXPECT_FALSE(rq.Exists(g + S("checkwhere")));
        EXPECT_FALSE(rq.Exists(g + S("reserveid")));
    }

    api.ResetRequest();
    EXPECT_EQ(api.GetGroupCount(), 0);
    api.AddGroup(S("course.course"));
    // The flag picks one of two forms: false writes action "cascade", true writes an empty
    // chkfieldname and no action.
    api.AddDelete(S("id=1"), false);
    api.AddGroup(S("course.course"));
    api.AddDelete(S("id=2"), true);
    api.AddGroup(S("course.class.hours"), S("one2many"));
    api.AddInsert(1234);
    for (int m = 0; m < 2; ++m) {
        api.AddSubGroup(S("course.class.hours.line"), S("order_id"));
        for (int k = 0; k < 2; ++k) {
            api.AddSubRecordInsert();
            // The value encodes its position: m=1, k=1 gives 11, expected at SubGroup2 and Rec2
            // because the document counts from 1 while the loops count from 0.
            api.SetSubRecordInt(S("course_id"), 10 * m + k);
        }
    }
    EXPECT_FALSE(rq.Exists(S("isSplit")));
    EXPECT_EQ(rq.AsString(S("Group1.action")), S("cascade"));
    EXPECT_TRUE(rq.Exists(S("Group2.chkfieldname")));
    EXPECT_EQ(rq.AsString(S("Group2.chkfieldname")), QString());
    EXPECT_FALSE(rq.Exists(S("Group2.action")));
    EXPECT_EQ(rq.AsInteger(S("Group3.reserveid")), 1234);
    EXPECT_EQ(rq.AsInteger(S("Group3.TotalSubGroup")), 2);
    EXPECT_EQ(rq.AsInteger(S("Group3.SubGroup2.subdata.TotalRec")), 2);
    EXPECT_EQ(rq.AsInteger(S("Group3.SubGroup2.subdata.Rec2.data.course_id")), 11);
    EXPECT_EQ(rq.AsInteger(S("Group3.SubGroup1.subdata.Rec1.data.course_id")), 0);
    // The expected value here is 0, which alone would say little about whether the record was
    // written, so the presence of the path is checked too.
    EXPECT_TRUE(rq.Exists(S("Group3.SubGroup1.subdata.Rec1.data.course_id")));
}

TEST(RemoteApiDocument, KeySetsAndFilters)
{
    TRemoteApi api;
    EXPECT_TRUE(api.MarkKeyOnce(S("name='1班'")));
    EXPECT_FALSE(api.MarkKeyOnce(S("name='1班'")));
    // The number becomes a prefix of the stored key, so the same text can be marked once per
    // number.
    EXPECT_TRUE(api.MarkKeyOnce(S("x"), 3));
    EXPECT_TRUE(api.OnceKeys().contains(S("3_x")));

    // The old text shows that the filter is assigned, not appended. With no excluded keys it is
    // empty, so a caller can add it to a condition unconditionally.
    QString out = S("stale");
    api.BuildNotInFilter(1, {S("class_hours_id")}, out);
    EXPECT_EQ(out, QString());
    api.AddExcludedKey(S("7"));
    api.BuildNotInFilter(1, {S("class_hours_id")}, out);
    EXPECT_EQ(out, S(" AND (class_hours_id NOT IN ('7'))"));

    // The reset also forgets excluded keys: the 7 added above must not appear in the next filter.
    // The repeated 12,3,5 is listed once.
    api.ResetRequest();
    api.AddExcludedKey(S("12,3,5"));
    api.AddExcludedKey(S("12,4,1"));
    api.AddExcludedKey(S("12,3,5"));
    // The columns must stand in the order of the key parts: a row with 12, 3 and 5 is joined to
    // 12,3,5 and compared with the keys as one text.
    const QStringList cols{S("class_id"), S("section_period_id"), S("weekly_id")};
    api.BuildNotInFilter(1, cols, out);
    EXPECT_EQ(
        out, S(" AND (class_id || ',' || section_period_id || ',' || weekly_id NOT IN ('12,3,5','12,4,1'))"));

    struct Case {
        int dialect;
        const char *concat;
    };
    // Dialects 3 and 4 convert the columns to text before joining; with +, number columns could
    // otherwise be added up. The unlisted dialect 9 gets the same form as 1.
    const Case cases[] = {
        {1, "a || ',' || b"},
        {2, "CONCAT(a, ',', b)"},
        {3, "CAST(a AS VARCHAR) + ',' + CAST(b AS VARCHAR)"},
        {4, "a::text || ',' || b::text"},
        {9, "a || ',' || b"},
    };
    for (const Case &c : cases) {
        TRemoteApi::BuildKeyConcat(c.dialect, {S("a"), S("b")}, out);
        EXPECT_EQ(out, S(c.concat)) << c.dialect;
    }
    TRemoteApi::BuildKeyConcat(2, {}, out);
    EXPECT_EQ(out, S("CONCAT()"));
}

TEST(RemoteApiDocument, EmptyBatchIsRefusedBeforeSending)
{
    TRemoteApi api;
    api.ResetRequest();
    QString msg;
    // No group was added, so the call returns 0 with a message. This test has no project behind
    // it, and the absent CQRSQueryState shows the request was left without it.
    EXPECT_EQ(api.Execute(msg, true, false, false), 0);
    EXPECT_EQ(msg, S("● 没有添加数据\r\n"));
    EXPECT_FALSE(api.Request.Exists(S("CQRSQueryState")));
}

TEST(RemoteApiValues, DocumentsAndParameters)
{
    TQMemTable t;
    t.AddField(S("ID"), ftInteger);
    t.AddField(S("Name"), ftWideString, 32);
    t.AddField(S("sequence"), ftInteger);
    t.AddField(S("ratio"), ftFloat);
    t.AddField(S("active"), ftBoolean);
    t.Open();
    t.AppendRecord({1005, S(" 一班  "), 3, 0.5, true});

    TQMsgPack doc;
    // Passing false leaves the ID column out, so name becomes item 0. Field names come out in
    // lower case and the text loses its surrounding spaces, while numbers and Booleans keep their
    // kinds.
    TRemoteApi::RecordToDocument(&t, doc, false);
    EXPECT_FALSE(doc.Exists(S("id")));
    EXPECT_EQ(doc.AsString(S("name")), S("一班"));
    EXPECT_EQ(doc.ItemByName(S("sequence"))->DataType(), TQMsgPackType::Integer);
    EXPECT_EQ(doc.ItemByName(S("ratio"))->DataType(), TQMsgPackType::Float);
    EXPECT_EQ(doc.ItemByName(S("active"))->DataType(), TQMsgPackType::Boolean);
    EXPECT_EQ(doc.Items(0)->Name(), S("name"));

    TRemoteApi api;
    api.CurrentId = 1005;
    api.SetResultString(S("name"), S("一班"));
    api.SetResultInt(S("sequence"), 3);
    TSqlParams params;
    api.ResultsToParams(params);
    // Two results were set; the third parameter is CurrentId, appended last under the name id.
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[2].Name, S("id"));
    EXPECT_EQ(params[2].Value.toLongLong(), 1005);
    // Once the results hold an id of their own, none is appended, so the count stays at 3 instead
    // of growing to 4.
    api.SetResultInt(S("id"), 7);
    params.clear();
    api.ResultsToParams(params);
    EXPECT_EQ(params.size(), 3);

    api.SetResultStream(S("asClassData"), &t);
    TQMemTable back;
    api.GetResultStream(S("asClassData"), &back);
    EXPECT_EQ(back.RecordCount(), 1);
    EXPECT_EQ(back.FieldNames(), t.FieldNames());
    EXPECT_EQ(back.FieldByName(S("sequence"))->AsInteger(), 3);

    // Edit values reach the group's data and the results by kind; Booleans do not.
    api.ResetRequest();
    api.AddGroup(S("school.class"));
    api.AddInsert();
    api.EditValues.SetString(S("name"), S("二班"));
    api.EditValues.SetFloat(S("ratio"), 1.5);
    api.EditValues.SetInteger(S("sequence"), 4);
    api.EditValues.SetBoolean(S("active"), true);
    api.EditValuesToGroupData();
    api.EditValuesToResults();
    EXPECT_EQ(api.Request.AsString(S("Group1.data.name")), S("二班"));
    EXPECT_EQ(api.Request.AsFloat(S("Group1.data.ratio")), 1.5);
    EXPECT_FALSE(api.Request.Exists(S("Group1.data.active")));
    EXPECT_EQ(api.Results.AsInteger(S("sequence")), 4);
    // The stream was stored before ResetRequest; a new request must not carry results of the
    // previous one.
    EXPECT_FALSE(api.Results.Exists(S("asClassData")));
    EXPECT_FALSE(api.Results.Exists(S("active")));
}

class RemoteApiProject : public ProjectFixture
{
protected:
    // Gives 0 when the course has no line, which is how the test later sees that the third line is
    // gone. It ignores the master, so it needs at most one line per course.
    int lineId(int course)
    {
        return value(QStringLiteral("select id from course_class_hours_line where course_id=%1").arg(course))
            .toInt();
    }
};

TEST_F(RemoteApiProject, MasterWithLinesEditedAndDeleted)
{
    addSchool();
    exec(S("insert into course_course(id,name) values(3003,'英语');"));
    TRemoteApi api;
    QString msg;

    // A master record with three lines.
    api.ResetRequest();
    api.AddGroup(S("course.class.hours"), S("one2many"));
    api.AddInsert();
    api.SetDataInt(S("class_id"), 2001);
    api.SetDataString(S("course_all_name"), S("语文&数学&英语"));
    // order_id is the line column that receives the master's id: no sub-record sets it, yet the
    // three lines are found by it after Execute.
    api.AddSubGroup(S("course.class.hours.line"), S("order_id"));
    const int lines[3][2] = {{3001, 4001}, {3002, 4002}, {3003, 4002}};
    for (const auto &l : lines) {
        api.AddSubRecordInsert();
        api.SetSubRecordInt(S("course_id"), l[0]);
        api.SetSubRecordInt(S("teacher_id"), l[1]);
    }
    const qint64 id = api.Execute(msg, true, false, false);
    ASSERT_GE(id, 1000) << msg.toStdString();
    ASSERT_EQ(count(S("course_class_hours_line"), QStringLiteral("order_id=%1").arg(id)), 3);
    // Remembered so that the edit can be shown to update these rows in place rather than delete
    // and insert them again.
    const int kept = lineId(3001), changed = lineId(3002);

    // The edit keeps the first line, gives the second another teacher and
    // drops the third: every line still wanted is a check record, and the
    // delete removes the master's lines whose keys are not among them.
    api.ResetRequest();
    api.AddGroup(S("course.class.hours"), S("one2many"));
    api.AddUpdate(QStringLiteral("id=%1").arg(id), int(id));
    api.SetDataString(S("course_all_name"), S("语文&数学"));
    api.AddSubGroup(S("course.class.hours.line"), S("order_id"));
    const int wanted[2][2] = {{3001, 4001}, {3002, 4001}};
    for (const auto &l : wanted) {
        api.AddSubRecordCheck(QStringLiteral("course_id=%1").arg(l[0]), true);
        api.SetSubRecordInt(S("course_id"), l[0]);
        api.SetSubRecordInt(S("teacher_id"), l[1]);
        api.AddExcludedKey(QStringLiteral("%1,%2").arg(l[0]).arg(l[1]));
    }
    QString filter;
    api.BuildNotInFilter(1, {S("course_id"), S("teacher_id")}, filter);
    // This group must follow the update. By then the second line reads 3002,4001, which is among
    // the wanted keys, and only 3003,4002 is removed. Run first, the delete would still see
    // 3002,4002 and remove a row whose id has to survive.
    api.AddGroup(S("course.class.hours.line"));
    api.AddDelete(QStringLiteral("order_id=%1").arg(id) + filter, false);
    ASSERT_EQ(api.Execute(msg, true, false, false), id) << msg.toStdString();
    EXPECT_EQ(count(S("course_class_hours_line"), QStringLiteral("order_id=%1").arg(id)), 2);
    EXPECT_EQ(lineId(3001), kept);
    EXPECT_EQ(lineId(3002), changed);
    EXPECT_EQ(value(QStringLiteral("select teacher_id from course_class_hours_line where id=%1").arg(changed))
                  .toInt(),
              4001);
    EXPECT_EQ(lineId(3003), 0);
    EXPECT_EQ(value(QStringLiteral("select course_all_name from course_class_hours where id=%1").arg(id))
                  .toString(),
              S("语文&数学"));

    // A delete of the master with the reference check is refused while a
    // timetable cell holds the lesson, and deletes nothing.
    exec(QStringLiteral("insert into course_timetable(id,class_id,class_hours_id) values(6001,2001,%1);")
             .arg(id));
    // The lines go first and the check sits on the second group, so a refusal there must also
    // bring back the lines the first group deletes.
    auto deleteBatch = [&]() {
        api.ResetRequest();
        api.AddGroup(S("course.class.hours.line"));
        api.AddDelete(QStringLiteral("order_id=%1").arg(id), false);
        api.AddGroup(S("course.class.hours"));
        api.AddDelete(QStringLiteral("id=%1").arg(id), true);
        return api.Execute(msg, true, false, false);
    };
    EXPECT_EQ(deleteBatch(), 0);
    EXPECT_TRUE(msg.startsWith(S("完整的错误信息"))) << msg.toStdString();
    EXPECT_EQ(count(S("course_class_hours_line")), 2);
    EXPECT_EQ(count(S("course_class_hours")), 1);

    exec(S("delete from course_timetable;"));
    // A batch of deletes alone has no record id to return, so success shows as 1.
    EXPECT_EQ(deleteBatch(), 1) << msg.toStdString();
    EXPECT_EQ(count(S("course_class_hours_line")), 0);
    EXPECT_EQ(count(S("course_class_hours")), 0);
}

TEST_F(RemoteApiProject, SaveRecordValueExistsAndQuery)
{
    addSchool();
    TRemoteApi api;
    QString msg;
    api.EditValues.SetString(S("name"), S("O'Brien"));
    api.EditValues.SetInteger(S("sequence"), 9);
    ASSERT_TRUE(api.SaveRecord(S("course.teacher"), msg)) << msg.toStdString();
    const int id = api.CurrentId;
    EXPECT_GE(id, 1000);
    EXPECT_EQ(value(QStringLiteral("select name from course_teacher where id=%1").arg(id)).toString(),
              S("O'Brien"));

    EXPECT_TRUE(api.ValueExists(S("course.teacher"), S("name"), S("O'Brien"), msg));
    // The quotes in this text must stay part of the value. Pasted into the condition unescaped,
    // its last part would be true for every row and the name would seem to exist.
    EXPECT_FALSE(api.ValueExists(S("course.teacher"), S("name"), S("x' or '1'='1"), msg));

    // In edit mode the record's own old value does not count as a duplicate.
    TRemoteApi editor;
    // The argument is the opposite of the resulting mode: false turns EditMode on. CurrentId then
    // names the record that SaveRecord updates instead of inserting.
    editor.SetEditMode(false);
    editor.CurrentId = id;
    EXPECT_TRUE(editor.EditMode);
    EXPECT_FALSE(editor.ValueExists(S("course.teacher"), S("name"), S("O'Brien"), msg, S("O'Brien")));
    editor.EditValues.SetString(S("name"), S("王老师"));
    ASSERT_TRUE(editor.SaveRecord(S("course.teacher"), msg)) << msg.toStdString();
    EXPECT_EQ(editor.CurrentId, id);
    EXPECT_EQ(value(QStringLiteral("select name from course_teacher where id=%1").arg(id)).toString(),
              S("王老师"));
    EXPECT_EQ(count(S("course_teacher")), 3);

    // Two queries in one request: a model read and a complete select.
    api.ClearQuery();
    // The where, model and fields calls line up by position, one of each per query. An empty model
    // marks the where text as a whole select, and the tables passed to Query are filled in the
    // same order.
    api.AddQueryWhere(S("id=2001"));
    api.AddQueryModel(S("school.class"));
    api.AddQueryFields(S("id,name"));
    api.AddQueryWhere(S("select count(*) as n from course_teacher"));
    api.AddQueryModel(QString());
    api.AddQueryFields(QString());
    TQMemTable a, b;
    ASSERT_TRUE(api.Query({&a, &b}, msg, false)) << msg.toStdString();
    EXPECT_EQ(a.FieldByName(S("name"))->AsString(), S("1班"));
    EXPECT_EQ(b.FieldByName(S("n"))->AsInteger(), 3);

    EXPECT_GE(api.ReserveID(S("course.course")), 1000);
    QString view;
    api.GetModelViewSQL(S("course.class.hours.1"), view);
    EXPECT_TRUE(view.startsWith(S("select * from (select"))) << view.toStdString();
    // An unknown model empties the text, so the view of the previous call cannot be taken for its
    // own.
    api.GetModelViewSQL(S("no.such.model"), view);
    EXPECT_EQ(view, QString());
}

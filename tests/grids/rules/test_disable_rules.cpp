// The forbidden-slot rule records on a template project: names, saving with
// the objects in one document, lists, merges and deletes.
#include "support/ProjectFixture.h"

#include "core/data/QField.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/kinds/CourseDisableFixedData.h"
#include "grids/rules/DisableRules.h"

namespace
{

// Runs the rule functions against the fixture's project database and checks the result with plain
// SQL, so a save is tested down to its stored rows. A test fills an in-memory object table through
// classObjects, newRule saves it as a class rule, and objectRows or value reads back what was
// written. The message handler set in SetUp points back at the fixture, so it is installed after
// the base set-up and removed before the base tear-down.
class DisableRules : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The tests address these classes as ids 2001 to 2005. The update puts the grade in front
        // of each complete name, so that it matches the text classObjects builds. Only class 2001
        // gets a head teacher, which the class-teacher load relies on.
        addClasses(5);
        exec(QStringLiteral("update school_class set complete_name='初一'||name;"
                            "insert into course_teacher(id,name) values(4001,'张老师');"
                            "update school_class set class_teacher_id=4001 where id=2001;"));
        TMessageWindows windows;
        // Answers each message box with OK at once, so no test waits for a user. The lambda
        // captures this and must not outlive the fixture.
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        SetMessageWindows(windows);
    }
    void TearDown() override
    {
        // Drops the handler while the fixture still exists, because it writes into boxes.
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // Class objects (class_id, class_complete_name) of the given class ids.
    static void classObjects(TQMemTable &t, const QList<int> &ids)
    {
        // Closing first lets a test refill a table that is already open with a new set of columns
        // and records.
        t.Close();
        t.SetFieldDefs({{QStringLiteral("class_id"), ftInteger, 0, false},
                        {QStringLiteral("class_complete_name"), ftWideString, 40, false},
                        {QStringLiteral("checked"), ftInteger, 0, false}});
        t.Open();
        // Records follow the order of ids, and duplicates are kept. The name comes from the id:
        // 2003 - 2000 = 3 gives 初一3班.
        for (int id : ids)
            t.AppendRecord({id, QStringLiteral("初一%1班").arg(id - 2000), 0});
    }
    // Saves a new class rule; answers its id.
    int newRule(const QList<int> &classIds, int sequence = 0)
    {
        TRemoteApi api;
        TQMemTable objects;
        classObjects(objects, classIds);
        // A non-fatal check, since the fatal ASSERT macros only compile in functions that return
        // void. After a failed save the function therefore still runs on and returns the highest
        // id already there.
        EXPECT_TRUE(SaveDisableRule(api, objects, DisableKind::Class, sequence, true));
        // Takes the highest id as the rule just saved, which holds as long as new ids rise and
        // nothing else inserts a rule in between.
        return value(QStringLiteral("select max(id) from course_disable")).toInt();
    }
    // Gives each object row as id:class_id:sequence, sorted by class and not by sequence, so the
    // text has a fixed order. The row id is included to tell a row that was kept from one deleted
    // and inserted again.
    QString objectRows(int ruleId)
    {
        QStringList rows;
        TSqlRows r;
        QString msg;
        con().QueryRows(
            QStringLiteral("select id,class_id,sequence from course_disable_object where order_id=%1"
                           " order by class_id")
                .arg(ruleId),
            r, &msg);
        for (const QVariantList &row : r.Rows)
            rows << QStringLiteral("%1:%2:%3")
                        .arg(row.value(0).toInt())
                        .arg(row.value(1).toInt())
                        .arg(row.value(2).toInt());
        return rows.join(QLatin1Char(' '));
    }

    QStringList boxes;
};

} // namespace

TEST_F(DisableRules, NameHoldsThreeObjectsListHoldsAll)
{
    // One object stands alone in the name, two already get the trailing 等等, and of five only the
    // first three are named. The list column never shortens.
    const struct {
        QList<int> ids;
        const char *name;
        const char *list;
    } cases[] = {
        {{2001}, "初一1班", "初一1班"},
        {{2001, 2002}, "初一1班;初一2班等等", "初一1班;初一2班"},
        {{2001, 2002, 2003, 2004, 2005},
         "初一1班;初一2班;初一3班等等",
         "初一1班;初一2班;初一3班;初一4班;初一5班"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = newRule(c.ids, 3);
        EXPECT_EQ(value(QStringLiteral("select name from course_disable where id=%1").arg(id)).toString(),
                  QString::fromUtf8(c.name));
        EXPECT_EQ(value(QStringLiteral("select disable_object_list from course_disable where id=%1").arg(id))
                      .toString(),
                  QString::fromUtf8(c.list));
        // Joins three columns into one text to compare them at once: 1002 is the class kind, 3 the
        // sequence given to newRule, and 1 the active flag from its last save argument, true.
        EXPECT_EQ(value(QStringLiteral("select disable_type||','||sequence||','||active from course_disable"
                                       " where id=%1")
                            .arg(id))
                      .toString(),
                  QStringLiteral("1002,3,1"));
        EXPECT_EQ(count(QStringLiteral("course_disable_object"), QStringLiteral("order_id=%1").arg(id)),
                  c.ids.size());
    }
}

TEST_F(DisableRules, DisplayTextsPerKind)
{
    TQMemTable t;
    t.SetFieldDefs({{QStringLiteral("class_complete_name"), ftWideString, 40, false},
                    {QStringLiteral("class_teacher_name"), ftWideString, 40, false},
                    {QStringLiteral("class_name"), ftWideString, 40, false},
                    {QStringLiteral("course_name"), ftWideString, 40, false},
                    {QStringLiteral("teacher_name"), ftWideString, 40, false},
                    {QStringLiteral("place_name"), ftWideString, 40, false}});
    t.Open();
    // One record fills all the name columns with different texts, so each expected text shows
    // which columns a kind reads. Kind 1005 takes the complete class name, while 1003 takes the
    // short one.
    t.AppendRecord({QStringLiteral("初一1班"), QStringLiteral("张老师"), QStringLiteral("1班"),
                    QStringLiteral("语文"), QStringLiteral("李老师"), QStringLiteral("实验室")});
    const struct {
        int kind;
        const char *text;
    } cases[] = {{1002, "初一1班"}, {1005, "初一1班-张老师"}, {1003, "1班-语文"},
                 {1004, "语文"},    {1006, "李老师"},         {1008, "实验室"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DisableObjectText(c.kind, t, 0), QString::fromUtf8(c.text));
    }
    // The starting text acts as a marker: for the school kind the function leaves its output
    // argument untouched, so a caller must not expect it to be cleared.
    QString field = QStringLiteral("unchanged");
    GetDisableObjectField(DisableKind::School, field);
    EXPECT_EQ(field, QStringLiteral("unchanged"));
    // Class teachers are stored by class_id, just like classes, so the same object rows can be
    // read under either kind.
    GetDisableObjectField(DisableKind::ClassTeacher, field);
    EXPECT_EQ(field, QStringLiteral("class_id"));
    EXPECT_EQ(DisableObjectNameField(QStringLiteral("teacher_group_id")),
              QStringLiteral("teacher_group_name"));
}

TEST_F(DisableRules, EditDeletesOnlyTheDroppedObject)
{
    const int id = newRule({2001, 2002, 2003});
    // This second rule also holds class 2003. A delete that matched on the class alone, without
    // the rule id, would remove its row too.
    const int other = newRule({2003});
    const QString otherBefore = objectRows(other);
    // The row ids are noted before the edit, to prove afterwards that kept objects are updated in
    // place.
    const int rowA =
        value(QStringLiteral("select id from course_disable_object where order_id=%1 and class_id=2001")
                  .arg(id))
            .toInt();
    const int rowB =
        value(QStringLiteral("select id from course_disable_object where order_id=%1 and class_id=2002")
                  .arg(id))
            .toInt();

    // 2002 moves to the front, 2001 is kept, 2003 is dropped.
    TRemoteApi api;
    // With edit mode false, the save changes the rule named by CurrentId; the copy test passes
    // true with a CurrentId and gets a new rule.
    api.SetEditMode(false);
    api.CurrentId = id;
    TQMemTable objects;
    classObjects(objects, {2002, 2001});
    ASSERT_TRUE(SaveDisableRule(api, objects, DisableKind::Class, 0, false));
    // The sequence follows the table order: 2002 comes first and gets 1, 2001 gets 2. objectRows
    // sorts by class, so 2001 is still printed first. Both row ids are the old ones, and 2003 is
    // gone.
    EXPECT_EQ(objectRows(id), QStringLiteral("%1:2001:2 %2:2002:1").arg(rowA).arg(rowB));
    EXPECT_EQ(objectRows(other), otherBefore);
    // The name is rebuilt in the new object order, and the false passed to the save is stored as
    // active 0.
    EXPECT_EQ(
        value(QStringLiteral("select name||'|'||active from course_disable where id=%1").arg(id)).toString(),
        QStringLiteral("初一2班;初一1班等等|0"));
    EXPECT_EQ(count(QStringLiteral("course_disable")), 3); // the school rule and the two
}

TEST_F(DisableRules, CopySendsNoDeleteAndDuplicatesAreWrittenOnce)
{
    const int source = newRule({2001, 2002});
    const QString before = objectRows(source);
    TRemoteApi api;
    api.SetEditMode(true); // copy mode: a new rule from the source's values
    api.CurrentId = source;
    TQMemTable objects;
    // Class 2002 belongs to the source but is left out here, so comparing against the source as an
    // edit does would produce a delete. Class 2001 appears twice to test duplicates.
    classObjects(objects, {2001, 2001, 2004});
    ASSERT_TRUE(SaveDisableRule(api, objects, DisableKind::Class, 0, true));
    // Request groups are numbered from 1, so the loop includes the count itself.
    for (int g = 1; g <= api.GetGroupCount(); ++g)
        EXPECT_NE(api.Request.AsString(QStringLiteral("Group%1.method").arg(g)),
                  QStringLiteral("cmd.delete"));
    const int copy = value(QStringLiteral("select max(id) from course_disable")).toInt();
    EXPECT_NE(copy, source);
    EXPECT_EQ(objectRows(source), before);
    // Three records give two rows, because the second 2001 is not written again.
    EXPECT_EQ(count(QStringLiteral("course_disable_object"), QStringLiteral("order_id=%1").arg(copy)), 2);
    // The list text is built from the records as they came, so the duplicate name still shows in
    // it.
    EXPECT_EQ(value(QStringLiteral("select disable_object_list from course_disable where id=%1").arg(copy))
                  .toString(),
              QStringLiteral("初一1班;初一1班;初一4班"));
}

TEST_F(DisableRules, RuleListInDisplayOrderWithSequence)
{
    // Rule a is saved first but has the higher sequence, so sorting by id alone would fail. Rules
    // b and c share sequence 1 and come out in the order they were saved, giving b, c, a.
    const int a = newRule({2001}, 2);
    const int b = newRule({2002}, 1);
    const int c = newRule({2003}, 1);
    TRemoteApi api;
    TQMemTable list;
    ASSERT_TRUE(LoadDisableRuleList(api, list, DisableKind::Class));
    QList<int> ids;
    for (list.First(); !list.Eof(); list.Next()) {
        ids << list.FieldByName(QStringLiteral("id"))->AsInteger();
        EXPECT_EQ(list.FieldByName(QStringLiteral("checked"))->AsInteger(), 0);
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ids, (QList<int>{b, c, a}));
    ASSERT_NE(list.FindField(QStringLiteral("sequence")), nullptr);
    // A kind without rules leaves the list closed.
    ASSERT_TRUE(LoadDisableRuleList(api, list, DisableKind::Place));
    EXPECT_FALSE(list.Active());
}

TEST_F(DisableRules, ObjectsLoadWithTheirKindsColumns)
{
    const int id = newRule({2001, 2002});
    TRemoteApi api;
    TQMemTable objects;
    ASSERT_TRUE(LoadDisableObjects(api, objects, id, DisableKind::Class));
    ASSERT_EQ(objects.RecordCount(), 2);
    // The columns of other kinds, such as course_id and place_name, are present even for a class
    // rule, so code can look them up without first checking the kind.
    for (const char *f : {"dept_name", "grade_name", "class_id", "class_name", "class_complete_name",
                          "course_id", "place_name", "teacher_name", "checked"})
        EXPECT_NE(objects.FindField(QString::fromLatin1(f)), nullptr) << f;
    // Moves to class 2001 explicitly, so the two reads below do not depend on the load order.
    objects.Locate(QStringLiteral("class_id"), 2001);
    EXPECT_EQ(objects.FieldByName(QStringLiteral("grade_name"))->AsString(), QStringLiteral("初一"));
    EXPECT_EQ(objects.FieldByName(QStringLiteral("dept_name"))->AsString(), QStringLiteral("初中部"));

    // As class-teacher objects, only the class with a head teacher is listed.
    exec(QStringLiteral("update course_disable set disable_type=1005 where id=%1").arg(id));
    // The same two object rows are read again under the changed type. Class 2002 has no head
    // teacher, which leaves one record.
    ASSERT_TRUE(LoadDisableObjects(api, objects, id, DisableKind::ClassTeacher));
    ASSERT_EQ(objects.RecordCount(), 1);
    EXPECT_EQ(objects.FieldByName(QStringLiteral("class_teacher_name"))->AsString(),
              QStringLiteral("张老师"));
    EXPECT_EQ(DisableObjectText(DisableKind::ClassTeacher, objects, 0), QStringLiteral("初一1班-张老师"));

    // Another kind's filter finds nothing; the list is closed.
    ASSERT_TRUE(LoadDisableObjects(api, objects, id, DisableKind::Teacher));
    EXPECT_FALSE(objects.Active());

    // Class courses name their class, grade, department and courses.
    exec(QStringLiteral(
        "insert into course_class_hours(id,name,class_id,course_all_name)"
        " values(5001,'1班语文',2001,'语文');"
        "insert into course_disable(id,name,disable_type) values(1600,'1班-语文',1003);"
        "insert into course_disable_object(order_id,class_hours_id,sequence) values(1600,5001,1);"
        "insert into course_teacher_group(id,name) values(4101,'语文组');"
        "update course_teacher set teacher_group_id=4101 where id=4001;"
        "insert into course_disable(id,name,disable_type) values(1601,'张老师',1006);"
        "insert into course_disable_object(order_id,teacher_id,sequence) values(1601,4001,1);"));
    // The object row holds only class_hours_id 5001. Class, grade and department are reached
    // through that entry's class 2001.
    ASSERT_TRUE(LoadDisableObjects(api, objects, 1600, DisableKind::ClassHours));
    ASSERT_EQ(objects.RecordCount(), 1);
    // The display text joins the class name and the course with a dash; it is not the entry's own
    // name, 1班语文, which is checked separately below.
    EXPECT_EQ(DisableObjectText(DisableKind::ClassHours, objects, 0), QStringLiteral("1班-语文"));
    EXPECT_EQ(objects.FieldByName(QStringLiteral("grade_name"))->AsString(), QStringLiteral("初一"));
    EXPECT_EQ(objects.FieldByName(QStringLiteral("dept_name"))->AsString(), QStringLiteral("初中部"));
    EXPECT_EQ(objects.FieldByName(QStringLiteral("class_hours_name"))->AsString(), QStringLiteral("1班语文"));
    ASSERT_TRUE(LoadDisableObjects(api, objects, 1601, DisableKind::Teacher));
    ASSERT_EQ(objects.RecordCount(), 1);
    // The group name comes by way of teacher 4001, whose teacher_group_id was set to 4101 above.
    EXPECT_EQ(objects.FieldByName(QStringLiteral("teacher_group_name"))->AsString(),
              QStringLiteral("语文组"));
    EXPECT_EQ(DisableObjectText(DisableKind::Teacher, objects, 0), QStringLiteral("张老师"));
}

TEST_F(DisableRules, MergeKeepsEachObjectOnceAndDeleteDropsTheChecked)
{
    TQMemTable picked, list;
    // Class 2003 is picked twice, so four picks must become three records. The target list has not
    // been opened yet, and the merge has to set it up itself.
    classObjects(picked, {2003, 2001, 2003, 2002});
    MergePickedDisableObjects(DisableKind::Class, picked, list);
    ASSERT_EQ(list.RecordCount(), 3);
    // The merge leaves the cursor on the first record, and the first pick, 2003, keeps its place
    // at the front.
    EXPECT_EQ(list.RecNo(), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("class_id"))->AsInteger(), 2003);
    EXPECT_EQ(list.FieldByName(QStringLiteral("class_complete_name"))->AsString(), QStringLiteral("初一3班"));

    list.Locate(QStringLiteral("class_id"), 2001);
    list.Edit();
    list.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
    list.Post();
    DeleteCheckedDisableObjects(DisableKind::Class, list);
    QList<int> left;
    for (list.First(); !list.Eof(); list.Next())
        left << list.FieldByName(QStringLiteral("class_id"))->AsInteger();
    EXPECT_EQ(left, (QList<int>{2003, 2002}));

    // Everything checked: the list closes. A closed source changes nothing.
    for (list.First(); !list.Eof(); list.Next()) {
        list.Edit();
        list.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        list.Post();
    }
    DeleteCheckedDisableObjects(DisableKind::Class, list);
    EXPECT_FALSE(list.Active());
    TQMemTable closed;
    // The list was closed by the delete above, so it is refilled with one object before merging
    // from a table that was never opened.
    classObjects(list, {2001});
    MergePickedDisableObjects(DisableKind::Class, closed, list);
    EXPECT_EQ(list.RecordCount(), 1);
}

TEST_F(DisableRules, DeleteRulesTakesLinesAndObjectsInOneTransaction)
{
    const int a = newRule({2001}), b = newRule({2002}), c = newRule({2003});
    // Each of the three rules gets one line, and rule 1, the school rule, gets a fourth that must
    // survive all the deletes.
    exec(QStringLiteral("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                        " values(%1,201,1,1),(%2,201,2,1),(%3,201,3,1),(1,202,3,1);")
             .arg(a)
             .arg(b)
             .arg(c));
    TRemoteApi api;
    TQMemTable list;
    ASSERT_TRUE(LoadDisableRuleList(api, list, DisableKind::Class));
    // Checks a and b but not c, so that c shows whether unchecked rules are left alone.
    for (list.First(); !list.Eof(); list.Next()) {
        const int id = list.FieldByName(QStringLiteral("id"))->AsInteger();
        if (id == a || id == b) {
            list.Edit();
            list.FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
            list.Post();
        }
    }
    // A failing header delete takes nothing with it.
    exec(QStringLiteral("create trigger keep_rules before delete on course_disable"
                        " begin select raise(abort,'规则已锁定'); end;"));
    TCourseDisableFixedData data;
    // The trigger aborts the delete of the rule row itself. All 4 lines and 3 objects must still
    // be there, so a failure may not leave a rule stripped of its parts.
    EXPECT_FALSE(data.DeleteRules(list));
    EXPECT_EQ(count(QStringLiteral("course_disable_line")), 4);
    EXPECT_EQ(count(QStringLiteral("course_disable_object")), 3);
    // The trigger has to go before the next attempt, which uses the same list with its check marks
    // still set.
    exec(QStringLiteral("drop trigger keep_rules"));

    ASSERT_TRUE(data.DeleteRules(list));
    EXPECT_EQ(count(QStringLiteral("course_disable"), QStringLiteral("id in (%1,%2)").arg(a).arg(b)), 0);
    EXPECT_EQ(
        count(QStringLiteral("course_disable_object"), QStringLiteral("order_id in (%1,%2)").arg(a).arg(b)),
        0);
    EXPECT_EQ(
        count(QStringLiteral("course_disable_line"), QStringLiteral("order_id in (%1,%2)").arg(a).arg(b)), 0);
    EXPECT_EQ(count(QStringLiteral("course_disable_line")), 2); // c's line and the school's
    EXPECT_EQ(count(QStringLiteral("course_disable_object")), 1);

    // Nothing checked: the current rule goes.
    ASSERT_TRUE(LoadDisableRuleList(api, list, DisableKind::Class));
    // Only c is left and its reloaded record is unchecked, so the current record is sure to be c
    // when the delete falls back to it.
    ASSERT_EQ(list.RecordCount(), 1);
    ASSERT_TRUE(data.DeleteRules(list));
    EXPECT_EQ(count(QStringLiteral("course_disable"), QStringLiteral("id=%1").arg(c)), 0);
    EXPECT_EQ(count(QStringLiteral("course_disable"), QStringLiteral("id=1")), 1);
    // Of the four lines, those of a, b and c are gone and the school rule's remains.
    EXPECT_EQ(count(QStringLiteral("course_disable_line")), 1);
}

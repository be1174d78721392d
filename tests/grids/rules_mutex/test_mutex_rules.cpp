// The mutual-exclusion rule records on a template project: texts, checks,
// the three save routines with their edit-mode deletes, lists and deletes.
#include "support/ProjectFixture.h"

#include "core/data/QField.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "grids/rules/MutexRules.h"

namespace
{

// Decodes UTF-8 literals, so the Chinese names and messages compare as QString.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// Records message boxes and text windows in one list, so a single empty check covers both. The
// helpers build the input tables and render stored rows as short strings.
class MutexRules : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Teachers 4001 and 4002 belong to group 51 and the others to none. The doubled quote is
        // SQL's escape, so the last name is stored as 钱'五.
        exec(U("insert into course_teacher_group(id,name) values(51,'语文组');"
               "insert into course_teacher(id,name,teacher_group_id) values(4001,'张一',51),(4002,'王二',51),"
               " (4003,'李三',0),(4004,'赵四',0),(4005,'钱''五',0);"));
        TMessageWindows windows;
        windows.MessageBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return ID::OK;
        };
        windows.TextWindow = [this](const QString &text, const QString &) { boxes << text; };
        SetMessageWindows(windows);
    }
    void TearDown() override
    {
        // The recording functions hold a pointer to this fixture, so they are removed before it is
        // torn down.
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }

    // Must repeat the names inserted in SetUp, in id order from 4001; an id outside the list gives
    // an empty name.
    static QString teacherName(int id)
    {
        static const QStringList names{U("张一"), U("王二"), U("李三"), U("赵四"), U("钱'五")};
        return names.value(id - 4001);
    }
    // A teacher object list of the given ids.
    static void teachers(TQMemTable &t, const QList<int> &ids)
    {
        // The prepare call always sets up a pair of tables; only the first is wanted here, and it
        // comes back closed, hence the Open.
        TQMemTable other;
        PrepareMutexObjectDataset(MutexKind::TeacherSlot, t, other);
        t.Open();
        // Values follow the field order checked, id, teacher_id, teacher_name, teacher_group_id,
        // teacher_group_name. The group is left blank, so a group name seen after loading was
        // looked up from the database.
        for (int id : ids)
            t.AppendRecord({0, 0, id, teacherName(id), 0, QString()});
    }
    static void weekdays(TQMemTable &t, const QList<int> &ids)
    {
        static const QStringList names{U("星期一"), U("星期二"), U("星期三"), U("星期四"), U("星期五")};
        // Redefining a closed table also drops its old rows, so one table can be refilled with
        // another choice in the middle of a test.
        t.Close();
        t.SetFieldDefs({{U("id"), ftInteger, 0, false}, {U("name"), ftWideString, 32, false}});
        t.Open();
        for (int id : ids)
            t.AppendRecord({id, names.value(id - 1)});
    }
    // The highest id, so it names the rule just saved only if that save inserted one.
    int lastRule() { return value(U("select max(id) from course_mutex")).toInt(); }
    // The text is placed in the select as it stands, so it may be an expression joining several
    // columns with ||. It must not contain a %1 style marker, as the second arg call would fill
    // that in.
    QString header(int id, const char *columns)
    {
        return value(U("select %1 from course_mutex where id=%2").arg(U(columns)).arg(id)).toString();
    }
    // "group:teacher" of every object row, in id order.
    QString objects(int id)
    {
        TSqlRows r;
        QString msg;
        // Sorted by group and then by teacher, so the result doesn't depend on the order in which
        // the objects were chosen. Groups are 0 for a rule without groups, otherwise 1 and 2.
        con().QueryRows(U("select group_index,teacher_id from course_mutex_object where order_id=%1 order by"
                          " group_index,teacher_id")
                            .arg(id),
                        r, &msg);
        QStringList rows;
        for (const QVariantList &row : r.Rows)
            rows << U("%1:%2").arg(row.value(0).toInt()).arg(row.value(1).toInt());
        return rows.join(QLatin1Char(' '));
    }
    // One item per weekday in the form weekday, sequence, is_mutex, period, group: "3,2,1,0,0" is
    // Wednesday chosen second, with no period and no group.
    QString weekdayLines(int id)
    {
        TSqlRows r;
        QString msg;
        con().QueryRows(
            U("select weekly_id,sequence,is_mutex,section_period_id,group_index from course_mutex_line"
              " where order_id=%1 order by weekly_id")
                .arg(id),
            r, &msg);
        QStringList rows;
        for (const QVariantList &row : r.Rows) {
            QStringList v;
            for (const QVariant &x : row)
                v << x.toString();
            rows << v.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char(' '));
    }
    int newSlotRule(const QList<int> &g1, const QList<int> &g2, bool isGroup, int sequence = 0)
    {
        // A fresh api has no rule selected, so each call inserts a new rule.
        TRemoteApi api;
        TQMemTable a, b;
        teachers(a, g1);
        teachers(b, g2);
        QString msg;
        // The flag before isGroup is is_global, false here. EXPECT is used because a gtest ASSERT
        // can't leave a function that returns a value.
        EXPECT_TRUE(SaveMutexRule(api, MutexKind::TeacherSlot, a, b, sequence, false, isGroup, true, msg))
            << msg.toStdString();
        return lastRule();
    }

    QStringList boxes;
};

} // namespace

TEST_F(MutexRules, KindColumnsAndWords)
{
    // The last digit of a kind picks the object, 1 teacher, 2 course, 3 place; the hundreds pick
    // the family, 20xx slot, 22xx period, 23xx weekday.
    const struct {
        int kind;
        const char *field;
        const char *word;
        MutexFamily family;
    } cases[] = {
        {2001, "teacher_id", "教师", MutexFamily::Slot},    {2002, "course_id", "课程", MutexFamily::Slot},
        {2003, "place_id", "场地", MutexFamily::Slot},      {2201, "teacher_id", "教师", MutexFamily::Period},
        {2202, "course_id", "课程", MutexFamily::Period},   {2203, "place_id", "场地", MutexFamily::Period},
        {2301, "teacher_id", "教师", MutexFamily::Weekday}, {2302, "course_id", "课程", MutexFamily::Weekday},
        {2303, "place_id", "场地", MutexFamily::Weekday},
    };
    for (const auto &c : cases) {
        // Names the kind in a failure message, since every row runs through the same checks.
        SCOPED_TRACE(c.kind);
        QString field, word;
        GetMutexObjectField(c.kind, field);
        GetMutexObjectKindName(c.kind, word);
        EXPECT_EQ(field, U(c.field));
        EXPECT_EQ(word, U(c.word));
        EXPECT_EQ(MutexFamilyOf(c.kind), c.family);
    }
    // Unknown codes must leave the output alone, so both variables start with a marker text and
    // are compared together.
    QString field = U("unchanged"), word = U("unchanged");
    GetMutexObjectField(1006, field);
    GetMutexObjectKindName(2004, word);
    EXPECT_EQ(field + word, U("unchangedunchanged"));
    EXPECT_EQ(MutexObjectNameField(U("place_id")), U("place_name"));
}

TEST_F(MutexRules, WeekdayFilterFollowsTheWeekType)
{
    // The conditions are compared character by character, blanks included. The type weekly keeps
    // ids 1 to 7, weekend the ids above 7, and an empty type adds no id condition.
    const struct {
        const char *type;
        const char *where;
    } cases[] = {{"weekly", " active = 1  and id < 8   order by id"},
                 {"weekend", " active = 1  and id > 7   order by id"},
                 {"", " active = 1   order by id"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The key is deleted before it is inserted, so the loop never leaves two rows for it.
        exec(U("delete from res_config where keyname='asweektype';"
               "insert into res_config(keyname,keyvalue) values('asweektype','%1');")
                 .arg(U(c.type)));
        // Needed after each change: the filter follows the loaded settings, and without the reload
        // it would still see the previous type.
        TSettings::Load();
        QString where, fields;
        BuildWeekdayFilter(where, fields);
        EXPECT_EQ(where, U(c.where));
        EXPECT_EQ(fields, U("id,name,short_name,active"));
    }
}

TEST_F(MutexRules, ObjectListsHaveTheKindsFields)
{
    TQMemTable a, b;
    PrepareMutexObjectDataset(MutexKind::TeacherPeriod, a, b);
    EXPECT_EQ(a.FieldNames().join(QLatin1Char(',')),
              U("checked,id,teacher_id,teacher_name,teacher_group_id,teacher_group_name"));
    EXPECT_EQ(b.FieldNames(), a.FieldNames());
    // Both tables are returned closed, so a caller has to open them before adding rows.
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    // The same tables are prepared again for another kind: the teacher fields are replaced, and
    // places have no group columns.
    PrepareMutexObjectDataset(MutexKind::PlaceWeekday, a, b);
    EXPECT_EQ(b.FieldNames().join(QLatin1Char(',')), U("checked,id,place_id,place_name"));
}

TEST_F(MutexRules, OneGroupOfFourNamesThreeWithoutEtc)
{
    const int id = newSlotRule({4001, 4002, 4003, 4004}, {}, false, 7);
    // The object list names all four, while the rule name stops after three and, without groups,
    // gives no sign that one is missing.
    EXPECT_EQ(header(id, "mutex_object_list"), U("<张一>|<王二>|<李三>|<赵四>"));
    EXPECT_EQ(header(id, "name"), U("<张一>|<王二>|<李三>"));
    // Mutex type, sequence, is_global, is_group and active, in that order.
    EXPECT_EQ(header(id, "mutex_type||','||sequence||','||is_global||','||is_group||','||active"),
              U("2001,7,0,0,1"));
    EXPECT_EQ(objects(id), U("0:4001 0:4002 0:4003 0:4004"));
}

TEST_F(MutexRules, TwoGroupsNameEtcOnlyAfterTheLargerGroup)
{
    const int id = newSlotRule({4001, 4002}, {4005}, true);
    // In a grouped rule the name adds 等等 to a group of two even though both members are shown; the
    // group with one member goes without it, and so does the full list.
    EXPECT_EQ(header(id, "name"), U("教师组1:<张一,王二等等>|教师组2:<钱'五>"));
    EXPECT_EQ(header(id, "mutex_object_list"), U("教师组1:<张一,王二>|教师组2:<钱'五>"));
    EXPECT_EQ(header(id, "is_group"), U("1"));
    // Grouped objects are stored under 1 and 2; 0 is left to rules without groups.
    EXPECT_EQ(objects(id), U("1:4001 1:4002 2:4005"));

    // Four in a group: three in the name, all in the list.
    TQMemTable a, b;
    teachers(a, {4001, 4002, 4003, 4004});
    teachers(b, {4005});
    QString name, list;
    ASSERT_TRUE(BuildMutexRuleTexts(MutexKind::TeacherSlot, a, b, true, name, list));
    // The limit of three names applies to each group separately, so group 2 is unaffected by the
    // cut in group 1.
    EXPECT_EQ(name, U("教师组1:<张一,王二,李三等等>|教师组2:<钱'五>"));
    EXPECT_EQ(list, U("教师组1:<张一,王二,李三,赵四>|教师组2:<钱'五>"));

    // Names are text: a "%" in them is never taken for a placeholder.
    teachers(a, {4001});
    teachers(b, {4002});
    // Edit works on the current record, so the cursor is first put on the only row.
    a.First();
    a.Edit();
    // Filling a template with one arg call after another would go wrong here: the %2 inside this
    // name would be replaced by the text meant for group 2.
    a.FieldByName(U("teacher_name"))->SetAsString(U("甲%2"));
    a.Post();
    b.First();
    b.Edit();
    b.FieldByName(U("teacher_name"))->SetAsString(U("乙%1"));
    b.Post();
    ASSERT_TRUE(BuildMutexRuleTexts(MutexKind::TeacherSlot, a, b, true, name, list));
    EXPECT_EQ(list, U("教师组1:<甲%2>|教师组2:<乙%1>"));
    QString msg;
    b.Edit();
    // Group 2 now has the id of group 1's teacher but still another name. The overlap is found by
    // id, and the message takes the name from the first group.
    b.FieldByName(U("teacher_id"))->SetAsInteger(4001);
    b.Post();
    // Returns true when an overlap was found, not when the groups are in order.
    EXPECT_TRUE(CheckMutexGroupOverlap(MutexKind::TeacherSlot, a, b, msg));
    EXPECT_EQ(msg, BulletLine(U("【甲%2】两组【教师】组不存同时存在")));
}

TEST_F(MutexRules, RefusedRulesAnswerTheirTextAndWriteNothing)
{
    // The cases cover no objects, a single object without groups, both groups empty, only the
    // second empty, and a teacher in both groups. Where both groups are empty, the second bullet
    // is part of the expected text because BulletLine is applied once to the whole.
    const struct {
        QList<int> g1, g2;
        bool isGroup;
        const char *msg;
    } cases[] = {
        {{}, {}, false, "请先导入互斥教师"},
        {{4001}, {}, false, "互斥教师至少二个，当前操作被取消"},
        {{}, {}, true, "请先导入教师组1\r\n● 请先导入教师组2"},
        {{4001}, {}, true, "请先导入教师组2"},
        {{4001, 4002}, {4003, 4002}, true, "【王二】两组【教师】组不存同时存在"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msg);
        TRemoteApi api;
        TQMemTable a, b;
        teachers(a, c.g1);
        teachers(b, c.g2);
        QString validation;
        // True means that the rule is refused and the text says why; the save routines below
        // return false for the same input with the same text.
        EXPECT_TRUE(ValidateMutexGroups(MutexKind::TeacherSlot, a, b, c.isGroup, validation));
        QString msg;
        EXPECT_FALSE(SaveMutexRule(api, MutexKind::TeacherSlot, a, b, 0, false, c.isGroup, true, msg));
        EXPECT_EQ(msg, BulletLine(U(c.msg)));
        EXPECT_EQ(msg, validation);
        TQMemTable days;
        // One weekday is chosen so that a missing weekday can't be the reason for the refusal.
        weekdays(days, {1});
        EXPECT_FALSE(
            SaveWeeklyMutexRule(api, MutexKind::TeacherWeekday, a, b, days, 0, false, c.isGroup, true, msg));
        EXPECT_EQ(msg, validation);
    }
    TRemoteApi api;
    TQMemTable a, b, days;
    // Two teachers are enough for a rule without groups, which leaves the empty weekday list as
    // the only thing to refuse.
    teachers(a, {4001, 4002});
    weekdays(days, {});
    QString msg;
    EXPECT_FALSE(SaveWeeklyMutexRule(api, MutexKind::TeacherWeekday, a, b, days, 0, false, false, true, msg));
    EXPECT_EQ(msg, BulletLine(U("请选择互斥工作日")));
    teachers(a, {});
    EXPECT_FALSE(SaveSectionMutexRule(api, MutexKind::TeacherPeriod, a, 0, true, msg));
    EXPECT_EQ(msg, BulletLine(U("请先导入互斥教师")));
    EXPECT_EQ(count(U("course_mutex")), 0);
    EXPECT_EQ(count(U("course_mutex_object")), 0);
    // Refusals are handed back in msg only; no routine here opens a window itself.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MutexRules, LayoutSwitchDeletesTheOtherLayoutsRows)
{
    const int id = newSlotRule({4001, 4002, 4003}, {}, false);
    // A second rule with two of the same teachers, to show that the deletes stay within the edited
    // rule.
    const int other = newSlotRule({4001, 4002}, {}, false);
    const QString otherBefore = objects(other);

    TRemoteApi api;
    // False with a CurrentId overwrites that rule; the new rules elsewhere come from an api on
    // which neither was set.
    api.SetEditMode(false);
    api.CurrentId = id;
    TQMemTable a, b;
    teachers(a, {4001});
    teachers(b, {4002, 4004});
    QString msg;
    // Three rows of group 0 turn into one of group 1 and two of group 2. Without deleting group 0,
    // teacher 4003 and second rows for 4001 and 4002 would remain.
    ASSERT_TRUE(SaveMutexRule(api, MutexKind::TeacherSlot, a, b, 0, true, true, true, msg));
    EXPECT_EQ(objects(id), U("1:4001 2:4002 2:4004"));
    EXPECT_EQ(header(id, "is_group||is_global"), U("11"));

    // Back to one group; dropped objects of that group go too.
    teachers(a, {4003, 4004, 4001});
    // The second table still holds 4002 and 4004, but without grouping it is ignored, and the
    // stored rows of groups 1 and 2 are removed.
    ASSERT_TRUE(SaveMutexRule(api, MutexKind::TeacherSlot, a, b, 0, false, false, true, msg));
    EXPECT_EQ(objects(id), U("0:4001 0:4003 0:4004"));
    teachers(a, {4004, 4001});
    ASSERT_TRUE(SaveMutexRule(api, MutexKind::TeacherSlot, a, b, 0, false, false, true, msg));
    // Within the same layout, an object missing from the new list is deleted as well, here 4003.
    EXPECT_EQ(objects(id), U("0:4001 0:4004"));
    EXPECT_EQ(objects(other), otherBefore);
    EXPECT_EQ(count(U("course_mutex")), 2);
}

TEST_F(MutexRules, WeekdayRuleWritesLinesAndDropsTheOnesTakenOut)
{
    TRemoteApi api;
    TQMemTable a, b, days;
    teachers(a, {4001, 4002});
    weekdays(days, {1, 3, 5});
    QString msg;
    // For weekday rules the first flag after the sequence goes to is_class, not to is_global. The
    // second table was never opened, which is accepted as long as the rule isn't grouped.
    ASSERT_TRUE(SaveWeeklyMutexRule(api, MutexKind::TeacherWeekday, a, b, days, 2, true, false, true, msg));
    const int id = lastRule();
    // The period list between the two slashes is empty, and the digits are is_class 1, is_global 0
    // and is_group 0.
    EXPECT_EQ(header(id, "weekly_list||'/'||section_list||'/'||is_class||is_global||is_group"),
              U("星期一,星期三,星期五//100"));
    EXPECT_EQ(weekdayLines(id), U("1,1,1,0,0 3,2,1,0,0 5,3,1,0,0"));

    api.SetEditMode(false);
    api.CurrentId = id;
    // Drops Monday and Wednesday, adds Tuesday and puts Friday first. Friday's line therefore
    // changes its sequence from 3 to 1, and the header text follows the order of choice as well.
    weekdays(days, {5, 2});
    teachers(b, {4003});
    ASSERT_TRUE(SaveWeeklyMutexRule(api, MutexKind::TeacherWeekday, a, b, days, 2, false, true, true, msg));
    EXPECT_EQ(weekdayLines(id), U("2,2,1,0,0 5,1,1,0,0"));
    EXPECT_EQ(objects(id), U("1:4001 1:4002 2:4003"));
    EXPECT_EQ(header(id, "weekly_list||is_class"), U("星期五,星期二0"));

    // Read back: groups split, weekdays listed.
    TQMemTable g1, g2, lines;
    ASSERT_TRUE(LoadWeeklyMutexObjects(api, g1, g2, lines, id, MutexKind::TeacherWeekday, true));
    EXPECT_EQ(g1.RecordCount(), 2);
    EXPECT_EQ(g2.RecordCount(), 1);
    EXPECT_EQ(lines.RecordCount(), 2);
    // The input tables had no group names, so this one was looked up through the teacher's group
    // when loading.
    EXPECT_EQ(g1.FieldByName(U("teacher_group_name"))->AsString(), U("语文组"));
}

TEST_F(MutexRules, PeriodRuleIsNeverGlobalNorGrouped)
{
    // The stored rule starts with both flags set and with objects in groups 0 and 1, so the save
    // has something to reset.
    exec(U(
        "insert into course_mutex(id,name,mutex_type,is_global,is_group) values(900,'x',2201,1,1);"
        "insert into course_mutex_object(order_id,group_index,teacher_id) values(900,0,4005),(900,1,4004);"));
    TRemoteApi api;
    api.SetEditMode(false);
    api.CurrentId = 900;
    TQMemTable a;
    // The repeated teacher appears twice in both texts and even brings the name to three entries
    // with 等等, but is stored as one object.
    teachers(a, {4001, 4002, 4002});
    QString msg;
    ASSERT_TRUE(SaveSectionMutexRule(api, MutexKind::TeacherPeriod, a, 4, true, msg));
    // This routine takes neither flag as an argument and writes 0 for both, whatever the stored
    // rule had.
    EXPECT_EQ(header(900, "is_global||','||is_group||','||sequence"), U("0,0,4"));
    EXPECT_EQ(header(900, "name||'/'||mutex_object_list"), U("张一;王二;王二等等/张一;王二;王二"));
    // The dropped group-0 object goes; rows of other groups are not this
    // routine's.
    EXPECT_EQ(objects(900), U("0:4001 0:4002 1:4004"));

    TRemoteApi fresh;
    teachers(a, {4003});
    ASSERT_TRUE(SaveSectionMutexRule(fresh, MutexKind::TeacherPeriod, a, 0, true, msg));
    // A single teacher is enough for a period rule, unlike the slot rules with their minimum of
    // two; the name then has no 等等.
    EXPECT_EQ(header(lastRule(), "name||is_global||is_group"), U("李三00"));
}

TEST_F(MutexRules, ListsLoadMergeAndDelete)
{
    // Created in the order b, a, c with sequences 2, 1, 2. The list is expected as a, b, c: by
    // sequence first, and with equal sequences the older rule first.
    const int b = newSlotRule({4001, 4002}, {}, false, 2);
    const int a = newSlotRule({4003}, {4004, 4001}, true, 1);
    const int c = newSlotRule({4004, 4005}, {}, false, 2);
    exec(U("insert into course_mutex_line(order_id,section_period_id,weekly_id,is_mutex) values(%1,201,1,1),"
           " (%2,202,2,1);")
             .arg(a)
             .arg(b));
    TRemoteApi api;
    TQMemTable list;
    ASSERT_TRUE(LoadMutexRuleList(api, list, MutexKind::TeacherSlot));
    ASSERT_EQ(list.RecordCount(), 3);
    EXPECT_EQ(list.RowValue(0, list.FieldIndex(U("id"))).toInt(), a);
    EXPECT_EQ(list.RowValue(1, list.FieldIndex(U("id"))).toInt(), b);
    EXPECT_EQ(list.RowValue(2, list.FieldIndex(U("id"))).toInt(), c);
    // The tick column that DeleteMutexRules reads must be in the loaded list.
    EXPECT_GE(list.FieldIndex(U("checked")), 0);
    TQMemTable none;
    ASSERT_TRUE(LoadMutexRuleList(api, none, MutexKind::PlaceSlot));
    // With no rule of the kind, loading succeeds but leaves the table closed, so callers have to
    // check Active before using rows.
    EXPECT_FALSE(none.Active());

    TQMemTable objectRows;
    ASSERT_TRUE(LoadMutexObjects(api, objectRows, a, MutexKind::TeacherSlot));
    QStringList groupNames;
    for (int i = 0; i < objectRows.RecordCount(); ++i)
        groupNames << objectRows.RowValue(i, objectRows.FieldIndex(U("group_index_name"))).toString();
    // One object in group 1 and two in group 2. A rule without groups gets the label 教师组内 instead,
    // as checked next.
    EXPECT_EQ(groupNames, (QStringList{U("教师组1"), U("教师组2"), U("教师组2")}));
    ASSERT_TRUE(LoadMutexObjects(api, objectRows, b, MutexKind::TeacherSlot));
    EXPECT_EQ(objectRows.RowValue(0, objectRows.FieldIndex(U("group_index_name"))).toString(), U("教师组内"));

    TQMemTable g1, g2;
    // Gives both tables their fields before the stored objects are split between them.
    PrepareMutexObjectDataset(MutexKind::TeacherSlot, g1, g2);
    ASSERT_TRUE(FilterMutexGroup(api, g1, g2, a, MutexKind::TeacherSlot, true));
    EXPECT_EQ(g1.RecordCount(), 1);
    EXPECT_EQ(g2.RecordCount(), 2);

    // Picked rows join without repeats; checked rows go.
    TQMemTable picked;
    // Group 1 holds only 4003, so of the three picked teachers two are added, and the order
    // becomes 4003, 4001, 4005.
    teachers(picked, {4001, 4003, 4005});
    MergePickedMutexObjects(MutexKind::TeacherSlot, picked, g1);
    ASSERT_EQ(g1.RecordCount(), 3);
    // SetRecNo counts from 1 and RowValue from 0: this ticks 4001, the second row, and after the
    // delete index 1 is 4005.
    g1.SetRecNo(2);
    g1.Edit();
    g1.FieldByName(U("checked"))->SetAsInteger(1);
    g1.Post();
    DeleteCheckedMutexObjects(MutexKind::TeacherSlot, g1);
    ASSERT_EQ(g1.RecordCount(), 2);
    EXPECT_EQ(g1.RowValue(1, g1.FieldIndex(U("teacher_name"))).toString(), U("钱'五"));

    // Checked rules go with their lines and objects; then the current one.
    list.SetRecNo(1);
    list.Edit();
    list.FieldByName(U("checked"))->SetAsInteger(1);
    list.Post();
    list.SetRecNo(2);
    list.Edit();
    list.FieldByName(U("checked"))->SetAsInteger(1);
    list.Post();
    ASSERT_TRUE(DeleteMutexRules(api, list));
    EXPECT_EQ(count(U("course_mutex")), 1);
    EXPECT_EQ(count(U("course_mutex_line")), 0);
    EXPECT_EQ(count(U("course_mutex_object"), U("order_id in (%1,%2)").arg(a).arg(b)), 0);
    // Loaded again so that the list holds only c and no ticks; the delete then falls back to the
    // current row.
    ASSERT_TRUE(LoadMutexRuleList(api, list, MutexKind::TeacherSlot));
    ASSERT_TRUE(DeleteMutexRules(api, list));
    EXPECT_EQ(count(U("course_mutex")), 0);
    EXPECT_EQ(count(U("course_mutex_object")), 0);
}

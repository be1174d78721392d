// Limit rule records on a template project: saving one rule with its
// objects and lines in one document, editing and copying, reading back for
// the editor, the check lists, deletes, and the workbook exchange.
#include "RuleWorkbookFixture.h"

#include "controls/CheckComBo.h"
#include "core/data/QField.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/rules/ClassManager.h"
#include "grids/rules/LimitRules.h"

namespace
{
// Decodes the UTF-8 bytes of a literal, so Chinese text in SQL, cells and expected values compares
// as the same QString.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Values of limit_type. The code also decides which id column an object row uses: 3001 fills
// teacher_id and 3003 fills class_hours_id, while 3002, used below as a bare number, stands for
// course_id.
const int Teachers = 3001, ClassHours = 3003;

// Adds the teachers and class courses that the rules refer to, and helpers that turn stored rows
// into strings joined by "|", so a whole rule can be compared in one expectation.
class LimitRules : public RuleWorkbookFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it sets up the project that addSchool and exec write to, and the
        // recorded windows that the import and export tests read.
        RuleWorkbookFixture::SetUp();
        addSchool(); // class 2001, courses 3001/3002, teachers 4001 张老师, 4002 李老师
        // The name with a quote and a percent sign checks that names survive SQL and text
        // building; the doubled quote is SQL's escape for one. The class's complete_name is the
        // first part of the text by which the import finds a class course, as in 初一1班-数学:李老师.
        exec(S("insert into course_teacher(id,name) values(4003,'王老师'),(4004,'O''Neil 100%');"
               "update school_class set complete_name='初一1班';"
               "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) values"
               "(6001,2001,'语文','张老师'),(6002,2001,'数学','李老师');"));
    }

    // Objects (teacher_id, course_id, class_hours_id, name) of teachers.
    static void teachers(TQMemTable &t, const QList<QPair<int, const char *>> &rows)
    {
        // Closing and redefining the fields first lets a table that was already open be filled
        // again with this layout.
        t.Close();
        t.SetFieldDefs({{S("teacher_id"), ftInteger, 0, false},
                        {S("course_id"), ftInteger, 0, false},
                        {S("class_hours_id"), ftInteger, 0, false},
                        {S("name"), ftWideString, 64, false}});
        t.Open();
        // The two unused id columns are set to 0, which is also what the saved object rows show,
        // as in "4001|0|0".
        for (const auto &r : rows)
            t.AppendRecord({r.first, 0, 0, S(r.second)});
    }
    // Weekday or period choices (id, name).
    static void choices(TQMemTable &t, const QList<QPair<int, const char *>> &rows)
    {
        t.Close();
        t.SetFieldDefs({{S("id"), ftInteger, 0, false}, {S("name"), ftWideString, 32, false}});
        t.Open();
        for (const auto &r : rows)
            t.AppendRecord({r.first, S(r.second)});
    }
    // Saves through the given api, whose edit mode and CurrentId decide between a new rule and an
    // overwrite. The counts are fixed at 3 per weekday and 1 per period, with the morning as
    // schedule period. The result is the highest rule id, so it names the saved rule only when
    // that rule is new.
    int save(TRemoteApi &api, const QList<QPair<int, const char *>> &who,
             const QList<QPair<int, const char *>> &days, const QList<QPair<int, const char *>> &periods,
             int code = Teachers)
    {
        TQMemTable o, w, p;
        teachers(o, who);
        choices(w, days);
        choices(p, periods);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and can't be
        // used in a function that returns int.
        EXPECT_TRUE(SaveCourseLimit(api, o, w, p, code, 3, 1, S("morning"), true));
        return value(S("select max(id) from course_limit")).toInt();
    }
    // Sorted by teacher, so the order in which the objects were chosen doesn't matter to the
    // comparison.
    QStringList objectsOf(int id)
    {
        return column(S("select teacher_id,course_id,class_hours_id from course_limit_object "
                        "where order_id=%1 order by teacher_id")
                          .arg(id));
    }
    // A line holds either a weekday or a period and 0 in the other column: "1|0|1|1" is Monday,
    // "0|201|1|1" is period 201. The last two values are is_limit and the sequence.
    QStringList linesOf(int id)
    {
        return column(S("select weekly_id,section_period_id,is_limit,sequence from course_limit_line "
                        "where order_id=%1 order by weekly_id,section_period_id")
                          .arg(id));
    }
    // Rules come in id order, which for newly added rules is the order they were saved in.
    QStringList headers()
    {
        return column(S("select limit_type,name,weekly_list,weekly_max_count,section_list,section_max_count,"
                        "schedule_period from course_limit order by id"));
    }
    // The import matches columns by these titles, so they have to be exact. The first one contains
    // the word for the kind of object, here teachers; other kinds need another first title.
    QStringList limitHeader() const
    {
        return {S("限制教师列表"), S("限制工作日"),   S("工作日最多节数"),
                S("限制节次"),     S("节次最多节数"), S("正课排课时段")};
    }
};

} // namespace

TEST_F(LimitRules, ListsJoinNamesOrSayAny)
{
    // None of these tables is opened here, and the period table is even passed as null: both count
    // as nothing chosen. Without objects the result is false, yet the weekday and period texts are
    // still set to 任意.
    TQMemTable o, w, p;
    QString names, weekly, section;
    EXPECT_FALSE(BuildLimitLists(&o, &w, nullptr, names, weekly, section));
    EXPECT_EQ(names, QString());
    EXPECT_EQ(weekly, S("任意"));
    EXPECT_EQ(section, S("任意"));
    teachers(o, {{4001, "A"}, {4002, "B"}});
    choices(w, {{1, "星期一"}, {3, "星期三"}});
    EXPECT_TRUE(BuildLimitLists(&o, &w, &p, names, weekly, section));
    // Object names are joined with " | " but weekdays with a plain comma; the import test feeds
    // the same two separators back in.
    EXPECT_EQ(names, S("A | B"));
    EXPECT_EQ(weekly, S("星期一,星期三"));
    EXPECT_EQ(section, S("任意"));

    // The variable is not reset between the calls, so the last check expects the answer for 3003
    // to survive a call with the unknown code 1.
    QString field = S("unchanged");
    GetLimitObjectField(3002, field);
    EXPECT_EQ(field, S("course_id"));
    GetLimitObjectField(3003, field);
    EXPECT_EQ(field, S("class_hours_id"));
    GetLimitObjectField(1, field);
    EXPECT_EQ(field, S("class_hours_id")); // the editors' numbers are not codes
}

TEST_F(LimitRules, SavingANewRuleWritesHeaderObjectsAndLinesOnce)
{
    TRemoteApi api;
    TQMemTable none;
    // A rule without objects is refused before anything is written, so no header row is left
    // behind.
    EXPECT_FALSE(SaveCourseLimit(api, none, none, none, Teachers, 1, 1, S("anyperiod"), true));
    EXPECT_EQ(count(S("course_limit")), 0);

    // Teacher 4001 is passed twice. The name text repeats it as "A | B | A", but only one object
    // row is stored for it.
    const int id =
        save(api, {{4001, "A"}, {4002, "B"}, {4001, "A"}}, {}, {{201, "上午第1节"}, {301, "下午第1节"}});
    EXPECT_EQ(headers(), QStringList{S("3001|A | B | A|任意|3|上午第1节,下午第1节|1|morning")});
    EXPECT_EQ(objectsOf(id), QStringList({S("4001|0|0"), S("4002|0|0")}));
    // With no weekday chosen there are just the two period lines, numbered 1 and 2 in the order
    // chosen.
    EXPECT_EQ(linesOf(id), QStringList({S("0|201|1|1"), S("0|301|1|2")}));
    // The four columns joined read "1000": active is 1, and the sequence and both consecutive
    // flags are 0.
    EXPECT_EQ(
        value(S("select active||sequence||lastAMfirstPMConsecutive||earlyFirstConsecutive from course_limit"))
            .toString(),
        S("1000"));
}

TEST_F(LimitRules, EditingDeletesWhatIsNoLongerChosenAndCopyingLeavesTheSource)
{
    // Edit mode and CurrentId are state of the api object, so each step uses its own and can't
    // inherit the previous step's target.
    TRemoteApi first;
    const int id =
        save(first, {{4001, "A"}, {4002, "B"}}, {{1, "星期一"}, {2, "星期二"}}, {{201, "上午第1节"}});
    TRemoteApi other;
    // A bystander that shares teacher 4002 and Monday with the first rule. If the deletes of an
    // edit were not limited to one order_id, its rows would vanish too.
    const int otherId = save(other, {{4002, "B"}}, {{1, "星期一"}}, {});

    // Unticking a teacher and every weekday.
    TRemoteApi edit;
    // False together with a CurrentId overwrites that rule; true, as in the copy below, inserts a
    // new one even though CurrentId is set.
    edit.SetEditMode(false);
    edit.CurrentId = id;
    // The return value is ignored, since the highest id now belongs to the other rule. The rule
    // goes from two objects and three lines to one object and one line.
    save(edit, {{4001, "A"}}, {}, {{201, "上午第1节"}});
    EXPECT_EQ(objectsOf(id), QStringList{S("4001|0|0")});
    EXPECT_EQ(linesOf(id), QStringList{S("0|201|1|1")});
    // The header text is rebuilt along with the lines: once no weekday is left, the list reads 任意
    // again.
    EXPECT_EQ(column(S("select weekly_list from course_limit where id=%1").arg(id)), QStringList{S("任意")});
    EXPECT_EQ(objectsOf(otherId), QStringList{S("4002|0|0")});
    EXPECT_EQ(linesOf(otherId), QStringList{S("1|0|1|1")});

    // A copy with other teachers is a new rule.
    TRemoteApi copy;
    // CurrentId still names the source here, so the checks on the source's objects and lines show
    // that the copy's different choice deleted nothing from it.
    copy.SetEditMode(true);
    copy.CurrentId = id;
    const int copyId = save(copy, {{4003, "C"}}, {{5, "星期五"}}, {});
    EXPECT_NE(copyId, id);
    EXPECT_EQ(objectsOf(id), QStringList{S("4001|0|0")});
    EXPECT_EQ(linesOf(id), QStringList{S("0|201|1|1")});
    EXPECT_EQ(objectsOf(copyId), QStringList{S("4003|0|0")});
    // The edited rule, the bystander and the copy; the edit itself added no header.
    EXPECT_EQ(count(S("course_limit")), 3);
}

TEST_F(LimitRules, LoadingARuleTicksTheTreeNodesOfItsObjectsByCode)
{
    TRemoteApi api;
    // Weekdays are given as 3 then 1, and the checks below expect 3 first: loading keeps the order
    // of choice, not the order of ids.
    const int id = save(api, {{4001, "A"}, {4002, "B"}, {4003, "C"}}, {{3, "星期三"}, {1, "星期一"}},
                        {{202, "上午第2节"}});
    TQMemTable noObjects, none;
    // An open table without rows is refused just like one that was never opened.
    teachers(noObjects, {});
    EXPECT_FALSE(SaveCourseLimit(api, noObjects, none, none, ClassHours, 1, 1, S("anyperiod"), true));
    // A class course rule with a single object, 6002, which only node 12 of the tree below
    // carries.
    exec(S("insert into course_limit(id,limit_type,name) values(9001,3003,'h');"
           "insert into course_limit_object(order_id,class_hours_id) values(9001,6002);"));

    // The editor's tree: node ids 11.. for 张老师 and 王老师; 李老师 is gone.
    TQMemTable tree;
    tree.SetFieldDefs({{S("id"), ftInteger, 0, false},
                       {S("teacher_id"), ftInteger, 0, false},
                       {S("class_hours_id"), ftInteger, 0, false}});
    tree.Open();
    // A node with 0 in both id columns. Stored objects also hold 0 in their unused columns, so
    // comparing any column but the one of the rule's code could tick it.
    tree.AppendRecord({10, 0, 0});
    tree.AppendRecord({11, 4001, 6001});
    tree.AppendRecord({12, 4003, 6002});
    TQMemTable weekdays, periods, nodes;
    // The last table receives one row per tree node that matches an object. The rule has three
    // teachers but 4002 has no node, so two node ids come back.
    ASSERT_TRUE(LoadCourseLimit(api, tree, weekdays, periods, nodes, id, Teachers));
    QStringList got;
    for (int i = 0; i < nodes.RecordCount(); ++i)
        got << nodes.RowValue(i, 0).toString();
    EXPECT_EQ(got, QStringList({S("11"), S("12")}));
    ASSERT_EQ(weekdays.RecordCount(), 2);
    EXPECT_EQ(weekdays.RowValue(0, weekdays.FieldIndex(S("id"))).toInt(), 3);
    EXPECT_EQ(weekdays.RowValue(0, weekdays.FieldIndex(S("name"))).toString(), S("星期三"));
    ASSERT_EQ(periods.RecordCount(), 1);
    EXPECT_EQ(periods.RowValue(0, periods.FieldIndex(S("id"))).toInt(), 202);

    // The code selects the rows and the column; the editors' 1 reads nothing.
    ASSERT_TRUE(LoadCourseLimit(api, tree, weekdays, periods, nodes, 9001, ClassHours));
    ASSERT_EQ(nodes.RecordCount(), 1);
    EXPECT_EQ(nodes.RowValue(0, 0).toInt(), 12);
    // A code that matches nothing still succeeds, and it empties the node table, which held one
    // row from the call before.
    ASSERT_TRUE(LoadCourseLimit(api, tree, weekdays, periods, nodes, id, 1));
    EXPECT_EQ(nodes.RecordCount(), 0);
    EXPECT_EQ(weekdays.RecordCount(), 0);
}

TEST_F(LimitRules, CheckListsMoveBetweenPickerAndRows)
{
    TQMemTable source;
    choices(source, {{1, "星期一"}, {2, "星期二"}, {3, "星期三"}});
    TCheckComBo picker;
    // Item 0 is the entry for all weekdays and has no row in source, so source row 0 corresponds
    // to picker item 1.
    picker.SetItems({S("全部"), S("星期一"), S("星期二"), S("星期三")});

    TQMemTable rows;
    choices(rows, {{3, "星期三"}, {1, "星期一"}, {99, "?"}});
    // Ticked beforehand to show that the call replaces the ticks: Tuesday is not among the rows
    // and must end up unticked. The row with id 99 has no counterpart in source and is ignored.
    picker.SetChecked(2, true);
    CheckPickerItemsFromDataset(rows, source, picker);
    EXPECT_EQ(QList<bool>({picker.IsChecked(1), picker.IsChecked(2), picker.IsChecked(3)}),
              QList<bool>({true, false, true}));

    TQMemTable dest;
    // The copy takes over the field layout of source and its row order, so although the rows above
    // listed 3 before 1, Wednesday is the second row here.
    CopyCheckedPickerItems(dest, source, picker);
    EXPECT_EQ(dest.FieldNames(), source.FieldNames());
    ASSERT_EQ(dest.RecordCount(), 2);
    EXPECT_EQ(dest.RowValue(1, dest.FieldIndex(S("name"))).toString(), S("星期三"));

    // Every weekday ticked: one line each and every name in the list.
    picker.SetAllChecked(true);
    CopyCheckedPickerItems(dest, source, picker);
    // Three rows rather than four, since the entry for all weekdays has no source row to copy.
    ASSERT_EQ(dest.RecordCount(), 3);
    TQMemTable o, none;
    teachers(o, {{4001, "A"}});
    TRemoteApi api;
    // Choosing every weekday is not the same as choosing none: the text names all three instead of
    // 任意, and a line is stored for each.
    ASSERT_TRUE(SaveCourseLimit(api, o, dest, none, Teachers, 2, 0, S("anyperiod"), true));
    EXPECT_EQ(column(S("select weekly_list from course_limit")), QStringList{S("星期一,星期二,星期三")});
    EXPECT_EQ(count(S("course_limit_line")), 3);

    // A closed row set leaves the ticks.
    TQMemTable closed;
    // The table was never opened. All items are still ticked from the step above, so item 2 shows
    // whether the call touched them.
    CheckPickerItemsFromDataset(closed, source, picker);
    EXPECT_TRUE(picker.IsChecked(2));
}

TEST_F(LimitRules, DeletesTickedOrCurrentRulesOrEveryRuleOfEveryKind)
{
    TRemoteApi api;
    // Three teacher rules, each with one object and one weekday line, so a delete can be checked
    // in all three tables.
    const int a = save(api, {{4001, "A"}}, {{1, "星期一"}}, {});
    const int b = save(api, {{4002, "B"}}, {{2, "星期二"}}, {});
    const int c = save(api, {{4003, "C"}}, {{3, "星期三"}}, {});
    TQMemTable h;
    teachers(h, {});
    h.Close();
    // This layout has only the class course id and the name: the object table needs just the id
    // column of the rule's own kind.
    h.SetFieldDefs({{S("class_hours_id"), ftInteger, 0, false}, {S("name"), ftWideString, 64, false}});
    h.Open();
    h.AppendRecord({6001, S("x")});
    TQMemTable none;
    ASSERT_TRUE(SaveCourseLimit(api, h, none, none, ClassHours, 1, 0, S("anyperiod"), true));

    TQMemTable list;
    list.SetFieldDefs({{S("id"), ftInteger, 0, false}, {S("checked"), ftInteger, 0, false}});
    EXPECT_FALSE(DeleteCourseLimits(api, list, false)); // closed
    list.Open();
    EXPECT_FALSE(DeleteCourseLimits(api, list, false)); // empty
    // Only teacher rules are listed; the class course rule is left out on purpose of the last
    // step, which must reach it anyway.
    list.AppendRecord({a, 0});
    list.AppendRecord({b, 1});
    list.AppendRecord({c, 0});
    // Ticks take precedence over the current row: only b goes, with its object and line, and a, c
    // and the class course rule remain.
    ASSERT_TRUE(DeleteCourseLimits(api, list, false));
    EXPECT_EQ(count(S("course_limit"), S("id=%1").arg(b)), 0);
    EXPECT_EQ(count(S("course_limit_object"), S("order_id=%1").arg(b)), 0);
    EXPECT_EQ(count(S("course_limit_line"), S("order_id=%1").arg(b)), 0);
    EXPECT_EQ(count(S("course_limit")), 3);

    list.SetRecNo(2); // nothing ticked: the current row
    list.Edit();
    list.FieldByName(S("checked"))->SetAsInteger(0);
    list.Post();
    // Record numbers count from 1, so this makes c, the third row appended, the current one.
    list.SetRecNo(3);
    ASSERT_TRUE(DeleteCourseLimits(api, list, false));
    EXPECT_EQ(count(S("course_limit"), S("id=%1").arg(c)), 0);
    EXPECT_EQ(count(S("course_limit"), S("id=%1").arg(a)), 1);

    // With true the list no longer matters: a and the unlisted class course rule go as well.
    // Counts can't be negative, so a sum of 0 means that all three tables are empty.
    ASSERT_TRUE(DeleteCourseLimits(api, list, true));
    EXPECT_EQ(count(S("course_limit")) + count(S("course_limit_object")) + count(S("course_limit_line")), 0);
}

TEST_F(LimitRules, StoredTeacherAndClassCourseRulesBindTheScheduler)
{
    TRemoteApi api;
    // Stored with the fixed counts of save: at most 3 on Tuesday, 1 in period 201, in the morning.
    // The caps read back below are these numbers.
    save(api, {{4001, "A"}}, {{2, "星期二"}}, {{201, "上午第1节"}});
    TQMemTable h, w, none;
    h.SetFieldDefs({{S("class_hours_id"), ftInteger, 0, false}, {S("name"), ftWideString, 64, false}});
    h.Open();
    h.AppendRecord({6002, S("x")});
    choices(w, {{4, "星期四"}});
    ASSERT_TRUE(SaveCourseLimit(api, h, w, none, ClassHours, 2, 0, S("afternoon"), true));

    engine::TClassManager store;
    // The first three conditions let every row through; the last one restricts by schedule_type.
    ASSERT_TRUE(LoadScheduleData(store, S("1 = 1"), S("1 = 1"), S("1 = 1"), S("schedule_type = 1")));
    // Caps are keyed by the rule's code and the object's id, so a teacher and a class course with
    // equal ids would not share a cap.
    const engine::TLimitKey teacher{3001, 4001}, hours{3003, 6002};
    // The second index is the weekday: 2 for Tuesday here, 4 for Thursday in the class course
    // rule.
    EXPECT_EQ(store.LimitDayCaps[teacher][2], 3);
    const auto &periodCaps = store.LimitPeriodCaps[teacher];
    ASSERT_EQ(periodCaps.size(), 1u); // the first morning period
    EXPECT_EQ(periodCaps.begin()->second, 1);
    EXPECT_EQ(store.LimitDayCaps[hours][4], 2);
    // One variable serves both look-ups; as the expected values differ, a second call that left it
    // alone would be noticed.
    engine::TPeriodType part{};
    ASSERT_TRUE(store.TryGetLimitPeriodType(3001, 4001, part));
    EXPECT_EQ(part, engine::ptMorning);
    ASSERT_TRUE(store.TryGetLimitPeriodType(3003, 6002, part));
    EXPECT_EQ(part, engine::ptAfternoon);
}

TEST_F(LimitRules, ImportWritesUsableRowsOnceAndListsTheRest)
{
    // Messages count data rows without the header. Row 1 is good, row 2 has no known teacher, row
    // 3 is partly known, row 4 equals row 1 once blanks are trimmed and 上午 is read as morning, row
    // 5 has an unknown schedule period, and row 6 has the special characters.
    const QString file =
        writeBook(S("limits.xlsx"),
                  {limitHeader(),
                   {S("张老师 | 李老师"), S("星期一, 星期三"), S("2"), S("上午第1节"), S("1"), S("上午")},
                   {S("没这人"), S("星期一"), S("2"), S("任意"), S("1"), S("上午")},
                   {S("王老师|没这人"), S("星期二,周八"), S("3"), S("任意"), S("0"), S("晚上")},
                   {S(" 张老师 | 李老师 "), S("星期一,星期三"), S("5"), S("上午第1节"), S("1"), S("morning")},
                   {S("王老师"), S("任意"), S("1"), S("任意"), S("1"), S("明天")},
                   {S("O'Neil 100%"), S("星期五"), S("1"), S("任意"), S("0"), S("anyperiod")}});
    TRemoteApi api;
    // The lambda opens the modal dialog and blocks there; the step that importFile queued
    // beforehand loads the file and presses OK from within that dialog's event loop.
    ASSERT_TRUE(importFile(file, [&] { return ImportCourseLimits(api, S("教师"), Teachers); }));
    // Row 3 keeps what could be resolved, 王老师 and Tuesday. Row 4 differs from row 1 in its weekday
    // count, 5 against 2, but still counts as a repeat, and the first row's 2 stays.
    EXPECT_EQ(headers(), QStringList({S("3001|张老师 | 李老师|星期一,星期三|2|上午第1节|1|morning"),
                                      S("3001|王老师|星期二|3|任意|0|evening"),
                                      S("3001|O'Neil 100%|星期五|1|任意|0|anyperiod")}));
    const int first = value(S("select min(id) from course_limit")).toInt();
    EXPECT_EQ(objectsOf(first), QStringList({S("4001|0|0"), S("4002|0|0")}));
    EXPECT_EQ(linesOf(first), QStringList({S("0|201|1|1"), S("1|0|1|1"), S("3|0|1|1")}));
    // All remarks are gathered into a single text window, one per line in row order, instead of
    // one window per row.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), QStringList({S("第2行：找不到教师【没这人】，未导入"),
                                          S("第3行：找不到【没这人】【周八】，已略过"), S("第4行：重复"),
                                          S("第5行：正课排课时段【明天】无法识别，未导入")})
                                 .join(QLatin1Char('\n')));

    // The same file again: the stored rules are written over, none added.
    texts.clear();
    // A value that the file doesn't contain, so the 2 read at the end can only come from the
    // second import.
    exec(S("update course_limit set weekly_max_count=9"));
    ASSERT_TRUE(importFile(file, [&] { return ImportCourseLimits(api, S("教师"), Teachers); }));
    EXPECT_EQ(count(S("course_limit")), 3);
    // Two objects for the first rule and one for each of the others make 4. The lines are 3 for
    // the first rule (one period, two weekdays) plus one weekday each, 5 in all.
    EXPECT_EQ(count(S("course_limit_object")), 4);
    EXPECT_EQ(count(S("course_limit_line")), 5);
    EXPECT_EQ(value(S("select weekly_max_count from course_limit where id=%1").arg(first)).toInt(), 2);
}

TEST_F(LimitRules, ImportOfClassCoursesAndOfKindsWithoutLookupAndUnusableFiles)
{
    // Same columns as for teachers except the first title, which names class courses.
    const QStringList header{S("限制班级课程列表"), S("限制工作日"),   S("工作日最多节数"),
                             S("限制节次"),         S("节次最多节数"), S("正课排课时段")};
    // A class course is written as the class's complete name, a dash, the course, a colon and the
    // teacher. These parts together lead to row 6002.
    const QString hours =
        writeBook(S("hours.xlsx"),
                  {header, {S("初一1班-数学:李老师"), S("星期四"), S("2"), S("任意"), S("0"), S("下午")}});
    TRemoteApi api;
    ASSERT_TRUE(importFile(hours, [&] { return ImportCourseLimits(api, S("班级课程"), ClassHours); }));
    EXPECT_EQ(headers(), QStringList{S("3003|初一1班-数学:李老师|星期四|2|任意|0|afternoon")});
    EXPECT_EQ(objectsOf(value(S("select id from course_limit")).toInt()), QStringList{S("0|0|6002")});
    EXPECT_TRUE(texts.isEmpty());

    // Courses have no look-up; a file of only unusable rows writes nothing.
    const QString courses = writeBook(
        S("courses.xlsx"), {{S("限制课程列表"), header[1], header[2], header[3], header[4], header[5]},
                            {S("语文"), S("星期一"), S("1"), S("任意"), S("0"), S("上午")}});
    // The result is false when no row could be imported, and the reason is given in the text
    // window; the one rule still counted below is the class course rule from before.
    EXPECT_FALSE(importFile(courses, [&] { return ImportCourseLimits(api, S("课程"), 3002); }));
    EXPECT_EQ(texts, QStringList{S("第1行：找不到课程【语文】，未导入")});
    EXPECT_EQ(count(S("course_limit")), 1);
    EXPECT_FALSE(boxes.contains(S("没有添加数据")));
}

TEST_F(LimitRules, ExportWritesTheListOrSaysThereIsNothing)
{
    TRemoteApi api;
    TQMemTable list;
    // Called without exportTo, so nobody would confirm a dialog: with a list that was never
    // opened, the export has to stop at the message.
    ExportCourseLimits(api, list, S("教师"), Teachers);
    EXPECT_EQ(boxes, QStringList{S("选择先导出数据")});

    // Real teacher names this time, because the import at the end must find the teachers by the
    // names in the exported file.
    save(api, {{4001, "张老师"}, {4002, "李老师"}}, {{1, "星期一"}}, {});
    // Query conditions are kept in the api, so they are cleared before a new model, filter and
    // field list are set.
    api.ClearQuery();
    api.AddQueryWhere(S("limit_type = 3001"));
    api.AddQueryModel(S("course.limit"));
    api.AddQueryFields(
        S("id,name,weekly_list,weekly_max_count,section_list,section_max_count,schedule_period"));
    QString msg;
    ASSERT_TRUE(api.Query({&list}, msg));
    const QString file = dir.filePath(S("out.xlsx"));
    boxes.clear();
    // One row: the "only the current record?" question is answered OK.
    exportTo(file, [&] { ExportCourseLimits(api, list, S("教师"), Teachers); });
    const QStringList book = readBook(file);
    ASSERT_GE(book.size(), 2);
    // Compares the start of the row only, up to the period count; the schedule period after it is
    // covered by the import below.
    EXPECT_TRUE(book.last().startsWith(S("张老师 | 李老师|星期一|3|任意|1|"))) << book.last().toStdString();

    // The workbook imports back as the same rule.
    exec(S("delete from course_limit_line; delete from course_limit_object; delete from course_limit;"));
    // The rules were deleted first, so the header found afterwards comes from the workbook and not
    // from an overwritten rule.
    ASSERT_TRUE(importFile(file, [&] { return ImportCourseLimits(api, S("教师"), Teachers); }));
    EXPECT_EQ(headers(), QStringList{S("3001|张老师 | 李老师|星期一|3|任意|1|morning")});
}

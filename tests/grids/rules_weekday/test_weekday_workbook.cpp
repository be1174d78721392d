// Weekday exclusion rules to and from workbooks on a template project: the
// row forms, the names looked up, one document for the file, the rows left
// out listed, and a round trip that keeps every object.
#include "grids/rules_limits/RuleWorkbookFixture.h"

#include "core/data/QField.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexRules.h"
#include "grids/rules/WeekdayMutexWorkbook.h"

namespace
{
// Runs the weekday rule import and export against real workbook files and compares what they leave
// in the database, the output file and the captured messages. Each test seeds teachers through the
// fixture, writes a workbook or inserts rules by SQL, then calls the import or export and reads
// the tables back as joined text. A rule is spread over course_mutex, its members in
// course_mutex_object and its weekdays in course_mutex_line, so the helpers read the three
// separately. Exports work from a list that LoadMutexRuleList must fill first.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class WeekdayWorkbook : public RuleWorkbookFixture
{
protected:
    void SetUp() override
    {
        RuleWorkbookFixture::SetUp();
        // 4006 is stored with a leading space and 4007 with a quote and a percent sign, so a
        // lookup that trims names or builds careless SQL or format strings fails here.
        exec(S("insert into course_teacher(id,name) values(4001,'甲'),(4002,'乙'),(4003,'丙'),(4004,'丁'),"
               "(4005,'戊'),(4006,' 己'),(4007,'O''Neil 100%');"));
    }
    // Data rows must follow this column order. The third column ends up in is_class: 是 gives 1, 否
    // or a blank cell gives 0.
    const QStringList header{S("互斥教师列表"), S("互斥工作日"), S("是否班内")};

    bool import(const QString &file)
    {
        TRemoteApi api;
        return importFile(file, [&] { return ImportWeeklyMutexRules(api, MutexKind::TeacherWeekday); });
    }
    // Fields come back joined by "|", which object lists also contain, so an expected string has
    // more parts than columns: <甲>|<乙>|<甲>|<乙>|… is the name followed by the list.
    QStringList rules()
    {
        return column(S("select name,mutex_object_list,weekly_list,mutex_type,sequence,is_global,is_group,"
                        "is_class,active from course_mutex order by id"));
    }
    // group_index is 0 for the members of a plain rule, and 1 or 2 for those of a two-group rule.
    QStringList objectsOf(int id)
    {
        return column(S("select group_index,teacher_id from course_mutex_object where order_id=%1 "
                        "order by group_index,teacher_id")
                          .arg(id));
    }
    QStringList linesOf(int id)
    {
        return column(
            S("select group_index,section_period_id,weekly_id,is_mutex,sequence from course_mutex_line "
              "where order_id=%1 order by weekly_id")
                .arg(id));
    }
    int firstId() { return value(S("select min(id) from course_mutex")).toInt(); }
};

} // namespace

TEST_F(WeekdayWorkbook, RowsOfBothFormsBecomeRulesAndTheRestIsListed)
{
    // Row 1 collapses its repeated teacher and weekday. Row 3 then counts as a duplicate of it
    // although its weekday differs, because the object list alone decides. Row 4 is left with one
    // known teacher, row 6 with no weekday, and row 7 has 乙 in both groups. Row 5 loses only its
    // unknown weekday and is still imported.
    const QString file =
        writeBook(S("w.xlsx"), {header,
                                {S("<甲>|<乙>|<甲>"), S(" 星期一 , 星期三,星期一"), S(" 是 ")},
                                {S("教师组1:<甲,乙>|教师组2:<丙>"), S("星期二"), S("否")},
                                {S("<甲>|<乙>|<甲>"), S("星期五"), S("是")},
                                {S("<丁>|<没这人>"), S("星期一"), S("是")},
                                {S("<丁>|< 己>|<O'Neil 100%>"), S("星期一,星期八"), S("")},
                                {S("<丁>|<戊>"), S("周末"), S("是")},
                                {S("教师组1:<甲,乙>|教师组2:<乙>"), S("星期二"), S("否")}});
    ASSERT_TRUE(import(file));
    // The sequence is the row's number in the file, header not counted, rather than a running
    // count of rules: the third rule stored comes from row 5 and carries 5.
    EXPECT_EQ(
        rules(),
        QStringList({S("<甲>|<乙>|<甲>|<乙>|星期一,星期三|2301|1|0|0|1|1"),
                     S("教师组1:<甲,乙等等>|教师组2:<丙>|教师组1:<甲,乙>|教师组2:<丙>|星期二|2301|2|0|1|0|1"),
                     S("<丁>|< 己>|<O'Neil 100%>|<丁>|< 己>|<O'Neil 100%>|星期一|2301|5|0|0|0|1")}));
    const int one = firstId();
    EXPECT_EQ(objectsOf(one), QStringList({S("0|4001"), S("0|4002")}));
    // 星期一,星期三 becomes weekly_id 1 and 3, with the sequence counting the days kept: 1, then 2.
    EXPECT_EQ(linesOf(one), QStringList({S("0|0|1|1|1"), S("0|0|3|1|2")}));
    const int two = value(S("select id from course_mutex where is_group=1")).toInt();
    EXPECT_EQ(objectsOf(two), QStringList({S("1|4001"), S("1|4002"), S("2|4003")}));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(
        texts.first().split(QLatin1Char('\n')),
        QStringList({S("第3行：重复"), S("第4行：找不到【没这人】；互斥教师至少二个，当前操作被取消，未导入"),
                     S("第5行：找不到【星期八】，已略过"), S("第6行：找不到【周末】；没有互斥工作日，未导入"),
                     S("第7行：【乙】两组【教师】组不存同时存在，未导入")}));
}

TEST_F(WeekdayWorkbook, ObjectNamesAreExactAndAFileWithoutUsableRowsWritesNothing)
{
    // Spaces inside the brackets belong to the name, so "< 甲>" does not find 甲. The second row has
    // no brackets, so no name is read from it and none is reported as unknown.
    const QString file =
        writeBook(S("bad.xlsx"),
                  {header, {S("< 甲>|<乙 >"), S("星期一"), S("是")}, {S("甲|乙"), S("星期一"), S("是")}});
    EXPECT_FALSE(import(file));
    EXPECT_EQ(count(S("course_mutex")), 0);
    EXPECT_EQ(texts, QStringList{S("第1行：找不到【 甲】【乙 】；请先导入互斥教师，未导入\n"
                                   "第2行：请先导入互斥教师，未导入")});
    EXPECT_FALSE(boxes.contains(S("没有添加数据")));
}

TEST_F(WeekdayWorkbook, AStoredRuleWithTheSameObjectListIsWrittenOver)
{
    // Rule 900 carries a trailing space in its list, a third member and 星期一, none of which are in
    // the workbook. Rule 901 has the same list under type 2302, so it must not be taken for a
    // match.
    exec(S(
        "insert into course_mutex(id,name,mutex_object_list,mutex_type,weekly_list,is_class) "
        "values(900,'<甲>|<乙>','<甲>|<乙> ',2301,'星期一,星期二',1);"
        "insert into course_mutex_object(order_id,group_index,teacher_id) values(900,0,4001),(900,0,4002),"
        "(900,0,4005);"
        "insert into course_mutex_line(order_id,weekly_id,is_mutex,sequence) values(900,1,1,1),(900,2,1,2);"
        "insert into course_mutex(id,name,mutex_object_list,mutex_type) values(901,'x','<甲>|<乙>',2302);"));
    ASSERT_TRUE(import(writeBook(S("again.xlsx"), {header, {S("<甲>|<乙>"), S("星期二,星期四"), S("否")}})));
    EXPECT_EQ(count(S("course_mutex")), 2);
    EXPECT_EQ(column(S("select weekly_list,is_class from course_mutex where id=900")),
              QStringList{S("星期二,星期四|0")});
    // Members are replaced, not merged: 4005 is gone. The weekdays likewise lose 1 and are
    // numbered afresh from 1.
    EXPECT_EQ(objectsOf(900), QStringList({S("0|4001"), S("0|4002")}));
    EXPECT_EQ(linesOf(900), QStringList({S("0|0|2|1|1"), S("0|0|4|1|2")}));
    EXPECT_EQ(count(S("course_mutex_object"), S("order_id=901")), 0);
}

TEST_F(WeekdayWorkbook, ExportThenImportKeepsEveryObjectAndAddsNoRule)
{
    TRemoteApi api;
    TQMemTable list;
    ExportWeeklyMutexRules(api, list, S("教师"), MutexKind::TeacherWeekday);
    EXPECT_EQ(boxes, QStringList{S("选择先导出数据")});

    ASSERT_TRUE(import(
        writeBook(S("five.xlsx"), {header,
                                   {S("<甲>|<乙>|<丙>|<丁>|<戊>"), S("星期一"), S("是")},
                                   {S("教师组1:<甲,乙,丙>|教师组2:<丁,戊>"), S("星期二,星期三"), S("否")}})));
    // The export takes its rows from this list, so it has to be loaded after the import.
    ASSERT_TRUE(LoadMutexRuleList(api, list, MutexKind::TeacherWeekday));
    ASSERT_EQ(list.RecordCount(), 2);
    const QString out = dir.filePath(S("out.xlsx"));
    exportTo(out, [&] { ExportWeeklyMutexRules(api, list, S("教师"), MutexKind::TeacherWeekday); });
    EXPECT_EQ(readBook(out).mid(readBook(out).size() - 2),
              QStringList({S("<甲>|<乙>|<丙>|<丁>|<戊>|星期一|是"),
                           S("教师组1:<甲,乙,丙>|教师组2:<丁,戊>|星期二,星期三|否")}));

    const QStringList before = rules();
    // rules() leaves out the ids; order_id here also catches a second import that deletes the
    // rules and creates them again under new ids.
    const QStringList objectsBefore =
        column(S("select order_id,group_index,teacher_id from course_mutex_object "
                 "order by order_id,group_index,teacher_id"));
    ASSERT_EQ(objectsBefore.size(), 10);
    // Drops messages from the first import, so the final check speaks for the second one alone.
    texts.clear();
    ASSERT_TRUE(import(out));
    EXPECT_EQ(rules(), before);
    EXPECT_EQ(column(S("select order_id,group_index,teacher_id from course_mutex_object "
                       "order by order_id,group_index,teacher_id")),
              objectsBefore);
    EXPECT_TRUE(texts.isEmpty());
}

// Several two-group rules in one export: each cell lists its own rule's
// members, group by group in the order they were stored, once each, with
// "," and "\" escaped only where a name holds one; the rows follow the list.
TEST_F(WeekdayWorkbook, TwoGroupCellsListEachRulesOwnMembersInStoredOrder)
{
    // The stored list texts differ from the member rows on purpose: 910 names 甲,乙等 but holds 4013
    // and 4002 in group 1. A cell copied from mutex_object_list would therefore show.
    exec(S("insert into course_teacher(id,name) values(4011,'王,小明'),(4012,'路径\\'),(4013,'甲,乙');"
           "insert into course_mutex(id,name,mutex_object_list,mutex_type,weekly_list,is_class,is_group,"
           "sequence) values"
           " (910,'a','教师组1:<甲,乙等>|教师组2:<丙>',2301,'星期一',0,1,3),"
           " (911,'b','教师组1:<戊,丁>|教师组2:<甲>',2301,'星期二',1,1,1),"
           " (912,'c','教师组1:<O''Neil 100%,甲>|教师组2:<路径\\>',2301,'星期三',0,1,2);"
           // stored out of id order, one member twice, one row outside both groups
           "insert into course_mutex_object(order_id,group_index,teacher_id) values"
           " (910,1,4013),(912,2,4012),(910,2,4003),(911,1,4005),(910,1,4002),(912,1,4007),"
           " (910,2,4011),(911,2,4001),(910,1,4013),(911,1,4004),(912,1,4001),(910,0,4006);"));
    TRemoteApi api;
    TQMemTable list;
    ASSERT_TRUE(LoadMutexRuleList(api, list, MutexKind::TeacherWeekday));
    const QString out = dir.filePath(S("groups.xlsx"));
    exportTo(out, [&] { ExportWeeklyMutexRules(api, list, S("教师"), MutexKind::TeacherWeekday); });
    const QStringList rows = readBook(out);
    ASSERT_GE(rows.size(), 3);
    // Sequences 1, 2, 3 put 911 before 912 and 910. In 910, the name 甲,乙 is written 甲\,乙 and the
    // separate teacher 乙 follows unescaped; 4006, in group 0, appears nowhere.
    EXPECT_EQ(rows.mid(rows.size() - 3),
              QStringList({S("教师组1:<戊,丁>|教师组2:<甲>|星期二|是"),
                           S("教师组1:<O'Neil 100%,甲>|教师组2:<路径\\\\>|星期三|否"),
                           S("教师组1:<甲\\,乙,乙>|教师组2:<丙,王\\,小明>|星期一|否")}));
}

// Without the members of its two-group rules the export could not escape a
// name holding ",", and the file would import back other objects: it stops
// with the read's error instead of offering the file.
TEST_F(WeekdayWorkbook, ExportStopsWhenTheTwoGroupMembersCannotBeRead)
{
    exec(S("insert into course_mutex(id,name,mutex_object_list,mutex_type,weekly_list,is_class,is_group,"
           "sequence) values (910,'a','教师组1:<甲>|教师组2:<丙>',2301,'星期一',0,1,1);"
           "insert into course_mutex_object(order_id,group_index,teacher_id) values "
           "(910,1,4001),(910,2,4003);"));
    TRemoteApi api;
    TQMemTable list;
    ASSERT_TRUE(LoadMutexRuleList(api, list, MutexKind::TeacherWeekday));
    // Dropped only after the list is loaded, so the failure falls on the export's own read of the
    // members.
    exec(S("drop table course_mutex_object;"));
    bool offered = false;
    QObject scope; // the check goes with the test when no dialog opened
    // A modal dialog would block the export call. The timer fires inside the dialog's event loop,
    // notes that it opened and closes it, so a wrong result fails the test instead of hanging it.
    QTimer::singleShot(0, &scope, [&] {
        if (auto *dlg = qobject_cast<TfrmExportXLS *>(QApplication::activeModalWidget())) {
            offered = true;
            dlg->reject();
        }
    });
    ExportWeeklyMutexRules(api, list, S("教师"), MutexKind::TeacherWeekday);
    EXPECT_FALSE(offered);
    EXPECT_FALSE(boxes.isEmpty() && texts.isEmpty()); // the read's error was told
}

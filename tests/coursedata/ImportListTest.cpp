// The list-layout plan import against a real project file.
#include "CourseDataFixture.h"
#include "core/audit/WeekGate.h"
#include "core/model/SysID.h"

#include <algorithm>

namespace
{

QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

// dept, grade, class, class teacher, course, teacher, group, weekly, blocks,
// block size, ... place, place capacity, sequence
QStringList row(const char *cls, const char *course, const char *teacher, const char *group,
                const char *weekly = "5", const char *place = "", const char *classTeacher = "")
{
    // Tests change single cells by index, counted from 0: 1 is the grade, 5 the teacher, 7 the
    // weekly hours, 8 the block count and 17 the place. Department, grade, block count 1, block
    // size 2 and place capacity 2 are the same for each row made here, and the capacity is given
    // even when the place is empty.
    return {Q("高中部"), Q("高一"), Q(cls), Q(classTeacher), Q(course), Q(teacher), Q(group),
            Q(weekly),   Q("1"),    Q("2"), Q(""),           Q(""),     Q(""),      Q(""),
            Q(""),       Q(""),     Q(""),  Q(place),        Q("2"),    Q("")};
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ImportListTest : public CourseDataFixture
{
};

TEST_F(ImportListTest, CreatesEveryRecordAndThePlanWithItsStagesInOrder)
{
    // The second row names 张三 without a group. That is accepted because the first row gives one
    // for the same teacher.
    const Run run = importList({row("1班", "语文&数学", "张三&李四", "语文组&数学组", "5", "实验室", "王五"),
                                row("2班", "语文", "张三", "", "4")});
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    // Records come before those that refer to them: groups before teachers, departments before
    // grades, grades before classes, and the plan last. The texts must match in full, so a stage
    // left out, repeated or moved fails the test.
    EXPECT_EQ(run.texts, QStringList({Q("开始分析导入数据...."), Q("正在生成教师组导入数据...."),
                                      Q("正在生成教师导入数据...."), Q("正在生成学部导入数据...."),
                                      Q("正在生成年级导入数据...."), Q("正在生成班级导入数据...."),
                                      Q("正在生成课程导入数据...."), Q("正在生成场地导入数据...."),
                                      Q("正在生成授权计划导入数据...."), Q("正在保存授权计划数据...."),
                                      Q("保存授权计划数据成功...."), Q("导入授权计划数据成功")}));
    EXPECT_EQ(run.progress, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The class teacher who teaches nothing goes to the group "其它".
    EXPECT_EQ(
        text(Q(
            "select group_concat(name,',') from (select name from course_teacher_group order by sequence)")),
        Q("语文组,数学组,其它"));
    EXPECT_EQ(
        text(Q("select g.name from course_teacher t join course_teacher_group g on g.id=t.teacher_group_id "
               "where t.name='王五'")),
        Q("其它"));
    // The complete name is the grade's name followed by the class name.
    EXPECT_EQ(text(Q("select complete_name from school_class where name='1班'")), Q("高一1班"));
    EXPECT_EQ(text(Q("select t.name from school_class c join course_teacher t on t.id=c.class_teacher_id "
                     "where c.name='1班'")),
              Q("王五"));
    // The code is made from the first letters of the pinyin, Zhang San.
    EXPECT_EQ(text(Q("select pycode from course_teacher where name='张三'")), Q("ZS"));
    EXPECT_EQ(number(Q("select class_max_count from course_place where name='实验室'")), 2);

    const int plan = number(Q("select h.id from course_class_hours h join school_class c on c.id=h.class_id "
                              "where c.name='1班'"));
    // The flag 1 says that two courses alternate by week, and the row's own name is the complete
    // class name, a blank and the course text.
    EXPECT_EQ(text(QStringLiteral(
                       "select course_all_name||'|'||teacher_all_name||'|'||teacher_group_all_name||'|'||"
                       "place_all_name||'|'||is_multiple_weeks||'|'||name from course_class_hours "
                       "where id=%1")
                       .arg(plan)),
              Q("语文&数学|张三&李四|语文组&数学组|实验室|1|高一1班 语文&数学"));
    // Names are compared instead of ids, and the place merely as set or not set, so the test
    // doesn't depend on the ids given out. Without week marks the first pair gets week 1 and the
    // second week 2; the one place named in the row serves both lines.
    EXPECT_EQ(text(QStringLiteral(
                       "select group_concat(x,';') from (select c.name||','||t.name||','||l.week_num||','||"
                       "l.sequence||','||(l.place_id>0) as x from course_class_hours_line l "
                       "join course_course c on c.id=l.course_id join course_teacher t on "
                       "t.id=l.teacher_id where l.order_id=%1 order by l.sequence)")
                       .arg(plan)),
              Q("语文,张三,1,1,1;数学,李四,2,2,1"));
    // A single course is taught every week.
    EXPECT_EQ(number(Q("select l.week_num from course_class_hours_line l join course_class_hours h on "
                       "h.id=l.order_id join school_class c on c.id=h.class_id where c.name='2班'")),
              0);
    // Two plan rows, but three lines: two for the paired courses of 1班 and one for 2班. The three
    // teachers are 张三, 李四 and 王五; a teacher named in both rows is added once.
    EXPECT_EQ(run.result.AddedOf(Q("course.class.hours")), 2);
    EXPECT_EQ(run.result.AddedOf(Q("course.class.hours.line")), 3);
    EXPECT_EQ(run.result.AddedOf(Q("course.teacher")), 3);
}

TEST_F(ImportListTest, ImportingTwiceLeavesEveryTableAsItWasAndWritesNothing)
{
    // The rows include paired courses, a place and class teachers, one of whom teaches nothing, so
    // each table in the dump has something that a second import could add twice.
    const QList<QStringList> rows{
        row("1班", "语文&数学", "张三&李四", "语文组&数学组", "5", "实验室", "王五"),
        row("2班", "语文", "张三", "语文组", "4", "", "赵六")};
    ASSERT_TRUE(importList(rows).result.Ok);
    const QString before = dumpPlanTables();
    const Run again = importList(rows);
    ASSERT_TRUE(again.result.Ok);
    EXPECT_FALSE(again.result.Wrote());
    EXPECT_EQ(again.result.PlanRowsChanged(), 0);
    EXPECT_EQ(dumpPlanTables(), before);
    // Finding nothing to change is still a success and is reported as one.
    EXPECT_TRUE(again.texts.contains(Q("导入授权计划数据成功")));
}

TEST_F(ImportListTest, AChangedTeacherReplacesTheLineTeacherInsteadOfAddingALine)
{
    // A plan row is recognised by its class and course. With both unchanged, another teacher must
    // update the stored row and its line in place, which the counts of one each and the two update
    // counters confirm.
    ASSERT_TRUE(importList({row("1班", "数学", "李四", "数学组")}).result.Ok);
    const Run run = importList({row("1班", "数学", "孙七", "数学组")});
    ASSERT_TRUE(run.result.Ok);
    EXPECT_EQ(count(Q("course_class_hours")), 1);
    EXPECT_EQ(count(Q("course_class_hours_line")), 1);
    EXPECT_EQ(
        text(Q("select t.name from course_class_hours_line l join course_teacher t on t.id=l.teacher_id")),
        Q("孙七"));
    EXPECT_EQ(text(Q("select teacher_all_name from course_class_hours")), Q("孙七"));
    EXPECT_EQ(run.result.LinesUpdated, 1);
    EXPECT_EQ(run.result.PlanRowsUpdated, 1);
}

TEST_F(ImportListTest, AnEmptyCellKeepsTheStoredValueAndANewRowGetsZero)
{
    ASSERT_TRUE(importList({row("1班", "数学", "李四", "数学组", "5", "实验室")}).result.Ok);
    // Set directly in the table because the rows made here leave that column empty. The value has
    // to survive the second import.
    exec(Q("update course_class_hours set morning_weekly_class_hours=2"));
    // Weekly hours and place left empty; block count given.
    QStringList changed = row("1班", "数学", "李四", "", "", "");
    // "0" is a value, unlike an empty cell, so it must replace the stored block count of 1.
    changed[8] = Q("0");
    const Run run = importList({changed, row("2班", "数学", "李四", "", "")});
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    // Only the block count changes, from 1 to 0. The weekly 5.0, the morning 2.0, the place and
    // the group keep what was stored because their cells were empty this time.
    EXPECT_EQ(
        text(Q("select weekly_class_hours||','||continuous_count||','||morning_weekly_class_hours||','||"
               "place_all_name||','||teacher_group_all_name from course_class_hours h join school_class c on "
               "c.id=h.class_id where c.name='1班'")),
        Q("5.0,0,2.0,实验室,数学组"));
    // The place is held twice, as text in the plan row and as an id in its line, and both must be
    // kept.
    EXPECT_EQ(number(Q("select l.place_id>0 from course_class_hours_line l join course_class_hours h on "
                       "h.id=l.order_id join school_class c on c.id=h.class_id where c.name='1班'")),
              1);
    // The new row gets 0 for the hours and an empty text for the place, not NULL: a NULL would
    // turn the whole joined text into NULL.
    EXPECT_EQ(
        text(Q("select weekly_class_hours||','||place_all_name from course_class_hours h join school_class c "
               "on c.id=h.class_id where c.name='2班'")),
        Q("0.0,"));
}

TEST_F(ImportListTest, AWorkbookWithOneBadRowChangesNoTable)
{
    // Stores 1班 with its plan row first, so that the later imports have something to change and
    // not just something to add.
    ASSERT_TRUE(importList({row("1班", "数学", "李四", "数学组")}).result.Ok);
    const QString before = dumpPlanTables();
    // A missing grade matters because 3班 is not stored yet and would have to be created.
    QStringList noGrade = row("3班", "语文", "张三", "语文组");
    noGrade[1] = QString();
    QStringList emptyCourse = row("4班", "", "张三", "语文组");
    QStringList nulTeacher = row("2班", "语文", "张三", "语文组");
    nulTeacher[5] = Q("张") + QChar(0) + Q("三");
    struct Case {
        QStringList bad;
        const char *reason;
    };
    // Each bad row follows one correct row and is therefore sheet row 3. The fifth case repeats
    // the class and course of row 2 with another teacher, which still counts as the same plan row.
    // In the sixth the teacher is new and no row gives a group to create 周八 in.
    const Case cases[] = {
        {noGrade, "第3行：班级【3班】不存在，且学部或年级为空，无法创建"},
        {row("2班", "语文&数学", "张三", "语文组"), "第3行：课程数（2）与教师数（1）不同"},
        {emptyCourse, "第3行：课程名称为空"},
        {row("2班", "语文", "张三", "语文组", "2.5"), "第3行：周课时【2.5】不是整数"},
        {row("1班", "数学", "张三", "数学组"), "第3行：班级和课程与第2行相同"},
        {row("2班", "语文", "周八", ""), "第3行：教师【周八】不存在，且没有教研组，无法创建"},
        {nulTeacher, "第3行：第1个工作表的这一行含有空字符(NUL)，无法导入"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // The first row is correct and would change the stored plan, with another teacher and 6
        // hours instead of 5. The equal dumps prove that it was held back because of the second
        // row.
        const Run run = importList({row("1班", "数学", "钱九", "数学组", "6"), c.bad});
        EXPECT_FALSE(run.result.Ok);
        EXPECT_EQ(run.result.Errors, QStringList({Q(c.reason)}));
        ASSERT_FALSE(run.texts.isEmpty());
        EXPECT_EQ(run.texts.last(), Q("导入授权计划数据失败"));
        // No stage may claim success on the way, the saving stage included.
        for (const QString &t : run.texts)
            EXPECT_FALSE(t.contains(Q("成功"))) << t.toStdString();
        EXPECT_EQ(dumpPlanTables(), before);
    }
}

TEST_F(ImportListTest, NamesThatLookLikeSqlAreStoredAndReadBackVerbatim)
{
    // The names hold a quote, a statement separator, comment marks and a text shaped like a
    // function call. They must arrive as plain data, neither run nor altered.
    const QStringList names{Q("O'Brien"), Q("x'; select 1; --"), Q("/* a */"), Q("GetSequence(a:b)")};
    QList<QStringList> rows;
    for (int i = 0; i < names.size(); ++i) {
        // The bytes need a name of their own because row() is handed pointers into them.
        const QByteArray n = names[i].toUtf8();
        QStringList r = row(n.constData(), n.constData(), n.constData(), n.constData(), "3", n.constData(),
                            n.constData());
        // row() fixes department and grade, so these two cells are replaced here. After that the
        // same name stands in all seven kinds of record, and one loop can compare every table with
        // the list.
        r[0] = names[i];
        r[1] = names[i];
        rows << r;
    }
    const Run run = importList(rows);
    ASSERT_TRUE(run.result.Ok) << run.result.Message.toStdString();
    for (const char *table : {"course_teacher_group", "course_teacher", "school_department", "school_grade",
                              "school_class", "course_course", "course_place"}) {
        SCOPED_TRACE(table);
        TSqlRows r;
        QString msg;
        ASSERT_TRUE(con().QueryRows(
            QStringLiteral("select name from %1 order by id").arg(QLatin1String(table)), r, &msg));
        QStringList stored;
        for (const auto &v : r.Rows)
            stored << v.value(0).toString();
        // Ordered by id, the records must come in sheet order. The class teacher is also the
        // course teacher, so no extra 其它 group is made, which would be a fifth name in the first
        // table.
        EXPECT_EQ(stored, names);
    }
    EXPECT_EQ(count(Q("course_class_hours")), 4);
    EXPECT_EQ(count(Q("course_class_hours_line")), 4);
    EXPECT_EQ(text(Q("select group_concat(teacher_all_name,'|') from (select teacher_all_name from "
                     "course_class_hours order by id)")),
              names.join(QLatin1Char('|')));
    // Nothing else was touched: the school-wide rule and the settings are as seeded.
    EXPECT_EQ(count(Q("course_disable")), 1);
    EXPECT_GT(count(Q("res_config")), 0);
}

TEST_F(ImportListTest, AStopBeforeTheWriteWritesNothing)
{
    const QString before = dumpPlanTables();
    // The stop is set on the task before the import begins. Being stopped is reported by Cancelled
    // and leaves Ok false, and the text that announces the saving must not have been sent.
    const Run run = importList({row("1班", "数学", "李四", "数学组")}, true);
    EXPECT_TRUE(run.result.Cancelled);
    EXPECT_FALSE(run.result.Ok);
    EXPECT_EQ(dumpPlanTables(), before);
    EXPECT_FALSE(run.texts.contains(Q("正在保存授权计划数据....")));
}

TEST_F(ImportListTest, PiecesAroundTheAmpersandAreTrimmed)
{
    // Blanks stand at the ends of the cells as well as beside the ampersand. If they were kept, "
    // 语文 " would become a course of its own next to 语文, so the stored texts are joined again from
    // the trimmed pieces.
    const Run run = importList({row("1班", " 语文 & 数学 ", "张三 &李四", "语文组& 数学组")});
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    EXPECT_EQ(text(Q("select group_concat(name,',') from (select name from course_course order by id)")),
              Q("语文,数学"));
    EXPECT_EQ(text(Q("select course_all_name||'|'||teacher_all_name from course_class_hours")),
              Q("语文&数学|张三&李四"));
    EXPECT_EQ(count(Q("course_class_hours_line")), 2);
}

TEST_F(ImportListTest, StoredRecordsKeepTheirValuesAndAStoredClassGetsItsFirstClassTeacher)
{
    // The stored records carry values the sheet leaves out or gives differently, such as code T9,
    // enrolment year 2024 and 45 students. The class is stored without a class teacher, and the
    // course 数学 exists only as a public course.
    exec(Q(
        "insert into course_teacher_group(id,name,alias) values(1500,'数学组','M');"
        "insert into course_teacher(id,name,teacher_group_id,code,teacher_job_id) "
        "values(1600,'李四',1500,'T9',3);"
        "insert into course_teacher(id,name,teacher_group_id) values(1601,'王五',1500);"
        "insert into school_department(id,name,short_name) values(1700,'高中部','H');"
        "insert into school_grade(id,name,dept_id,enrol_year) values(1800,'高一',1700,2024);"
        "insert into school_class(id,name,grade_id,student_count,class_room_id) values(1900,'1班',1800,45,7);"
        "insert into course_course(id,name,is_public_course) values(2000,'数学',1);"));
    // The teacher is named with another group; the class teacher differs per row.
    const Run run = importList({row("1班", "数学", "李四", "物理组", "5", "", "王五"),
                                row("1班", "语文", "李四", "物理组", "5", "", "李四")});
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    // The sheet names 物理组, but the stored teacher stays in group 1500.
    EXPECT_EQ(
        text(Q("select teacher_group_id||','||code||','||teacher_job_id from course_teacher where id=1600")),
        Q("1500,T9,3"));
    EXPECT_EQ(text(Q("select short_name from school_department where id=1700")), Q("H"));
    EXPECT_EQ(number(Q("select enrol_year from school_grade where id=1800")), 2024);
    // 王五 (1601) comes from the first row that names a class teacher; 李四 in the second row must not
    // replace him. The class therefore counts as updated once, though two rows mention it.
    EXPECT_EQ(text(Q("select student_count||','||class_room_id||','||class_teacher_id from school_class")),
              Q("45,7,1601"));
    EXPECT_EQ(run.result.ClassesUpdated, 1);
    // A public course is not matched: a regular course of the same name is made.
    EXPECT_EQ(count(Q("course_course"), Q("name='数学' and is_public_course=0")), 1);
    EXPECT_EQ(number(Q("select count(*) from course_class_hours_line where course_id=2000")), 0);
}

TEST_F(ImportListTest, AReservedIdThatIsAlreadyTakenStopsTheImport)
{
    // Rows written behind the data layer's back, at the ids it hands out next.
    const int last = std::max(1000, SysID().LastID(TSysID::KeyOf(Q("course_course"), 1)));
    for (int id = last + 1; id <= last + 10; ++id)
        exec(QStringLiteral("insert into course_course(id,name) values(%1,'课%1');").arg(id));
    const QString before = dumpPlanTables();
    const Run run = importList({row("1班", "数学", "李四", "数学组")});
    EXPECT_FALSE(run.result.Ok);
    // The message names the model whose id was taken.
    EXPECT_TRUE(run.result.Message.contains(Q("course.course"))) << run.result.Message.toStdString();
    EXPECT_EQ(run.texts.last(), Q("导入授权计划数据失败"));
    // The groups, teachers and classes prepared before the clash must not be stored either.
    EXPECT_EQ(dumpPlanTables(), before);
}

TEST_F(ImportListTest, RunsOnTheTaskRunnersWorkerThread)
{
    // The worker uses the table, the texts and the result by reference, so they have to live until
    // it has finished. WaitFor below makes sure of that before the result is read.
    TQMemTable t;
    listTable(t, {row("1班", "语文&数学", "张三&李四", "语文组&数学组")});
    TQwthread task;
    QStringList texts;
    task.OnMessage = [&](quint16 code, const QVariant &data) {
        if (code == 12)
            texts << data.toString();
    };
    TPlanImportResult result;
    task.OnExecute = [&]() { result = ImportTeachingPlan(*api, t, &task); };
    task.Start();
    task.WaitFor();
    // The worker's messages are delivered through this thread's event loop, so some may still be
    // waiting after the worker has ended. Events are processed until the final text arrives, for
    // at most 50 passes, so a lost message fails the test instead of hanging it.
    for (int i = 0; i < 50 && !texts.contains(Q("导入授权计划数据成功")); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(texts.last(), Q("导入授权计划数据成功"));
    EXPECT_EQ(count(Q("course_class_hours_line")), 2);
}

TEST_F(ImportListTest, RunsWithoutATaskRunner)
{
    TQMemTable t;
    listTable(t, {row("1班", "数学", "李四", "数学组")});
    // Without a task there is nobody to report to and nobody to ask for a stop, so the import must
    // manage without both. The list of accepted clashes is left out as well.
    const TPlanImportResult r = ImportTeachingPlan(*api, t, nullptr);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(count(Q("course_class_hours")), 1);
}

} // namespace

// A change that clashes with lessons already in the timetable is refused first, with the clash
// named, and is written when the same import runs again with the keys of that clash accepted.
TEST_F(ImportListTest, AChangeOfScheduledLessonsThatClashesWritesNothingUntilItsQuestionIsAccepted)
{
    // The two classes start with different teachers, so their lessons can stand at the same
    // periods without a clash.
    ASSERT_TRUE(
        importList({row("1班", "数学", "李四", "数学组", "5"), row("2班", "语文", "张三", "语文组", "5")})
            .result.Ok);
    // Both lessons stand at the same two periods of the week.
    const int period =
        number(Q("select min(id) from school_section_period where is_course=1 and time_type=2"));
    // Without a real period the lessons would be placed at id 0 and the cases below would prove
    // nothing.
    ASSERT_GT(period, 0);
    // The inner select yields 1 and 2 for the weekday, so each of the two plan rows gets two
    // cells: the chosen period on two days.
    for (const char *course : {"数学", "语文"})
        exec(QStringLiteral(
                 "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                 "class_hours_id) select 2,class_id,%1,w,id from course_class_hours, (select 1 as w "
                 "union select 2) where course_all_name='%2'")
                 .arg(period)
                 .arg(Q(course)));
    // In the first case 李四 takes over 语文 in 2班 while he already teaches 1班 at the same two
    // periods. In the second the weekly hours fall to 1 although the lesson stands at 2 periods.
    // The cases run in this order on the same project, so the second starts from what the first
    // has written.
    const struct {
        const char *what;
        QList<QStringList> rows;
        const char *named;
    } cases[] = {
        {"teacher busy at its periods", {row("2班", "语文", "李四", "数学组", "5")}, "李四"},
        {"hours below the periods it stands in", {row("1班", "数学", "李四", "数学组", "1")}, "排了2节"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = dumpPlanTables();
        // The answer given for the case before must not count for this one, so the first attempt
        // runs with nothing accepted.
        acceptedClashes.clear();
        const Run asked = importList(c.rows);
        EXPECT_FALSE(asked.result.Ok);
        EXPECT_FALSE(asked.result.Wrote());
        EXPECT_TRUE(asked.result.Message.contains(Q(c.named))) << asked.result.Message.toStdString();
        EXPECT_EQ(dumpPlanTables(), before);

        // Answered 是: the import writes approving exactly what was named.
        acceptedClashes = WeekFindingKeys(asked.result.Refused);
        const Run written = importList(c.rows);
        EXPECT_TRUE(written.result.Ok);
        EXPECT_TRUE(written.result.Wrote());
        EXPECT_NE(dumpPlanTables(), before);
    }
    acceptedClashes.clear();
}

// The cross-tab plan import against a real project file.
#include "CourseDataFixture.h"

namespace
{

QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

// An empty text in the list stands for an empty cell, which crossTable leaves NULL.
QStringList cells(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << Q(s);
    return out;
}

// Four fixed columns, then pairs of a course column and its lesson count; the first number given
// to importCross is the number of these pairs. "语文&数学" is one column for two courses that share
// their lessons week by week. The header is sheet row 1, so the first class is row 2 in error
// texts.
const QStringList kHeader2 = cells({"学部", "年级", "班级", "班主任", "语文&数学", "课时", "英语", "课时"});

// Imports small sheets and reads a plan row and its lines back as one text each, so that a single
// comparison covers several columns.
class ImportCrossTabTest : public CourseDataFixture
{
protected:
    // "course text|teacher text|group text|weekly|blocks|block size|multi" of the plan row.
    QString plan(const char *cls, const char *course)
    {
        // A NULL in any of the joined columns makes the whole text NULL, so a match also proves
        // that each column was filled. The weekly hours are stored as a real number and read as
        // "7.0".
        return text(
            QStringLiteral("select h.course_all_name||'|'||h.teacher_all_name||'|'||"
                           "h.teacher_group_all_name||'|'||h.weekly_class_hours||'|'||h.continuous_count||'|'"
                           "||h.continuous_qty||'|'||h.is_multiple_weeks from course_class_hours h join "
                           "school_class c on c.id=h.class_id where c.name='%1' and h.course_all_name='%2'")
                .arg(Q(cls), Q(course)));
    }
    // "course,teacher,week" of the plan row's lines by week.
    QString lines(const char *cls, const char *course)
    {
        // Week 1 stands for the odd weeks (单), 2 for the even ones (双) and 0 for every week. The
        // inner joins drop a line whose course or teacher does not exist, so such a line would
        // show up as missing from the text.
        return text(QStringLiteral(
                        "select group_concat(x,';') from (select co.name||','||t.name||','||l.week_num as x "
                        "from course_class_hours_line l join course_class_hours h on h.id=l.order_id "
                        "join school_class c on c.id=h.class_id join course_course co on "
                        "co.id=l.course_id join course_teacher t on t.id=l.teacher_id where c.name='%1' "
                        "and h.course_all_name='%2' order by l.week_num)")
                        .arg(Q(cls), Q(course)));
    }
};

TEST_F(ImportCrossTabTest, WeekMarkersDecideTheWeeksAndTheOrderOfTheTexts)
{
    // In class 1 the teachers pair with the courses by place, 张三 with 语文 and 李四 with 数学. 李四 has
    // the odd weeks, so his pair moves to the front and both texts are turned round. The marks are
    // written once with plain and once with full-width brackets, and both forms must be read.
    const Run run = importCross(
        2, {kHeader2, cells({"高中部", "高一", "1班", "王五", "张三(双)&李四(单)", "3+2", "赵六", "5"}),
            cells({"高中部", "高一", "2班", "", "张三&李四", "", "赵六（双）", "4"})});
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    // "3+2" means 3 single lessons and 2 blocks of 2: 3 + 2 * 2 = 7 weekly hours, with 2 as the
    // block count and 2 as the block size. The last 1 says that the courses alternate by week.
    EXPECT_EQ(plan("1班", "数学&语文"), Q("数学&语文|李四&张三|数学&语文|7.0|2|2|1"));
    EXPECT_EQ(lines("1班", "数学&语文"), Q("数学,李四,1;语文,张三,2"));
    // No markers: the header's order.
    EXPECT_EQ(plan("2班", "语文&数学"), Q("语文&数学|张三&李四|语文&数学|0.0|0|2|1"));
    EXPECT_EQ(lines("2班", "语文&数学"), Q("语文,张三,1;数学,李四,2"));
    // A single course: every week, whatever its teacher's mark.
    EXPECT_EQ(plan("1班", "英语"), Q("英语|赵六|英语|5.0|0|2|0"));
    EXPECT_EQ(lines("2班", "英语"), Q("英语,赵六,0"));
    // This layout has no place column, so the lines must carry place 0.
    EXPECT_EQ(count(Q("course_class_hours_line"), Q("place_id<>0")), 0);
    EXPECT_EQ(run.texts.first(), Q("开始分析导入数据...."));
    // Courses come before teacher groups here, since the groups take their names from courses; the
    // list import makes its groups first.
    EXPECT_EQ(run.texts.mid(1), QStringList({Q("正在生成课程导入数据...."), Q("正在生成教师组导入数据...."),
                                             Q("正在生成教师导入数据...."), Q("正在生成学部导入数据...."),
                                             Q("正在生成年级导入数据...."), Q("正在生成班级导入数据...."),
                                             Q("正在生成授权计划导入数据...."), Q("正在保存授权计划数据...."),
                                             Q("保存授权计划数据成功....")}));
    EXPECT_EQ(run.progress, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ImportCrossTabTest, LessonCountsTable)
{
    struct Case {
        const char *cell;
        const char *weeklyBlocks;
    };
    // The weekly hours are the first number plus twice the second: "0+3" gives 6 and " 4 + 1 "
    // gives 4 + 2 = 6, blanks ignored. An empty cell gives 0 and still makes a plan row, because
    // the teacher cell is filled.
    const Case cases[] = {
        {"3+2", "7.0,2"}, {"5", "5.0,0"}, {"", "0.0,0"}, {"0+3", "6.0,3"}, {" 4 + 1 ", "6.0,1"}};
    QList<QStringList> rows{cells({"学部", "年级", "班级", "班主任", "数学", "课时"})};
    int i = 0;
    for (const Case &c : cases) {
        // Kept in a variable because the row is built from its raw pointer. Each case gets its own
        // class, 1班 to 5班, and the second loop finds it again by counting from the start.
        const QByteArray cls = QStringLiteral("%1班").arg(++i).toUtf8();
        rows << cells({"高中部", "高一", cls.constData(), "", "李四", c.cell});
    }
    const Run run = importCross(1, rows);
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(text(QStringLiteral(
                           "select h.weekly_class_hours||','||h.continuous_count from course_class_hours h "
                           "join school_class c on c.id=h.class_id where c.name='%1班'")
                           .arg(++i)),
                  Q(c.weeklyBlocks));
    }
}

TEST_F(ImportCrossTabTest, RowErrorsAreReportedAndNothingIsWritten)
{
    struct Case {
        const char *teachers;
        const char *count;
        const char *reason;
    };
    // The sheet has the header in row 1 and a correct class in row 2, so the bad class is reported
    // as row 3. The first case mixes plain and full-width brackets, and both marks must count as
    // the same week.
    const Case cases[] = {
        {"张三(双)&李四（双）", "2", "第3行：课程【语文&数学】中两位教师的单双周标记相同"},
        {"张三", "2", "第3行：课程【语文&数学】的课程数（2）与教师数（1）不同"},
        {"张三&李四", "2.5", "第3行：课程【语文&数学】的课时【2.5】不是整数或“整数+整数”"},
        {"张三&李四", "3+", "第3行：课程【语文&数学】的课时【3+】不是整数或“整数+整数”"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        const QString before = dumpPlanTables();
        const Run run =
            importCross(2, {kHeader2, cells({"高中部", "高一", "1班", "", "张三&李四", "2", "赵六", "5"}),
                            cells({"高中部", "高一", "2班", "", c.teachers, c.count, "", ""})});
        EXPECT_FALSE(run.result.Ok);
        EXPECT_EQ(run.result.Errors, QStringList({Q(c.reason)}));
        EXPECT_EQ(run.texts.last(), Q("导入授权计划数据失败"));
        // The correct class in row 2 must not be stored either: one bad row stops the whole
        // import.
        EXPECT_EQ(dumpPlanTables(), before);
    }
    // A NUL in a name or in a course of the header: the sheet row is named.
    QStringList nulTeacher = cells({"高中部", "高一", "2班", "", "", "2", "", ""});
    // The NUL is put in as a QChar because a C string passed to Q would end there. Column 4 holds
    // the teachers of the first pair.
    nulTeacher[4] = Q("张三&李") + QChar(0) + Q("四");
    QStringList nulHeader = kHeader2;
    // Column 6 is the course name of the second pair, so the fault lies in the header and is
    // reported as row 1.
    nulHeader[6] = Q("英") + QChar(0) + Q("语");
    const struct {
        QList<QStringList> rows;
        const char *reason;
    } nulCases[] = {
        {{kHeader2, cells({"高中部", "高一", "1班", "", "张三&李四", "2", "赵六", "5"}), nulTeacher},
         "第3行：第1个工作表的这一行含有空字符(NUL)，无法导入"},
        {{nulHeader, cells({"高中部", "高一", "1班", "", "张三&李四", "2", "赵六", "5"})},
         "第1行：第1个工作表的这一行含有空字符(NUL)，无法导入"},
    };
    for (const auto &c : nulCases) {
        SCOPED_TRACE(c.reason);
        const QString before = dumpPlanTables();
        const Run run = importCross(2, c.rows);
        EXPECT_FALSE(run.result.Ok);
        EXPECT_EQ(run.result.Errors, QStringList({Q(c.reason)}));
        EXPECT_EQ(run.texts.last(), Q("导入授权计划数据失败"));
        EXPECT_EQ(dumpPlanTables(), before);
    }
}

TEST_F(ImportCrossTabTest, TeacherGroupsAreNamedAfterTheFirstCourseOfEachTeacher)
{
    // 张三 stands under 语文 and again under 英语, and the earlier column decides the group. 王五 is named
    // only as class teacher, teaches no course and so falls into 其它. The second class has no
    // teachers or counts at all.
    const Run run =
        importCross(2, {kHeader2, cells({"高中部", "高一", "1班", "王五", "张三&李四", "5", "张三", "4"}),
                        cells({"高中部", "高一", "2班", "", "", "", "", ""})});
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    auto groupOf = [&](const char *teacher) {
        return text(QStringLiteral("select g.name from course_teacher t join course_teacher_group g on "
                                   "g.id=t.teacher_group_id where t.name='%1'")
                        .arg(Q(teacher)));
    };
    EXPECT_EQ(groupOf("张三"), Q("语文"));
    EXPECT_EQ(groupOf("李四"), Q("数学"));
    EXPECT_EQ(groupOf("王五"), Q("其它"));
    // 英语 is taught only by a teacher of an earlier course: no group of its own.
    EXPECT_EQ(count(Q("course_teacher_group"), Q("name='英语'")), 0);
    EXPECT_EQ(count(Q("course_course")), 3);
    // An empty course column gives no plan row; the class still exists.
    EXPECT_EQ(count(Q("course_class_hours")), 2);
    EXPECT_EQ(count(Q("school_class")), 2);
}

TEST_F(ImportCrossTabTest, ATotalRowIsIgnoredAndARowWithoutClassIsAnError)
{
    // The last row has its label in the department column and no class. If it were taken for data,
    // a department named 合计 would appear, which the count of one department rules out.
    const QList<QStringList> rows{kHeader2,
                                  cells({"高中部", "高一", "1班", "", "张三&李四", "2", "赵六", "5"}),
                                  cells({"合计", "", "", "", "", "", "", "9"})};
    ASSERT_TRUE(importCross(2, rows).result.Ok);
    EXPECT_EQ(count(Q("school_department")), 1);
    const QString before = dumpPlanTables();
    // Here department and grade are filled and there are teachers, so the missing class is an
    // error and not a total row.
    const Run run = importCross(2, {kHeader2, cells({"高中部", "高一", "", "", "张三&李四", "2", "", ""})});
    EXPECT_EQ(run.result.Errors, QStringList({Q("第2行：班级名称为空")}));
    EXPECT_EQ(dumpPlanTables(), before);
}

TEST_F(ImportCrossTabTest, ImportingTwiceWritesNothing)
{
    const QList<QStringList> rows{
        kHeader2, cells({"高中部", "高一", "1班", "王五", "张三(双)&李四(单)", "3+2", "赵六", "5"})};
    // The row uses week marks and "3+2" on purpose: the second import has to work out the same
    // order and hours again and find them equal to the stored ones.
    ASSERT_TRUE(importCross(2, rows).result.Ok);
    const QString before = dumpPlanTables();
    const Run again = importCross(2, rows);
    ASSERT_TRUE(again.result.Ok);
    EXPECT_FALSE(again.result.Wrote());
    // The dump holds every column with the ids, so rows deleted and written again under new ids
    // would also be noticed.
    EXPECT_EQ(dumpPlanTables(), before);
}

} // namespace

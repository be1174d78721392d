// End to end: plan workbooks that office software wrote, read by the
// workbook reader and imported into a project.
#include "CourseDataFixture.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Drives the whole path from a workbook on disk to plan rows in the database, for both layouts and
// for each file format given as test parameter. read() fills a TQMemTable and checks which layout
// was recognised, import() from the fixture writes that table to the project, and lines() turns
// the stored lines into one string to compare. The list case imports the same table twice, since a
// refused table has to stay usable after its cell is mended.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

QString fixture(const QString &name)
{
    return QStringLiteral(CS_TESTS_DIR "/core/xls/fixtures/") + name;
}

class ImportWorkbookTest : public CourseDataFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    // Returns nothing because the ASSERT macros leave a function with a plain return. A failure
    // here ends read() alone: the calling test is marked failed but carries on with whatever the
    // table holds.
    void read(const QString &name, TQMemTable &table, int wantedKind)
    {
        int kind = 0;
        QString msg;
        ASSERT_TRUE(ReadTeachingPlanFile(fixture(name), table, kind, msg)) << msg.toStdString();
        ASSERT_EQ(kind, wantedKind);
    }
    QString lines()
    {
        // The left join and coalesce keep a line without a room: a null name would turn its whole
        // text into null, and group_concat would skip the line. Such a line ends in a bare comma,
        // as in "1班,语文,李明,0,".
        return text(
            Q("select group_concat(x,';') from (select "
              "cl.name||','||co.name||','||t.name||','||l.week_num||','||"
              "coalesce(p.name,'') as x from course_class_hours_line l join course_class_hours h on "
              "h.id=l.order_id join school_class cl on cl.id=h.class_id join course_course co on "
              "co.id=l.course_id join course_teacher t on t.id=l.teacher_id left join course_place p on "
              "p.id=l.place_id order by cl.name,h.id,l.week_num)"));
    }
};

TEST_P(ImportWorkbookTest, ListLayoutRefusesTheBadRowThenImportsOnceMended)
{
    TQMemTable table;
    read(QStringLiteral("plan_list.") + Q(GetParam()), table, TeachingPlanKind::List);
    // Taken before the refused run, so the comparison afterwards shows that one bad cell keeps the
    // good rows out too.
    const QString before = dumpPlanTables();
    const Run refused = import(table, false);
    EXPECT_FALSE(refused.result.Ok);
    EXPECT_EQ(refused.result.Errors, QStringList({Q("第4行：周课时【2.5】不是整数")}));
    EXPECT_EQ(dumpPlanTables(), before);

    // Locate also moves the table to the row it finds, and Edit, SetAsString and Post then work on
    // that row.
    ASSERT_TRUE(table.Locate(Q("weekly_class_hours"), Q("2.5")));
    table.Edit();
    table.FieldByName(Q("weekly_class_hours"))->SetAsString(Q("2"));
    table.Post();
    const Run run = import(table, false);
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    // 数学&物理 is one plan row with two lines, 数学 in week 1 and 物理 in week 2, both in the same room.
    EXPECT_EQ(lines(), Q("1班,语文,李明,0,;1班,数学,张华,1,实验室1;1班,物理,赵强,2,实验室1;2班,英语,刘芳,0,;"
                         "3班,体育,吴刚,0,操场"));
    EXPECT_EQ(text(Q("select group_concat(x,';') from (select course_all_name||','||weekly_class_hours||','||"
                     "continuous_count||','||is_multiple_weeks as x from course_class_hours order by id)")),
              Q("语文,5.0,1,0;数学&物理,4.0,0,1;英语,2.0,0,0;体育,3.0,0,0"));
    EXPECT_EQ(number(Q("select class_max_count from course_place where name='操场'")), 4);
    // 周老师 teaches none of the lines above, so this teacher can be found through the class alone.
    EXPECT_EQ(text(Q("select t.name from school_class c join course_teacher t on t.id=c.class_teacher_id "
                     "where c.name='3班'")),
              Q("周老师"));
}

TEST_P(ImportWorkbookTest, CrossTabLayoutImports)
{
    TQMemTable table;
    read(QStringLiteral("plan_cross.") + Q(GetParam()), table, TeachingPlanKind::CrossTab);
    const Run run = import(table, true);
    ASSERT_TRUE(run.result.Ok) << run.result.Errors.join(Q("\n")).toStdString();
    EXPECT_EQ(lines(),
              Q("1班,语文,李明,0,;1班,数学,张华,1,;1班,物理,赵强,2,;1班,体育,吴刚,0,;2班,语文,李明,0,;"
                "2班,体育,吴刚,0,"));
    EXPECT_EQ(
        text(
            Q("select weekly_class_hours||','||continuous_count||','||continuous_qty from course_class_hours "
              "where course_all_name='数学&物理'")),
        Q("6.0,1,2"));
    // 陈老师 appears in no line above either, yet is stored as a teacher with a group.
    EXPECT_EQ(
        text(Q("select g.name from course_teacher t join course_teacher_group g on g.id=t.teacher_group_id "
               "where t.name='陈老师'")),
        Q("其它"));
    // The same workbook again writes nothing.
    EXPECT_FALSE(import(table, true).result.Wrote());
}

// The parameter is the file extension, so both tests run on each format and must give the same
// rows.
INSTANTIATE_TEST_SUITE_P(Formats, ImportWorkbookTest, ::testing::Values("xlsx", "xls"));

} // namespace

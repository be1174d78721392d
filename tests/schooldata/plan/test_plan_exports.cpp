// The teaching-plan workbooks: reversed course texts share a column, the
// hours cells, the cross-tab of classes by course, and a list export that
// the plan import reads back into an emptied project.
#include "PlanFixture.h"

#include "core/xls/XLShelper.h"
#include "coursedata/TeachingPlanImport.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "schooldata/plan/PlanExports.h"
#include "shell/exchange/ImportExportField.h"

#include <QDir>

namespace
{
// Covers the two plan exports, the cross-tab of classes by course and the plain list, from single
// cells up to finished workbooks. Some tests call the merging and cell functions directly, or
// build the cross-tab in memory through crossTab(); others write a real file and read it again,
// with the cell reader or with the plan import. Plan data is first saved through the fixture, and
// tables are compared as rows of '|'-joined cells.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QStringList rowsOf(const TQMemTable &t)
{
    QStringList out;
    // A table that is not open gives an empty list, since Active() is tested before the record
    // count is read.
    for (int r = 0; t.Active() && r < t.RecordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < t.FieldCount(); ++f)
            cells << t.RowValue(r, f).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class PlanExports : public PlanFixture
{
protected:
    // The cross-tab of the current plan.
    QStringList crossTab(QStringList *headers = nullptr)
    {
        TPlanExportSources sources;
        QString msg;
        EXPECT_TRUE(LoadPlanExportSources(api, sources, msg, false)) << msg.toStdString();
        TImportExportField d(true);
        EXPECT_TRUE(BuildPlanCrossTabExport(sources, d));
        // FieldList holds one row per exported column, so its rows in order are the header texts
        // from left to right.
        if (headers)
            for (int r = 0; r < d.FieldList->RecordCount(); ++r)
                *headers << d.FieldList->RowValue(r, d.FieldList->FieldIndex(S("displayname"))).toString();
        return rowsOf(*d.DataTable);
    }
};
} // namespace

TEST(PlanExportCells, ReversedTextsShareAColumnAndHoursShowBlocks)
{
    TQMemTable courses;
    courses.AddField(S("course_all_name"), ftWideString, 64);
    courses.AddField(S("id"), ftInteger);
    courses.Open();
    for (const auto &[text, id] :
         {std::pair{"A&B", 1}, std::pair{"C", 2}, std::pair{"B&A", 3}, std::pair{"A&A", 4},
          std::pair{"X&Y&Z", 5}, std::pair{"Z&Y&X", 6}, std::pair{"Y&X", 7}})
        courses.AppendRecord({S(text), id});
    // The first text of a reversed pair stays with its id, so B&A goes into A&B and Z&Y&X into
    // X&Y&Z. A&A is its own reverse and must not remove itself. Y&X stays because only whole texts
    // are compared, and X&Y&Z merely contains those names.
    MergeReversedCourses(courses);
    EXPECT_EQ(rowsOf(courses), (QStringList{S("A&B|1"), S("C|2"), S("A&A|4"), S("X&Y&Z|5"), S("Y&X|7")}));

    // The week mark moves with its course; it does not stay at its position.
    EXPECT_EQ(ReversedCourseText(S("A(单)&B(双)")), S("B(双)&A(单)"));
    struct TCase {
        int Weekly, Blocks;
        const char *Cell;
    };
    // The cell shows the hours outside blocks, then the number of blocks, with two hours taken per
    // block: 6 - 2*2 = 2 gives "2+2", and 5 - 1*2 = 3 gives "3+1". Without blocks only the weekly
    // hours appear.
    for (const TCase &c : {TCase{6, 2, "2+2"}, TCase{5, 1, "3+1"}, TCase{4, 0, "4"}, TCase{0, 0, "0"}})
        EXPECT_EQ(PlanHoursCell(c.Weekly, c.Blocks), S(c.Cell)) << c.Weekly << "+" << c.Blocks;
}

TEST_F(PlanExports, CrossTabGivesOneColumnPairPerCourseText)
{
    // 801: 语文 (6 hours, 2 blocks) and 数学(单)&英语(双); 802 the same
    // courses named the other way round; 803 has no plan row at all.
    TPlanRecord chinese = record(801, {line(3001, 4001)}, 6);
    chinese.Hours[1] = 2;
    save(chinese);
    save(record(801, {line(3002, 4002, 0, 1), line(3003, 4003, 0, 2)}, 2));
    save(record(802, {line(3003, 4003, 0, 2), line(3002, 4002, 0, 1)}, 2));
    // Saved rows name their courses in week order; an imported workbook may
    // carry the other order.
    exec(S("update course_class_hours set course_all_name='英语(双)&数学(单)', teacher_all_name='王五&李四' "
           "where class_id=802"));
    QStringList headers;
    const QStringList rows = crossTab(&headers);
    // Each course takes two columns, teachers under the course text and hours under a single
    // space, after four fixed columns.
    EXPECT_EQ(headers, (QStringList{S("学部/院系/专业"), S("年级名称"), S("班级名称"), S("班主任名称"),
                                    S("语文"), S(" "), S("数学(单)&英语(双)"), S(" ")}));
    // Class 802 lands in the column headed 数学(单)&英语(双) although its own text is reversed. Its
    // teachers then carry week marks, because their order no longer follows the header; class 801
    // agrees with the header and needs none.
    EXPECT_EQ(rows, (QStringList{S("初中部|七年级|1班||张三|2+2|李四&王五|2"),
                                 S("初中部|七年级|2班||||王五(双)&李四(单)|2")}));
}

TEST_F(PlanExports, ListExportIsReadBackAndImportedIntoAnEmptiedProject)
{
    TPlanRecord a = record(801, {line(3001, 4001, 6001)}, 5);
    a.Hours[1] = 1;
    a.Hours[2] = 2;
    save(a);
    save(record(801, {line(3002, 4002, 0, 1), line(3003, 4003, 0, 2)}, 2));
    save(record(802, {line(3002, 4002)}, 4));
    exec(S("update school_class set class_teacher_id=4001 where id=801"));

    TXLShelper xls;
    xls.Folder = dir.filePath(S("out"));
    ASSERT_TRUE(QDir().mkpath(xls.Folder));
    ASSERT_TRUE(ExportTeachingPlan(api, xls, true));
    // The list export names its own file, so the test asks for the saved name and checks only the
    // fixed beginning.
    EXPECT_TRUE(QFileInfo(xls.SavedFileName()).fileName().startsWith(S("授课计划课时列表-")));

    TQMemTable read;
    int kind = 0;
    QString msg;
    ASSERT_TRUE(ReadTeachingPlanFile(xls.SavedFileName(), read, kind, msg)) << msg.toStdString();
    EXPECT_EQ(kind, TeachingPlanKind::List);
    ASSERT_EQ(read.RecordCount(), 3);

    // The facts are compared by name and never by id, because the import creates its rows anew.
    const QString facts =
        S("select g.name,c.name,h.course_all_name,h.teacher_all_name,h.weekly_class_hours,"
          "h.continuous_count,h.continuous_qty,h.is_multiple_weeks from course_class_hours h "
          "join school_class c on c.id=h.class_id join school_grade g on g.id=c.grade_id "
          "order by g.name,c.name,h.course_all_name");
    const QStringList before = column(facts);
    // Departments, grades, classes, courses, teachers and places go as well, so the import has to
    // create them from the file alone.
    exec(S("delete from course_class_hours_line; delete from course_class_hours; delete from school_class;"
           "delete from school_grade; delete from school_department; delete from course_teacher;"
           "delete from course_teacher_group; delete from course_course; delete from course_place;"));
    const TPlanImportResult imported = ImportTeachingPlan(api, read, nullptr);
    ASSERT_TRUE(imported.Ok) << imported.Errors.join(S("\n")).toStdString() << imported.Message.toStdString();
    EXPECT_EQ(column(facts), before);
    // 李四 stands in two plan rows and 张三 is also a class teacher, yet each is created once.
    EXPECT_EQ(column(S("select name from course_teacher order by name")),
              (QStringList{S("张三"), S("李四"), S("王五")}));
}

TEST_F(PlanExports, CrossTabWorkbookIsWrittenWithTheCourseHeaders)
{
    save(record(801, {line(3001, 4001)}, 4));
    TXLShelper xls;
    xls.Folder = dir.filePath(S("out"));
    ASSERT_TRUE(QDir().mkpath(xls.Folder));
    // The last argument chooses the workbook: true writes the list, false the cross-tab.
    ASSERT_TRUE(ExportTeachingPlan(api, xls, false));
    // A second helper loads the saved file, so the cells come from disk and not from the writer's
    // memory.
    TXLShelper back;
    ASSERT_TRUE(back.LoadFromFile(xls.SavedFileName()));
    back.SelectSheet(1);
    // Rows and columns count from 1. Row 1 is the header, and column 5 is the first after the four
    // fixed ones.
    EXPECT_EQ(back.GetCellText(1, 5), S("语文"));
    EXPECT_EQ(back.GetCellText(2, 3), S("1班"));
    EXPECT_EQ(back.GetCellText(2, 5), S("张三"));
    EXPECT_EQ(back.GetCellText(2, 6), S("4"));
}

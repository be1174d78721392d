/*
 * Checks the export path from a result table to a workbook. The tables are filled by hand or by a
 * query on the fixture's database, passed to the sheet writers, and the texts, numbers and merged
 * ranges are then read back from the current sheet. The expected positions follow from the number
 * of columns, so a change to the layout moves many of them at once. The last test also saves a
 * book and loads it again.
 */
#include "StatsFixture.h"

#include "core/xls/XLShelper.h"
#include "timetable/stats/LessonCountQuery.h"
#include "timetable/stats/StatsExport.h"
#include "timetable/stats/TeacherWorkQuery.h"

#include <QDate>
#include <QFileInfo>

namespace
{

class StatsExports : public StatsFixture
{
protected:
    // 0-based cell text of the current sheet.
    static QString cell(const TXLShelper &book, int row, int col)
    {
        // GetCellText counts from 1, while the merge ranges and Cell count from 0. The shift lets
        // the tests use one 0-based numbering throughout.
        return book.GetCellText(row + 1, col + 1);
    }
    // All four corners must match, so a merge that is larger or smaller than expected fails just
    // like a missing one, for which MergeAt gives null.
    static bool merged(const TXLShelper &book, int row1, int col1, int row2, int col2)
    {
        const TXLRange *m = book.CurrentSheet()->MergeAt(row1, col1);
        return m && m->row1 == row1 && m->col1 == col1 && m->row2 == row2 && m->col2 == col2;
    }
    // The first text goes before the table name in the top row, and the second fills the row below
    // it.
    TStatsTitle title{QString::fromUtf8("实验中学"), QString::fromUtf8("第一学期")};
};

} // namespace

// Ticks select rows only if there are any: with B and C ticked two rows are copied, with none
// ticked all three.
TEST_F(StatsExports, TickedRowsOnlyWhenAnyIsTicked)
{
    TQMemTable grid;
    DefineFreeTeacherFields(grid);
    grid.AppendRecord({1, QStringLiteral("A"), 0});
    grid.AppendRecord({2, QStringLiteral("B"), 1});
    grid.AppendRecord({3, QStringLiteral("C"), 1});
    TQMemTable copy;
    CopyExportRows(grid, copy);
    EXPECT_EQ(column(copy, "teacher_name"), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    // The loop has to start at the first record to clear every tick, wherever the cursor stands
    // after the copy.
    grid.First();
    for (; !grid.Eof(); grid.Next()) {
        grid.Edit();
        grid.FieldByName(QStringLiteral("checked"))->SetAsInteger(0);
        grid.Post();
    }
    // The same target is used again. Three rows, and not five, show that the copy replaces what
    // was there.
    CopyExportRows(grid, copy);
    EXPECT_EQ(copy.RecordCount(), 3);
    EXPECT_EQ(grid.RecordCount(), 3); // the grid keeps its rows
}

TEST_F(StatsExports, LessonCountSheetWidensWithTeacherAndKeepsNamesUnchanged)
{
    TQMemTable rows;
    QString msg;
    const QList<bool> ticked{true, true, false, false, false};
    ASSERT_TRUE(QueryLessonCounts(*api, BuildLessonGroupFields(ticked), QString(), rows, msg));
    // The new name contains a quote, a percent sign and a slash, which must reach the cell as they
    // are. The query runs again because the rows read before still hold the old name.
    exec(QStringLiteral("update course_teacher set name='王\"%/1' where id=4002;"));
    ASSERT_TRUE(QueryLessonCounts(*api, BuildLessonGroupFields(ticked), QString(), rows, msg));
    TXLShelper book;
    WriteLessonCountSheet(book, rows, ticked, title);
    EXPECT_EQ(book.CurrentSheet()->Name, QString::fromUtf8("课时汇总表"));
    EXPECT_EQ(cell(book, 0, 0), QString::fromUtf8("实验中学 课时汇总表"));
    // Two dimensions, three kinds of hours and the class count make six columns, so the title
    // spans columns 0 to 5.
    EXPECT_TRUE(merged(book, 0, 0, 0, 5)); // N = 2, W = N + 3 + 1 - 1 columns after the first
    EXPECT_EQ(cell(book, 1, 0), QString::fromUtf8("第一学期"));
    EXPECT_EQ(cell(book, 3, 0), QString::fromUtf8("教师"));
    // The header takes rows 3 and 4. A dimension is merged downwards over both, while the hours
    // are merged across three columns with their kinds below.
    EXPECT_TRUE(merged(book, 3, 0, 4, 0));
    EXPECT_EQ(cell(book, 3, 1), QString::fromUtf8("课程"));
    EXPECT_EQ(cell(book, 3, 2), QString::fromUtf8("周课时"));
    EXPECT_TRUE(merged(book, 3, 2, 3, 4));
    EXPECT_EQ((QStringList{cell(book, 4, 2), cell(book, 4, 3), cell(book, 4, 4)}),
              (QStringList{QString::fromUtf8("早读"), QString::fromUtf8("正课"), QString::fromUtf8("晚修")}));
    EXPECT_EQ(cell(book, 3, 5), QString::fromUtf8("任教班级数"));
    QStringList names;
    // The data starts right under the header, at row 5. The name is then searched among all rows,
    // so their order does not matter.
    for (int r = 5; r < 5 + rows.RecordCount(); ++r)
        names << cell(book, r, 0);
    EXPECT_TRUE(names.contains(QString::fromUtf8("王\"%/1")));
    EXPECT_EQ(book.UsedRowCount(), 5 + rows.RecordCount());

    // without 教师: no class count column
    const QList<bool> courseOnly{false, true, false, false, false};
    ASSERT_TRUE(QueryLessonCounts(*api, BuildLessonGroupFields(courseOnly), QString(), rows, msg));
    WriteLessonCountSheet(book, rows, courseOnly, title);
    // One dimension and three kinds of hours make four columns, so the title ends at column 3 and
    // column 4 has no header.
    EXPECT_TRUE(merged(book, 0, 0, 0, 3));
    EXPECT_EQ(cell(book, 3, 4), QString());
}

TEST_F(StatsExports, SchoolTableSheetHeadersRunsAndCountColumns)
{
    TSlotAxis axis;
    axis.Weekdays = {{1, QString::fromUtf8("星期一")}, {2, QString::fromUtf8("星期二")}};
    // A period holds its id, its kind, its number within the kind and its name. The kinds 1, 2 and
    // 3 give the three groups checked in the second header row.
    axis.Periods = {
        {101, 1, 1, QString()}, {201, 2, 1, QString()}, {202, 2, 2, QString()}, {301, 3, 1, QString()}};
    TQMemTable rows;
    DefineSchoolTableFields(TSchoolTableKind::Teacher, axis, rows);
    // The values must follow the field order: tick, id, name, the four counts, and then the slots
    // weekday by weekday.
    QVariantList r{0, 4001, QString::fromUtf8("张老师"), 1.0, 2.5, 0.0, 3.5};
    // Two weekdays of four periods make eight slots. Index 5 is the second weekday (5 / 4 = 1) and
    // its second period (5 % 4 = 1), which is Tuesday's period 201.
    for (int i = 0; i < 8; ++i)
        r << (i == 5 ? QStringLiteral("语文\r\n初一(1)班") : QString());
    rows.AppendRecord(r);

    TXLShelper book;
    ASSERT_TRUE(WriteSchoolTableSheet(book, TSchoolTableKind::Teacher, rows, axis, true, title));
    EXPECT_EQ(cell(book, 0, 0), QString::fromUtf8("实验中学 全校教师课程总表"));
    EXPECT_TRUE(merged(book, 0, 0, 0, 12)); // 4 counts + 2 x 4 slots
    EXPECT_EQ(cell(book, 3, 0), QString::fromUtf8("教师"));
    EXPECT_TRUE(merged(book, 3, 0, 5, 0));
    EXPECT_EQ(cell(book, 3, 1), QString::fromUtf8("周课时"));
    EXPECT_EQ(cell(book, 4, 4), QString::fromUtf8("小计"));
    EXPECT_EQ(cell(book, 3, 5), QString::fromUtf8("星期一"));
    // Column 0 is the teacher and 1 to 4 are the counts, so Monday takes columns 5 to 8 and
    // Tuesday 9 to 12.
    EXPECT_TRUE(merged(book, 3, 5, 3, 8));
    EXPECT_TRUE(merged(book, 3, 9, 3, 12));
    // period kinds: 早读 alone, 上午 over two, 下午 alone
    EXPECT_EQ(cell(book, 4, 5), QString::fromUtf8("早读"));
    EXPECT_EQ(cell(book, 4, 6), QString::fromUtf8("上午"));
    EXPECT_TRUE(merged(book, 4, 6, 4, 7));
    EXPECT_EQ(cell(book, 4, 8), QString::fromUtf8("下午"));
    // The periods have empty names here, so the title is built from the number within the kind, 2
    // for period 202.
    EXPECT_EQ(cell(book, 5, 7), QString::fromUtf8("第2节"));
    EXPECT_EQ(cell(book, 6, 0), QString::fromUtf8("张老师"));
    // The count must be stored as a number and not as text. Cell is 0-based, so column 2 is the
    // second count.
    EXPECT_EQ(book.CurrentSheet()->Cell(6, 2)->number, 2.5);
    // The line break inside the cell changes from \r\n in the table to \n in the sheet.
    EXPECT_EQ(cell(book, 6, 4 + 4 + 2),
              QString::fromUtf8("语文\n初一(1)班")); // Tuesday's first morning lesson
    EXPECT_TRUE(cell(book, 7, 0).endsWith(QString::fromUtf8(" 制作")));

    // without counts every column moves four to the left; the place table is titled as the view
    ASSERT_TRUE(WriteSchoolTableSheet(book, TSchoolTableKind::Teacher, rows, axis, false, title));
    EXPECT_EQ(cell(book, 3, 1), QString::fromUtf8("星期一"));
    TQMemTable places;
    DefineSchoolTableFields(TSchoolTableKind::Place, axis, places);
    // Counts are asked for here too, yet Monday stands at column 1: the place table has no count
    // columns. The table has no rows either, and the headers are still written.
    ASSERT_TRUE(WriteSchoolTableSheet(book, TSchoolTableKind::Place, places, axis, true, title));
    EXPECT_EQ(cell(book, 0, 0), QString::fromUtf8("实验中学 全校场地课程总表"));
    EXPECT_EQ(cell(book, 3, 1), QString::fromUtf8("星期一"));

    // no weekdays: nothing written
    TXLShelper empty;
    EXPECT_FALSE(WriteSchoolTableSheet(empty, TSchoolTableKind::Class, rows, TSlotAxis(), false, title));
    EXPECT_EQ(empty.SheetCount(), 0);
}

// The name passed to SaveToFile turns up in proposedNames, while the file itself is read back from
// the path in saveAs.
TEST_F(StatsExports, SavedWorkbookReadsBackUnderTheDatedName)
{
    TQMemTable rows;
    DefineFreeTeacherFields(rows);
    rows.AppendRecord({4003, QString::fromUtf8("王老师"), 0});
    TXLShelper book;
    WriteFreeTeacherSheet(book, rows, QString::fromUtf8("无课教师汇总表"), title);
    saveAs = dir.filePath(QStringLiteral("free.xlsx"));
    // Keeps the saved workbook from being opened during the test run.
    book.OpenAfterSaving = false;
    ASSERT_TRUE(book.SaveToFile(DatedFileName(QString::fromUtf8("无课教师汇总表"))));
    ASSERT_FALSE(proposedNames.isEmpty());
    EXPECT_TRUE(proposedNames.last().contains(QString::fromUtf8("无课教师汇总表-") +
                                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
        << proposedNames.last().toStdString();
    TXLShelper read;
    ASSERT_TRUE(read.LoadFromFile(saveAs)) << read.LastError().toStdString();
    read.SelectSheet(1);
    EXPECT_EQ(read.GetCellText(1, 1), QString::fromUtf8("实验中学 无课教师汇总表"));
    EXPECT_EQ(read.GetCellText(3, 2), QString::fromUtf8("无课教师"));
    // The first column is a running number from 1 and not the teacher's id 4003. Row 4 is the
    // first data row, since GetCellText counts from 1.
    EXPECT_EQ(read.GetCellText(4, 1), QStringLiteral("1"));
    EXPECT_EQ(read.GetCellText(4, 2), QString::fromUtf8("王老师"));
}

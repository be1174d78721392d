// The timetable sheet: both layouts of the small school, marks, highlight.
#include "TimetableFixture.h"

#include "core/data/QMemTable.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetableSheet.h"

#include <QDate>
#include <QSet>

namespace
{

// The expected texts hold Chinese characters as UTF-8 source bytes, so they are decoded explicitly
// before being compared with the sheet's QString values.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Turns each merge into a "row1,col1-row2,col2" string, so a whole layout can be compared in one
// EXPECT_EQ. Being a set, it ignores the order in which the builder added the merges, and repeated
// ranges collapse into one entry.
QSet<QString> mergeSet(const TTimetableSheet &s)
{
    QSet<QString> out;
    for (const TSheetRange &m : s.Merges())
        out << QStringLiteral("%1,%2-%3,%4").arg(m.Row1).arg(m.Col1).arg(m.Row2).arg(m.Col2);
    return out;
}

} // namespace

// googletest creates a new object per test, so the sheet and tables start fresh each time. Within
// one test they persist across build() calls, which the rebuild and failed-query tests rely on.
class TimetableSheet : public TimetableFixture
{
protected:
    // The key decides what a lesson cell shows: teacher sheets print the class instead of the
    // teacher, whose name would repeat on every lesson. The filter continues an SQL condition, so
    // callers start it with " and". The result must be checked, because a failed query returns
    // false.
    bool build(const QString &key, const QString &filter = QString(), bool all = false)
    {
        TTimetableGridOptions o;
        o.KeyField = key;
        o.Filter = filter;
        o.Show.Course = true;
        o.Show.Teacher = key != QLatin1String("teacher_id");
        o.Show.Class = key == QLatin1String("teacher_id");
        o.AllLessonsInSlot = all;
        return BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o);
    }
    TTimetableSheet sheet;
    TQMemTable weekdays, periods, cellData;
};

TEST_F(TimetableSheet, ColumnLayoutGolden)
{
    int resets = 0;
    // Connected before the build so that the count covers all of it: filling both blocks must
    // announce a single reset, not one per block or cell.
    QObject::connect(&sheet, &TTimetableSheet::sheetReset, [&] { ++resets; });
    ASSERT_TRUE(build(QStringLiteral("class_id")));
    EXPECT_EQ(resets, 1);
    // W = 5, P = 8, two classes: 2 x (P + 8) rows, W + 4 columns
    EXPECT_EQ(sheet.RowCount(), 32);
    EXPECT_EQ(sheet.ColCount(), 9);
    // Row 0 and column 0 are margins, so the first block starts at 1,1. Blocks are P + 8 = 16 rows
    // apart, so each merge of the second class is one of the first moved down by 16: "7,2-7,7"
    // becomes "23,2-23,7".
    const QSet<QString> expected{"1,1-1,7",   "2,1-2,7",   "4,1-4,2", // title, term, corner
                                 "7,2-7,7",                           // break inside 上午: from column 2
                                 "12,1-12,7",                         // break after 下午: from column 1
                                 "6,1-9,1",   "10,1-11,1", // 上午 and 下午 labels; 早读 has one lesson
                                 "17,1-17,7", "18,1-18,7", "20,1-20,2", "23,2-23,7",
                                 "28,1-28,7", "22,1-25,1", "26,1-27,1"};
    EXPECT_EQ(mergeSet(sheet), expected);
    struct Height {
        int row, px;
    } heights[] = {{1, 54}, {2, 42}, {3, 24}, {4, 48}, {5, 72}, {6, 72}, {7, 48}, {12, 48}, {13, 48}};
    for (const Height &h : heights)
        EXPECT_EQ(sheet.RowHeight(h.row), h.px) << h.row;
    const int widths[] = {64, 48, 128, 128, 128, 128, 128, 128, 64};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(sheet.ColWidth(c), widths[c]) << c;
    struct Text {
        int row, col;
        // A break inside a half-day writes its name in columns 1 and 2. Cell 7,1 lies under the 上午
        // label merged over 6,1-9,1, so the visible name is the one at 7,2, where the break's own
        // merge begins.
        const char *text;
    } texts[] = {{1, 1, "初中部 初一(1)班 课程表"},
                 {2, 1, "第一学期"},
                 {4, 1, "节次\\星期"},
                 {4, 3, "星期一"},
                 {4, 7, "星期五"},
                 {5, 1, "早\r\n读"},
                 {5, 2, "第1节"},
                 {6, 1, "上\r\n午"},
                 {6, 3, "语文\r\n张老师"},
                 {7, 1, "课间操"},
                 {7, 2, "课间操"},
                 {7, 3, ""},
                 {10, 5, "语文\r\n张老师"},
                 {11, 7, "班会"},
                 {9, 6, "自习"},
                 {12, 2, "眼保健操"},
                 {17, 1, "初中部 初一(2)班 课程表"},
                 {22, 3, "语文\r\n张老师"}};
    for (const Text &t : texts)
        EXPECT_EQ(sheet.Text(t.row, t.col), S(t.text)) << t.row << "," << t.col;
    // The date line sits just below the last period: periods fill rows 5 to 12, so it lands on row
    // 13, in the last lesson column.
    EXPECT_EQ(sheet.Text(13, 7), QDate::currentDate().toString(QStringLiteral("yyyy.MM")));
    EXPECT_EQ(sheet.Cell(13, 7).HAlign, 3);
    EXPECT_FALSE(sheet.Cell(13, 7).BorderLeft);
    EXPECT_EQ(sheet.Cell(1, 1).FontSize, 18);
    EXPECT_FALSE(sheet.Cell(1, 1).BorderTop);
    EXPECT_TRUE(sheet.Cell(6, 3).BorderTop);
    EXPECT_EQ(sheet.Cell(6, 3).Comment, S("语文\r\n张老师"));
    // the break row's lesson columns are not written in this layout
    EXPECT_FALSE(sheet.Cell(7, 3).BorderTop);
}

TEST_F(TimetableSheet, RowLayoutGolden)
{
    // The layout is a setting read during the build, so it has to be stored before build() is
    // called.
    setSetting("ascoursegrid", "daterow");
    ASSERT_TRUE(build(QStringLiteral("class_id")));
    // 2 x (W + 9) rows, P + 3 columns; the second block starts at (W + 8) + 1
    EXPECT_EQ(sheet.RowCount(), 28);
    EXPECT_EQ(sheet.ColCount(), 11);
    // Days run down and periods across, so the half-day labels merge sideways: 上午 spans columns 3
    // to 6, including the break in column 4. That break merges only from row 5, below the label,
    // while the one after 下午 starts at row 4. Second-block rows are the first block's plus 13,
    // e.g. "5,4-10,4" becomes "18,4-23,4".
    const QSet<QString> expected{"1,1-1,9",   "2,1-2,9",   "4,1-5,1",   "4,3-4,6",   "4,7-4,8",
                                 "5,4-10,4",  "4,9-10,9",  "14,1-14,9", "15,1-15,9", "17,1-18,1",
                                 "17,3-17,6", "17,7-17,8", "18,4-23,4", "17,9-23,9"};
    EXPECT_EQ(mergeSet(sheet), expected);
    struct Height {
        int row, px;
    } heights[] = {{1, 54}, {2, 42}, {4, 32}, {5, 64}, {6, 72}, {10, 72}, {11, 48}};
    for (const Height &h : heights)
        EXPECT_EQ(sheet.RowHeight(h.row), h.px) << h.row;
    const int widths[] = {64, 96, 120, 120, 48, 120, 120, 120, 120, 128, 64};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(sheet.ColWidth(c), widths[c]) << c;
    struct Text {
        int row, col;
        const char *text;
    } texts[] = {{4, 1, "星期\\节次"},     {4, 2, "早读"},  {4, 3, "上午"},   {4, 4, "课间操"},
                 {5, 4, "课\r\n间\r\n操"}, {5, 3, "第1节"}, {6, 1, "星期一"}, {6, 3, "语文\r\n张老师"},
                 {7, 4, "数学\r\n李老师"}, {10, 8, "班会"}, {9, 6, "自习"}};
    for (const Text &t : texts)
        EXPECT_EQ(sheet.Text(t.row, t.col), S(t.text)) << t.row << "," << t.col;
    EXPECT_EQ(sheet.Text(11, 9), QDate::currentDate().toString(QStringLiteral("yyyy.MM")));
}

TEST_F(TimetableSheet, UnknownLayoutFallsBackToColumns)
{
    setSetting("ascoursegrid", "other");
    ASSERT_TRUE(build(QStringLiteral("class_id")));
    // Nine columns identify the column layout; the row layout of the same data has eleven.
    EXPECT_EQ(sheet.ColCount(), 9);
    EXPECT_EQ(sheet.Text(6, 3), S("语文\r\n张老师"));
}

TEST_F(TimetableSheet, MarksWinByKind)
{
    // teachers never consult class marks; the school mark wins everywhere
    ASSERT_TRUE(build(QStringLiteral("teacher_id"), QStringLiteral(" and id =4002")));
    // The class sheet shows the mark 自习 in this same slot, while the teacher's sheet keeps the
    // lesson.
    EXPECT_EQ(sheet.Text(9, 6), S("初一(1)班\r\n数学"));
    EXPECT_EQ(sheet.Text(11, 7), S("班会"));
    ASSERT_TRUE(build(QStringLiteral("teacher_id"), QStringLiteral(" and id =4001")));
    EXPECT_EQ(sheet.Text(11, 7), S("班会"));
}

TEST_F(TimetableSheet, TeacherSlotShowsAllLessonsAndRecordsFirst)
{
    ASSERT_TRUE(build(QStringLiteral("teacher_id"), QStringLiteral(" and id =4001"), true));
    // One teacher has both classes in this slot. The class names are joined with 、 and the course
    // is printed once.
    EXPECT_EQ(sheet.Text(6, 3), S("初一(1)班、初一(2)班\r\n语文"));
    // Locate moves the table to the matching record, so it must succeed before the field is read.
    // Although the cell shows two lessons, the record found carries the first one's id, 6001.
    ASSERT_TRUE(cellData.Locate(QStringLiteral("row;col"), QVariantList{6, 3}));
    EXPECT_EQ(cellData.FieldByName(QStringLiteral("class_hours_id"))->AsInteger(), 6001);
}

TEST_F(TimetableSheet, PlaceSheetsRecordNoCells)
{
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("place_id");
    o.Show = {true, true, true, false};
    o.AllLessonsInSlot = true;
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    // The place name contains quotes, a slash and a percent sign, which must reach the title
    // unchanged.
    EXPECT_EQ(sheet.Text(1, 1), S("实验室\"A\"/1% 课程表"));
    EXPECT_EQ(sheet.Text(9, 6), S("初一(1)班\r\n数学\r\n李老师"));
    EXPECT_EQ(cellData.RecordCount(), 0);
}

TEST_F(TimetableSheet, HighlightPaintsEveryCellOfTheLesson)
{
    ASSERT_TRUE(build(QStringLiteral("class_id")));
    // Scans the whole sheet, margins included, so a highlight painted on a wrong cell also fails
    // the comparison.
    auto greens = [&] {
        QSet<QString> out;
        for (int r = 0; r < sheet.RowCount(); ++r)
            for (int c = 0; c < sheet.ColCount(); ++c)
                if (sheet.Cell(r, c).Background == kSheetHighlight)
                    out << QStringLiteral("%1,%2").arg(r).arg(c);
        return out;
    };
    sheet.SetCurrentCell(6, 3); // 语文 of class 1, Monday 1st
    HighlightLessonCells(sheet, cellData);
    // Cell 22,3 of the second class has the same text but stays unpainted: cells are matched by
    // recorded lesson, not by what they display.
    EXPECT_EQ(greens(), (QSet<QString>{"6,3", "10,5"}));
    sheet.SetCurrentCell(11, 7); // the school mark: nothing recorded
    HighlightLessonCells(sheet, cellData);
    // An empty result also proves that the second call removed the green left on 6,3 and 10,5 by
    // the first.
    EXPECT_TRUE(greens().isEmpty());
}

TEST_F(TimetableSheet, FailedQueryKeepsTheSheet)
{
    ASSERT_TRUE(build(QStringLiteral("class_id")));
    const int rows = sheet.RowCount();
    const int recorded = cellData.RecordCount();
    // The unknown column makes the query fail. The earlier sheet and its recorded cells must both
    // survive, since highlighting uses them together.
    EXPECT_FALSE(build(QStringLiteral("class_id"), QStringLiteral(" and no_such_column = 1")));
    EXPECT_EQ(sheet.RowCount(), rows);
    EXPECT_EQ(cellData.RecordCount(), recorded);
    EXPECT_EQ(sheet.Text(6, 3), S("语文\r\n张老师"));
}

TEST_F(TimetableSheet, NoObjectsSizesForTenBlocks)
{
    ASSERT_TRUE(build(QStringLiteral("class_id"), QStringLiteral(" and id = -5")));
    // With no matching class the sheet is still sized, for ten blocks of P + 8 = 16 rows, giving
    // 160 blank rows without merges.
    EXPECT_EQ(sheet.RowCount(), 10 * 16);
    EXPECT_TRUE(sheet.Merges().isEmpty());
    EXPECT_EQ(sheet.Cell(5, 5).Background, kSheetWhite);
}

TEST_F(TimetableSheet, AutoRowHeightFitsLongTexts)
{
    // Lesson 6001 is the one in row 6. Its teacher text must be changed before the build, which
    // reads it from the database.
    exec(QStringLiteral("update course_class_hours set teacher_all_name='%1' where id=6001")
             .arg(QString(60, QChar(0x5F20))));
    TTimetableGridOptions o;
    o.KeyField = QStringLiteral("class_id");
    o.Show.Course = o.Show.Teacher = true;
    o.AutoRowHeight = true;
    ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
    EXPECT_GT(sheet.RowHeight(6), 72); // 60 characters wrap at 128 px
    // Automatic height works both ways: row 5 drops below the fixed 72 px used in the column
    // layout.
    EXPECT_LT(sheet.RowHeight(5), 72); // 早读: a short label only
}

TEST_F(TimetableSheet, PeriodTimesInLabels)
{
    exec(QStringLiteral("update school_section_period set from_time='08:00',to_time='08:45' where id=201"));
    setSetting("asactivedifftime", QStringLiteral("0"));
    struct Case {
        const char *layout, *printShowTime;
        bool showTimes;
        int row, col;
        const char *label;
    } cases[] = {
        {"datecol", "1", true, 6, 2, "第1节\r\n08:00~08:45"},
        {"datecol", "0", true, 6, 2, "第1节"}, // the column layout also needs the print setting
        {"datecol", "1", false, 6, 2, "第1节"},
        {"daterow", "0", true, 5, 3, "第1节\r\n08:00~08:45"},
        {"daterow", "1", false, 5, 3, "第1节"},
    };
    // Both settings are rewritten for every case, so none inherits a layout or print flag from the
    // previous one. The same period label is at 6,2 in the column layout and at 5,3 in the row
    // layout.
    for (const Case &c : cases) {
        setSetting("ascoursegrid", QString::fromLatin1(c.layout));
        setSetting("asprintshowtime", QString::fromLatin1(c.printShowTime));
        TTimetableGridOptions o;
        o.KeyField = QStringLiteral("class_id");
        o.ShowTimes = c.showTimes;
        ASSERT_TRUE(BuildTimetableGrid(sheet, *api, weekdays, periods, cellData, o));
        EXPECT_EQ(sheet.Text(c.row, c.col), S(c.label)) << c.layout << c.printShowTime << c.showTimes;
    }
}

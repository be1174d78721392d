// The timetable table of a template laid out from the school's calendar,
// headless: counts, sizes, captions, joins and the cell bindings.
#include "core/data/QMemTable.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/service/TimetableLayout.h"

#include <gtest/gtest.h>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The type gives the part of the day: 1 morning reading, 2 morning, 3 afternoon. The index counts
// within that part, a course of 0 marks a break, and empty times mean that none are known.
struct TPeriod {
    const char *name;
    int index, type, course;
    const char *from, *to;
};

// Weekdays 星期一 … and the periods given, through the shared readers.
TTimetableShape shapeOf(const QVector<TPeriod> &periods, const QString &orientation, bool showTimes = false,
                        int weekdays = 5)
{
    TQMemTable w, p;
    w.AddField(QStringLiteral("name"), ftWideString, 32);
    w.Open();
    static const char *const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // There are seven names, so weekdays may be at most 7; a larger number would read past the end
    // of the array.
    for (int i = 0; i < weekdays; ++i)
        w.AppendRecord({S(names[i])});
    p.AddField(QStringLiteral("name"), ftWideString, 32);
    p.AddField(QStringLiteral("section_index"), ftInteger);
    p.AddField(QStringLiteral("time_type"), ftInteger);
    p.AddField(QStringLiteral("is_course"), ftInteger);
    p.AddField(QStringLiteral("from_time"), ftWideString, 16);
    p.AddField(QStringLiteral("to_time"), ftWideString, 16);
    p.Open();
    for (const TPeriod &x : periods)
        p.AppendRecord({S(x.name), x.index, x.type, x.course, S(x.from), S(x.to)});
    // The shape is built by the code under test from two tables, so the tests cover reading the
    // periods as well as laying them out. The periods are entered in the order given.
    return TimetableShapeFromTables(w, p, orientation, showTimes);
}

// Eight lessons: one morning reading, four morning, three afternoon.
QVector<TPeriod> eightLessons()
{
    // The index starts again in the afternoon, where lesson "5" has index 1. The morning reading
    // counts as a lesson too, so it takes the first slot and lesson "2" is the third.
    return {{"早读", 1, 1, 1, "07:20", "07:50"},
            {"1", 1, 2, 1, "08:00", "08:45"},
            {"2", 2, 2, 1, "", ""},
            {"3", 3, 2, 1, "", ""},
            {"4", 4, 2, 1, "", ""},
            {"5", 1, 3, 1, "", ""},
            {"6", 2, 3, 1, "", ""},
            {"7", 3, 3, 1, "", ""}};
}

// A landscape page holding a title band and the table band.
TReportTemplate timetableTemplate(bool corner = true)
{
    TReportTemplate t;
    t.Page.PaperWidth = 297;
    t.Page.PaperHeight = 210;
    TReportBand title;
    title.Height = 10 * kReportUnitsPerMm;
    t.Bands << title;
    TReportBand band;
    band.Kind = TReportBandKind::DetailData;
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Name = QStringLiteral("TimeTable");
    // Any place other than the band's corner will do. These odd values let a test see that the
    // layout moves the table to 0, 0.
    table.Left = 33;
    table.Top = 12;
    band.Objects << table;
    // Without this object the table has to show the corner caption in its own first cell, so both
    // ways can be tested.
    if (corner) {
        TReportObject diagonal;
        diagonal.Kind = TReportObjectKind::Diagonal;
        diagonal.Name = QStringLiteral("TimeTableCell0");
        band.Objects << diagonal;
    }
    t.Bands << band;
    return t;
}

// The reference points into the given template, so that template must outlive it, and it must
// contain an object named "TimeTable".
const TReportTable &tableOf(const TReportTemplate &t)
{
    return t.FindObject(QStringLiteral("TimeTable"))->Table;
}

TEST(TimetableLayout, BothOrientationsBindTheSameSlotToTheSameField)
{
    // Five weekdays and eight periods give 2 + 5 columns and 1 + 8 rows, or 1 + 8 columns and 2 +
    // 5 rows when turned. Row 3, column 4 and row 4, column 3 are then both Wednesday's third
    // period.
    struct TCase {
        const char *orientation;
        int columns, rows, row, col;
    } cases[] = {{"datecol", 7, 9, 3, 4}, {"daterow", 9, 7, 4, 3}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.orientation);
        TReportTemplate t = timetableTemplate();
        QString error;
        ASSERT_TRUE(
            LayoutTimetableObject(t, shapeOf(eightLessons(), QString::fromLatin1(c.orientation)), error));
        const TReportTable &table = tableOf(t);
        EXPECT_EQ(table.ColumnCount(), c.columns);
        EXPECT_EQ(table.RowCount(), c.rows);
        const TReportTextContent &cell = table.Cell(c.row, c.col).Content;
        EXPECT_EQ(cell.DataSet, S("课程表明细"));
        EXPECT_EQ(cell.DataField, QStringLiteral("cell13")); // (3 - 1) * 5 + 3
        EXPECT_EQ(cell.Font.Family, S("宋体"));
        EXPECT_EQ(cell.Font.Size, 11);
        EXPECT_EQ(cell.Align, Qt::AlignCenter);
        // the table moves to the band's corner and fills the printable width
        const TReportObject *obj = t.FindObject(QStringLiteral("TimeTable"));
        EXPECT_EQ(obj->Left, 0);
        EXPECT_EQ(obj->Top, 0);
        // date rows give the weekday column 0.8 of a period (counted as 2/3)
        const double width = c.columns == 7 ? 277 : 277 / (2.0 / 3 + 8) * (0.8 + 8);
        EXPECT_NEAR(table.TotalWidth(), width * kReportUnitsPerMm, 0.01);
        // The 190 mm of printable height are shared with the title band, whose 10 mm leave 180 mm
        // for the table.
        EXPECT_NEAR(table.TotalHeight(), (190 - 10) * kReportUnitsPerMm, 0.01);
    }
}

TEST(TimetableLayout, DateColumnsSizeRowsByKindAndCaptionTheirPeriods)
{
    QVector<TPeriod> periods = eightLessons();
    // Position 3 comes after the morning reading and lessons "1" and "2". With the header in row 0
    // the break lands in row 4.
    periods.insert(3, TPeriod{"课间操", 2, 2, 0, "", ""}); // a break inside the morning
    TReportTemplate t = timetableTemplate(false);
    QString error;
    ASSERT_TRUE(LayoutTimetableObject(t, shapeOf(periods, QStringLiteral("datecol"), true), error));
    const TReportTable &table = tableOf(t);
    ASSERT_EQ(table.RowCount(), 10);
    // Row 2 holds an ordinary lesson and serves as the measure, so the checks concern the
    // proportions between the rows and not their absolute height.
    const double regular = table.RowHeight(2);
    EXPECT_NEAR(table.RowHeight(1), regular * 1.2, 1e-6);   // morning reading
    EXPECT_NEAR(table.RowHeight(4), regular * 2 / 3, 1e-6); // the break
    EXPECT_NEAR(table.RowHeight(0), regular, 1e-6);
    // The five weekdays take one unit each, and the two leading columns share a sixth as 1/3 and
    // 2/3. A unit is 277 / 6, about 46.17 mm.
    const double unit = 277.0 / 6 * kReportUnitsPerMm;
    EXPECT_NEAR(table.ColumnWidth(0), unit / 3, 1e-6);
    EXPECT_NEAR(table.ColumnWidth(1), unit * 2 / 3, 1e-6);
    EXPECT_NEAR(table.ColumnWidth(2), unit, 1e-6);

    EXPECT_EQ(table.Cell(0, 0).Content.Text, S("节次\\星期")); // no diagonal header object
    EXPECT_EQ(table.Cell(0, 2).Content.Text, S("星期一"));
    EXPECT_EQ(table.Cell(2, 1).Content.Text, S("第1节\r\n08:00~08:45"));
    EXPECT_EQ(table.Cell(3, 1).Content.Text, S("第2节")); // no times known
    EXPECT_EQ(table.Cell(2, 0).Content.Text, S("上\r\n午\r\n"));
    EXPECT_EQ(table.Cell(2, 0).RowSpan, 5); // rows 2 … 6: the morning with its break
    EXPECT_EQ(table.Cell(1, 0).RowSpan, 1); // a single morning reading is not joined
    // the break inside the morning spans from the period column on
    EXPECT_EQ(table.Cell(4, 1).Content.Text, S("课间操"));
    // The break covers all seven columns except the first, which still belongs to the joined
    // morning cell.
    EXPECT_EQ(table.Cell(4, 1).ColSpan, 6);
    EXPECT_EQ(table.Cell(7, 0).RowSpan, 3); // the afternoon
}

TEST(TimetableLayout, DateRowsSizeColumnsByKindAndPutTimesOnTheirOwnRow)
{
    QVector<TPeriod> periods = eightLessons();
    periods << TPeriod{"眼保健操", 4, 3, 0, "", ""}; // a break after the afternoon
    TReportTemplate t = timetableTemplate();
    QString error;
    ASSERT_TRUE(LayoutTimetableObject(t, shapeOf(periods, QStringLiteral("daterow"), true), error));
    const TReportTable &table = tableOf(t);
    ASSERT_EQ(table.ColumnCount(), 10);
    ASSERT_EQ(table.RowCount(), 7);
    // The weights are 2/3 for the weekday column, 8 for the lessons and 1/3 for the break. They
    // add up to 9, so one unit is 277 / 9, about 30.8 mm.
    const double unit = 277.0 / (2.0 / 3 + 8 + 1.0 / 3) * kReportUnitsPerMm;
    EXPECT_NEAR(table.ColumnWidth(0), unit * 0.8, 1e-6);
    EXPECT_NEAR(table.ColumnWidth(1), unit, 1e-6);
    EXPECT_NEAR(table.ColumnWidth(9), unit / 3, 1e-6);
    // Five weekday rows and one unit for the two header rows make 6 shares of 180 mm. A share is
    // 30 mm, and the header rows get 10 and 20 mm of it.
    const double rowUnit = 180.0 / 6 * kReportUnitsPerMm;
    EXPECT_NEAR(table.RowHeight(0), rowUnit / 3, 1e-6);
    EXPECT_NEAR(table.RowHeight(1), rowUnit * 2 / 3, 1e-6);
    EXPECT_NEAR(table.RowHeight(2), rowUnit, 1e-6);
    EXPECT_EQ(table.Cell(0, 2).Content.Text, S("上午"));
    // The four morning lessons stand in columns 2 to 5, after the weekday column and the morning
    // reading.
    EXPECT_EQ(table.Cell(0, 2).ColSpan, 4);
    EXPECT_EQ(table.Cell(1, 2).Content.Font.Size, 10);
    EXPECT_EQ(table.Cell(2, 0).Content.Text, S("星期一"));
    // the break after the afternoon lies outside its range: the whole column
    EXPECT_EQ(table.Cell(0, 9).RowSpan, 7);
    EXPECT_EQ(table.Cell(1, 9).Content.Text, S("眼\r\n保\r\n健\r\n操\r\n"));

    const TReportObject *corner = t.FindObject(QStringLiteral("TimeTableCell0"));
    // One string carries the three captions of the diagonal header, parted by semicolons.
    EXPECT_EQ(corner->Content.Text, S("节次;    课程;星期"));
    EXPECT_NEAR(corner->Width, table.ColumnWidth(0), 1e-6);
    // The corner object lies over both header rows, so its height has to follow their sum and not
    // just the first row.
    EXPECT_NEAR(corner->Height, table.RowHeight(0) + table.RowHeight(1), 1e-6);
    EXPECT_NEAR(corner->Top, -0.01, 1e-9);
    EXPECT_EQ(corner->Content.Font.Size, 8);
}

TEST(TimetableLayout, OtherOrientationsPutTheWeekdaysAcrossAndOtherTemplatesStayAsTheyAre)
{
    // None of these is "daterow", and all of them have to give the 7 by 9 table with the weekdays
    // across. An unknown or empty value is therefore no error.
    for (const char *orientation : {"", "rows", "DATECOL"}) {
        SCOPED_TRACE(orientation);
        TReportTemplate t = timetableTemplate();
        QString error;
        ASSERT_TRUE(
            LayoutTimetableObject(t, shapeOf(eightLessons(), QString::fromLatin1(orientation)), error));
        EXPECT_EQ(tableOf(t).ColumnCount(), 7);
        EXPECT_EQ(tableOf(t).RowCount(), 9);
        EXPECT_EQ(tableOf(t).Cell(0, 2).Content.Text, S("星期一"));
    }
    TReportTemplate plain;
    plain.Bands << TReportBand{};
    TReportObject text;
    text.Name = QStringLiteral("Title");
    plain.Bands[0].Objects << text;
    const TReportTemplate before = plain;
    QString error;
    // A template without a "TimeTable" object is a success with nothing to do, so the layout can
    // be called for any template.
    EXPECT_TRUE(LayoutTimetableObject(plain, shapeOf(eightLessons(), QStringLiteral("datecol")), error));
    EXPECT_EQ(plain, before);
}

TEST(TimetableLayout, ObjectsOfTheWrongKindAreRefusedAndLeftAlone)
{
    struct TCase {
        const char *name;
        // The first case spoils the table and the second only the corner object; each has to be
        // refused by name.
        TReportObjectKind kind;
    } cases[] = {{"TimeTable", TReportObjectKind::Text}, {"TimeTableCell0", TReportObjectKind::Rect}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TReportTemplate t = timetableTemplate();
        t.FindObject(QString::fromLatin1(c.name))->Kind = c.kind;
        const TReportTemplate before = t;
        QString error;
        EXPECT_FALSE(LayoutTimetableObject(t, shapeOf(eightLessons(), QStringLiteral("datecol")), error));
        EXPECT_EQ(error, S("模板对象[%1]类型不符").arg(QString::fromLatin1(c.name)));
        // The whole template is compared. In the second case the table itself is fine, so filling
        // it before the corner object was checked would show up here.
        EXPECT_EQ(t, before);
    }
}

TEST(TimetableLayout, StackedPagesShareThePaperHeight)
{
    TReportTemplate t = timetableTemplate();
    t.Page.Rows = 2;
    t.Page.RowGap = 10;
    QString error;
    ASSERT_TRUE(LayoutTimetableObject(t, shapeOf(eightLessons(), QStringLiteral("datecol")), error));
    // Two pages and a gap of 10 mm share the 210 mm of paper, 100 mm each, and the title takes 10
    // of them. The table is left with 90 mm, measured from the paper's height and not from the 190
    // mm of the single page.
    EXPECT_NEAR(tableOf(t).TotalHeight(), ((210.0 - 10) / 2 - 10) * kReportUnitsPerMm, 0.01);
}

} // namespace

// The designer may restyle the table's fonts and frame; the cells are
// rebuilt at every load, so the layout must carry that look over.
TEST(TimetableLayout, ADesignedLookSurvivesTheRebuild)
{
    TReportTemplate t = timetableTemplate();
    QString error;
    // The first layout creates the cells. Only then is there something to restyle, as a user would
    // in the designer.
    ASSERT_TRUE(LayoutTimetableObject(t, shapeOf(eightLessons(), QStringLiteral("datecol")), error));
    TReportTable &designed = t.FindObject(QStringLiteral("TimeTable"))->Table;
    for (int r = 0; r < designed.RowCount(); ++r)
        for (int c = 0; c < designed.ColumnCount(); ++c) {
            TReportTableCell *cell = designed.EditCell(r, c);
            // A bound field tells a lesson cell from a caption. The two groups get different
            // looks, so a mix-up between them would be noticed.
            const bool data = !cell->Content.DataField.isEmpty();
            cell->Content.Font.Family = S(data ? "黑体" : "楷体");
            cell->Content.Font.Size = data ? 14 : 12;
            cell->Content.Font.Bold = !data;
            cell->Content.TextColor = Qt::blue;
            cell->Frame.Sides = fsNone;
        }
    // A calendar with another period count rebuilds every cell.
    QVector<TPeriod> periods = eightLessons();
    // With a ninth period the table grows from 9 to 10 rows, so the old cells cannot simply be
    // kept in place.
    periods << TPeriod{"8", 4, 3, 1, "", ""};
    ASSERT_TRUE(LayoutTimetableObject(t, shapeOf(periods, QStringLiteral("datecol")), error));
    const TReportTable &table = tableOf(t);
    ASSERT_EQ(table.RowCount(), 10);
    // Row 9 did not exist before the rebuild, so its look cannot come from a cell at the same
    // position. It has to be taken over by the kind of cell, while the header keeps the look of
    // the captions.
    const TReportTableCell &data = table.Cell(9, 6), &header = table.Cell(0, 3);
    EXPECT_EQ(data.Content.Font.Family, S("黑体"));
    EXPECT_EQ(data.Content.Font.Size, 14);
    EXPECT_EQ(header.Content.Font.Family, S("楷体"));
    EXPECT_TRUE(header.Content.Font.Bold);
    EXPECT_EQ(data.Content.TextColor, QColor(Qt::blue));
    EXPECT_EQ(data.Frame.Sides, int(fsNone));
    EXPECT_EQ(header.Frame.Sides, int(fsNone));
}

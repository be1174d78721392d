// The weekday-by-period layout as plain values: golden layouts of both
// orientations, term captions, merges, sizes and the cases without a divisor.
#include "grids/base/WeekGridLayout.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QSet>
#include <QStringList>

namespace
{

// Layouts are built from hand-made periods and weekdays, without a widget or a table, and read
// back as plain values. params() fixes the area at 800 x 600, so the expected sizes follow by
// integer division of what the fixed parts leave over. In both orientations weekday indexes start
// at 2 and period indexes at 1; MapToGrid turns such a pair into column and row. The golden tests
// compare the text made by dump(), and expectConsistentMerges() checks the merged ranges cell by
// cell.
TWeekGridPeriod lesson(int id, int timeType, int section, const QString &spr = {}, const QString &fal = {})
{
    TWeekGridPeriod p;
    p.Id = id;
    p.Name = QStringLiteral("第%1节").arg(section);
    p.TimeType = timeType;
    p.SectionIndex = section;
    p.IsCourse = true;
    if (!spr.isEmpty()) {
        // The text is split at the dash: 07:00-07:40 gives 07:00 and 07:40, while 08:00- leaves
        // the end time empty.
        p.FromTime = spr.section(QLatin1Char('-'), 0, 0);
        p.ToTime = spr.section(QLatin1Char('-'), 1, 1);
    }
    if (!fal.isEmpty()) {
        p.FromTimeBak = fal.section(QLatin1Char('-'), 0, 0);
        p.ToTimeBak = fal.section(QLatin1Char('-'), 1, 1);
    }
    return p;
}

// IsCourse and the times keep their defaults. The tests count on such a period being no lesson and
// therefore getting no data cells.
TWeekGridPeriod pause(int id, int timeType, int section, const QString &name)
{
    TWeekGridPeriod p;
    p.Id = id;
    p.Name = name;
    p.TimeType = timeType;
    p.SectionIndex = section;
    return p;
}

// Morning reading (one period), a break, four morning periods with a public
// period after the second, a break before the afternoon and three afternoon
// periods, ordered by time type and section as the loader orders them.
QVector<TWeekGridPeriod> schoolDay()
{
    // The place in this list is the period index, counted from 1: eight lessons, two breaks at 2
    // and 8, and the public period at 5. A break with section 0 comes ahead of the lessons of its
    // time type. Just the lessons 11 and 21 carry times.
    return {
        lesson(11, 1, 1, QStringLiteral("07:00-07:40"), QStringLiteral("07:10-07:50")),
        pause(20, 2, 0, QStringLiteral("早餐")),
        lesson(21, 2, 1, QStringLiteral("08:00-08:45"), QStringLiteral("08:10-08:55")),
        lesson(22, 2, 2),
        pause(29, 2, 2, QStringLiteral("课间操")),
        lesson(23, 2, 3),
        lesson(24, 2, 4),
        pause(30, 3, 0, QStringLiteral("午休")),
        lesson(31, 3, 1),
        lesson(32, 3, 2),
        lesson(33, 3, 3),
    };
}

// Monday to Sunday; Saturday and Sunday are no working days.
QVector<TWeekGridWeekday> week()
{
    static const char *const names[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    QVector<TWeekGridWeekday> days;
    // The position i becomes id i + 1, and on the weekday axis index i + 2.
    for (int i = 0; i < 7; ++i)
        days.append({i + 1, QString::fromUtf8(names[i]), i < 5});
    return days;
}

TWeekGridParams params(bool weekdaysAsColumns, bool totals, const QString &term)
{
    // Starts from the presets of the slot-rule grid, so a test states only what it varies.
    TWeekGridParams p = TWeekGridParams::ForCourseGrid();
    p.WeekdaysAsColumns = weekdaysAsColumns;
    p.ShowTotals = totals;
    p.Term = term;
    p.GridSize = QSize(800, 600);
    return p;
}

QString oneLine(QString text)
{
    // The argument is a copy, so replacing in place leaves the layout's own text alone. A caption
    // written downwards ends in a line break and therefore shows a closing bar.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
}

// The whole layout as text: sizes, captions, merged ranges and data cells.
QString dump(const TWeekGridLayout &l)
{
    QStringList out;
    out << QStringLiteral("grid %1x%2 fixed %3,%4 default %5x%6 weekdays %7")
               .arg(l.ColCount())
               .arg(l.RowCount())
               .arg(l.FixedCols())
               .arg(l.FixedRows())
               .arg(l.DefaultColWidth())
               .arg(l.DefaultRowHeight())
               .arg(l.ActiveWeekdayCount());
    QStringList cols, rows;
    // A hidden column is still printed, as its width followed by h, so 0h means both hidden and of
    // no width.
    for (int c = 0; c < l.ColCount(); ++c)
        cols << QString::number(l.ColWidth(c)) + (l.ColHidden(c) ? QStringLiteral("h") : QString());
    for (int r = 0; r < l.RowCount(); ++r)
        rows << QString::number(l.RowHeight(r)) + (l.RowHidden(r) ? QStringLiteral("h") : QString());
    out << QStringLiteral("cols ") + cols.join(QLatin1Char(' '));
    out << QStringLiteral("rows ") + rows.join(QLatin1Char(' '));
    for (int r = 0; r < l.RowCount(); ++r) {
        // Empty cells are skipped, and a row without text gets no line. That is why the golden
        // texts jump over some row numbers.
        QStringList texts;
        for (int c = 0; c < l.ColCount(); ++c)
            if (!l.CellText(c, r).isEmpty())
                texts << QStringLiteral("%1=%2").arg(c).arg(oneLine(l.CellText(c, r)));
        if (!texts.isEmpty())
            out << QStringLiteral("row %1: ").arg(r) + texts.join(QStringLiteral(" "));
    }
    QStringList merges;
    for (const TWeekGridRange &m : l.MergedRanges())
        merges << QStringLiteral("%1,%2-%3,%4").arg(m.Left).arg(m.Top).arg(m.Right).arg(m.Bottom);
    out << QStringLiteral("merges ") + merges.join(QLatin1Char(' '));
    // The map sorts by period id, so the lines do not depend on how the layout orders its periods.
    // Within a line the cells keep the order in which they were delivered.
    QMap<int, QStringList> cellsByPeriod;
    for (const TWeekGridDataCell &c : l.DataCells())
        cellsByPeriod[c.PeriodId] << QStringLiteral("%1,%2:%3").arg(c.Col).arg(c.Row).arg(c.WeekdayId);
    for (auto it = cellsByPeriod.constBegin(); it != cellsByPeriod.constEnd(); ++it)
        out << QStringLiteral("cells %1 ").arg(it.key()) + it.value().join(QLatin1Char(' '));
    return out.join(QLatin1Char('\n'));
}

// Every cell of a merged range reports that same range, so no two overlap.
void expectConsistentMerges(const TWeekGridLayout &l)
{
    // Visits hidden rows and columns as well, since merged ranges run across them.
    for (int r = 0; r < l.RowCount(); ++r)
        for (int c = 0; c < l.ColCount(); ++c) {
            const TWeekGridRange m = l.MergedRange(c, r);
            // An unmerged cell passes as a range of its own. A failing ASSERT ends this helper,
            // not the test that called it.
            ASSERT_TRUE(m.Left <= c && c <= m.Right && m.Top <= r && r <= m.Bottom) << c << "," << r;
            for (int y = m.Top; y <= m.Bottom; ++y)
                for (int x = m.Left; x <= m.Right; ++x)
                    ASSERT_EQ(l.MergedRange(x, y), m)
                        << "cell " << x << "," << y << " of range at " << c << "," << r;
        }
}

} // namespace

TEST(WeekGridLayout, GoldenWeekdaysAcrossWithTotals)
{
    // Columns: 800 - 30 - 100 - 6 = 664, over five days 132. Rows: the header 54, the breaks 6 and
    // 6, the public period 32, the total row 48 and 8 pixels for the lesson rows leave 446, over
    // eight lessons 55.
    const TWeekGridLayout l =
        TWeekGridLayout::Build(schoolDay(), week(), params(true, true, QStringLiteral("spr")));
    // The break in row 2 is merged from column 0, but the public period in row 5 from column 1,
    // because column 0 is covered by the morning caption. The hidden weekend columns keep their
    // names and lie inside the merged ranges.
    const QString expected =
        QStringLiteral("grid 9x13 fixed 2,1 default 132x55 weekdays 5\n"
                       "cols 30 100 132 132 132 132 132 0h 0h\n"
                       "rows 54 55 6 55 55 32 55 55 6 55 55 55 48\n"
                       "row 0: 0=星期|节次 2=周一 3=周二 4=周三 5=周四 6=周五 7=周六 8=周日\n"
                       "row 1: 0=早|读| 1=第1节|07:00~07:40\n"
                       "row 3: 0=上|午| 1=第1节|08:00~08:45\n"
                       "row 4: 0=上|午| 1=第2节\n"
                       "row 5: 0=课间操 1=课间操 2=课间操\n"
                       "row 6: 0=上|午| 1=第3节\n"
                       "row 7: 0=上|午| 1=第4节\n"
                       "row 9: 0=下|午| 1=第1节\n"
                       "row 10: 0=下|午| 1=第2节\n"
                       "row 11: 0=下|午| 1=第3节\n"
                       "row 12: 0=合计\n"
                       "merges 0,0-1,0 0,2-8,2 0,3-0,7 1,5-8,5 0,8-8,8 0,9-0,11 0,12-1,12 2,12-8,12\n"
                       "cells 11 2,1:1 3,1:2 4,1:3 5,1:4 6,1:5\n"
                       "cells 21 2,3:1 3,3:2 4,3:3 5,3:4 6,3:5\n"
                       "cells 22 2,4:1 3,4:2 4,4:3 5,4:4 6,4:5\n"
                       "cells 23 2,6:1 3,6:2 4,6:3 5,6:4 6,6:5\n"
                       "cells 24 2,7:1 3,7:2 4,7:3 5,7:4 6,7:5\n"
                       "cells 31 2,9:1 3,9:2 4,9:3 5,9:4 6,9:5\n"
                       "cells 32 2,10:1 3,10:2 4,10:3 5,10:4 6,10:5\n"
                       "cells 33 2,11:1 3,11:2 4,11:3 5,11:4 6,11:5");
    // As std::string the two texts are readable in a failure, where gtest can show the lines that
    // differ.
    EXPECT_EQ(dump(l).toStdString(), expected.toStdString());
    expectConsistentMerges(l);
}

TEST(WeekGridLayout, GoldenPeriodsAcrossWithTotals)
{
    // Columns: 800 - 70 - 6 - 32 - 6 - 1 = 685, over eight lessons 85. Rows: 600 - 84 - 48 - 5 =
    // 463, over five days 92.
    const TWeekGridLayout l =
        TWeekGridLayout::Build(schoolDay(), week(), params(false, true, QStringLiteral("fal")));
    // Break columns are merged from the top down to row 8 and stop above the total row 9. The
    // public period starts at row 1, below the morning caption. Unlike the columns of the other
    // orientation, the hidden weekend rows lose their names.
    const QString expected = QStringLiteral(
        "grid 12x10 fixed 1,2 default 85x92 weekdays 5\n"
        "cols 70 85 6 85 85 32 85 85 6 85 85 85\n"
        "rows 30 54 92 92 92 92 92 0h 0h 48\n"
        "row 0: 0=节次|星期 1=早读 2=早|餐| 3=上午 4=上午 5=课|间|操| 6=上午 7=上午 8=午|休| 9=下午 10=下午 "
        "11=下午\n"
        "row 1: 1=第1节|07:10~07:50 2=早|餐| 3=第1节|08:10~08:55 4=第2节 5=课|间|操| 6=第3节 7=第4节 "
        "8=午|休| "
        "9=第1节 10=第2节 11=第3节\n"
        "row 2: 0=周一\n"
        "row 3: 0=周二\n"
        "row 4: 0=周三\n"
        "row 5: 0=周四\n"
        "row 6: 0=周五\n"
        "row 9: 0=合计\n"
        "merges 0,0-0,1 2,0-2,8 3,0-7,0 8,0-8,8 9,0-11,0 5,1-5,8 1,9-11,9\n"
        "cells 11 1,2:1 1,3:2 1,4:3 1,5:4 1,6:5\n"
        "cells 21 3,2:1 3,3:2 3,4:3 3,5:4 3,6:5\n"
        "cells 22 4,2:1 4,3:2 4,4:3 4,5:4 4,6:5\n"
        "cells 23 6,2:1 6,3:2 6,4:3 6,5:4 6,6:5\n"
        "cells 24 7,2:1 7,3:2 7,4:3 7,5:4 7,6:5\n"
        "cells 31 9,2:1 9,3:2 9,4:3 9,5:4 9,6:5\n"
        "cells 32 10,2:1 10,3:2 10,4:3 10,5:4 10,6:5\n"
        "cells 33 11,2:1 11,3:2 11,4:3 11,5:4 11,6:5");
    EXPECT_EQ(dump(l).toStdString(), expected.toStdString());
    expectConsistentMerges(l);
}

TEST(WeekGridLayout, GoldenWithoutTotals)
{
    // No total row: one row fewer, the lesson rows share its 48 pixels.
    const TWeekGridLayout cols = TWeekGridLayout::Build(schoolDay(), week(), params(true, false, QString()));
    EXPECT_EQ(cols.RowCount(), 12);
    // -1 stands for no total row.
    EXPECT_EQ(cols.TotalRow(), -1);
    EXPECT_TRUE(cols.IsDataRow(11));
    // 600 less the header, two breaks, the public period and one pixel for each lesson row leaves
    // 494, which makes 61 a row.
    EXPECT_EQ(cols.DefaultRowHeight(), (600 - 54 - 6 - 32 - 6 - 8) / 8);
    EXPECT_EQ(cols.CellText(0, 11), QStringLiteral("下\r\n午\r\n"));
    // Row 11 is the last lesson here, so no footer range covers it and the cell reports just
    // itself.
    EXPECT_EQ(cols.MergedRange(3, 11), (TWeekGridRange{3, 11, 3, 11}));
    expectConsistentMerges(cols);

    const TWeekGridLayout rows = TWeekGridLayout::Build(schoolDay(), week(), params(false, false, QString()));
    EXPECT_EQ(rows.RowCount(), 9);
    EXPECT_EQ(rows.DefaultRowHeight(), (600 - 84 - 5) / 5);
    // Without the total row the break columns reach the last row.
    EXPECT_EQ(rows.MergedRange(2, 8), (TWeekGridRange{2, 0, 2, 8}));
    expectConsistentMerges(rows);
}

TEST(WeekGridLayout, TermChoosesThePeriodTimes)
{
    struct Case {
        const char *term;
        const char *caption;
    };
    // spr takes the first pair of times and fal the second. Another term, or none, leaves the bare
    // name and does not fall back to one of the pairs.
    const Case cases[] = {
        {"spr", "第1节\r\n07:00~07:40"},
        {"fal", "第1节\r\n07:10~07:50"},
        {"", "第1节"},
        {"sum", "第1节"},
    };
    for (const Case &c : cases) {
        const QString term = QString::fromUtf8(c.term);
        for (bool across : {true, false}) {
            const TWeekGridLayout l =
                TWeekGridLayout::Build(schoolDay(), week(), params(across, false, term));
            // Column 1, row 1 holds the first period's caption in both orientations, so no mapping
            // is needed.
            EXPECT_EQ(l.CellText(1, 1), QString::fromUtf8(c.caption)) << c.term << " across " << across;
        }
    }
    // A period with one of its two times is captioned by its name alone.
    QVector<TWeekGridPeriod> day{lesson(1, 2, 1, QStringLiteral("08:00-"))};
    const TWeekGridLayout l = TWeekGridLayout::Build(day, week(), params(true, false, QStringLiteral("spr")));
    EXPECT_EQ(l.CellText(1, 1), QStringLiteral("第1节"));
    // The times are taken over as they are: 9:00 is not padded to 09:00.
    EXPECT_EQ(PeriodCaption(QStringLiteral("第2节"), QStringLiteral("9:00"), QStringLiteral("9:45")),
              QStringLiteral("第2节\r\n9:00~9:45"));
}

TEST(WeekGridLayout, SinglePeriodTypeNeitherMergesCaptionNorBreak)
{
    // Evening: a break and one lesson of time type 4.
    QVector<TWeekGridPeriod> day = schoolDay();
    // These become the period indexes 12 and 13, with a single lesson in the time type.
    day << pause(40, 4, 0, QStringLiteral("晚饭")) << lesson(41, 4, 1);
    for (bool across : {true, false}) {
        const TWeekGridLayout l = TWeekGridLayout::Build(day, week(), params(across, false, QString()));
        int position = 0;
        // A time type with one lesson has no span to merge, and neither has an unknown one; the
        // answer is false for both.
        EXPECT_FALSE(l.GetTimeTypeSpan(4, 13, position));
        EXPECT_FALSE(l.GetTimeTypeSpan(1, 1, position)); // morning reading
        EXPECT_FALSE(l.GetTimeTypeSpan(9, 1, position)); // unknown type
        // The morning lessons reach from index 3 to 7. Index 5 lies between them and gives
        // position 1; index 2, the break ahead of them, gives 2.
        ASSERT_TRUE(l.GetTimeTypeSpan(2, 5, position));
        EXPECT_EQ(position, 1);
        ASSERT_TRUE(l.GetTimeTypeSpan(2, 2, position));
        EXPECT_EQ(position, 2);
        int breakCol = 0, breakRow = 0, lessonCol = 0, lessonRow = 0;
        // The first pair is a weekday slot of the evening break. Weekday index 0 in the second is
        // the line of part-of-day captions, so that is the caption of the one evening lesson.
        l.MapToGrid(3, 12, breakCol, breakRow);
        l.MapToGrid(0, 13, lessonCol, lessonRow);
        EXPECT_TRUE(l.MergedRange(breakCol, breakRow).IsSingle()) << across;
        EXPECT_TRUE(l.MergedRange(lessonCol, lessonRow).IsSingle()) << across;
        expectConsistentMerges(l);
    }
}

TEST(WeekGridLayout, InactiveWeekdayIsHiddenAndHasNoCells)
{
    QVector<TWeekGridWeekday> days = week();
    // Position 2 in the list is weekday index 4, the one mapped below.
    days[2].Active = false; // Wednesday
    for (bool across : {true, false}) {
        const TWeekGridLayout l = TWeekGridLayout::Build(schoolDay(), days, params(across, false, QString()));
        EXPECT_EQ(l.ActiveWeekdayCount(), 4);
        int col = 0, row = 0;
        l.MapToGrid(4, 1, col, row); // Wednesday, morning reading
        if (across) {
            EXPECT_TRUE(l.ColHidden(col));
            EXPECT_EQ(l.ColWidth(col), 0);
            // The hidden day gives its room to the others: 664 over four days makes 166 instead of
            // 132.
            EXPECT_EQ(l.DefaultColWidth(), (800 - 30 - 100 - 6) / 4);
        } else {
            EXPECT_TRUE(l.RowHidden(row));
            EXPECT_EQ(l.RowHeight(row), 0);
            EXPECT_TRUE(l.CellText(0, row).isEmpty());
            EXPECT_EQ(l.DefaultRowHeight(), (600 - 84 - 4) / 4);
        }
        for (const TWeekGridDataCell &c : l.DataCells())
            EXPECT_NE(c.WeekdayId, 3);
        // Eight lessons on the four remaining days.
        EXPECT_EQ(l.DataCells().size(), 8 * 4);
    }
}

TEST(WeekGridLayout, InactivePeriodIsHiddenAndHasNoCells)
{
    QVector<TWeekGridPeriod> day = schoolDay();
    // Position 3 in the list is period index 4, in the middle of the merged morning caption.
    day[3].Active = false; // second morning period
    for (bool across : {true, false}) {
        const TWeekGridLayout l = TWeekGridLayout::Build(day, week(), params(across, true, QString()));
        EXPECT_FALSE(l.IsLessonPeriod(4));
        if (across) {
            EXPECT_TRUE(l.RowHidden(4));
            EXPECT_TRUE(l.CellText(1, 4).isEmpty());
            // Seven lessons share the room, and the pixels kept back drop from 8 to 7 with them:
            // 447 / 7 = 63.
            EXPECT_EQ(l.DefaultRowHeight(), (600 - 54 - 6 - 32 - 6 - 48 - 7) / 7);
        } else {
            EXPECT_TRUE(l.ColHidden(4));
            EXPECT_EQ(l.DefaultColWidth(), (800 - 70 - 6 - 32 - 6 - 1) / 7);
        }
        EXPECT_EQ(l.DataCells().size(), 7 * 5);
        // Record numbers still count the hidden row.
        EXPECT_EQ(l.PeriodRecordNumber(5), 5);
        expectConsistentMerges(l);
    }
}

TEST(WeekGridLayout, NothingToDivideByKeepsDefaultSizes)
{
    const QVector<TWeekGridPeriod> breaksOnly{pause(1, 2, 0, QStringLiteral("早餐")),
                                              pause(2, 3, 0, QStringLiteral("午休"))};
    QVector<TWeekGridWeekday> idle = week();
    for (TWeekGridWeekday &d : idle)
        d.Active = false;
    // Each case takes away one divisor or both. The layout has to do without the division and
    // still give usable sizes.
    struct Case {
        const char *name;
        QVector<TWeekGridPeriod> periods;
        QVector<TWeekGridWeekday> weekdays;
    };
    const Case cases[] = {
        {"no course period", breaksOnly, week()},
        {"no active weekday", schoolDay(), idle},
        {"no period at all", {}, week()},
        {"no weekday at all", schoolDay(), {}},
    };
    for (const Case &c : cases) {
        for (bool across : {true, false}) {
            TWeekGridParams p = params(across, true, QString());
            const TWeekGridLayout l = TWeekGridLayout::Build(c.periods, c.weekdays, p);
            EXPECT_TRUE(l.DataCells().isEmpty()) << c.name;
            // What divides depends on the orientation: rows by lessons or
            // weekdays, columns by weekdays or lessons.
            const int lessonCount = std::count_if(c.periods.begin(), c.periods.end(),
                                                  [](const TWeekGridPeriod &x) { return x.IsCourse; });
            const int activeDays = std::count_if(c.weekdays.begin(), c.weekdays.end(),
                                                 [](const TWeekGridWeekday &x) { return x.Active; });
            // Lessons divide the height when weekdays run across and the width otherwise; the
            // active weekdays divide the other direction.
            const bool rowDivisor = across ? lessonCount > 0 : activeDays > 0;
            const bool colDivisor = across ? activeDays > 0 : lessonCount > 0;
            // Without periods both sizes keep their defaults, even where active weekdays could
            // serve as a divisor.
            if (!rowDivisor || c.periods.isEmpty()) {
                EXPECT_EQ(l.DefaultRowHeight(), p.DefaultRowHeight) << c.name << " across " << across;
            }
            if (!colDivisor || c.periods.isEmpty()) {
                EXPECT_EQ(l.DefaultColWidth(), p.DefaultColWidth) << c.name << " across " << across;
            }
            EXPECT_GT(l.DefaultRowHeight(), 0);
            EXPECT_GT(l.DefaultColWidth(), 0);
            expectConsistentMerges(l);
        }
    }
    // Only breaks, weekdays across: the break rows keep their sizes and the
    // corner and weekday names stay.
    const TWeekGridLayout l = TWeekGridLayout::Build(breaksOnly, week(), params(true, true, QString()));
    // The header, two breaks and the total row. The total row is last, in row 3, with its usual
    // height of 48.
    EXPECT_EQ(l.RowCount(), 4);
    EXPECT_EQ(l.RowHeight(1), 6);
    EXPECT_EQ(l.RowHeight(3), 48);
    EXPECT_EQ(l.CellText(0, 3), QStringLiteral("合计"));
    EXPECT_EQ(l.CellText(2, 0), QStringLiteral("周一"));
}

TEST(WeekGridLayout, NoPeriodsHasNoTotalRow)
{
    const TWeekGridLayout l = TWeekGridLayout::Build({}, week(), params(true, true, QString()));
    // Totals were asked for, but without periods there is nothing to sum up and the header row
    // stands alone.
    EXPECT_EQ(l.RowCount(), 1);
    EXPECT_EQ(l.TotalRow(), -1);
    // IsDataRow sets the total row apart and nothing else, so without one even the header row
    // counts.
    EXPECT_TRUE(l.IsDataRow(0));
    EXPECT_EQ(l.CellText(0, 0), QStringLiteral("星期\r\n节次"));
}

TEST(WeekGridLayout, AxesMapBothWays)
{
    const TWeekGridLayout cols = TWeekGridLayout::Build(schoolDay(), week(), params(true, true, QString()));
    const TWeekGridLayout rows = TWeekGridLayout::Build(schoolDay(), week(), params(false, true, QString()));
    int x = 0, y = 0;
    cols.MapToGrid(3, 6, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(3, 6));
    rows.MapToGrid(3, 6, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(6, 3));
    // The swap undoes itself. The same variables are passed in and out, so the inputs must not be
    // read again once an output has been written.
    rows.MapToGrid(x, y, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(3, 6));

    // IsValidCell takes a weekday and a period index, not a column and a row. With weekdays
    // across, the total row lengthens the period axis to 12.
    EXPECT_TRUE(cols.IsValidCell(8, 12));
    EXPECT_FALSE(cols.IsValidCell(9, 1));
    EXPECT_FALSE(cols.IsValidCell(2, 13));
    EXPECT_FALSE(cols.IsValidCell(-1, 1));
    // Here the total row lengthens the weekday axis to 9, while the periods end at 11. Read as
    // column and row, this pair would lie outside the 12 x 10 grid.
    EXPECT_TRUE(rows.IsValidCell(9, 11));
    EXPECT_FALSE(rows.IsValidCell(10, 1));
    EXPECT_FALSE(rows.IsValidCell(2, 12));

    EXPECT_TRUE(cols.IsDataRow(11));
    EXPECT_FALSE(cols.IsDataRow(12));
    EXPECT_TRUE(rows.IsDataRow(8));
    EXPECT_FALSE(rows.IsDataRow(9));
    EXPECT_EQ(cols.TotalRow(), 12);
    EXPECT_EQ(rows.TotalRow(), 9);
    // The first column behind the captions, where the footer text goes.
    EXPECT_EQ(cols.SummaryCol(), 2);
    EXPECT_EQ(rows.SummaryCol(), 1);

    for (const TWeekGridLayout *l : {&cols, &rows}) {
        // Both orientations share the axes: weekdays from 2, periods from 1.
        ASSERT_NE(l->WeekdayAt(2), nullptr);
        EXPECT_EQ(l->WeekdayAt(2)->Id, 1);
        // Indexes below 2 belong to captions, and 9 is past Sunday. Off the axis the pointer is
        // null and the record number 0.
        EXPECT_EQ(l->WeekdayAt(1), nullptr);
        EXPECT_EQ(l->WeekdayAt(9), nullptr);
        EXPECT_EQ(l->WeekdayRecordNumber(4), 3);
        EXPECT_EQ(l->WeekdayRecordNumber(9), 0);
        ASSERT_NE(l->PeriodAt(1), nullptr);
        EXPECT_EQ(l->PeriodAt(1)->Id, 11);
        EXPECT_EQ(l->PeriodRecordNumber(11), 11);
        EXPECT_EQ(l->PeriodRecordNumber(0), 0);
        EXPECT_TRUE(l->IsLessonPeriod(3));
        EXPECT_FALSE(l->IsLessonPeriod(2)); // break
        EXPECT_FALSE(l->IsLessonPeriod(5)); // public period
        for (const TWeekGridDataCell &c : l->DataCells()) {
            int col = 0, row = 0;
            // Each data cell carries axis indexes and grid position side by side. Mapping the one
            // has to give the other, and the ids have to match those found on the axes.
            l->MapToGrid(c.WeekdayIndex, c.PeriodIndex, col, row);
            EXPECT_EQ(QPoint(col, row), QPoint(c.Col, c.Row));
            EXPECT_EQ(l->PeriodAt(c.PeriodIndex)->Id, c.PeriodId);
            EXPECT_EQ(l->WeekdayAt(c.WeekdayIndex)->Id, c.WeekdayId);
            EXPECT_EQ(l->PeriodAt(c.PeriodIndex)->TimeType, c.TimeType);
        }
    }
}

TEST(WeekGridLayout, ResizeChangesOnlySizes)
{
    TWeekGridLayout l = TWeekGridLayout::Build(schoolDay(), week(), params(true, true, QString()));
    const QString before = dump(l);
    l.Resize(QSize(1000, 700));
    // 136 is the sum of the two caption columns and 6 pixels, 30 + 100 + 6. The 146 below is the
    // header, the breaks, the public period and the total row.
    EXPECT_EQ(l.DefaultColWidth(), (1000 - 136) / 5);
    EXPECT_EQ(l.DefaultRowHeight(), (700 - 146 - 8) / 8);
    l.Resize(QSize(800, 600));
    // Sizes are worked out from the new area and not scaled from the old ones, so going back to
    // 800 x 600 leaves no rounding behind.
    EXPECT_EQ(dump(l), before);
    // A grid not placed yet (no size) keeps the sizes it has.
    l.Resize(QSize());
    EXPECT_EQ(l.DefaultColWidth(), (800 - 136) / 5);
    const TWeekGridLayout unsized = TWeekGridLayout::Build(schoolDay(), week(), [] {
        TWeekGridParams p = params(true, true, QString());
        p.GridSize = QSize();
        return p;
    }());
    // Built without a size there is nothing to divide, so the default cell size from the
    // parameters remains.
    EXPECT_EQ(unsized.DefaultColWidth(), 64);
    EXPECT_EQ(unsized.DefaultRowHeight(), 24);
    // A grid smaller than its fixed parts still gets rows of one pixel.
    l.Resize(QSize(50, 50));
    // 50 - 146 - 8 is negative, and so is 50 - 136. Both sizes are held at 1, so neither becomes
    // zero or negative.
    EXPECT_EQ(l.DefaultRowHeight(), 1);
    EXPECT_EQ(l.DefaultColWidth(), 1);
}

TEST(WeekGridLayout, TimetableParametersDifferOnlyInCornerAndCaptionColumn)
{
    TWeekGridParams p = TWeekGridParams::ForScheduleGrid();
    p.ShowTotals = true;
    p.GridSize = QSize(800, 600);
    const TWeekGridLayout cols = TWeekGridLayout::Build(schoolDay(), week(), p);
    // One line in both orientations, where the slot-rule grid names both axes and swaps them.
    EXPECT_EQ(cols.CellText(0, 0), QStringLiteral("节次"));
    EXPECT_EQ(cols.ColWidth(1), 80);
    // The caption column is 20 narrower than in the slot-rule grid, which leaves 684 for the five
    // days and makes 136 each.
    EXPECT_EQ(cols.DefaultColWidth(), (800 - 30 - 80 - 6) / 5);
    p.WeekdaysAsColumns = false;
    const TWeekGridLayout rows = TWeekGridLayout::Build(schoolDay(), week(), p);
    EXPECT_EQ(rows.CellText(0, 0), QStringLiteral("节次"));
    EXPECT_EQ(rows.ColWidth(0), 70);
    // Everything else as in the slot-rule grid.
    TWeekGridParams c = params(true, true, QString());
    // cols is a finished value, so switching the orientation in p afterwards did not touch it.
    EXPECT_EQ(cols.MergedRanges(), TWeekGridLayout::Build(schoolDay(), week(), c).MergedRanges());
    EXPECT_EQ(cols.DataCells(), TWeekGridLayout::Build(schoolDay(), week(), c).DataCells());
}

TEST(WeekGridLayout, SpansReachPastIndex255)
{
    // A long afternoon: 300 periods and a public period among them.
    QVector<TWeekGridPeriod> day;
    for (int i = 1; i <= 300; ++i) {
        // Lesson i has period index i up to 270. The pause takes 271, and the later lessons move
        // up by one, so the last one is at 301.
        day << lesson(i, 3, i);
        if (i == 270)
            day << pause(1000, 3, 270, QStringLiteral("课间"));
    }
    for (bool across : {true, false}) {
        const TWeekGridLayout l = TWeekGridLayout::Build(day, week(), params(across, false, QString()));
        int col = 0, row = 0;
        l.MapToGrid(0, 290, col, row);
        const TWeekGridRange caption = l.MergedRange(col, row);
        EXPECT_EQ(across ? caption.Top : caption.Left, 1);
        // An index kept in one byte would wrap here: 301 would turn into 45, and the pause's 271
        // into 15.
        EXPECT_EQ(across ? caption.Bottom : caption.Right, 301);
        l.MapToGrid(4, 271, col, row);
        const TWeekGridRange pauseRange = l.MergedRange(col, row);
        // The pause lies between lessons of its time type, so its cells are merged across the
        // weekdays, and its range starts at its own index.
        EXPECT_FALSE(pauseRange.IsSingle()) << across;
        EXPECT_EQ(across ? pauseRange.Top : pauseRange.Left, 271);
    }
}

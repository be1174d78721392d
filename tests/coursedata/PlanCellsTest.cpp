// Reading the cells of a plan table.
#include "coursedata/PlanCells.h"

#include <gtest/gtest.h>

namespace
{

// Pins down how single plan cells are understood, with no database involved. Each test runs a
// table of cells through one reader: names cut into a list, whole numbers, lesson counts with
// blocks, and week markers behind a name. The readers report bad input in their result instead of
// guessing a value.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(PlanCellsTest, NamesAreCutAtAmpersandsAndTrimmed)
{
    // Pieces left empty by a doubled or trailing ampersand are dropped, so "语文&&数学&" gives two
    // names.
    const std::pair<QVariant, QStringList> cases[] = {
        {QVariant(), {}},
        {QVariant(Q("  ")), {}},
        {QVariant(Q(" 语文 ")), {Q("语文")}},
        {QVariant(Q("语文&数学")), {Q("语文"), Q("数学")}},
        {QVariant(Q(" 语文 &\t数学 ")), {Q("语文"), Q("数学")}},
        {QVariant(Q("语文&&数学&")), {Q("语文"), Q("数学")}},
        {QVariant(Q("O'Brien")), {Q("O'Brien")}},
    };
    for (const auto &[cell, names] : cases)
        EXPECT_EQ(SplitPlanNames(cell), names) << cell.toString().toStdString();
}

TEST(PlanCellsTest, WholeNumbers)
{
    struct Case {
        QVariant cell;
        bool empty, ok;
        int value;
    };
    // An empty cell is valid and reads as 0, and Empty tells it from a typed 0. Fractions are
    // refused as text and as number alike, never rounded.
    const Case cases[] = {
        {QVariant(), true, true, 0},          {QVariant(Q(" ")), true, true, 0},
        {QVariant(Q("5")), false, true, 5},   {QVariant(Q(" 0 ")), false, true, 0},
        {QVariant(5), false, true, 5},        {QVariant(Q("2.5")), false, false, 0},
        {QVariant(2.5), false, false, 0},     {QVariant(Q("-3")), false, false, 0},
        {QVariant(Q("五")), false, false, 0}, {QVariant(Q("3+2")), false, false, 0},
    };
    for (const Case &c : cases) {
        const TCellNumber n = ReadWholeNumber(c.cell);
        EXPECT_EQ(n.Empty, c.empty) << c.cell.toString().toStdString();
        EXPECT_EQ(n.Ok, c.ok) << c.cell.toString().toStdString();
        EXPECT_EQ(n.Value, c.value) << c.cell.toString().toStdString();
    }
}

TEST(PlanCellsTest, LessonCounts)
{
    struct Case {
        const char *cell;
        bool ok;
        int lessons, blocks;
    };
    // A block counts as two lessons: "3+2" is 3 + 2*2 = 7 lessons with 2 blocks. Nothing before
    // the plus means 0 single lessons, but nothing after it is an error.
    const Case cases[] = {{"3+2", true, 7, 2},  {"5", true, 5, 0},      {"", true, 0, 0},
                          {"0+3", true, 6, 3},  {"3+", false, 0, 0},    {"+2", true, 2, 0},
                          {"a+1", false, 0, 0}, {"1+2+3", false, 0, 0}, {"2.5", false, 0, 0}};
    for (const Case &c : cases) {
        const TLessonCount n = ReadLessonCount(Q(c.cell));
        EXPECT_EQ(n.Ok, c.ok) << c.cell;
        EXPECT_EQ(n.Lessons, c.lessons) << c.cell;
        EXPECT_EQ(n.Blocks, c.blocks) << c.cell;
    }
}

TEST(PlanCellsTest, WeekMarkers)
{
    struct Case {
        const char *piece, *name;
        int week;
    };
    // The marker counts just in brackets at the end, half or full width, so 双喜 and 单田芳 keep their
    // first character.
    const Case cases[] = {{"张三(双)", "张三", 2},    {"李四(单)", "李四", 1}, {"王五（双）", "王五", 2},
                          {"赵六（单） ", "赵六", 1}, {"孙七", "孙七", 0},     {"双喜", "双喜", 0},
                          {"单田芳", "单田芳", 0}};
    for (const Case &c : cases) {
        // Starts at -1 so that a reader which leaves week untouched fails the cases expecting 0.
        int week = -1;
        EXPECT_EQ(StripWeekMarker(Q(c.piece), week), Q(c.name)) << c.piece;
        EXPECT_EQ(week, c.week) << c.piece;
    }
}

} // namespace

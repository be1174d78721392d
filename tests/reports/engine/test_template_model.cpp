/*
 * Exercises the in-memory template model without any file or drawing: the cell grid with its
 * joins, the page measurements and the lookup of objects by name. A join is held in the cells
 * themselves: the top left one carries the spans and the others are marked as covered. Most of the
 * table tests check that this stays consistent when joins overlap, are refused or are cut by a
 * smaller grid. Cell and EditCell take row then column, but JoinCells takes left, top, right,
 * bottom.
 */
#include "reports/engine/ReportTemplate.h"

#include <gtest/gtest.h>

namespace
{
TReportTable Grid(int cols, int rows)
{
    TReportTable t;
    t.SetColumnCount(cols);
    t.SetRowCount(rows);
    return t;
}
} // namespace

TEST(ReportTable, JoinMakesTheTopLeftCellSpanAndCoversTheRest)
{
    // Joins columns 1-2 over rows 0-1, so the head is Cell(0, 1) and the other three positions of
    // the range become covered.
    TReportTable t = Grid(4, 3);
    ASSERT_TRUE(t.JoinCells(1, 0, 2, 1));
    EXPECT_EQ(t.Cell(0, 1).ColSpan, 2);
    EXPECT_EQ(t.Cell(0, 1).RowSpan, 2);
    EXPECT_FALSE(t.Cell(0, 1).Covered);
    for (auto [r, c] : {std::pair{0, 2}, {1, 1}, {1, 2}})
        EXPECT_TRUE(t.Cell(r, c).Covered) << r << "," << c;
    EXPECT_FALSE(t.Cell(0, 0).Covered);
    EXPECT_FALSE(t.Cell(2, 1).Covered);
}

TEST(ReportTable, JoinRefusesRangesOutsideTheGrid)
{
    struct Case {
        int l, t, r, b;
    };
    // In a grid of 4 columns and 3 rows these are a negative column, column 4, row 3, left beyond
    // right, and top below bottom.
    for (const Case c :
         {Case{-1, 0, 1, 1}, Case{0, 0, 4, 0}, Case{0, 0, 0, 3}, Case{2, 0, 1, 0}, Case{0, 2, 0, 1}}) {
        TReportTable t = Grid(4, 3);
        EXPECT_FALSE(t.JoinCells(c.l, c.t, c.r, c.b)) << c.l << c.t << c.r << c.b;
        // A refused join must leave the cells as they were.
        EXPECT_EQ(t.Cell(0, 0).ColSpan, 1);
    }
}

TEST(ReportTable, AnOverlappingJoinUndoesTheEarlierOne)
{
    TReportTable t = Grid(4, 4);
    ASSERT_TRUE(t.JoinCells(0, 0, 1, 1));
    // The two ranges share just the cell at (1, 1), which was covered by the first join and
    // becomes the head of the second. The first is undone as a whole, so its other cells are free
    // again.
    ASSERT_TRUE(t.JoinCells(1, 1, 2, 2));
    EXPECT_EQ(t.Cell(0, 0).ColSpan, 1);
    EXPECT_EQ(t.Cell(0, 0).RowSpan, 1);
    EXPECT_FALSE(t.Cell(0, 1).Covered);
    EXPECT_FALSE(t.Cell(1, 0).Covered);
    EXPECT_EQ(t.Cell(1, 1).ColSpan, 2);
    EXPECT_TRUE(t.Cell(2, 2).Covered);
}

TEST(ReportTable, ShrinkingUndoesJoinsThatNoLongerFitAndKeepsCells)
{
    TReportTable t = Grid(4, 4);
    t.EditCell(0, 0)->Content.Text = QStringLiteral("角");
    t.SetColumnWidth(0, 30);
    ASSERT_TRUE(t.JoinCells(2, 2, 3, 3));
    // The join covers columns and rows 2 to 3, so losing column 3 cuts it. It is dropped instead
    // of being trimmed to what is left.
    t.SetColumnCount(3);
    t.SetRowCount(3);
    EXPECT_EQ(t.ColumnCount(), 3);
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.Cell(2, 2).ColSpan, 1);
    EXPECT_EQ(t.Cell(2, 2).RowSpan, 1);
    EXPECT_EQ(t.Cell(0, 0).Content.Text, QStringLiteral("角"));
    EXPECT_DOUBLE_EQ(t.ColumnWidth(0), 30);
    t.SetColumnCount(5);
    // Added columns start with width 0, so a caller that widens a table has to set their widths.
    EXPECT_DOUBLE_EQ(t.ColumnWidth(4), 0);
    // With five columns the last valid index is 4.
    EXPECT_EQ(t.EditCell(0, 5), nullptr);
    t.Clear();
    EXPECT_EQ(t.ColumnCount(), 0);
    EXPECT_EQ(t.RowCount(), 0);
}

TEST(ReportTable, TotalsAddWidthsAndHeights)
{
    TReportTable t = Grid(3, 2);
    t.SetColumnWidth(0, 10);
    t.SetColumnWidth(1, 20);
    t.SetColumnWidth(2, 30);
    t.SetRowHeight(0, 5);
    t.SetRowHeight(1, 7.5);
    t.SetRowHeight(1, -3); // negative sizes become 0
    EXPECT_DOUBLE_EQ(t.TotalWidth(), 60);
    EXPECT_DOUBLE_EQ(t.TotalHeight(), 5);
}

TEST(ReportPageSetup, PrintableHeightUsesTheMarginsOrTheRowSlots)
{
    TReportPageSetup p;
    p.PaperHeight = 297;
    p.TopMargin = 10;
    p.BottomMargin = 15;
    // 297 - 10 - 15 = 272.
    EXPECT_DOUBLE_EQ(p.PrintableHeight(), 272);
    p.Rows = 2;
    p.RowGap = 7;
    // With more than one row slot the margins do not count: (297 - 7) / 2 = 145.
    EXPECT_DOUBLE_EQ(p.PrintableHeight(), 145);
    EXPECT_DOUBLE_EQ(p.PrintableWidth(), 190);
}

TEST(ReportTemplate, FindsObjectsByNameWithTheirBandAndBandTops)
{
    TReportTemplate r;
    TReportBand title;
    title.Kind = TReportBandKind::ReportTitle;
    title.Height = 10 * kReportUnitsPerMm;
    TReportBand footer;
    footer.Kind = TReportBandKind::PageFooter;
    footer.Height = 20 * kReportUnitsPerMm;
    TReportBand data;
    data.Name = QStringLiteral("MasterData1");
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Name = QStringLiteral("TimeTable");
    data.Objects.append(table);
    r.Bands = {title, footer, data};
    const TReportBand *band = nullptr;
    const TReportTemplate &cr = r;
    // Going through the const reference selects the const overload. The band pointer is filled
    // with the band that holds the object.
    const TReportObject *found = cr.FindObject(QStringLiteral("TimeTable"), &band);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Kind, TReportObjectKind::Table);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Name, QStringLiteral("MasterData1"));
    EXPECT_EQ(r.FindObject(QStringLiteral("TimeTableCell0")), nullptr);
    // Page footers sit at the bottom and do not push the bands below them.
    EXPECT_NEAR(r.BandTopMm(r.Bands[2]), 10, 1e-9);
}

TEST(ReportTable, AJoinWorksOnItsRangeAndTheJoinsItUndoesOnly)
{
    // The largest table a template may hold, joined over and over where a
    // file repeats the same join: each join costs its few cells.
    TReportTable t;
    t.SetColumnCount(100);
    t.SetRowCount(2000);
    // The table has 200,000 cells and the join is repeated 200,000 times. A join that scanned the
    // whole grid would make 40 billion visits and the test would seem to hang; no time is
    // asserted.
    for (int i = 0; i < 200000; ++i)
        ASSERT_TRUE(t.JoinCells(0, 0, 1, 0));
    // A join whose head lies outside the range is still found and undone.
    ASSERT_TRUE(t.JoinCells(10, 10, 12, 12));
    // The ranges meet at (12, 12), the far corner of the earlier join, whose head at (10, 10) is
    // outside the new range.
    ASSERT_TRUE(t.JoinCells(12, 12, 13, 13));
    EXPECT_EQ(t.Cell(0, 0).ColSpan, 2);
    EXPECT_TRUE(t.Cell(0, 1).Covered);
    EXPECT_EQ(t.Cell(10, 10).ColSpan, 1);
    EXPECT_FALSE(t.Cell(11, 11).Covered);
    EXPECT_EQ(t.Cell(12, 12).ColSpan, 2);
    EXPECT_TRUE(t.Cell(13, 13).Covered);
    // Reshaping keeps what the later joins find.
    t.SetColumnCount(50);
    // Takes column 13 over rows 13-14 and so hits the covered corner of the join headed at (12,
    // 12). Its head must still be found after the grid went from 100 to 50 columns.
    ASSERT_TRUE(t.JoinCells(13, 13, 13, 14));
    EXPECT_EQ(t.Cell(12, 12).ColSpan, 1);
    EXPECT_FALSE(t.Cell(12, 13).Covered);
    EXPECT_EQ(t.Cell(13, 13).RowSpan, 2);
    EXPECT_TRUE(t.Cell(14, 13).Covered);
}

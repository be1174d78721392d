/*
 * Checks how a store of cells becomes printed items, first in the store itself, then in the
 * expansion to rows, then on laid-out pages. The helpers feed one another: Store fills the cells,
 * GridReport wraps one grid object in a data band, and Build lays that template out over the store
 * and returns the items of the pages in order. Positions from ExpandReportGrid are relative to the
 * row, while those from Build include the page margins and the rows above. Cell sizes are already
 * in report units, whereas template and page setup sizes are in millimetres and need the factor U.
 */
#include "reports/engine/ReportGrid.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"

#include <gtest/gtest.h>

namespace
{
// Multiplies a length in millimetres into report units.
constexpr double U = kReportUnitsPerMm;

// A store of the given column widths and row heights, every cell holding
// "r,c" with its four borders.
TGridCellData Store(const QVector<int> &widths, const QVector<int> &heights)
{
    TGridCellData g;
    // SetSize takes rows before columns, while this helper takes widths before heights.
    // Store({100, 50}, {20, 30}) gives two rows and two columns, and its last cell holds "1,1".
    g.SetSize(int(heights.size()), int(widths.size()));
    for (int c = 0; c < widths.size(); ++c)
        g.SetColumnWidth(c, widths[c]);
    for (int r = 0; r < heights.size(); ++r) {
        g.SetRowHeight(r, heights[r]);
        for (int c = 0; c < widths.size(); ++c) {
            TCellData cell;
            cell.Value = QStringLiteral("%1,%2").arg(r).arg(c);
            cell.FontSize = 10;
            cell.TopBorder = cell.LeftBorder = cell.BottomBorder = cell.RightBorder = true;
            g.SetCell(r, c, cell);
        }
    }
    return g;
}

// A template whose data band holds one grid object (and a text after it).
TReportTemplate GridReport(double fontSaled = 1.0, double bandMm = 10)
{
    // With bandMm 0 the band and the grid have no height of their own, so the rows of the store
    // alone decide how much of the page is used.
    TReportTemplate t;
    TReportBand band;
    band.Kind = TReportBandKind::MasterData;
    band.Height = bandMm * U;
    TReportObject grid = NewReportGridObject();
    grid.Width = 50 * U;
    grid.Height = bandMm * U;
    grid.FontSaled = fontSaled;
    band.Objects << grid;
    t.Bands << band;
    return t;
}

// Joins the items of the pages into one list, which loses the page they were on; a test that needs
// the page passes built and reads the document instead. A null cells means the report has no
// store, which is not the same input as an empty store.
QVector<TReportItem> Build(const TReportTemplate &t, const TGridCellData *cells, int *pages = nullptr,
                           TReportDocument *built = nullptr)
{
    TReportData data;
    data.GridCells = cells;
    TReportDocument local;
    TReportDocument &doc = built ? *built : local;
    QString error;
    EXPECT_TRUE(TReportLayout::Build(t, data, doc, error)) << error.toStdString();
    if (pages)
        *pages = int(doc.Pages.size());
    QVector<TReportItem> items;
    for (const TReportPage &p : doc.Pages)
        items << p.Items;
    return items;
}
} // namespace

TEST(GridCellStore, KeysAbsentValuesAndFilling)
{
    EXPECT_EQ(TGridCellData::CellKey(0, 0), QStringLiteral("1-1"));
    // Indexes count from zero but keys count from one, row first: row 2, column 11 becomes "3-12".
    EXPECT_EQ(TGridCellData::CellKey(2, 11), QStringLiteral("3-12"));

    TGridCellData g;
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.ColumnCount(), 0);
    // Reading outside the size gives a blank cell or a width of 0, so callers need no range check
    // before asking.
    const TCellData absent = g.Cell(4, 7);
    EXPECT_FALSE(absent.Merged || absent.TopBorder || absent.LeftBorder);
    EXPECT_EQ(absent.FontSize, 0);
    EXPECT_FALSE(absent.Value.isValid());
    EXPECT_EQ(g.ColumnWidth(3), 0);
    EXPECT_EQ(g.RowHeight(3), 0);

    // A negative count is taken as 0 without spoiling the other dimension, which keeps its 3
    // columns for the widths set next.
    g.SetSize(-2, 3);
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.ColumnCount(), 3);
    g.SetColumnWidth(0, 100);
    // A negative width is kept as 0, so it cannot shrink a sum: the total is 100 + 50 + 0 = 150.
    g.SetColumnWidth(2, -5);
    g.SetColumnWidth(1, 50);
    EXPECT_EQ(g.ColumnWidth(2), 0);
    EXPECT_EQ(g.TotalWidth(), 150);
    // Both ends of the range count: columns 1 and 2 give 50 + 0. A range whose end lies before its
    // start gives 0.
    EXPECT_EQ(g.ColumnsWidth(1, 2), 50);
    EXPECT_EQ(g.ColumnsWidth(2, 1), 0);
    TCellData cell;
    cell.Value = 7;
    g.SetCell(0, 1, cell);
    EXPECT_EQ(g.Cell(0, 1).Value.toInt(), 7);
    g.Clear();
    EXPECT_EQ(g.ColumnCount(), 0);
    EXPECT_FALSE(g.Cell(0, 1).Value.isValid());
}

TEST(GridExpansion, EmptyStoreAndNoStorePrintNothing)
{
    const TGridCellData empty;
    EXPECT_TRUE(ExpandReportGrid(empty, 1.0).isEmpty());
    int pages = 0;
    EXPECT_TRUE(Build(GridReport(), &empty, &pages).isEmpty());
    // The page itself is still made, even with no rows to put on it.
    EXPECT_EQ(pages, 1);
    // No store handed to the report: the grid prints nothing at all.
    const TGridCellData filled = Store({100, 50}, {20, 30});
    // Proves that this store does yield rows, so the empty result on the next line can come only
    // from the null pointer.
    EXPECT_FALSE(ExpandReportGrid(filled, 1.0).isEmpty());
    EXPECT_TRUE(Build(GridReport(), nullptr).isEmpty());
}

TEST(GridExpansion, TwoByTwoRowsWidthsAndPositions)
{
    const TGridCellData g = Store({100, 50}, {20, 30});
    const QVector<TReportGridRow> rows = ExpandReportGrid(g, 1.0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Width, 150);
    EXPECT_EQ(rows[0].Height, 20);
    EXPECT_EQ(rows[1].Height, 30);
    ASSERT_EQ(rows[1].Items.size(), 2);
    // The left edge is the width of column 0, and the top is 0 because the rectangle is measured
    // from its own row, not from row 0.
    EXPECT_EQ(rows[1].Items[1].Rect, QRectF(100, 0, 50, 30));
    EXPECT_EQ(rows[1].Items[1].Text, QStringLiteral("1,1"));
    EXPECT_EQ(rows[1].Items[1].FrameSides, int(fsAll));

    // On the page: rows stacked from the band's position, left at the margin.
    const QVector<TReportItem> items = Build(GridReport(), &g);
    ASSERT_EQ(items.size(), 4);
    const double left = TReportPageSetup().LeftMargin * U, top = TReportPageSetup().TopMargin * U;
    EXPECT_NEAR(items[3].Rect.left(), left + 100, 1e-6);
    // Item 3 is row 1, column 1, so it lies below the 20 units of row 0. The 100 in the check
    // above is the width of column 0.
    EXPECT_NEAR(items[3].Rect.top(), top + 20, 1e-6);
    EXPECT_NEAR(items[0].Rect.top(), top, 1e-6);
    EXPECT_EQ(items[3].TableId, items[0].TableId);
    EXPECT_EQ(items[3].Row, 1);
    EXPECT_EQ(items[3].Col, 1);
}

TEST(GridExpansion, MergedRangePrintsOnceWithAllBorders)
{
    TGridCellData g = Store({100, 50, 40}, {20, 30});
    // Each of the four cells carries the same merge bounds, both ends included. Their own borders
    // are switched off, so a full frame on the merged item must come from the merge and not from
    // the cells.
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 1; ++c) {
            TCellData cell = g.Cell(r, c);
            cell.Merged = true;
            cell.MergeLeft = 0, cell.MergeTop = 0, cell.MergeRight = 1, cell.MergeBottom = 1;
            cell.TopBorder = cell.LeftBorder = cell.BottomBorder = cell.RightBorder = false;
            g.SetCell(r, c, cell);
        }
    const QVector<TReportGridRow> rows = ExpandReportGrid(g, 1.0);
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].Items.size(), 2); // the merged range and column 2
    // The merged item sits in the row of its top left cell and reaches past it: 100 + 50 wide and
    // 20 + 30 high, although row 0 is just 20 high.
    EXPECT_EQ(rows[0].Items[0].Rect, QRectF(0, 0, 150, 50));
    EXPECT_EQ(rows[0].Items[0].FrameSides, int(fsAll));
    EXPECT_EQ(rows[0].Items[0].RowSpan, 2);
    EXPECT_EQ(rows[0].Items[0].ColSpan, 2);
    EXPECT_EQ(rows[0].Items[1].Rect, QRectF(150, 0, 40, 20));
    // The two covered cells of row 1 give no item, not even a blank one, so the first item there
    // is already column 2. Use Col to find a cell, not its index in Items.
    ASSERT_EQ(rows[1].Items.size(), 1);
    EXPECT_EQ(rows[1].Items[0].Col, 2);
}

TEST(GridExpansion, CellStyle)
{
    // Codes 1, 2 and 3 run from left to right and from top to bottom. Values outside that range,
    // such as 0, 7 or -1, fall back to left and top.
    struct Case {
        int hAlign, vAlign;
        Qt::Alignment expected;
    };
    const Case cases[] = {
        {1, 1, Qt::AlignLeft | Qt::AlignTop},     {2, 2, Qt::AlignHCenter | Qt::AlignVCenter},
        {3, 3, Qt::AlignRight | Qt::AlignBottom}, {0, 0, Qt::AlignLeft | Qt::AlignTop},
        {7, -1, Qt::AlignLeft | Qt::AlignTop},
    };
    for (const Case &c : cases) {
        TGridCellData g = Store({60}, {20});
        TCellData cell = g.Cell(0, 0);
        cell.HAlign = c.hAlign;
        cell.VAlign = c.vAlign;
        // One side alone is switched on, so a mix-up between sides would show in FrameSides.
        cell.TopBorder = true;
        cell.LeftBorder = cell.BottomBorder = cell.RightBorder = false;
        cell.Bold = true;
        cell.FontColor = Qt::red;
        g.SetCell(0, 0, cell);
        const TReportItem item = ExpandReportGrid(g, 1.0)[0].Items[0];
        EXPECT_EQ(item.Align, c.expected) << c.hAlign << "/" << c.vAlign;
        EXPECT_EQ(item.FrameSides, int(fsTop));
        EXPECT_TRUE(item.Bold);
        EXPECT_EQ(item.TextColor, QColor(Qt::red));
    }
}

TEST(GridExpansion, CellTexts)
{
    // Flag 1 formats numbers with grouping and two decimals, so 3 becomes "3.00". A numeric zero
    // prints as nothing with either flag. Text ignores the flag, and text in brackets is printed
    // as it stands instead of being evaluated as a field.
    struct Case {
        QVariant value;
        int numberFlag;
        const char *expected;
    };
    const Case cases[] = {
        {QVariant(1234.5), 1, "1,234.50"},
        {QVariant(3), 1, "3.00"},
        {QVariant(0), 1, ""},
        {QVariant(0.0), 0, ""},
        {QVariant(12), 0, "12"},
        {QVariant(QStringLiteral("甲")), 1, "甲"},
        {QVariant(), 0, ""},
        {QVariant(QStringLiteral("[课程表.name]")), 0, "[课程表.name]"},
    };
    for (const Case &c : cases) {
        TCellData cell;
        cell.Value = c.value;
        cell.NumberFlag = c.numberFlag;
        EXPECT_EQ(ReportGridCellText(cell), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString();
    }
}

TEST(GridExpansion, FontSaledScalesAndSurvivesTheTemplateFile)
{
    const TGridCellData g = Store({60}, {20});
    // The cells of Store have font size 10, so 1.5 gives 15 and 1.0 leaves 10.
    EXPECT_EQ(ExpandReportGrid(g, 1.5)[0].Items[0].FontSize, 15);
    EXPECT_EQ(ExpandReportGrid(g, 1.0)[0].Items[0].FontSize, 10);

    TReportTemplate back;
    QString error;
    // Goes through the packed form and back, then lays out the unpacked template, so a scale lost
    // on the way would show up both in the object and in the printed size.
    ASSERT_TRUE(UnpackReportTemplate(PackReportTemplate(GridReport(1.5)), back, error))
        << error.toStdString();
    const TReportObject &grid = back.Bands[0].Objects[0];
    EXPECT_EQ(grid.Kind, TReportObjectKind::Grid);
    EXPECT_EQ(grid.FontSaled, 1.5);
    EXPECT_EQ(grid.Frame.Sides, int(fsAll));
    EXPECT_TRUE(ReportTemplateToJson(back).contains("\"reportgrid\""));
    const QVector<TReportItem> items = Build(back, &g);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].FontSize, 15);

    QByteArray json = ReportTemplateToJson(GridReport(1.5));
    // The replacement relies on the exact spelling the writer uses, without a space after the
    // colon. If that changed, nothing would be replaced, the JSON would stay valid and the check
    // below would fail.
    json.replace("\"fontSaled\":1.5", "\"fontSaled\":-3");
    EXPECT_FALSE(ReportTemplateFromJson(json, back, error));
}

TEST(GridExpansion, RowThatDoesNotFitStartsANewPageButNeverTheFirst)
{
    const double printable = TReportPageSetup().PrintableHeight() * U;
    // Three rows of 40 % of the page: the third goes to page 2.
    const int h = int(printable * 0.4);
    const TGridCellData g = Store({80}, {h, h, h});
    int pages = 0;
    const QVector<TReportItem> items = Build(GridReport(), &g, &pages);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(pages, 2);
    const double top = TReportPageSetup().TopMargin * U;
    EXPECT_NEAR(items[2].Rect.top(), top, 1e-6); // first position of page 2

    // A first row taller than the page stays on the first page; the next
    // row starts the second.
    const TGridCellData tall = Store({80}, {int(printable * 1.5), 10});
    TReportDocument doc;
    Build(GridReport(1.0, 0), &tall, &pages, &doc);
    ASSERT_EQ(doc.Pages.size(), 2);
    ASSERT_EQ(doc.Pages[0].Items.size(), 1);
    EXPECT_EQ(doc.Pages[0].Items[0].Rect.height(), int(printable * 1.5));
    ASSERT_EQ(doc.Pages[1].Items.size(), 1);
    EXPECT_EQ(doc.Pages[1].Items[0].Row, 1);
}

TEST(GridPalette, DescriptionAndPicture)
{
    EXPECT_EQ(QString::fromUtf8(kReportGridDescription), QStringLiteral("报表动态表格"));
    EXPECT_EQ(QString::fromLatin1(kReportGridPicture), QStringLiteral("reportgrid"));
    const QImage picture = ReportGridPicture(16);
    EXPECT_EQ(picture.size(), QSize(16, 16));
    // Compares a pixel near the corner with one further inside; equal colours would suggest that
    // nothing was drawn.
    EXPECT_NE(picture.pixel(1, 1), picture.pixel(8, 12)); // not one flat colour
}

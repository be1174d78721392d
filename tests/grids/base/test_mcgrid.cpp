// The merged-cell string grid: merging, reads and editor write-back through a
// range, cursor moves over ranges, drawing and the cell pictures.
#include "grids/base/GridPainting.h"
#include "grids/base/MCGridModel.h"
#include "grids/base/MCStringGrid.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Exposes the draw state and counts the cells painted.
class TProbeGrid : public TMCStringGrid
{
public:
    using TMCStringGrid::CellState;
    // DrawCell raises this by one per call, so a merged range painted as one cell adds one. A test
    // sets it to zero just before the grab it wants to measure.
    int Painted = 0;

protected:
    void DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override
    {
        ++Painted;
        // Header cells are drawn here in full and return before the base DrawCell, so nothing the
        // base class does for a cell happens for them.
        if (AState & gdFixed) {
            DrawGradientBackground(painter, ARect);
            DrawRaisedFrame(painter, ARect);
            painter.setPen(Qt::black);
            painter.drawText(ARect, Qt::AlignCenter, GridModel()->Text(ACol, ARow));
            return;
        }
        TMCStringGrid::DrawCell(painter, ACol, ARow, ARect, AState);
    }
};

QImage solid(int w, int h, QColor c)
{
    // RGB32 has no alpha, so a pixel read back is opaque and compares equal to the plain QColor it
    // was filled with.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// 7 columns x 5 rows, one fixed column and row; ranges as the handler
// reports them (possibly reversed), in cell coordinates (col, row).
class MCGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.SetColCount(7);
        grid.SetRowCount(5);
        grid.SetFixedCols(1);
        grid.SetFixedRows(1);
        grid.SetDefaultColWidth(50);
        grid.SetDefaultRowHeight(26);
        // Each text names its own cell, column first, so a read that was redirected to another
        // cell shows where it went: cell (4, 2) holds "4,2".
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 7; ++c)
                grid.SetCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
        // Seven columns of 50 and five rows of 26 take 350 by 130 pixels, so all cells are in
        // view. The test that counts painted cells relies on this.
        grid.resize(420, 160);
    }
    void merge(const QList<QRect> &ranges)
    {
        // The handler runs again long after this method returns, so the ranges are kept in the
        // fixture and not in a local.
        reported = ranges;
        grid.SetColSpanning(true);
        // The handler writes the four corners only for a cell inside a range and otherwise leaves
        // them as the grid passed them in. Corners go out as written, even reversed, so putting
        // them in order is left to the grid.
        grid.OnMergeCells = [this](TMCStringGrid *, int c, int r, int &l, int &t, int &rt, int &b) {
            ++handlerCalls;
            for (const QRect &g : reported) {
                // qMin and qMax make the test work for a reversed range too: with left 4 and right
                // 2, column 3 still counts as inside.
                const bool inside = c >= qMin(g.left(), g.right()) && c <= qMax(g.left(), g.right()) &&
                                    r >= qMin(g.top(), g.bottom()) && r <= qMax(g.top(), g.bottom());
                // The loop does not stop at a match, so where ranges overlap the last one in the
                // list wins.
                if (inside) {
                    l = g.left();
                    t = g.top();
                    rt = g.right();
                    b = g.bottom();
                }
            }
        };
        grid.BuildMerges();
    }
    // A range from (l, t) to (r, b) inclusive, kept as written.
    static QRect range(int l, int t, int r, int b)
    {
        // The corners are inclusive and are not swapped: range(2, 1, 4, 1) has width 3, while
        // range(4, 3, 2, 1) keeps left 4 and right 2 and has width -1.
        QRect q;
        q.setCoords(l, t, r, b);
        return q;
    }

    TProbeGrid grid;
    QList<QRect> reported;
    int handlerCalls = 0;
};

} // namespace

TEST_F(MCGrid, MergeNeedsSpanningAndHandler)
{
    struct Case {
        const char *name;
        bool spanning, handler, merged;
    } cases[] = {
        {"on with handler", true, true, true},
        {"spanning off", false, true, false},
        {"no handler", true, false, false},
    };
    for (const Case &c : cases) {
        // Every case starts from a working merge and then takes one condition away, so the second
        // BuildMerges must also remove the spans that the first one set.
        merge({range(2, 1, 4, 1)});
        grid.SetColSpanning(c.spanning);
        if (!c.handler)
            grid.OnMergeCells = nullptr;
        grid.BuildMerges();
        // The -1 values show that IsMerged fills in the corners even when it returns false; the
        // result is then the cell itself, (3, 1) to (3, 1).
        int l = -1, t = -1, r = -1, b = -1;
        EXPECT_EQ(grid.IsMerged(3, 1, l, t, r, b), c.merged) << c.name;
        EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)),
                  c.merged ? QRect(QPoint(2, 1), QPoint(4, 1)) : QRect(3, 1, 1, 1))
            << c.name;
        // The span methods take row before column, the reverse of the grid's own calls, so (1, 2)
        // is the cell at column 2, row 1.
        EXPECT_EQ(grid.columnSpan(1, 2), c.merged ? 3 : 1) << c.name;
        EXPECT_EQ(grid.Cells(3, 1), c.merged ? QStringLiteral("2,1") : QStringLiteral("3,1")) << c.name;
        // Any cell of a range yields the rectangle of the whole range: three columns of 50 make
        // 150.
        EXPECT_EQ(grid.CellRect(3, 1).width(), c.merged ? 150 : 50) << c.name;
    }
}

TEST_F(MCGrid, ReversedRangesAreNormalised)
{
    struct Case {
        QRect reported;
        bool merged;
        QRect expected; // cell coordinates, normalised
    } cases[] = {
        {range(4, 3, 2, 1), true, range(2, 1, 4, 3)},
        {range(5, 2, 3, 2), true, range(3, 2, 5, 2)},
        {range(2, 4, 2, 2), true, range(2, 2, 2, 4)},
        {range(3, 3, 3, 3), false, range(3, 3, 3, 3)}, // left at the cell itself
    };
    for (const Case &c : cases) {
        merge({c.reported});
        const QRect n = c.expected;
        int l, t, r, b;
        // The question is asked at the normalised top-left cell, where the span starts. A range of
        // one cell counts as not merged and keeps a span of 1 by 1.
        EXPECT_EQ(grid.IsMerged(n.left(), n.top(), l, t, r, b), c.merged);
        EXPECT_EQ(range(l, t, r, b), n);
        EXPECT_EQ(grid.rowSpan(n.top(), n.left()), n.height());
        EXPECT_EQ(grid.columnSpan(n.top(), n.left()), n.width());
    }
}

TEST_F(MCGrid, ReadsGoToTheTopLeftCellButWritesStayWhereTheyAre)
{
    QStringList readInHandler;
    merge({range(2, 1, 4, 2)});
    // A copy of the handler set by merge, so that the wrapper below can record a read and still
    // report the same range.
    auto inner = grid.OnMergeCells;
    grid.OnMergeCells = [&](TMCStringGrid *g, int c, int r, int &l, int &t, int &rt, int &b) {
        readInHandler << g->Cells(c, r); // own text while the handler runs, no recursion
        inner(g, c, r, l, t, rt, b);
    };
    grid.SetCells(4, 2, QStringLiteral("hidden"));
    // Empties the list so that it holds just what the single Cells call below brings about.
    readInHandler.clear();
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("2,1"));
    // Exactly one entry means that one read asks the handler once, and that the nested read got
    // the cell's own text instead of going to (2, 1).
    EXPECT_EQ(readInHandler, QStringList{QStringLiteral("hidden")});
    // The model's Text knows nothing of ranges, which makes it the way to see what a covered cell
    // really holds.
    EXPECT_EQ(grid.GridModel()->Text(4, 2), QStringLiteral("hidden"));
    EXPECT_EQ(grid.Cells(5, 2), QStringLiteral("5,2"));
}

TEST_F(MCGrid, EditorOnAnyCellOfARangeWritesTheTopLeftCell)
{
    merge({range(2, 1, 4, 2)});
    // Leaves F2 as the way into the editor, so the typed text further down goes to an editor that
    // is already open.
    grid.setEditTriggers(QAbstractItemView::EditKeyPressed);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.SetCurrentCell(4, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    // Item views make their editors children of the viewport, so the search starts there.
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("2,1"));
    const QRect cell = grid.CellRect(4, 2);
    // The editor covers the range less one pixel at the right and bottom: 149 by 51 inside a cell
    // rectangle of 150 by 52.
    EXPECT_EQ(editor->geometry(), QRect(cell.topLeft(), QSize(cell.width() - 1, cell.height() - 1)));
    EXPECT_EQ(cell.size(), QSize(150, 52));
    // With the old text selected, typing replaces it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    EXPECT_EQ(editor->text(), QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit is queued.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return grid.GridModel()->Text(2, 1) == QStringLiteral("typed"); }, 2000));
    EXPECT_EQ(grid.GridModel()->Text(4, 2), QStringLiteral("4,2"));
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("typed"));
    EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("typed"));
}

TEST_F(MCGrid, ArrowKeysStepOverARangeInOneMove)
{
    // One range runs across and one runs down, so a step in either direction has to leave from the
    // far edge: Right from (2, 1) or (3, 1) lands on column 5, and Down from (5, 2) lands on row
    // 4.
    merge({range(2, 1, 4, 1), range(5, 2, 5, 3)});
    struct Case {
        QPoint from;
        Qt::Key key;
        QPoint to;
        // Column to hide for this case; -1 matches no column, so cases that leave it out run with
        // all columns visible.
        int hiddenCol = -1;
    } cases[] = {
        {{2, 1}, Qt::Key_Right, {5, 1}},    {{3, 1}, Qt::Key_Right, {5, 1}}, {{4, 1}, Qt::Key_Left, {1, 1}},
        {{1, 1}, Qt::Key_Right, {2, 1}},    {{5, 2}, Qt::Key_Down, {5, 4}},  {{5, 3}, Qt::Key_Up, {5, 1}},
        {{1, 1}, Qt::Key_Left, {1, 1}},                                     // fixed column: stays
        {{2, 1}, Qt::Key_Up, {2, 1}},                                       // fixed row: stays
        {{6, 1}, Qt::Key_Right, {6, 1}},                                    // last column: stays
        {{1, 2}, Qt::Key_Right, {3, 2}, 2}, {{4, 3}, Qt::Key_Home, {1, 3}}, // not onto the header column
        {{3, 3}, Qt::Key_PageUp, {3, 1}},                                   // nor the header row
    };
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    for (const Case &c : cases) {
        // Sets the state of every column each time, so a column hidden for one case is shown again
        // for the next.
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetColHidden(col, col == c.hiddenCol);
        grid.SetCurrentCell(c.from.x(), c.from.y());
        QTest::keyClick(&grid, c.key);
        EXPECT_EQ(QPoint(grid.Col(), grid.Row()), c.to)
            << c.from.x() << "," << c.from.y() << " key " << c.key;
    }
}

TEST_F(MCGrid, HeaderCellsTakeNoCursorOnAClick)
{
    merge({range(2, 1, 4, 2)});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The first two cases expect the cursor still here after a click on a header cell, so they
    // must come before the cases that move it.
    grid.SetCurrentCell(5, 3);
    struct Case {
        QPoint clicked;
        QPoint current;
    } cases[] = {
        {{0, 2}, {5, 3}},
        {{3, 0}, {5, 3}},
        {{6, 4}, {6, 4}},
        {{3, 2}, {2, 1}}, // inside a range: its top-left cell
    };
    for (const Case &c : cases) {
        // Header cells are ordinary cells of the model, so their clicks go to the viewport like
        // the others. The model index takes the row first, hence y before x.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(c.clicked.y(), c.clicked.x())).center());
        EXPECT_EQ(QPoint(grid.Col(), grid.Row()), c.current) << c.clicked.x() << "," << c.clicked.y();
    }
}

TEST_F(MCGrid, CurrentRangeLooksSelectedAndMergesAreNotAskedWhenPainting)
{
    merge({range(2, 1, 4, 2)});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SetCurrentCell(4, 2);
    // The cursor was put on (4, 2), yet the other cells of its range report the same state, so the
    // range looks selected as a whole.
    EXPECT_EQ(grid.CellState(2, 1), TGridDrawState(gdSelected | gdFocused));
    EXPECT_EQ(grid.CellState(3, 2), TGridDrawState(gdSelected | gdFocused));
    EXPECT_EQ(grid.CellState(5, 2), TGridDrawState());
    EXPECT_EQ(grid.CellState(0, 2), TGridDrawState(gdFixed));

    // Showing the window and moving the cursor may already have painted or called the handler, so
    // both counters restart right before the grab.
    handlerCalls = 0;
    grid.Painted = 0;
    grid.grab();
    EXPECT_EQ(handlerCalls, 0);
    // 35 cells, the six of the range painted once from its top-left cell
    EXPECT_EQ(grid.Painted, 35 - 5);
}

TEST_F(MCGrid, TextHookReplacesTheDefaultTextWhenHandled)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Trims the cell's edges, so that border lines are not taken for text when the area is checked
    // for blankness.
    const QRect cell = grid.CellRect(3, 2).adjusted(1, 1, -2, -2);
    // The hook itself draws nothing. With false the default text must appear; with true the inside
    // of the cell must stay blank.
    for (bool handle : {false, true}) {
        QList<QPoint> asked;
        // Set again in each round because it refers to that round's own list and flag.
        grid.OnDrawCelLText = [&](TMCStringGrid *, QPainter &, int c, int r, const QRect &, TGridDrawState,
                                  const QString &text, bool &handled) {
            asked << QPoint(c, r);
            EXPECT_EQ(text, QStringLiteral("%1,%2").arg(c).arg(r));
            handled = handle;
        };
        const QImage img = grid.grab().toImage();
        EXPECT_TRUE(asked.contains(QPoint(3, 2)));
        EXPECT_EQ(Screenshot::notBlank(img, cell), !handle) << "handled " << handle;
    }
}

TEST_F(MCGrid, PictureSizes)
{
    struct Case {
        // A positive width scales the picture and keeps its proportions: 40 by 30 at width 20
        // gives height 30 * 20 / 40 = 15. Zero or a negative width keeps the picture's own size.
        QSize picture;
        int width;
        QSize bitmap;
    } cases[] = {
        {{40, 30}, 20, {20, 15}},
        {{40, 30}, 0, {40, 30}},
        {{40, 30}, -5, {40, 30}},
        {{30, 20}, 16, {16, 11}}, // 10.67 rounds up
    };
    int row = 1;
    for (const Case &c : cases) {
        // Each case uses a new row of column 1, since a second picture in the same cell would
        // reuse the entry. The four cases fill rows 1 to 4, the last row of the grid.
        grid.AddImage(solid(c.picture.width(), c.picture.height(), Qt::red), 1, row, 0, 0, c.width, 7);
        const int i = grid.FindImage(1, row++);
        ASSERT_GE(i, 0);
        EXPECT_EQ(QSize(grid.Image(i).BitmapWidth, grid.Image(i).BitmapHeight), c.bitmap);
        EXPECT_EQ(grid.Image(i).Bitmap.size(), c.bitmap);
        EXPECT_EQ(grid.GetImageRect(i).size(), c.bitmap);
    }
}

TEST_F(MCGrid, SecondPictureKeepsTheFirstTagAndHidingGoesByTag)
{
    EXPECT_EQ(grid.ImageIndexAt(QPoint(60, 30)), -1); // empty list
    grid.AddImage(solid(10, 10, Qt::red), 2, 1, 2, 2, 0, 1);
    // Same cell as the picture before, so the entry is reused: the bitmap is replaced, while the
    // tag 1 and the offset 2 of the first call stay.
    grid.AddImage(solid(12, 12, Qt::blue), 2, 1, 5, 5, 0, 2);
    grid.AddImage(solid(10, 10, Qt::green), 3, 2, 0, 0, 0, 2);
    ASSERT_EQ(grid.ImageCount(), 2);
    const TImageData &first = grid.Image(0);
    EXPECT_EQ(first.Tag, 1);
    EXPECT_EQ(first.OffsetX, 2);
    EXPECT_EQ(first.BitmapWidth, 12);
    EXPECT_EQ(first.Bitmap.pixelColor(0, 0), QColor(Qt::blue));

    // Taken before hiding, because a hidden picture has width 0 and its rectangle could no longer
    // serve as the place to test.
    const QRect r0 = grid.GetImageRect(0);
    EXPECT_TRUE(grid.IsImageAt(r0.left(), r0.top()));
    // Hides the blue picture, which was added with tag 2 but lives under the tag 1 of its entry.
    // The entry stays in the list, so the green picture keeps index 1.
    grid.HideImagesByTag(1);
    EXPECT_EQ(grid.Image(0).BitmapWidth, 0);
    EXPECT_FALSE(grid.IsImageAt(r0.left(), r0.top()));
    EXPECT_EQ(grid.ImageIndexAt(grid.GetImageRect(1).center()), 1);
    grid.AddImage(solid(10, 10, Qt::red), 2, 1, 0, 0, 0, 9); // shown again, same entry
    EXPECT_EQ(grid.ImageCount(), 2);
    EXPECT_EQ(grid.Image(0).Tag, 1);
    EXPECT_TRUE(grid.IsImageAt(r0.left(), r0.top()));
}

TEST_F(MCGrid, PicturePlacementAndHitTest)
{
    // The list is still empty, so index 0 is out of range as well; a bad index gives an empty
    // rectangle.
    for (int i : {-1, 0, 5})
        EXPECT_EQ(grid.GetImageRect(i), QRect(0, 0, 0, 0)) << i;
    // The argument after the tag picks the placement: 0 counts the offset from the left edge of
    // the cell, 1 from the right edge, and 2 uses the last two numbers as the position and ignores
    // the offsets.
    grid.AddImage(solid(10, 8, Qt::red), 2, 1, 3, 4, 0, 0, 0);
    grid.AddImage(solid(10, 8, Qt::red), 3, 1, 3, 4, 0, 0, 1);
    grid.AddImage(solid(10, 8, Qt::red), 4, 1, 3, 4, 0, 0, 2, 20, 9);
    grid.AddImage(solid(10, 8, Qt::red), 5, 1, 45, 0, 0, 0, 0); // reaches into the next cell
    struct Case {
        int index;
        QRect expected;
    } cases[] = {
        {0, QRect(grid.CellRect(2, 1).left() + 3, grid.CellRect(2, 1).top() + 4, 10, 8)},
        {1, QRect(grid.CellRect(3, 1).left() + 50 - 10 - 3, grid.CellRect(3, 1).top() + 4, 10, 8)},
        {2, QRect(grid.CellRect(4, 1).left() + 20, grid.CellRect(4, 1).top() + 9, 10, 8)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(grid.GetImageRect(c.index), c.expected) << c.index;
        EXPECT_EQ(grid.ImageIndexAt(c.expected.topLeft()), c.index);
        // bottomRight is the last pixel inside, so one step to the right is the first pixel
        // outside.
        EXPECT_EQ(grid.ImageIndexAt(c.expected.bottomRight() + QPoint(1, 0)), -1); // right edge exclusive
    }
    // The later picture wins where two overlap.
    grid.AddImage(solid(10, 8, Qt::red), 6, 1, 0, 4, 0, 0, 0);
    const QRect overlap = grid.GetImageRect(3).intersected(grid.GetImageRect(4));
    ASSERT_FALSE(overlap.isEmpty());
    EXPECT_EQ(grid.ImageIndexAt(overlap.topLeft()), 4);
}

TEST_F(MCGrid, PicturesAreDrawnWhereTheHitTestFindsThemAlsoWhenScrolled)
{
    grid.resize(200, 120); // scrolls
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.AddImage(solid(12, 10, Qt::red), 5, 3, 4, 4, 0, 0);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The rectangle follows the scroll position and is in viewport coordinates, so it can be
    // compared directly with a grab of the viewport.
    const QRect r = grid.GetImageRect(0);
    // The pixel reads below need the whole picture in view, so the test stops here if it is not.
    ASSERT_TRUE(grid.viewport()->rect().contains(r));
    const QImage shot = grid.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r.center()), QColor(Qt::red));
    EXPECT_EQ(grid.ImageIndexAt(r.center()), 0);
    EXPECT_NE(shot.pixelColor(r.right() + 2, r.center().y()), QColor(Qt::red));
}

TEST_F(MCGrid, PictureFromTheProgramsGlyphs)
{
    // Here the tag comes before the width, the other way round from AddImage: tag 3, width 16.
    grid.AddImageFromResource(QStringLiteral("gridadd"), 2, 2, 1, 1, 3, 16);
    ASSERT_EQ(grid.ImageCount(), 1);
    const TImageData &d = grid.Image(0);
    EXPECT_EQ(QSize(d.BitmapWidth, d.BitmapHeight), QSize(16, 16));
    EXPECT_EQ(d.Tag, 3);
    EXPECT_EQ(d.Alignment, 0);
    bool drawn = false;
    // One pixel that is not white is enough to show that the glyph was really drawn into the
    // bitmap.
    for (int y = 0; y < 16 && !drawn; ++y)
        for (int x = 0; x < 16 && !drawn; ++x)
            drawn = d.Bitmap.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(drawn);
}

TEST_F(MCGrid, ResizingDropsTheMergesAndKeepsTexts)
{
    merge({range(2, 1, 4, 1)});
    grid.SetColHidden(6, true);
    grid.SetColCount(8);
    // Fails only if IsMerged and a wide span hold together; the next check looks at the span
    // alone.
    EXPECT_FALSE(grid.IsMerged(3, 1) && grid.columnSpan(1, 2) > 1);
    EXPECT_EQ(grid.columnSpan(1, 2), 1);
    EXPECT_EQ(grid.GridModel()->Text(6, 4), QStringLiteral("6,4"));
    EXPECT_TRUE(grid.isColumnHidden(6));
    EXPECT_EQ(grid.columnWidth(2), 50);
    // The new column gets the model's constant width, not the 50 given to SetDefaultColWidth in
    // SetUp, while the old columns keep theirs.
    EXPECT_EQ(grid.columnWidth(7), TMCGridModel::DefaultColWidth);
    // The handler outlives the change of size, so building again is all it takes to get the span
    // of 3 back.
    grid.BuildMerges();
    EXPECT_EQ(grid.columnSpan(1, 2), 3);
}

TEST_F(MCGrid, Screenshot)
{
    // The last two ranges lie in the fixed column and the fixed row, so header cells are merged
    // here as well.
    merge({range(2, 1, 4, 1), range(5, 2, 5, 4), range(0, 1, 0, 2), range(1, 0, 2, 0)});
    grid.SetCells(0, 0, QString());
    grid.SetCells(1, 0, QStringLiteral("周一至周二"));
    grid.SetCells(0, 1, QStringLiteral("上午"));
    grid.SetCells(2, 1, QStringLiteral("合并 2-4"));
    grid.SetCells(5, 2, QStringLiteral("竖并"));
    grid.AddImage(solid(14, 14, QColor(0x20, 0x80, 0x20)), 3, 3, 2, 2, 0, 1, 1);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SetCurrentCell(3, 1);
    const QImage img = Screenshot::save(&grid, QStringLiteral("grids_mcgrid"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    EXPECT_TRUE(Screenshot::notBlank(img, grid.CellRect(1, 0)));
}

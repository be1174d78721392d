/*
 * Turns a placed report page into rows and columns. The edges of the exported items are merged
 * into grid lines, each item is then looked up against those lines to get its first cell and span,
 * and an item that would cover an occupied cell is dropped. The resulting cells are sorted,
 * because the CSV writer consumes them in sequence. The two text and alignment helpers at the top
 * level serve the grid and the DOCX writer.
 */
#include "reports/output/ReportCellGrid.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace
{
// Edges closer than this (report units) are one grid line.
constexpr double kSnap = 0.75;

QVector<double> Lines(QVector<double> edges)
{
    std::sort(edges.begin(), edges.end());
    QVector<double> out;
    for (double e : edges)
        if (out.isEmpty() || e - out.last() > kSnap)
            out.append(e);
    return out;
}

int LineIndex(const QVector<double> &lines, double v)
{
    const auto it = std::lower_bound(lines.begin(), lines.end(), v - kSnap);
    return int(it - lines.begin());
}

bool Exported(const TReportItem &item)
{
    if (item.Rect.width() <= 0 || item.Rect.height() <= 0)
        return false;
    if (item.ItemKind == TReportItemKind::Diagonal)
        return true;
    if (item.ItemKind != TReportItemKind::Text)
        return false;
    // An empty text still counts when it belongs to a table or has a frame, since its edges and
    // borders shape the grid.
    return item.TableId >= 0 || !item.Text.isEmpty() || item.FrameSides != 0;
}
} // namespace

const TReportGridCell *TReportCellGrid::At(int row, int col) const
{
    for (const TReportGridCell &c : Cells)
        if (c.Row == row && c.Col == col)
            return &c;
    return nullptr;
}

// Splits at semicolons and ignores the middle part: "A;B;C" becomes "C\A". When one outer part is
// missing, the other stands alone without the backslash.
QString ReportDiagonalCellText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    const QString topRight = parts.value(0).trimmed();
    const QString bottomLeft = parts.value(2).trimmed();
    if (topRight.isEmpty() || bottomLeft.isEmpty())
        return topRight + bottomLeft;
    return bottomLeft + QLatin1Char('\\') + topRight;
}

// Callers take the code apart again with / 3 and % 3. Vertically centred and right-aligned is 1 x
// 3 + 2 = 5; no flags at all give 0, top left.
int ReportAlignmentCode(Qt::Alignment align)
{
    const int v = (align & Qt::AlignVCenter) ? 1 : (align & Qt::AlignBottom) ? 2 : 0;
    const int h = (align & Qt::AlignHCenter) ? 1 : (align & Qt::AlignRight) ? 2 : 0;
    return v * 3 + h;
}

TReportCellGrid BuildReportCellGrid(const TReportPage &page)
{
    QVector<const TReportItem *> items;
    // Diagonal headers first: they lie over the corner cells of their table.
    for (const TReportItem &item : page.Items)
        if (Exported(item) && item.ItemKind == TReportItemKind::Diagonal)
            items.append(&item);
    for (const TReportItem &item : page.Items)
        if (Exported(item) && item.ItemKind != TReportItemKind::Diagonal)
            items.append(&item);
    TReportCellGrid grid;
    if (items.isEmpty())
        return grid;
    QVector<double> xs, ys;
    for (const TReportItem *item : items) {
        xs << item->Rect.left() << item->Rect.right();
        ys << item->Rect.top() << item->Rect.bottom();
    }
    xs = Lines(xs);
    ys = Lines(ys);
    const int cols = int(xs.size()) - 1, rows = int(ys.size()) - 1;
    if (cols <= 0 || rows <= 0)
        return grid;
    for (int c = 0; c < cols; ++c)
        grid.ColumnWidths.append(xs[c + 1] - xs[c]);
    for (int r = 0; r < rows; ++r)
        grid.RowHeights.append(ys[r + 1] - ys[r]);
    QVector<char> taken(rows * cols, 0);
    for (const TReportItem *item : items) {
        // The clamps give every item at least one cell, even when both its edges snapped to the
        // same line, and keep the indexes inside taken.
        const int c1 = std::min(cols - 1, LineIndex(xs, item->Rect.left()));
        const int r1 = std::min(rows - 1, LineIndex(ys, item->Rect.top()));
        const int c2 = std::max(c1 + 1, std::min(cols, LineIndex(xs, item->Rect.right())));
        const int r2 = std::max(r1 + 1, std::min(rows, LineIndex(ys, item->Rect.bottom())));
        bool free = true;
        for (int r = r1; r < r2 && free; ++r)
            for (int c = c1; c < c2 && free; ++c)
                free = !taken[r * cols + c];
        if (!free)
            continue; // an item under another keeps the one placed first
        for (int r = r1; r < r2; ++r)
            for (int c = c1; c < c2; ++c)
                taken[r * cols + c] = 1;
        TReportGridCell cell;
        cell.Row = r1;
        cell.Col = c1;
        cell.RowSpan = r2 - r1;
        cell.ColSpan = c2 - c1;
        cell.Text =
            item->ItemKind == TReportItemKind::Diagonal ? ReportDiagonalCellText(item->Text) : item->Text;
        // Points into page.Items, so the page must outlive the grid.
        cell.Item = item;
        grid.Cells.append(cell);
    }
    std::sort(grid.Cells.begin(), grid.Cells.end(), [](const TReportGridCell &a, const TReportGridCell &b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    return grid;
}

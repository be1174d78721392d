/*
 * Keeps a table's grid consistent while it is resized, joined and read, and answers small
 * questions about paper size and a template's bands. The grid is four parallel arrays: column
 * widths, row heights, cells stored row by row, and for each position the index of the cell that
 * covers it. Its dimensions are the lengths of the first two, so a resize works on the old cells
 * before it changes those lengths. Resizing and joining both undo the joins in their way first,
 * through one helper.
 */
#include "reports/engine/ReportTemplate.h"

#include <algorithm>

namespace
{
const TReportTableCell &EmptyCell()
{
    static const TReportTableCell cell;
    return cell;
}
} // namespace

void TReportTable::SetColumnCount(int count)
{
    count = std::max(0, count);
    const int oldCols = ColumnCount();
    if (count == oldCols)
        return;
    // Undo joins that would reach past the new edge before reshaping.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < oldCols; ++c) {
            // Cutting four columns to three undoes a head at column 2 spanning 2, since 2 + 2 > 3.
            // A head at column 3 goes away together with all it covers, so it needs no undoing.
            const TReportTableCell &cell = m_cells[r * oldCols + c];
            if (!cell.Covered && c < count && c + cell.ColSpan > count)
                Unjoin(r, c);
        }
    // A cell's index depends on the column count, so the cells move to a new array: row 2, column
    // 1 is index 9 with four columns and 7 with three.
    QVector<TReportTableCell> cells(RowCount() * count);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < std::min(count, oldCols); ++c)
            cells[r * count + c] = m_cells[r * oldCols + c];
    m_cells = cells;
    // Unjoin uses ColumnCount(), so the widths may change length only after the joins are undone.
    // The stored head indexes still follow the old row length, hence the rebuild.
    m_columnWidths.resize(count);
    FindHeads();
}

void TReportTable::SetRowCount(int count)
{
    count = std::max(0, count);
    const int cols = ColumnCount();
    const int oldRows = RowCount();
    if (count == oldRows)
        return;
    for (int r = 0; r < std::min(count, oldRows); ++r)
        for (int c = 0; c < cols; ++c) {
            const TReportTableCell &cell = m_cells[r * cols + c];
            if (!cell.Covered && r + cell.RowSpan > count)
                Unjoin(r, c);
        }
    // Cells that stay keep their index when rows are added or cut at the end, so their head
    // indexes stay right without FindHeads.
    m_cells.resize(count * cols);
    for (int i = oldRows * cols; i < count * cols; ++i)
        m_cells[i] = TReportTableCell();
    m_rowHeights.resize(count);
    m_heads.resize(count * cols, -1);
    for (int i = oldRows * cols; i < count * cols; ++i)
        m_heads[i] = -1;
}

void TReportTable::Clear()
{
    m_columnWidths.clear();
    m_rowHeights.clear();
    m_cells.clear();
    m_heads.clear();
}

void TReportTable::FindHeads()
{
    m_heads.fill(-1, m_cells.size());
    const int cols = ColumnCount();
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < cols; ++c) {
            const TReportTableCell &head = m_cells[r * cols + c];
            if (head.Covered)
                continue;
            // In four columns, a 2 x 2 join headed at row 1, column 1 (index 5) writes 5 at
            // indexes 6, 9 and 10. The minima keep a span that reaches past the edge inside the
            // array.
            for (int r2 = r; r2 < std::min(RowCount(), r + head.RowSpan); ++r2)
                for (int c2 = c; c2 < std::min(cols, c + head.ColSpan); ++c2)
                    if (r2 != r || c2 != c)
                        m_heads[r2 * cols + c2] = r * cols + c;
        }
}

void TReportTable::SetColumnWidth(int col, double units)
{
    if (col >= 0 && col < ColumnCount())
        m_columnWidths[col] = std::max(0.0, units);
}

void TReportTable::SetRowHeight(int row, double units)
{
    if (row >= 0 && row < RowCount())
        m_rowHeights[row] = std::max(0.0, units);
}

double TReportTable::TotalWidth() const
{
    double sum = 0;
    for (double w : m_columnWidths)
        sum += w;
    return sum;
}

double TReportTable::TotalHeight() const
{
    double sum = 0;
    for (double h : m_rowHeights)
        sum += h;
    return sum;
}

const TReportTableCell &TReportTable::Cell(int row, int col) const
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColumnCount())
        return EmptyCell();
    return m_cells[row * ColumnCount() + col];
}

// The pointer leads into the grid's own storage, so it does not outlast a resize or Clear.
TReportTableCell *TReportTable::EditCell(int row, int col)
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColumnCount())
        return nullptr;
    return &m_cells[row * ColumnCount() + col];
}

// The position must be inside the grid and the head of the join, not one it covers. Uncovered
// cells show their earlier content again, since joining does not erase it.
void TReportTable::Unjoin(int row, int col)
{
    TReportTableCell &head = m_cells[row * ColumnCount() + col];
    for (int r = row; r < std::min(RowCount(), row + head.RowSpan); ++r)
        for (int c = col; c < std::min(ColumnCount(), col + head.ColSpan); ++c) {
            m_cells[r * ColumnCount() + c].Covered = false;
            m_heads[r * ColumnCount() + c] = -1;
        }
    head.ColSpan = 1;
    head.RowSpan = 1;
}

bool TReportTable::JoinCells(int left, int top, int right, int bottom)
{
    if (left < 0 || top < 0 || right < left || bottom < top || right >= ColumnCount() || bottom >= RowCount())
        return false;
    // Undo every join that touches the range, wherever its head lies: the
    // work is the range and the joins undone, never the whole table.
    const int cols = ColumnCount();
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const int i = r * cols + c;
            // A covered position leads to its head, any other stands for itself. Unjoin clears the
            // covered marks, so the same join is not undone again at its next position.
            const int head = m_cells[i].Covered ? m_heads[i] : i;
            if (head >= 0 && (m_cells[head].ColSpan > 1 || m_cells[head].RowSpan > 1))
                Unjoin(head / cols, head % cols);
        }
    const int headIndex = top * cols + left;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const int i = r * cols + c;
            m_cells[i].Covered = i != headIndex;
            m_heads[i] = i != headIndex ? headIndex : -1;
        }
    // A range of one cell ends with a 1 x 1 span, so joining a cell with itself just undoes the
    // join it was in.
    TReportTableCell &head = m_cells[headIndex];
    head.ColSpan = right - left + 1;
    head.RowSpan = bottom - top + 1;
    return true;
}

// Comparing the shorter and the longer side makes orientation irrelevant: 1189 x 841 fits, while
// 900 x 1000 does not because 900 passes 841.
bool ReportPaperFits(double widthMm, double heightMm)
{
    return std::min(widthMm, heightMm) <= kReportMaxPaperShort &&
           std::max(widthMm, heightMm) <= kReportMaxPaperLong;
}

QString ReportPaperTooLargeText(double widthMm, double heightMm)
{
    return QStringLiteral("报表的纸张大小%1×%2毫米超过A0（%3×%4毫米），无法使用")
        .arg(widthMm)
        .arg(heightMm)
        .arg(kReportMaxPaperShort)
        .arg(kReportMaxPaperLong);
}

double TReportPageSetup::PrintableHeight() const
{
    // A4 with 10 mm margins gives 297 - 10 - 10 = 277. Two rows with a 7 mm gap give (297 - 7) / 2
    // = 145, with no margins taken off.
    if (Rows <= 1)
        return PaperHeight - TopMargin - BottomMargin;
    return (PaperHeight - RowGap) / Rows;
}

// The results point into the template's own vectors, so adding or removing bands or objects can
// invalidate them. Without a match *band is left as it was.
TReportObject *TReportTemplate::FindObject(const QString &name, TReportBand **band)
{
    for (TReportBand &b : Bands)
        for (TReportObject &o : b.Objects)
            if (o.Name == name) {
                if (band)
                    *band = &b;
                return &o;
            }
    return nullptr;
}

const TReportObject *TReportTemplate::FindObject(const QString &name, const TReportBand **band) const
{
    for (const TReportBand &b : Bands)
        for (const TReportObject &o : b.Objects)
            if (o.Name == name) {
                if (band)
                    *band = &b;
                return &o;
            }
    return nullptr;
}

double TReportTemplate::BandTopMm(const TReportBand &band) const
{
    double top = 0;
    for (const TReportBand &b : Bands) {
        // Compared by address, so the band must be an element of this template's Bands; a copy
        // never matches and gets the height of all bands but the footers.
        if (&b == &band)
            break;
        if (b.Kind != TReportBandKind::PageFooter)
            top += b.Height;
    }
    return top / kReportUnitsPerMm;
}

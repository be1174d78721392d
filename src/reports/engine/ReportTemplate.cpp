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
            const TReportTableCell &cell = m_cells[r * oldCols + c];
            if (!cell.Covered && c < count && c + cell.ColSpan > count)
                Unjoin(r, c);
        }
    QVector<TReportTableCell> cells(RowCount() * count);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < std::min(count, oldCols); ++c)
            cells[r * count + c] = m_cells[r * oldCols + c];
    m_cells = cells;
    m_columnWidths.resize(count);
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
    m_cells.resize(count * cols);
    for (int i = oldRows * cols; i < count * cols; ++i)
        m_cells[i] = TReportTableCell();
    m_rowHeights.resize(count);
}

void TReportTable::Clear()
{
    m_columnWidths.clear();
    m_rowHeights.clear();
    m_cells.clear();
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

TReportTableCell *TReportTable::EditCell(int row, int col)
{
    if (row < 0 || col < 0 || row >= RowCount() || col >= ColumnCount())
        return nullptr;
    return &m_cells[row * ColumnCount() + col];
}

void TReportTable::Unjoin(int row, int col)
{
    TReportTableCell &head = m_cells[row * ColumnCount() + col];
    for (int r = row; r < std::min(RowCount(), row + head.RowSpan); ++r)
        for (int c = col; c < std::min(ColumnCount(), col + head.ColSpan); ++c)
            m_cells[r * ColumnCount() + c].Covered = false;
    head.ColSpan = 1;
    head.RowSpan = 1;
}

bool TReportTable::JoinCells(int left, int top, int right, int bottom)
{
    if (left < 0 || top < 0 || right < left || bottom < top || right >= ColumnCount() || bottom >= RowCount())
        return false;
    // Undo every join that touches the range, wherever its head lies.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColumnCount(); ++c) {
            const TReportTableCell &cell = m_cells[r * ColumnCount() + c];
            if (cell.Covered || (cell.ColSpan == 1 && cell.RowSpan == 1))
                continue;
            const bool overlaps =
                c <= right && c + cell.ColSpan - 1 >= left && r <= bottom && r + cell.RowSpan - 1 >= top;
            if (overlaps)
                Unjoin(r, c);
        }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            m_cells[r * ColumnCount() + c].Covered = (r != top || c != left);
    TReportTableCell &head = m_cells[top * ColumnCount() + left];
    head.ColSpan = right - left + 1;
    head.RowSpan = bottom - top + 1;
    return true;
}

double TReportPageSetup::PrintableHeight() const
{
    if (Rows <= 1)
        return PaperHeight - TopMargin - BottomMargin;
    return (PaperHeight - RowGap) / Rows;
}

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
        if (&b == &band)
            break;
        if (b.Kind != TReportBandKind::PageFooter)
            top += b.Height;
    }
    return top / kReportUnitsPerMm;
}

/*
 * Keeps a grid sparsely in hashes keyed by place, apart from its row and column counts. Setters
 * and getters share the same keys, and a width or height that was not set adds 0 to the sums.
 */
#include "reports/engine/ReportGridCells.h"

#include <algorithm>

QString TGridCellData::CellKey(int row, int col)
{
    // The dash keeps places apart: (0, 10) gives "1-11" and (10, 0) gives "11-1".
    return QStringLiteral("%1-%2").arg(row + 1).arg(col + 1);
}

TCellData TGridCellData::Cell(int row, int col) const
{
    const auto it = m_cells.constFind(CellKey(row, col));
    return it != m_cells.constEnd() ? *it : TCellData();
}

int TGridCellData::ColumnsWidth(int first, int last) const
{
    int sum = 0;
    for (int c = first; c <= last; ++c)
        sum += ColumnWidth(c);
    return sum;
}

int TGridCellData::RowsHeight(int first, int last) const
{
    int sum = 0;
    for (int r = first; r <= last; ++r)
        sum += RowHeight(r);
    return sum;
}

void TGridCellData::SetSize(int rows, int columns)
{
    // Shrinking the counts drops no stored cell, width or height; only Clear does.
    m_rowCount = std::max(0, rows);
    m_columnCount = std::max(0, columns);
}

void TGridCellData::SetCell(int row, int col, const TCellData &cell)
{
    m_cells.insert(CellKey(row, col), cell);
}

void TGridCellData::SetColumnWidth(int col, int width)
{
    m_columnWidths.insert(col, std::max(0, width));
}

void TGridCellData::SetRowHeight(int row, int height)
{
    m_rowHeights.insert(row, std::max(0, height));
}

void TGridCellData::Clear()
{
    m_cells.clear();
    m_columnWidths.clear();
    m_rowHeights.clear();
    m_columnCount = 0;
    m_rowCount = 0;
}

/*
 * Holds the timetable grid as plain data: cells stored row by row, merged ranges, row heights,
 * column widths and the current cell. Changes end in changed(), which reports either a structural
 * reset or a mere repaint; between BeginUpdate() and EndUpdate() the reports are collected into
 * one. m_mergeOf gives each cell the number of its merge, or -1, and has to be rebuilt whenever
 * the size or the merges change.
 */
#include "timetable/TimetableSheet.h"

#include <algorithm>

TTimetableSheet::TTimetableSheet(QObject *parent) : QObject(parent) {}

void TTimetableSheet::BeginUpdate()
{
    ++m_updates;
}

// Calls nest, and just the outermost end reports; an end without a begin is ignored. A reset
// covers a pending repaint, so one signal goes out at most.
void TTimetableSheet::EndUpdate()
{
    if (m_updates == 0 || --m_updates > 0)
        return;
    const bool reset = m_pendingReset;
    const bool paint = m_pendingPaint;
    // Cleared before the signal, so that changes made by a receiver are recorded anew and not
    // wiped afterwards.
    m_pendingReset = m_pendingPaint = false;
    if (reset)
        emit sheetReset();
    else if (paint)
        emit backgroundsChanged();
}

void TTimetableSheet::changed(bool structural)
{
    if (m_updates > 0) {
        (structural ? m_pendingReset : m_pendingPaint) = true;
        return;
    }
    if (structural)
        emit sheetReset();
    else
        emit backgroundsChanged();
}

void TTimetableSheet::Clear()
{
    m_rows = m_cols = 0;
    m_cells.clear();
    m_mergeOf.clear();
    m_merges.clear();
    m_heights.clear();
    m_widths.clear();
    m_blockRows = 0;
    m_rowsGrow = false;
    m_curRow = m_curCol = -1;
    changed(true);
}

void TTimetableSheet::SetSize(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (rows == m_rows && cols == m_cols)
        return;
    // Cells move to new offsets because the column count is part of the index: with 4 columns cell
    // (1,2) sits at 6, with 6 columns at 8.
    QVector<TSheetCell> cells(rows * cols);
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            cells[r * cols + c] = std::move(m_cells[r * m_cols + c]);
    m_cells = std::move(cells);
    m_heights.resize(rows);
    for (int r = m_rows; r < rows; ++r)
        m_heights[r] = DefaultRowHeight;
    m_widths.resize(cols);
    for (int c = m_cols; c < cols; ++c)
        m_widths[c] = DefaultColWidth;
    m_rows = rows;
    m_cols = cols;
    // A merge that no longer fits is dropped whole, not clipped: going from 5 rows to 4 removes
    // one covering rows 3 to 4.
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                  [&](const TSheetRange &m) { return m.Row2 >= rows || m.Col2 >= cols; }),
                   m_merges.end());
    rebuildMergeIndex();
    changed(true);
}

// Outside the grid this returns one shared empty cell, so readers need no range check.
const TSheetCell &TTimetableSheet::Cell(int row, int col) const
{
    static const TSheetCell empty;
    return IsValid(row, col) ? m_cells[row * m_cols + col] : empty;
}

// Grows the grid to reach the cell. The reference points into m_cells and must not be kept across
// a resize; inside an update block the reset goes out after the caller has written.
TSheetCell &TTimetableSheet::EditCell(int row, int col)
{
    if (!IsValid(row, col))
        SetSize(std::max(m_rows, row + 1), std::max(m_cols, col + 1));
    changed(true);
    return m_cells[row * m_cols + col];
}

void TTimetableSheet::Merge(int row1, int col1, int row2, int col2)
{
    if (row2 < row1)
        std::swap(row1, row2);
    if (col2 < col1)
        std::swap(col1, col2);
    if (row1 < 0 || col1 < 0 || (row1 == row2 && col1 == col2))
        return;
    if (!IsValid(row2, col2))
        SetSize(std::max(m_rows, row2 + 1), std::max(m_cols, col2 + 1));
    const TSheetRange range{row1, col1, row2, col2};
    // Merges never overlap, as the index holds one number per cell. A new (1,1)-(2,2) therefore
    // removes an existing (0,0)-(1,1), which shares cell (1,1).
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                  [&](const TSheetRange &m) {
                                      return m.Row1 <= row2 && m.Row2 >= row1 && m.Col1 <= col2 &&
                                             m.Col2 >= col1;
                                  }),
                   m_merges.end());
    m_merges.append(range);
    rebuildMergeIndex();
    changed(true);
}

// Needs m_rows, m_cols and m_merges in their final state, as each range is written without a
// bounds check.
void TTimetableSheet::rebuildMergeIndex()
{
    m_mergeOf.fill(-1, m_rows * m_cols);
    for (int i = 0; i < m_merges.size(); ++i) {
        const TSheetRange &m = m_merges.at(i);
        for (int r = m.Row1; r <= m.Row2; ++r)
            for (int c = m.Col1; c <= m.Col2; ++c)
                m_mergeOf[r * m_cols + c] = i;
    }
}

// Any cell of a merge finds it, not just the top left one. The pointer holds until the merges next
// change.
const TSheetRange *TTimetableSheet::MergeAt(int row, int col) const
{
    if (!IsValid(row, col))
        return nullptr;
    const int i = m_mergeOf.value(row * m_cols + col, -1);
    return i < 0 ? nullptr : &m_merges.at(i);
}

int TTimetableSheet::RowHeight(int row) const
{
    return row >= 0 && row < m_rows ? m_heights.at(row) : DefaultRowHeight;
}

void TTimetableSheet::SetRowHeight(int row, int pixels)
{
    if (row < 0)
        return;
    if (row >= m_rows)
        SetSize(row + 1, m_cols);
    m_heights[row] = std::max(pixels, 0);
    changed(true);
}

int TTimetableSheet::ColWidth(int col) const
{
    return col >= 0 && col < m_cols ? m_widths.at(col) : DefaultColWidth;
}

void TTimetableSheet::SetColWidth(int col, int pixels)
{
    if (col < 0)
        return;
    if (col >= m_cols)
        SetSize(m_rows, col + 1);
    m_widths[col] = std::max(pixels, 0);
    changed(true);
}

// Within a merge over columns 1 to 3 of 50 pixels each, any cell gives 150.
int TTimetableSheet::SpanWidth(int row, int col) const
{
    const TSheetRange *m = MergeAt(row, col);
    if (!m)
        return ColWidth(col);
    int w = 0;
    for (int c = m->Col1; c <= m->Col2; ++c)
        w += ColWidth(c);
    return w;
}

void TTimetableSheet::FillBackground(unsigned colour)
{
    for (TSheetCell &c : m_cells)
        c.Background = colour;
    // Colours leave the structure alone, so a repaint is enough.
    changed(false);
}

void TTimetableSheet::SetBackground(int row, int col, unsigned colour)
{
    if (!IsValid(row, col))
        return;
    m_cells[row * m_cols + col].Background = colour;
    changed(false);
}

// Stores the position without a range check or a signal; Clear() sets both to -1 for no current
// cell.
void TTimetableSheet::SetCurrentCell(int row, int col)
{
    m_curRow = row;
    m_curCol = col;
}

/*
 * Turns the stored cells of a plan sheet into trimmed rows of text, with merged ranges spread over
 * the cells they cover. The constructor collects the usable merges sorted by first row; each Next
 * call then takes one row of stored cells, moves the set of merges over that row forward with
 * SweepTo, and asks FillAt for the columns without a value of their own. The sweep only moves
 * forward, so rows have to arrive in ascending order, as the cell iterator supplies them.
 */
#include "coursedata/PlanSheetRows.h"

#include <algorithm>

QString TrimPlanCell(const QString &text)
{
    qsizetype first = 0, last = text.size();
    // Code units up to 32 count as blank, so a no-break or ideographic space stays. A text of
    // blanks only ends with first equal to last and gives an empty string.
    while (first < last && text[first].unicode() < 33)
        ++first;
    while (last > first && text[last - 1].unicode() < 33)
        --last;
    return text.mid(first, last - first);
}

TPlanSheetRows::TPlanSheetRows(const TXLWorkbook &book, const TXLSheet &sheet, int cols)
    : m_book(book), m_sheet(sheet), m_cols(qMax(0, cols)), m_it(sheet.Cells().begin()),
      m_end(sheet.Cells().end())
{
    IndexMerges();
}

void TPlanSheetRows::IndexMerges()
{
    // Only ranges that reach the columns read and whose top-left cell holds
    // a value can fill anything.
    for (const TXLRange &m : m_sheet.Merges) {
        if (m.col1 >= m_cols || m.row2 < m.row1 || m.col2 < m.col1)
            continue;
        const TXLCell *first = m_sheet.Cell(m.row1, m.col1);
        if (!first || !first->HasValue())
            continue;
        m_fills.push_back(
            {m.row1, m.row2, m.col1, qMin(m.col2, m_cols - 1), TrimPlanCell(m_book.CellText(*first))});
    }
    std::stable_sort(m_fills.begin(), m_fills.end(),
                     [](const TFill &a, const TFill &b) { return a.row1 < b.row1; });
}

void TPlanSheetRows::SweepTo(int row)
{
    while (m_nextFill < m_fills.size() && m_fills[m_nextFill].row1 <= row) {
        const TFill &f = m_fills[m_nextFill];
        // A range lying wholly between two visited rows, say rows 3 to 4 when the walk goes from 2
        // to 6, is passed over without becoming active.
        if (f.row2 >= row) {
            const auto at = m_active.emplace(f.col1, int(m_nextFill));
            m_ending.emplace(f.row2, at);
        }
        ++m_nextFill;
    }
    while (!m_ending.empty() && m_ending.begin()->first < row) {
        // Erasing through the stored iterator removes exactly this range, even when another active
        // one starts in the same column.
        m_active.erase(m_ending.begin()->second);
        m_ending.erase(m_ending.begin());
    }
}

const QString *TPlanSheetRows::FillAt(int col) const
{
    // Merged ranges do not overlap: the one starting nearest to the left is
    // the only one that can cover the column.
    auto it = m_active.upper_bound(col);
    if (it == m_active.begin())
        return nullptr;
    // With ranges over columns 0-1 and 4-5, column 3 steps back to the first, whose col2 of 1
    // falls short, so nothing fills it.
    --it;
    const TFill &f = m_fills[size_t(it->second)];
    return f.col2 >= col ? &f.text : nullptr;
}

bool TPlanSheetRows::Next(int &row, QVector<QString> &cells)
{
    while (m_it != m_end) {
        const int r = TXLSheet::RowOf(m_it->first);
        const TCellIt first = m_it;
        bool own = false;
        // Runs to the end of the row even once a value is found, so m_it already stands on the
        // next row whether this one is returned or skipped.
        for (; m_it != m_end && TXLSheet::RowOf(m_it->first) == r; ++m_it)
            own = own || (TXLSheet::ColOf(m_it->first) < m_cols && m_it->second.HasValue());
        if (!own)
            continue;
        cells = QVector<QString>(m_cols);
        QVector<bool> stored(m_cols, false);
        for (TCellIt it = first; it != m_it; ++it) {
            const int c = TXLSheet::ColOf(it->first);
            if (c >= m_cols || !it->second.HasValue())
                continue;
            cells[c] = TrimPlanCell(m_book.CellText(it->second));
            stored[c] = true;
        }
        SweepTo(r);
        if (!m_active.empty()) {
            for (int c = 0; c < m_cols; ++c) {
                if (stored[c])
                    continue;
                if (const QString *fill = FillAt(c))
                    cells[c] = *fill;
            }
        }
        row = r + 1;
        return true;
    }
    return false;
}

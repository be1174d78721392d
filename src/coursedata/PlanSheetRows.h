#pragma once
// The rows of a plan sheet as the plan reader sees them: only rows holding a
// value of their own in the first columns are visited, walking the stored
// cells (never the used range), and an empty cell covered by a merged range
// reads as the range's top-left cell. The merges are indexed once, so a huge
// used range or many merges cost no more than the cells really stored.
#include "core/xls/XLWorkbook.h"

#include <QString>
#include <QVector>

#include <map>
#include <vector>

class TPlanSheetRows
{
public:
    // Reads columns 0..cols-1 of `sheet`; both must outlive the walk.
    TPlanSheetRows(const TXLWorkbook &book, const TXLSheet &sheet, int cols);

    // The next row: its 1-based number and the trimmed texts of its `cols`
    // cells; false after the last one.
    bool Next(int &row, QVector<QString> &cells);

private:
    struct TFill {
        int row1, row2, col1, col2; // col2 cut to the columns read
        QString text;               // trimmed text of the top-left cell
    };
    void IndexMerges();
    void SweepTo(int row);
    const QString *FillAt(int col) const;

    using TCellIt = TXLSheet::TCellIterator;

    const TXLWorkbook &m_book;
    const TXLSheet &m_sheet;
    int m_cols;
    TCellIt m_it; // the first stored cell not yet visited
    TCellIt m_end;
    std::vector<TFill> m_fills; // by first row
    size_t m_nextFill = 0;
    std::multimap<int, int> m_active; // first column -> fill, ranges over the current row
    std::multimap<int, std::multimap<int, int>::iterator> m_ending; // last row -> its entry in m_active
};

// Blanks, tabs, line breaks and other control characters off both ends.
QString TrimPlanCell(const QString &text);

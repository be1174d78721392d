#pragma once
// The cell store a grid object ("报表动态表格") prints: cells by row and
// column, column widths and row heights in report units, and the counts.
// Rows and columns count from 0; the cell keys count from 1.
#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

#include <Qt>

// One cell. An absent cell reads as this record with every value zero.
struct TCellData {
    bool TopBorder = false;
    bool LeftBorder = false;
    bool BottomBorder = false;
    bool RightBorder = false;
    int NumberFlag = 0; // 1: the value prints as a number "1,234.50"
    int VAlign = 0;     // 1 top, 2 centre, 3 bottom, other: top
    int HAlign = 0;     // 1 left, 2 centre, 3 right, other: left
    // The merged range the cell belongs to (indices from 0).
    int MergeLeft = 0, MergeTop = 0, MergeRight = 0, MergeBottom = 0;
    bool Merged = false;
    int FontSize = 0; // points before scaling
    QColor FontColor = Qt::black;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    QString FontName;
    QVariant Value;
};

class TGridCellData
{
public:
    // "%d-%d" of (row + 1, column + 1).
    static QString CellKey(int row, int col);

    int RowCount() const { return m_rowCount; }
    int ColumnCount() const { return m_columnCount; }
    TCellData Cell(int row, int col) const;
    int ColumnWidth(int col) const { return m_columnWidths.value(col, 0); }
    int RowHeight(int row) const { return m_rowHeights.value(row, 0); }
    // Widths of columns first..last, both included; 0 when last < first.
    int ColumnsWidth(int first, int last) const;
    int RowsHeight(int first, int last) const;
    int TotalWidth() const { return ColumnsWidth(0, m_columnCount - 1); }

    // Filling the store. Negative sizes and counts count as 0.
    void SetSize(int rows, int columns);
    void SetCell(int row, int col, const TCellData &cell);
    void SetColumnWidth(int col, int width);
    void SetRowHeight(int row, int height);
    // Back to the empty store.
    void Clear();

private:
    QHash<QString, TCellData> m_cells;
    QHash<int, int> m_columnWidths;
    QHash<int, int> m_rowHeights;
    int m_columnCount = 0;
    int m_rowCount = 0;
};

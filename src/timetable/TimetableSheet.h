#pragma once
// The formatted timetable sheet of the query views, kept apart from any
// widget so that it is built, read back and exported headless: per cell its
// text, font size and weight, alignment, borders, background and comment;
// merged ranges, row heights and column widths (pixels). Rows and columns
// count from 0.
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <algorithm>

struct TSheetCell {
    QString Text; // "\r\n" is one line break
    QString Comment;
    double FontSize = 11; // points
    bool Bold = false;
    int HAlign = 0; // 0 unset, 1 left, 2 centre, 3 right
    int VAlign = 0; // 0 unset, 1 top, 2 centre, 3 bottom
    bool BorderLeft = false;
    bool BorderRight = false;
    bool BorderTop = false;
    bool BorderBottom = false;
    unsigned Background = 0xFFFFFF; // 0xRRGGBB
    int Lines = 0; // text lines the cell is built for (a lesson's names), whatever it shows now

    void SetAllBorders(bool on) { BorderLeft = BorderRight = BorderTop = BorderBottom = on; }
};

struct TSheetRange {
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
    bool Contains(int row, int col) const { return row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2; }
    bool operator==(const TSheetRange &o) const
    {
        return Row1 == o.Row1 && Col1 == o.Col1 && Row2 == o.Row2 && Col2 == o.Col2;
    }
};

class TTimetableSheet : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 24;
    static constexpr int DefaultColWidth = 64;

    explicit TTimetableSheet(QObject *parent = nullptr);

    // ---- updates: listeners hear once, at the outermost EndUpdate ----
    void BeginUpdate();
    void EndUpdate();

    // Removes every cell, merge, height and width; the size becomes 0 x 0.
    void Clear();
    // Keeps the cells inside the new size; new cells are default cells.
    void SetSize(int rows, int cols);
    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    bool IsValid(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }

    // A default cell outside the sheet.
    const TSheetCell &Cell(int row, int col) const;
    // Grows the sheet when the cell lies outside it.
    TSheetCell &EditCell(int row, int col);
    QString Text(int row, int col) const { return Cell(row, col).Text; }

    // A range overlapping earlier ones replaces them; single cells are no merge.
    void Merge(int row1, int col1, int row2, int col2);
    const QList<TSheetRange> &Merges() const { return m_merges; }
    // The merged range holding the cell, or nullptr.
    const TSheetRange *MergeAt(int row, int col) const;

    int RowHeight(int row) const;
    void SetRowHeight(int row, int pixels);
    int ColWidth(int col) const;
    void SetColWidth(int col, int pixels);
    // Width of the cell's merged range (or of its column) in pixels.
    int SpanWidth(int row, int col) const;
    // Rows from one object's block to the next (0: the sheet is one block);
    // a view fits the first block to its height.
    int BlockRows() const { return m_blockRows; }
    void SetBlockRows(int rows) { m_blockRows = std::max(rows, 0); }
    // The rows were fitted to every line of their texts (自动适应行高): a
    // view keeps them that tall rather than at a few lines.
    bool RowsGrow() const { return m_rowsGrow; }
    void SetRowsGrow(bool grow) { m_rowsGrow = grow; }

    // Every cell's background; one repaint notice.
    void FillBackground(unsigned colour);
    void SetBackground(int row, int col, unsigned colour);

    // The current cell (a click on the view sets it); -1 when none.
    int CurrentRow() const { return m_curRow; }
    int CurrentCol() const { return m_curCol; }
    void SetCurrentCell(int row, int col);

signals:
    // Size, cells, merges or sizes changed: views rebuild.
    void sheetReset();
    // Only backgrounds changed: views repaint.
    void backgroundsChanged();

private:
    void changed(bool structural);
    void rebuildMergeIndex();

    int m_rows = 0;
    int m_cols = 0;
    QVector<TSheetCell> m_cells;
    QVector<int> m_mergeOf; // per cell: index into m_merges, -1 none
    QList<TSheetRange> m_merges;
    QVector<int> m_heights;
    QVector<int> m_widths;
    int m_blockRows = 0;
    bool m_rowsGrow = false;
    int m_curRow = -1;
    int m_curCol = -1;
    int m_updates = 0;
    bool m_pendingReset = false;
    bool m_pendingPaint = false;
};

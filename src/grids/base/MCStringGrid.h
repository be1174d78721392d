#pragma once
// The string grid every timetable-shaped grid is built on: a table view over
// its own text model with merged cell ranges (asked of OnMergeCells and set
// as spans once per layout build), cell pictures drawn over the cells, and a
// text-drawing hook. Cells are addressed (column, row) as in the grids built
// on it; fixed columns and rows are the header cells the subclasses paint.
#include <QFlags>
#include <QImage>
#include <QList>
#include <QString>
#include <QTableView>

#include <functional>

class TMCGridModel;

enum TGridDrawStateFlag {
    gdSelected = 0x01,
    gdFocused = 0x02,
    gdFixed = 0x04,
    gdHot = 0x08,
    gdPushed = 0x10,
    gdRowHighlight = 0x20
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// One picture in one cell. Bitmap is the rendered picture on white;
// BitmapWidth 0 means hidden (the entry stays and can get a picture again).
struct TImageData {
    QImage Bitmap;
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    int Col = 0;
    int Row = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int Tag = 0;
    int Alignment = 0; // 0 from the cell's left edge, 1 from its right edge, 2 at (X, Y) inside it
    int X = 0;
    int Y = 0;
    // The program picture's name when it came from one (its hint is looked
    // up by it); empty for a picture given as an image.
    QString Name;
};

class TMCStringGrid : public QTableView
{
    Q_OBJECT
public:
    // On entry the range is the cell itself; the handler widens it. It is
    // asked often and answers from memory, never repainting or writing.
    using TMergeCellsEvent = std::function<void(TMCStringGrid *sender, int ACol, int ARow, int &ALeft,
                                                int &ATop, int &ARight, int &ABottom)>;
    // Replaces the default text drawing of a cell when it sets Handled.
    using TDrawCellTextEvent =
        std::function<void(TMCStringGrid *sender, QPainter &painter, int ACol, int ARow, const QRect &ARect,
                           TGridDrawState AState, const QString &AText, bool &Handled)>;

    explicit TMCStringGrid(QWidget *parent = nullptr);
    ~TMCStringGrid() override;

    TMCGridModel *GridModel() const { return m_model; }

    // Dimensions; changing either clears the merges (call BuildMerges again).
    int ColCount() const;
    int RowCount() const;
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const;
    int FixedRows() const;
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    int ColWidths(int ACol) const;
    int RowHeights(int ARow) const;
    void SetColWidths(int ACol, int width);
    void SetRowHeights(int ARow, int height);
    void SetDefaultColWidth(int width);   // every column
    void SetDefaultRowHeight(int height); // every row
    bool ColHidden(int ACol) const;
    bool RowHidden(int ARow) const;
    void SetColHidden(int ACol, bool hidden);
    void SetRowHidden(int ARow, bool hidden);

    // Read through the merge: a merged cell gives its range's top-left text
    // (its own text while the merge handler runs).
    QString Cells(int ACol, int ARow) const;
    // Direct write into that very cell, never redirected.
    void SetCells(int ACol, int ARow, const QString &text);
    // Empties every cell text.
    void ClearCells();

    // Current cell; -1 when there is none.
    int Col() const;
    int Row() const;
    void SetCurrentCell(int ACol, int ARow);

    // Merging needs column spanning on (off by default: the grids that
    // merge switch it on) and a handler.
    bool ColSpanning() const { return m_colSpanning; }
    void SetColSpanning(bool on);
    TMergeCellsEvent OnMergeCells;
    TDrawCellTextEvent OnDrawCelLText;

    bool IsMerged(int ACol, int ARow, int &ALeft, int &ATop, int &ARight, int &ABottom) const;
    bool IsMerged(int ACol, int ARow) const;
    // Asks the handler for every cell and sets the spans; once per layout
    // build, never per paint.
    void BuildMerges();

    // Rectangle the cell paints into (its range's when merged), viewport
    // coordinates.
    QRect CellRect(int ACol, int ARow) const;
    // Cell under a viewport point; false when none.
    bool MouseToCell(const QPoint &point, int &ACol, int &ARow) const;

    // Pictures. width <= 0 keeps the picture's size; otherwise the height
    // keeps its proportions. A cell given a picture again keeps its entry,
    // placement and tag; only the bitmap changes.
    void AddImage(const QImage &picture, int ACol, int ARow, int offsetX, int offsetY, int width, int tag,
                  int alignment = 0, int x = 0, int y = 0);
    // A named glyph of the program's pictures (16 pixels when width <= 0).
    void AddImageFromResource(const QString &resourceName, int ACol, int ARow, int offsetX, int offsetY,
                              int tag, int width, int alignment = 0);
    int FindImage(int ACol, int ARow) const;
    void HideImagesByTag(int tag);
    int ImageCount() const { return int(m_images.size()); }
    const TImageData &Image(int index) const { return m_images.at(index); }
    // Viewport coordinates; (0, 0, 0, 0) for an index outside the list.
    QRect GetImageRect(int index) const;
    // Topmost picture under a viewport point, -1 when none.
    int ImageIndexAt(const QPoint &point) const;
    bool IsImageAt(int X, int Y) const;

signals:
    // The current cell changed.
    void cellSelected(int ACol, int ARow);

protected:
    // Paints one cell (a merged range from its top-left cell) into ARect:
    // background, grid lines, then DrawCellText. Subclasses override it for
    // their header cells.
    virtual void DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState);
    // OnDrawCelLText first; the default text only when it did not handle it.
    virtual void DrawCellText(QPainter &painter, int ACol, int ARow, const QRect &ARect,
                              TGridDrawState AState, const QString &AText);
    // Draw state of a cell: fixed, or selected and focused when it lies in
    // the current cell's range.
    TGridDrawState CellState(int ACol, int ARow) const;

    void paintEvent(QPaintEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A press on a header cell leaves the current cell where it is.
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class TMCGridDelegate;
    void applyGeometry();
    void drawImages(QPainter &painter, const QRect &clip) const;
    bool isSelectable(int ACol, int ARow) const;
    int rangeIndex(int ACol, int ARow) const;
    QRect ownCellRect(int ACol, int ARow) const;

    TMCGridModel *m_model;
    QList<TImageData> m_images;
    mutable int m_mergeLock = 0;
    // Merged ranges of the last BuildMerges (cell coordinates) and, per cell
    // (row * ColCount + col), the index of its range or -1: the painting's
    // answer, so no paint asks the handler.
    QList<QRect> m_ranges;
    QVector<int> m_rangeOfCell;
    bool m_colSpanning = false;
};

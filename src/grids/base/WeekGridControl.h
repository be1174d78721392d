#pragma once
// The week grids' control: the weekday-by-period grid a user works with the
// mouse and the keys. It routes single and double clicks to the data cells
// and the header cells (the period and weekday editors), drags one data cell
// onto another with the move test's refusal in a hint, steps the cursor
// along the period axis past the breaks (arrow keys, wheel) and takes
// Ctrl+Z / Ctrl+Y. The grids say what a click, the move test and a drop do
// and paint their data cells.
#include "grids/base/MCStringGrid.h"

#include <QPoint>
#include <QString>

class QUndoStack;
class TWeekGridUI;

class TWeekGridControl : public TMCStringGrid
{
    Q_OBJECT
public:
    explicit TWeekGridControl(QWidget *parent = nullptr);
    ~TWeekGridControl() override;

    // Grid cell <-> (weekday index, period index); the same swap both ways.
    void MapCell(int col, int row, int &weekdayIndex, int &periodIndex) const;

    // 30 rows by 35 columns, before a form builds the layout.
    void ResetSize();
    // The corner cell's text; kept over a rebuild of the layout.
    void SetTitle(const QString &text);
    QString Title() const { return FTitle; }
    // Takes effect at the next build.
    void SetShowTotals(bool on);
    bool ShowTotals() const;
    bool FocusVisible() const;

    // Undoes (or redoes) the newest change; Ctrl+Z and Ctrl+Y call it.
    virtual bool UndoRedo(bool undo) = 0;
    virtual QUndoStack &UndoStack() const = 0;
    bool CanUndo() const;
    bool CanRedo() const;
    // Empties the history.
    void ClearUndo();

    // The pending move and its refusal, for the painting and the tests.
    QString HintText() const { return FHintText; }
    QPoint HoverCell() const { return {FHoverCol, FHoverRow}; }
    bool Dragging() const { return FDragging; }
    // The last refusal shown in the hint window.
    QString LastHint() const { return FLastHint; }
    // The text of the hint window while it is on the screen, else empty.
    QString ShownHint() const;
    // What hovering a viewport point shows: the meaning of the picture
    // there, else the text of the cell (of its merged range); nothing while
    // a button is down, since the refusal hint has the place then.
    QString HintAt(const QPoint &viewportPos) const;

protected:
    // What differs between the grids' handling of the same input.
    struct TControlStyle {
        // The drag's refusal stands above the dragged cell (else above the
        // hovered one).
        bool HintAtSource = false;
        // Hovering a header cell without a drag goes no further.
        bool HeaderHoverStops = false;
        // Space acts when released (else when pressed).
        bool SpaceOnRelease = false;
    };

    // Called once from the grid's constructor: the painter that owns the
    // layout (it also answers the merge question) and the style.
    void AttachWeekUI(TWeekGridUI *ui, const TControlStyle &style);
    TWeekGridUI &WeekUI() const { return *FWeekUI; }

    // A click on a data cell: action 1 a single click, 2 a double click or
    // Space.
    virtual void ActOnCell(int weekdayIndex, int periodIndex, int action) = 0;
    // The move test of the drag from FDragSource to the data cell (col,
    // row): sets FDropAllowed and FHintText.
    virtual void CheckDropAt(int col, int row) = 0;
    // A drop the move test allowed.
    virtual void DropCell(const QPoint &sourceCell, const QPoint &destCell) = 0;
    // A data row's cell (the drop frame, the colours and the text).
    virtual void DrawDataCell(QPainter &painter, int col, int row, const QRect &rect,
                              const QString &text) = 0;
    // Every single click, before it is handled.
    virtual void CellClicked() {}
    // A single click on the top-left corner cell.
    virtual void CornerClicked(const QPoint &) {}
    // After a period or weekday was edited from its header cell.
    virtual void HeaderEdited() {}
    // The hover hint of a picture; empty: none.
    virtual QString ImageHint(const TImageData &) const { return QString(); }
    // The hover hint of a cell: its text without the carriage returns.
    virtual QString CellHint(int col, int row) const;

    void ShowHint(int col, int row, const QString &text);
    // A refused undo or redo: above the cell it is about when found, else
    // above the cursor; only kept when there is neither.
    void ShowRefusal(bool found, int weekdayIndex, int periodIndex, const QString &text);
    void HideHint();
    bool IsDataCell(int col, int row) const;

    void DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;

    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    QString FTitle;
    QString FHintText;
    QString FLastHint;
    int FHoverRow = -1;
    int FHoverCol = -1;
    // The hovered cell takes the drop.
    bool FDropAllowed = false;
    // Hand-written drag inside this grid.
    bool FPressed = false;
    bool FDragging = false;
    QPoint FPressPos;
    QPoint FDragSource{-1, -1};

private:
    void HandleClick(const QPoint &pos, int action);
    void HandleHeaderClick(int weekdayIndex, int periodIndex, const QPoint &pos);
    void EndDrag();
    // Moves the cursor one step along the period axis past any break;
    // stays when there is no lesson period that way.
    void StepAlongPeriods(int step);
    bool IsPeriodKey(int key) const;

    TWeekGridUI *FWeekUI = nullptr;
    TControlStyle FStyle;
};

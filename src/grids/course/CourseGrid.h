#pragma once
// The slot-rule grid: a weekday-by-period grid on which a kind of rule grid
// marks forbidden and fixed slots or mutual exclusions. A double click or
// Space toggles the current cell's mark, a drag moves a mark to another
// cell, Ctrl+Z and Ctrl+Y undo and redo, header cells open the period and
// weekday editors. The kinds set the cell store's kind code and brush, load
// and save the marks, and override the virtual operations below; the grid
// itself knows no rule model.
#include "grids/base/MCStringGrid.h"
#include "grids/course/CourseGridData.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class TCourseCellData;
class TCourseGridUI;
class TCourseGridUnRedo;
class QUndoStack;

class TCourseGrid : public TMCStringGrid
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TCourseGrid *sender)>;

    explicit TCourseGrid(QWidget *parent = nullptr);
    ~TCourseGrid() override;

    // Fired after every toggle, drop, undo and redo (also when refused).
    TNotifyEvent OnMarksChanged;
    // Fired on every single click before it is handled.
    TNotifyEvent OnCellClick;
    // Fired after a period or weekday was edited from its header cell.
    TNotifyEvent OnHeaderEdited;

    // 30 rows by 35 columns, before a form builds the layout.
    void ResetSize();
    // Reloads the project settings, the periods and the weekdays and builds
    // the layout in the orientation of "ascoursegrid"; false when there are
    // no period rows.
    bool LoadAndBuild();
    void BuildLayout(bool weekdaysAsColumns);
    // Sizes rows and columns to the control; runs on every resize too.
    void UpdateLayout();
    void SetShowTotals(bool on);
    bool ShowTotals() const { return FShowTotals; }
    void SetTotalRowText(const QString &text);
    void SetTitle(const QString &text);
    QString Title() const { return FTitle; }

    TCourseCellData &GetCellData() const { return *FCellData; }
    TCourseGridUI &GetGridUI() const { return *FGridUI; }

    // The record of the current cell; false when it has none.
    bool GetCurrentCell(TCourseGridData &rec) const;
    // Places the cursor on the slot and calls AfterLocate; false when either
    // id is not on the grid.
    bool LocateCell(int sectionPeriodId, int weeklyId);
    // Grid cell <-> (weekday index, period index); the same swap both ways.
    void MapCell(int col, int row, int &weekdayIndex, int &periodIndex) const;

    // Action 2 toggles (double click, Space); action 1 (a single click)
    // only lets the kind see the click.
    void ToggleAt(int weekdayIndex, int periodIndex, int action);
    // The move test of a drag from the current cell to (col, row): sets
    // MoveAllowed and HintText.
    void CheckMoveAt(int col, int row);
    // Moves the mark between two grid cells when the cell store allows it
    // and the kind wrote it; true when moved.
    bool MoveMark(const QPoint &sourceCell, const QPoint &destCell);

    bool CanUndo() const;
    bool CanRedo() const;
    // Undoes (or redoes) the newest change; false when nothing changed.
    // AfterChange and OnMarksChanged follow in every case.
    bool UndoRedo(bool undo);
    // Empties the history (the kinds call it after loading another object).
    void ClearUndo();
    QUndoStack &UndoStack() const;

    // Focus frame switch; rewrites every cell text.
    void RefreshAfterChange(bool focusVisible);
    bool FocusVisible() const;

    // Each accepted write posts "rules changed" to every open view; a kind
    // that saves only on its dialog's OK switches it off.
    void SetNotifyOnWrite(bool on) { FNotifyOnWrite = on; }

    // The pending move and its refusal, for the painting and the tests.
    bool MoveAllowed() const { return FMoveAllowed; }
    QString HintText() const { return FHintText; }
    QPoint HoverCell() const { return {FHoverCol, FHoverRow}; }
    bool Dragging() const { return FDragging; }
    // The last refusal shown in the hint window.
    QString LastHint() const { return FLastHint; }

    // Called back by the history commands: store the records and place the
    // cursor (undo of a move: the source; redo: the destination).
    bool RestoreCell(const TCourseGridData &rec);
    void RestoreMove(const TCourseGridData &sourceRec, const TCourseGridData &destRec, bool locateSource);

    // For the history: the stored rows of the slots still hold the records
    // (one query); the first differing record's index in firstDiffering.
    bool StoredCellsMatchFor(const QList<TCourseGridData> &expected, int &firstDiffering)
    {
        return StoredCellsMatch(expected, firstDiffering);
    }
    // Runs the writer; on success posts "rules changed" to every open view,
    // on failure shows the data layer's message and answers false.
    bool WriteCells(const QList<TCourseGridData> &cells, int reason, int clickMoveType);

protected:
    // After a toggle, after a drop (also one whose write failed), after every
    // undo or redo attempt.
    virtual void AfterChange() {}
    // The writer: stores the new records of the changed slots (one command
    // document, one transaction). reason 1 toggle, 2 move, 3 undo or redo;
    // clickMoveType 1 one cell, 2 two cells. False with the data layer's
    // message (not shown: the grid shows it) when the write failed; the grid
    // then puts the cells back as they were.
    virtual bool AfterCellChange(const QList<TCourseGridData> &cells, int reason, int clickMoveType,
                                 QString &message);
    // True stops the click: the kinds refuse clicks here or set the brush.
    virtual bool CellClick(int weekdayIndex, int periodIndex, int action);
    // After LocateCell placed the cursor.
    virtual void AfterLocate() {}
    // Whether the stored rows of the slots hold what the records say; kinds
    // that do not write answer true.
    virtual bool StoredCellsMatch(const QList<TCourseGridData> &expected, int &firstDiffering);

    void DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void HandleClick(const QPoint &pos, int action);
    void HandleHeaderClick(int weekdayIndex, int periodIndex);
    void ShowHint(int col, int row, const QString &text);
    void HideHint();
    void EndDrag();
    // Moves the cursor one step along the period axis past any break;
    // stays when there is no lesson period that way.
    void StepAlongPeriods(int step);
    bool IsPeriodKey(int key) const;
    bool IsDataCell(int col, int row) const;
    bool IsCoursePeriodIndex(int periodIndex) const;
    void MarksChanged();

    std::unique_ptr<TCourseCellData> FCellData;
    std::unique_ptr<TCourseGridUI> FGridUI;
    std::unique_ptr<TCourseGridUnRedo> FUnRedo;
    bool FShowTotals = false;
    QString FTitle;
    QString FHintText;
    QString FLastHint;
    int FHoverRow = -1;
    int FHoverCol = -1;
    bool FMoveAllowed = false;
    bool FNotifyOnWrite = true;
    // Hand-written drag inside this grid.
    bool FPressed = false;
    bool FDragging = false;
    QPoint FPressPos;
    QPoint FDragSource{-1, -1};
};

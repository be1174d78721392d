#pragma once
// The slot-rule grid: a weekday-by-period grid on which a kind of rule grid
// marks forbidden and fixed slots or mutual exclusions. A double click or
// Space toggles the current cell's mark, a drag moves a mark to another
// cell, Ctrl+Z and Ctrl+Y undo and redo, header cells open the period and
// weekday editors. The kinds set the cell store's kind code and brush, load
// and save the marks, and override the virtual operations below; the grid
// itself knows no rule model.
#include "grids/base/WeekGridControl.h"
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

class TCourseGrid : public TWeekGridControl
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

    // Reloads the project settings, the periods and the weekdays and builds
    // the layout in the orientation of "ascoursegrid"; false when there are
    // no period rows.
    bool LoadAndBuild();
    void BuildLayout(bool weekdaysAsColumns);
    // Sizes rows and columns to the control; runs on every resize too.
    void UpdateLayout();
    void SetTotalRowText(const QString &text);

    TCourseCellData &GetCellData() const { return *FCellData; }
    TCourseGridUI &GetGridUI() const { return *FGridUI; }

    // The record of the current cell; false when it has none.
    bool GetCurrentCell(TCourseGridData &rec) const;
    // Places the cursor on the slot and calls AfterLocate; false when either
    // id is not on the grid.
    bool LocateCell(int sectionPeriodId, int weeklyId);
    // Action 2 toggles (double click, Space); action 1 (a single click)
    // only lets the kind see the click.
    void ToggleAt(int weekdayIndex, int periodIndex, int action);
    // The move test of a drag from the current cell to (col, row): sets
    // MoveAllowed and HintText.
    void CheckMoveAt(int col, int row);
    // Moves the mark between two grid cells when the cell store allows it
    // and the kind wrote it; true when moved.
    bool MoveMark(const QPoint &sourceCell, const QPoint &destCell);

    // Undoes (or redoes) the newest change; false when nothing changed.
    // AfterChange and OnMarksChanged follow in every case. The kinds call
    // ClearUndo after loading another object.
    bool UndoRedo(bool undo) override;
    QUndoStack &UndoStack() const override;

    // Focus frame switch; rewrites every cell text.
    void RefreshAfterChange(bool focusVisible);

    // Each accepted write posts "rules changed" to every open view; a kind
    // that saves only on its dialog's OK switches it off.
    void SetNotifyOnWrite(bool on) { FNotifyOnWrite = on; }

    // The pending move, for the painting and the tests.
    bool MoveAllowed() const { return FDropAllowed; }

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

    void ActOnCell(int weekdayIndex, int periodIndex, int action) override;
    void CheckDropAt(int col, int row) override;
    void DropCell(const QPoint &sourceCell, const QPoint &destCell) override;
    void DrawDataCell(QPainter &painter, int col, int row, const QRect &rect, const QString &text) override;
    void CellClicked() override;
    void HeaderEdited() override;

    void resizeEvent(QResizeEvent *event) override;

private:
    void MarksChanged();

    std::unique_ptr<TCourseCellData> FCellData;
    std::unique_ptr<TCourseGridUI> FGridUI;
    std::unique_ptr<TCourseGridUnRedo> FUnRedo;
    bool FNotifyOnWrite = true;
};

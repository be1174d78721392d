#pragma once
// Lays out and paints the timetable grid: applies a TWeekGridLayout to the
// grid, registers one store cell per teaching slot, writes the lesson texts
// and their pictures, paints lesson cells by their marks, captions, the
// total row and the focus frame, and shows refusal hints above cells.
#include "grids/base/WeekGridLayout.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class TMCStringGrid;
class TScheduleCellData;
class TScheduleGridData;
class THintPopup;

// Background and font of a lesson cell, chosen by its marks.
struct TScheduleCellColors {
    QColor Background;
    QColor Font;
    bool operator==(const TScheduleCellColors &) const = default;
};

// cell: the store's cell, nullptr when the slot has none. teaching: the
// period is a teaching period. btnFace: the palette's button colour.
TScheduleCellColors ScheduleCellColors(const TScheduleGridData *cell, int periodIndex, bool teaching,
                                       bool hasText, const QColor &btnFace);

// Picture kinds asked for through the cell store (names as in glyphs.tsv).
namespace SchedulePicture
{
constexpr int Empty = 0;
constexpr int Pass = 1;
constexpr int PartAssign = 2;
constexpr int Exception = 3;
constexpr int Merge = 4;
constexpr int Locked = 5;
constexpr int Unlock = 6;
constexpr int Cross = 7;
constexpr int Fixed = 8;
QString Name(int kind);
} // namespace SchedulePicture

class TScheduleGridUI
{
public:
    TScheduleGridUI();
    ~TScheduleGridUI();
    TScheduleGridUI(const TScheduleGridUI &) = delete;
    TScheduleGridUI &operator=(const TScheduleGridUI &) = delete;

    void SetGrid(TMCStringGrid *grid) { m_grid = grid; }
    void SetCellData(TScheduleCellData *cellData) { m_cellData = cellData; }

    // Builds the layout of the orientation from the store's period and
    // weekday rows (the store's cells are made anew), then sizes it.
    void BuildLayout(bool dateCol);
    // Sizes rows and columns to the grid's current size.
    void UpdateSizes();
    // Takes effect at the next build.
    void SetShowTotals(bool on) { m_showTotals = on; }
    bool ShowTotals() const { return m_showTotals; }
    bool DateCol() const { return m_dateCol; }
    const TWeekGridLayout &Layout() const { return m_layout; }

    // (col, row) <-> (weekday index, period index); the same swap both ways.
    void MapCell(int a, int b, int &x, int &y) const { m_layout.MapToGrid(a, b, x, y); }
    bool InGridBounds(int weekdayIndex, int periodIndex) const;
    bool IsDataRow(int row) const { return m_layout.IsDataRow(row); }
    bool IsTeachingPeriod(int periodIndex) const { return m_layout.IsLessonPeriod(periodIndex); }
    // Moves the current cell there and switches the focus frame on.
    void SelectCell(int weekdayIndex, int periodIndex);
    bool FocusFrameOn() const { return m_focusFrame; }
    void SetFocusFrameOn(bool on) { m_focusFrame = on; }

    void ShowHintAt(int col, int row, const QString &text);
    void HideHint();
    THintPopup *Hint() const { return m_hint.get(); }
    // Into the total row's text cell (only with totals).
    void SetTotalsText(const QString &text);
    // The grid's merge question.
    void MergeCells(int col, int row, int &left, int &top, int &right, int &bottom) const;
    // Every cell's text and its lesson picture.
    void RefreshCells();

    // Period or weekday editor on the row shown at that axis index; true
    // when the user confirmed.
    bool EditPeriod(int periodIndex);
    bool EditWeekday(int weekdayIndex);

    // ---- painting ---------------------------------------------------------------
    void DrawFixedColText(QPainter &painter, int row, const QRect &rect, const QString &text) const;
    void DrawDataCell(QPainter &painter, int col, int row, bool dragAccept, const QString &text,
                      const QRect &rect, int hoverCol, int hoverRow) const;
    // False when the cell is not in the total row.
    bool DrawTotals(QPainter &painter, int col, int row, const QString &text, const QRect &rect) const;
    void DrawFocus(QPainter &painter, int col, int row, const QRect &rect) const;
    QColor ButtonFace() const;

private:
    void applyLayout();
    void applySizes();

    TMCStringGrid *m_grid = nullptr;
    TScheduleCellData *m_cellData = nullptr;
    std::unique_ptr<THintPopup> m_hint;
    TWeekGridLayout m_layout;
    bool m_showTotals = false;
    bool m_dateCol = true;
    bool m_focusFrame = false;
};

#pragma once
// Lays out and paints the slot-rule grid: applies a TWeekGridLayout to the
// grid, registers its data cells with the cell store, paints rule cells,
// captions, the total row and the focus frame, writes the cell texts, shows
// refusal hints above cells and composes the free-slot summary.
#include "grids/base/WeekGridLayout.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class TMCStringGrid;
class TCourseCellData;
class THintPopup;
class TQMemTable;
struct TCourseGridData;

// Background and font of a rule cell, chosen by its marks.
struct TRuleCellColors {
    QColor Background;
    QColor Font;
    bool operator==(const TRuleCellColors &) const = default;
};

// rec: the cell store's record, nullptr when the cell has none.
// btnFace: the palette's button colour.
TRuleCellColors RuleCellColors(const TCourseGridData *rec, int periodIndex, bool lessonPeriod, bool hasText,
                               const QColor &btnFace);

// Periods per day from the settings and the marked cells per part of the day.
struct TFreeSlotCounts {
    int MorningReading = 0; // "asmorningsessioncountselfstudy"
    int Morning = 0;        // "asmorningsessioncount"
    int Afternoon = 0;      // "asafternoonsessioncount"
    int Evening = 0;        // "aseveningsessioncount"
    int EveningStudy = 0;   // "aseveningsessioncountselfstudy"
    int Days = 0;           // "asdaysperweekselfstudy"
    int MarkedReading = 0;  // marked cells of time type 1
    int MarkedRegular = 0;  // time types 2 to 4
    int MarkedStudy = 0;    // time type 5
};
// The summary text of the total row; objectCode 1002 "班级", 1006 "教师".
QString FreeSlotSummaryText(const TFreeSlotCounts &counts, int objectCode);
// The per-day counts from the project settings (missing = 0).
TFreeSlotCounts FreeSlotCountsFromSettings();

// Period and weekday rows of the cell store's tables.
QVector<TWeekGridPeriod> WeekGridPeriodsFromTable(TQMemTable &periods);
QVector<TWeekGridWeekday> WeekGridWeekdaysFromTable(TQMemTable &weekdays);

class TCourseGridUI
{
public:
    TCourseGridUI();
    ~TCourseGridUI();
    TCourseGridUI(const TCourseGridUI &) = delete;
    TCourseGridUI &operator=(const TCourseGridUI &) = delete;

    // Set by the grid that owns this object.
    void SetGrid(TMCStringGrid *grid) { m_grid = grid; }
    void SetCellData(TCourseCellData *cellData) { m_cellData = cellData; }
    TMCStringGrid *Grid() const { return m_grid; }
    TCourseCellData *CellData() const { return m_cellData; }

    // ---- layout --------------------------------------------------------------------
    // Stores the orientation and builds the whole layout: columns, rows,
    // captions, merges and the cell store's cells; then sizes it.
    void BuildLayout(bool weekdaysAsColumns, TQMemTable &periods, TQMemTable &weekdays);
    void BuildLayout(bool weekdaysAsColumns, const QVector<TWeekGridPeriod> &periods,
                     const QVector<TWeekGridWeekday> &weekdays);
    // Sizes rows and columns to the grid's current size (every resize).
    void UpdateLayout();
    // Takes effect at the next build.
    void SetShowTotals(bool on) { m_showTotals = on; }
    bool ShowTotals() const { return m_showTotals; }
    bool WeekdaysAsColumns() const { return m_weekdaysAsColumns; }
    int ActiveWeekdayCount() const { return m_layout.ActiveWeekdayCount(); }
    const TWeekGridLayout &Layout() const { return m_layout; }

    void MapToGrid(int a, int b, int &x, int &y) const { m_layout.MapToGrid(a, b, x, y); }
    bool IsValidCell(int weekdayIndex, int periodIndex) const
    {
        return m_layout.IsValidCell(weekdayIndex, periodIndex);
    }
    bool IsDataRow(int row) const { return m_layout.IsDataRow(row); }
    // Moves the grid's current cell there and switches the focus frame on.
    void Locate(int weekdayIndex, int periodIndex);
    bool FocusFrameOn() const { return m_focusFrame; }
    void SetFocusFrameOn(bool on) { m_focusFrame = on; }
    // The grid's merge question.
    void GetMergedRange(int ACol, int ARow, int &left, int &top, int &right, int &bottom) const;

    // Period or weekday editor on the row shown at that axis index; true
    // when the user confirmed.
    bool EditPeriodAt(int periodIndex);
    bool EditWeekdayAt(int weekdayIndex);

    // ---- texts and hints --------------------------------------------------------
    // Every data cell's display text from the cell store; repaints.
    void RefreshCellTexts();
    // The refusal hint with its bottom-left corner on the cell's top-left.
    void ShowCellHint(int col, int row, const QString &text);
    void HideHint();
    THintPopup *Hint() const { return m_hint.get(); }
    // Into the total row's summary cell (only with totals).
    void SetSummaryText(const QString &text);
    // The free-slot summary of the settings and the cell store's marks.
    void ShowFreeSlotSummary();

    // ---- painting ---------------------------------------------------------------
    // A data cell: background and font by its marks, the red drop frame on
    // the hovered target while a move is allowed, then its text.
    void DrawRuleCell(QPainter &painter, int col, int row, bool moveAllowed, const QString &text,
                      const QRect &rect, int hoverRow, int hoverCol) const;
    // A caption cell: centred, line breaks kept; row 0 bold red.
    void DrawFixedColumnText(QPainter &painter, int row, const QRect &rect, const QString &text) const;
    // The total row from column 1 on: gradient, raised frame, bold red text
    // on the left. False when the cell is not one of those.
    bool DrawTotalRowText(QPainter &painter, int col, int row, const QRect &rect, const QString &text) const;
    // Blue frame one pixel inside a focused lesson cell while the focus
    // frame is on.
    void DrawFocusFrame(QPainter &painter, int col, int row, const QRect &rect) const;
    // The palette button colour (the rule cells' "no record" and own-mark
    // background).
    QColor ButtonFace() const;

private:
    void applyLayout();
    void applySizes();

    TMCStringGrid *m_grid = nullptr;
    TCourseCellData *m_cellData = nullptr;
    std::unique_ptr<THintPopup> m_hint;
    TWeekGridLayout m_layout;
    bool m_showTotals = false;
    bool m_weekdaysAsColumns = true;
    bool m_focusFrame = false;
};

#pragma once
// Lays out and paints the slot-rule grid: registers its data cells with the
// cell store, paints rule cells, writes the cell texts and composes the
// free-slot summary; the rest is the week grids' shared painter.
#include "grids/base/WeekGridUI.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class TCourseCellData;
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

class TCourseGridUI : public TWeekGridUI
{
public:
    TCourseGridUI();
    ~TCourseGridUI() override;

    // Set by the grid that owns this object.
    void SetCellData(TCourseCellData *cellData) { m_cellData = cellData; }
    TCourseCellData *CellData() const { return m_cellData; }

    // ---- layout --------------------------------------------------------------------
    // Stores the orientation and builds the whole layout: columns, rows,
    // captions, merges and the cell store's cells; then sizes it.
    void BuildLayout(bool weekdaysAsColumns, TQMemTable &periods, TQMemTable &weekdays);
    void BuildLayout(bool weekdaysAsColumns, const QVector<TWeekGridPeriod> &periods,
                     const QVector<TWeekGridWeekday> &weekdays);
    bool IsValidCell(int weekdayIndex, int periodIndex) const
    {
        return m_layout.IsValidCell(weekdayIndex, periodIndex);
    }

    // ---- texts --------------------------------------------------------------------
    // Every data cell's display text from the cell store; repaints.
    void RefreshCellTexts();
    // The free-slot summary of the settings and the cell store's marks.
    void ShowFreeSlotSummary();

    // ---- painting ---------------------------------------------------------------
    // A data cell: background and font by its marks, the red drop frame on
    // the hovered target while a move is allowed, then its text.
    void DrawRuleCell(QPainter &painter, int col, int row, bool moveAllowed, const QString &text,
                      const QRect &rect, int hoverRow, int hoverCol) const;

protected:
    TQMemTable *PeriodTable() const override;
    TQMemTable *WeekdayTable() const override;

private:
    TCourseCellData *m_cellData = nullptr;
};

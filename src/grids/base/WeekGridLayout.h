#pragma once
// The layout of a weekday-by-period grid as plain values: rows, columns,
// captions, merged ranges, sizes and the data cells, in either orientation.
// Built from the period and weekday rows alone, so it can be computed and
// checked without a widget; the grids apply it to their TMCStringGrid.
#include <QMap>
#include <QSize>
#include <QString>
#include <QVector>

// One row of `school.section.period` as the grids need it.
struct TWeekGridPeriod {
    int Id = 0;
    QString Name;
    int TimeType = 0;
    int SectionIndex = 0;
    bool IsCourse = false;
    QString FromTime; // spring
    QString ToTime;
    QString FromTimeBak; // autumn
    QString ToTimeBak;
    bool Active = true;
};

// One row of `school.section.weekly`.
struct TWeekGridWeekday {
    int Id = 0;
    QString Name;
    bool Active = true;
};

// What differs between the grids built on the layout.
struct TWeekGridParams {
    bool WeekdaysAsColumns = true; // "datecol"; false: periods across the columns
    bool ShowTotals = false;       // a "合计" row at the bottom
    QString Term;                  // "spr" or "fal" chooses the period times; other: none
    QString CornerTextColumns;     // cell (0, 0) with weekdays across the columns
    QString CornerTextRows;        // cell (0, 0) with periods across the columns
    int TimeTypeColWidth = 30;     // column 0, weekdays across
    int PeriodColWidth = 100;      // column 1, weekdays across
    int WeekdayColWidth = 70;      // column 0, periods across
    int HeaderHeight = 54;         // weekday names row / period captions row
    int TitleRowHeight = 30;       // time-type row, periods across
    int BreakSize = 6;             // a break between parts of the day
    int PublicPeriodSize = 32;     // a public period (not a lesson, numbered)
    int TotalRowHeight = 48;
    int DefaultColWidth = 64; // kept when there is nothing to divide by
    int DefaultRowHeight = 24;
    QSize GridSize; // outer size of the grid control

    static TWeekGridParams ForCourseGrid();   // slot-rule grids
    static TWeekGridParams ForScheduleGrid(); // timetable grid
};

// A cell of the data area: where it is and the slot it shows.
struct TWeekGridDataCell {
    int Col = 0;
    int Row = 0;
    int WeekdayIndex = 0;
    int PeriodIndex = 0;
    int PeriodId = 0;
    int WeekdayId = 0;
    int TimeType = 0;
    bool operator==(const TWeekGridDataCell &) const = default;
};

struct TWeekGridRange {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool IsSingle() const { return Left == Right && Top == Bottom; }
    bool operator==(const TWeekGridRange &) const = default;
};

// First and last period-axis index of the lesson periods of one time type;
// Last is 0 while the type has one lesson period.
struct TWeekGridSpan {
    int First = 0;
    int Last = 0;
    bool operator==(const TWeekGridSpan &) const = default;
};

// The name on the first line and "from~to" on the second when the name and
// both times are there; else the name alone.
QString PeriodCaption(const QString &name, const QString &from, const QString &to);

class TWeekGridLayout
{
public:
    TWeekGridLayout() = default;

    // Builds the layout and sizes it to params.GridSize.
    static TWeekGridLayout Build(const QVector<TWeekGridPeriod> &periods,
                                 const QVector<TWeekGridWeekday> &weekdays, const TWeekGridParams &params);
    // Sizes again for another grid size (every resize); the rest stays.
    void Resize(const QSize &gridSize);
    // The least height of each row, for the texts in it (index by row; 0 or
    // missing: none). The rows that share the grid's height never go below
    // their own: the rows above the share take theirs and the rest share
    // what is left, so the grid may grow taller than its size and scroll.
    // Takes effect at the next Resize.
    void SetRowFloors(const QVector<int> &floors) { m_rowFloors = floors; }
    // The height of every shown row together.
    int TotalHeight() const;

    const TWeekGridParams &Params() const { return m_params; }
    bool WeekdaysAsColumns() const { return m_params.WeekdaysAsColumns; }
    bool ShowTotals() const { return m_params.ShowTotals; }
    bool HasTotalRow() const { return m_hasTotalRow; }

    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    // Weekdays with active set, in either orientation.
    int ActiveWeekdayCount() const { return m_activeWeekdays; }

    // Text of a caption cell; empty for data cells and cells without one.
    QString CellText(int col, int row) const;
    const QMap<QPair<int, int>, QString> &CellTexts() const { return m_texts; }

    int ColWidth(int col) const;
    int RowHeight(int row) const;
    bool ColHidden(int col) const;
    bool RowHidden(int row) const;
    int DefaultColWidth() const { return m_defaultColWidth; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }

    // The range a cell belongs to; the cell itself when not merged. Ranges
    // are normalised (left <= right, top <= bottom); for periods ordered by
    // time type they never overlap.
    TWeekGridRange MergedRange(int col, int row) const;
    // Every range of more than one cell, each once.
    QVector<TWeekGridRange> MergedRanges() const;

    // (weekday index, period index) <-> (col, row): swapped with periods across.
    void MapToGrid(int a, int b, int &x, int &y) const;
    bool IsValidCell(int weekdayIndex, int periodIndex) const;
    bool IsDataRow(int row) const;
    // The last row with totals, else -1 (also when there is nothing to total).
    int TotalRow() const { return m_hasTotalRow ? m_rowCount - 1 : -1; }
    // Column of the summary text in the total row.
    int SummaryCol() const { return m_params.WeekdaysAsColumns ? 2 : 1; }

    // The weekday axis starts at index 2 and the period axis at index 1 in
    // both orientations.
    static constexpr int WeekdayOffset = 2;
    static constexpr int PeriodOffset = 1;
    // The row behind an axis index; nullptr outside.
    const TWeekGridPeriod *PeriodAt(int periodIndex) const;
    const TWeekGridWeekday *WeekdayAt(int weekdayIndex) const;
    // Record number (1-based) in the rows the layout was built from; 0 outside.
    int PeriodRecordNumber(int periodIndex) const;
    int WeekdayRecordNumber(int weekdayIndex) const;
    // A shown lesson period (course period with a section number).
    bool IsLessonPeriod(int periodIndex) const;

    // The cells to register with the cell store, in row-major order.
    const QVector<TWeekGridDataCell> &DataCells() const { return m_cells; }
    const QMap<int, TWeekGridSpan> &TimeTypeSpans() const { return m_spans; }
    // False when the type is missing or has one lesson period; else
    // position 1 inside its span, 2 outside.
    bool GetTimeTypeSpan(int timeType, int index, int &position) const;

    const QVector<TWeekGridPeriod> &Periods() const { return m_periods; }
    const QVector<TWeekGridWeekday> &Weekdays() const { return m_weekdays; }

private:
    void buildColumns();
    void buildRows();
    void sizeColumns();
    void sizeRows();
    void setText(int col, int row, const QString &text);
    QString periodCaption(const TWeekGridPeriod &p) const;
    int breakSize(const TWeekGridPeriod &p) const;
    // Heights of the rows that share `room`, none below its floor; the
    // share of the rest.
    int shareRows(const QVector<int> &rows, int room);
    TWeekGridRange mergedColumns(int col, int row) const;
    TWeekGridRange mergedRows(int col, int row) const;

    TWeekGridParams m_params;
    QVector<TWeekGridPeriod> m_periods;
    QVector<TWeekGridWeekday> m_weekdays;
    int m_colCount = 0;
    int m_rowCount = 0;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_activeWeekdays = 0;
    bool m_hasTotalRow = false;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    QMap<QPair<int, int>, QString> m_texts;
    QVector<int> m_colWidths;  // -1: the default width
    QVector<int> m_rowHeights; // -1: the default height
    QVector<int> m_rowFloors;
    QVector<bool> m_colHidden;
    QVector<bool> m_rowHidden;
    QVector<TWeekGridDataCell> m_cells;
    QMap<int, TWeekGridSpan> m_spans;
};

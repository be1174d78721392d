#pragma once
// Lays out and paints the timetable grid: registers one store cell per
// teaching slot, writes the lesson texts and their pictures and paints
// lesson cells by their marks; the rest is the week grids' shared painter.
#include "grids/base/WeekGridUI.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class TScheduleCellData;
class TScheduleGridData;

// Background and font of a lesson cell, chosen by its marks.
struct TScheduleCellColors {
    QColor Background;
    QColor Font;
    bool operator==(const TScheduleCellColors &) const = default;
};

// cell: the store's cell, nullptr when the slot has none. btnFace: the
// palette's button colour. noted: the slot carries a note (SlotNotes).
TScheduleCellColors ScheduleCellColors(const TScheduleGridData *cell, int periodIndex, const QColor &btnFace,
                                       bool noted = false);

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
// What a lesson or lock picture marks, by its name; empty for the status
// pictures, whose hint is the status itself.
QString Hint(const QString &name);
} // namespace SchedulePicture

class TScheduleGridUI : public TWeekGridUI
{
public:
    TScheduleGridUI();
    ~TScheduleGridUI() override;

    void SetCellData(TScheduleCellData *cellData) { m_cellData = cellData; }

    // Builds the layout of the orientation from the store's period and
    // weekday rows (the store's cells are made anew), then sizes it.
    void BuildLayout(bool dateCol);
    // Sizes rows and columns to the grid's current size once built.
    void UpdateSizes();
    bool DateCol() const { return WeekdaysAsColumns(); }

    bool InGridBounds(int weekdayIndex, int periodIndex) const;
    // Every cell's text and its lesson picture.
    void RefreshCells();

    // ---- painting ---------------------------------------------------------------
    // One of the cell's lessons stands there although the rules refuse it.
    bool HoldsClash(const TScheduleGridData &cell) const;
    void DrawDataCell(QPainter &painter, int col, int row, bool dragAccept, const QString &text,
                      const QRect &rect, int hoverCol, int hoverRow) const;

protected:
    TQMemTable *PeriodTable() const override;
    TQMemTable *WeekdayTable() const override;

private:
    TScheduleCellData *m_cellData = nullptr;
};

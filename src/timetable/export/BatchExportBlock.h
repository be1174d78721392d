#pragma once
// The timetable block of one object in a batch export, built into a
// TTimetableSheet so that the one sheet writer puts it into the workbook.
// Two geometries: weekdays across ("datecol", P + 8 rows) or periods across
// ("daterow", W + 8 rows). Sizes are given in workbook points here and
// stored as the pixels the writer turns back into those points.
#include "grids/base/TimeTypes.h"
#include "timetable/TimetableData.h"

#include <QString>
#include <QVector>

class TQMemTable;
class TTimetableSheet;

enum class TBatchLayout { None, Columns, Rows };

struct TBatchDay {
    int Id = 0;
    QString Name;
};

struct TBatchPeriod {
    int Id = 0;
    QString Name;
    int TimeType = 0;
    bool IsCourse = false;
    QString From, To;
};

// What every block of one run shares, read once.
struct TBatchBlockFrame {
    TBatchLayout Layout = TBatchLayout::None;
    QVector<TBatchDay> Weekdays;
    QVector<TBatchPeriod> Periods;
    TTimeTypeMergeMap ColumnRanges; // built from position 0: add the block's R + 3
    TTimeTypeMergeMap RowRanges;    // built from position 1
    QString TermName;
    QString Date; // "yyyy.MM"
    TCellShow Show;
    bool ShowTimes = false;
    bool AllLessonsInSlot = false;

    int BlockHeight() const;
};

// layoutSetting: the value of "ascoursegrid".
TBatchBlockFrame ReadBatchBlockFrame(TQMemTable &weekdays, TQMemTable &periods, const QString &layoutSetting,
                                     const QString &termName);

// Points as the sheet keeps them (pixels).
int BatchRowHeightPixels(double points);
int BatchColWidthPixels(double points);

// Writes the block of one object whose first row is firstRow (columns from 1).
void AddBatchExportBlock(TTimetableSheet &sheet, int firstRow, const TBatchBlockFrame &frame,
                         const TTimetableCells &cells, int objectId, const QString &name);

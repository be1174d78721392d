#pragma once
// The one-sheet workbooks of the statistics views: the school name and
// title, the term, a header block and one row per exported grid row.
#include "timetable/stats/SchoolTables.h"

#include <QList>
#include <QString>
#include <QStringList>

class TQMemTable;
class TXLShelper;

struct TStatsTitle {
    QString School; // "asschoolname"
    QString Term;   // "astermname"
};
// The project settings loaded afresh.
TStatsTitle ReadStatsTitle();

// A copy of the grid's rows; when some are ticked, only those.
void CopyExportRows(TQMemTable &grid, TQMemTable &copy);
// stem + "-" + today as yyyyMMdd.
QString DatedFileName(const QString &stem);

// Each writer clears the workbook and writes its sheet (nothing saved).
void WriteLessonCountSheet(TXLShelper &book, TQMemTable &rows, const QList<bool> &ticked,
                           const TStatsTitle &title);
// The whole-school table's sheet; false (nothing written) without weekdays
// or periods.
bool WriteSchoolTableSheet(TXLShelper &book, TSchoolTableKind kind, TQMemTable &rows, const TSlotAxis &axis,
                           bool withCounts, const TStatsTitle &title);
QString SchoolTableSheetName(TSchoolTableKind kind);
void WriteWorkloadSheet(TXLShelper &book, TQMemTable &rows, const TStatsTitle &title);
// sheetTitle: "有课教师汇总表" or "无课教师汇总表".
void WriteFreeTeacherSheet(TXLShelper &book, TQMemTable &rows, const QString &sheetTitle,
                           const TStatsTitle &title);

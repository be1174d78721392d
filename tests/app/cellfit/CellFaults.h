#pragma once
// What is wrong with a timetable as a view, a sheet, a master table or a
// print shows it, one text per fault naming the cell: lesson cells whose
// lines do not fit or break a name inside (a name is broken only when it
// alone is wider than the cell, and then shortened with "…"), part-of-day
// captions cut, totals broken inside an item, a week taller than its grid
// that does not scroll. `cells` counts the lesson cells with text; `texts`
// collects their texts.
#include <QStringList>

class TScheduleGrid;
class TWeekGridControl;
class TWeekGridUI;
class TTimetableSheet;
class TTimetableSheetView;
class TStatisticsViewBase;
class TDataGrid;
struct TReportDocument;

QStringList WeekGridFaults(TWeekGridControl *grid, const TWeekGridUI &ui, int &cells, QStringList &texts);

// The rule texts a timetable grid shows instead of lessons ("全校" over
// "禁排固排", "教师禁排"): each reads whole in its cell.
QStringList RuleCellFaults(TScheduleGrid *grid);

// The sheet of a query view; lastShown: the last row with text of the
// first block.
QStringList SheetFaults(TTimetableSheetView *view, const TTimetableSheet &sheet, int &cells,
                        QStringList &texts, int &lastShown);

// A master table's lesson columns: every part of a cell on a line of its own.
QStringList MasterTableFaults(TStatisticsViewBase *view, int &cells, QStringList &texts);

// The cells of the timetable tables of a print.
QStringList PrintFaults(const TReportDocument &doc, int &cells, QStringList &texts);

// A lesson list's name columns (class, course, teacher): every text whole
// in its column, measured in the cell's font, unless the column is already
// `widest` (a list of forty teachers); `rows` counts the rows read.
QStringList LessonListFaults(TDataGrid *list, const QStringList &fields, int widest, int &rows);

#pragma once
// The timetable sheet of the query views: one formatted block per class,
// teacher or place, the side table of the cells that show one lesson, the
// lesson highlight and the workbook export.
#include "timetable/TimetableData.h"

#include <QString>

class TQMemTable;
class TRemoteApi;
class TTimetableSheet;
class TXLShelper;

constexpr unsigned kSheetWhite = 0xFFFFFF;
constexpr unsigned kSheetHighlight = 0x008000;

// Fields `row`, `col`, `class_hours_id` (integers); the table is opened.
void InitCellDataTable(TQMemTable &cellData);
void AddCellData(TQMemTable &cellData, int row, int col, int classHoursId);

struct TTimetableGridOptions {
    QString Filter;   // appended to the object query
    QString KeyField; // "class_id", "teacher_id" or "place_id"
    TCellShow Show;
    bool ShowTimes = false;
    bool AllLessonsInSlot = false;
    bool AutoRowHeight = false;
};

// Rebuilds the whole sheet (one reset for its views). When the query fails
// the sheet, weekdays, periods and cell data stay as they were and the
// answer is false.
bool BuildTimetableGrid(TTimetableSheet &sheet, TRemoteApi &api, TQMemTable &weekdays, TQMemTable &periods,
                        TQMemTable &cellData, const TTimetableGridOptions &options);

// The least height that keeps the row readable: its texts (up to a few lines
// of each cell, every line where the sheet's rows grow) and the lines each
// cell is built for (a lesson's names, one a line), with slim margins.
int ReadableRowHeight(const TTimetableSheet &sheet, int row);
// Fits every row from the first to its texts at the width of each cell's
// merged range, as a workbook wraps them and as the screen lays every line
// of them; rows merged with others keep their height. The sheet's rows grow.
void FitRowHeights(TTimetableSheet &sheet);

// Paints the cells of the lesson under the sheet's current cell green and
// everything else white.
void HighlightLessonCells(TTimetableSheet &sheet, TQMemTable &cellData);

// Writes the sheet into one worksheet of `book` and saves it under
// sheetName + "yyyyMMdd". False when not saved (the refusal is the
// workbook object's LastError or message); a sheet without any text is
// refused with a message and writes nothing.
bool ExportTimetableGrid(const QString &sheetName, const TTimetableSheet &sheet, TXLShelper &book);
// The cells of ExportTimetableGrid without the saving.
void WriteTimetableSheet(const QString &sheetName, const TTimetableSheet &sheet, TXLShelper &book);
// The same cells into the workbook's current worksheet, leaving the
// workbook's other worksheets as they are.
void WriteTimetableSheetCells(const TTimetableSheet &sheet, TXLShelper &book);

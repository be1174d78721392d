#pragma once
// How exported timetables print: one object per page, landscape.
#include <QVector>

class TXLSheet;

// A worksheet holding the timetable of one object: landscape, scaled onto
// one page.
void SetOneTimetablePerPage(TXLSheet &sheet);
// A worksheet holding timetables one below the other, each starting at the
// given rows (0-based): landscape, a page break above every timetable but
// the first, printed at `scale` percent; the rows and columns up to the
// last given (0-based) print, and nothing beside them (the notes of cells).
void SetTimetablePages(TXLSheet &sheet, const QVector<int> &firstRows, int scale, int lastRow, int lastCol);

// The page a timetable prints on: landscape A4 inside the workbook's default
// margins (0.7 inch left and right, 0.75 inch top and bottom), in points.
inline constexpr double kPageWidthPoints = (297 / 25.4 - 1.4) * 72;
inline constexpr double kPageHeightPoints = (210 / 25.4 - 1.5) * 72;
// Spreadsheet programs measure text a little wider than it is written; a
// timetable scaled to the very edge may lose its last row to the next page:
// the part of the page a timetable is fitted into.
inline constexpr double kPageSlack = 0.96;
// The smallest scale a workbook prints at (percent).
inline constexpr int kSmallestPageScale = 10;

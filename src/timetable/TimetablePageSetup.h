#pragma once
// How exported timetables print: one object per page, landscape.
#include <QVector>

class TXLSheet;

// A worksheet holding the timetable of one object: landscape, scaled onto
// one page.
void SetOneTimetablePerPage(TXLSheet &sheet);
// A worksheet holding the timetables of several objects one below the other,
// each starting at the given rows (0-based): landscape, a page break above
// every timetable but the first, and scaled so that the widest and the
// tallest timetable (its rows' written heights) fit on one page.
void SetTimetablesPerPage(TXLSheet &sheet, const QVector<int> &firstRows);

// The smallest scale a workbook prints at (percent).
inline constexpr int kSmallestPageScale = 10;
// The scale (percent, at most 100) at which a range of the given size in
// points fits on a landscape A4 page within the workbook's margins.
int PageScale(double widthPoints, double heightPoints);

#pragma once
// How exported timetables print: one object per page, landscape.
#include <QVector>

class TXLSheet;

// A worksheet holding the timetable of one object: landscape, scaled onto
// one page.
void SetOneTimetablePerPage(TXLSheet &sheet);
// A worksheet holding the timetables of several objects one below the other,
// each starting at the given rows (0-based): landscape, one page wide, a
// page break above every timetable but the first.
void SetTimetablesPerPage(TXLSheet &sheet, const QVector<int> &firstRows);

#pragma once
// Saves a workbook as xlsx through libxlsxwriter.
#include <QString>

class TXLWorkbook;

// Writes `book` to `fileName` (replaced whole: written beside it first, then
// renamed over it). False with `msg` when it cannot be written.
bool WriteXlsx(const TXLWorkbook &book, const QString &fileName, QString &msg);

// Column width in points -> Excel character units (7 px digits, 5 px padding, 96 dpi).
double PointsToCharWidth(double points);

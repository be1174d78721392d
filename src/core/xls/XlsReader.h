#pragma once
// Reads a BIFF workbook (.xls) through FreeXL. FreeXL reports values only:
// no styles, widths or merges.
#include <QString>

class TXLWorkbook;

// Fills `book` (cleared first) or answers false with `msg` and no sheets.
bool ReadXlsFile(const QString &fileName, TXLWorkbook &book, QString &msg);

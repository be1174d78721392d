#pragma once
// Reads an xlsx package (a zip of SpreadsheetML parts) into a workbook.
#include "core/xls/XLWorkbook.h"

#include <QByteArray>
#include <QString>

inline constexpr qint64 kXLMaxPartSize = 256LL * 1024 * 1024;

// True when `data` is a zip holding "xl/workbook.xml".
bool IsXlsxPackage(const QByteArray &data);
// Fills `book` (cleared first) or answers false with `msg`; on failure the
// workbook is left without sheets.
bool ReadXlsx(const QByteArray &data, TXLWorkbook &book, QString &msg, TXLSheetScope scope);
bool ReadXlsx(const QByteArray &data, TXLWorkbook &book, QString &msg); // every sheet

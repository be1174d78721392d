#pragma once
// Reads a workbook whatever its name says: the content decides between
// xlsx (a zip holding xl/workbook.xml), ods (a zip holding content.xml) and
// xls (an OLE compound file, read by a program of its own: XlsIsolated.h); a
// file named ".csv" is read as text.
#include "core/xls/XLWorkbook.h"

#include <QByteArray>
#include <QString>

// Each answers true with `book` filled, or false with `msg` and no sheets.
// The scope is kept by an .xlsx; the other kinds bring in every sheet.
bool LoadWorkbookFromBytes(const QByteArray &data, TXLWorkbook &book, QString &msg, TXLSheetScope scope);
bool LoadWorkbookFromFile(const QString &fileName, TXLWorkbook &book, QString &msg, TXLSheetScope scope);
// Every sheet.
bool LoadWorkbookFromBytes(const QByteArray &data, TXLWorkbook &book, QString &msg);
bool LoadWorkbookFromFile(const QString &fileName, TXLWorkbook &book, QString &msg);

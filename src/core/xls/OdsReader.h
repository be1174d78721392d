#pragma once
// Reads an OpenDocument spreadsheet (a zip holding content.xml) into a
// workbook. Repeated rows and columns are expanded where they hold values.
#include <QByteArray>
#include <QString>

class TXLWorkbook;

// True when `data` is a zip whose mimetype names a spreadsheet, or that
// holds content.xml without an xlsx workbook part.
bool IsOdsPackage(const QByteArray &data);
// Fills `book` (cleared first) or answers false with `msg`; on failure the
// workbook is left without sheets.
bool ReadOds(const QByteArray &data, TXLWorkbook &book, QString &msg);

#pragma once
// Reads comma-separated text into a one-sheet workbook: UTF-16 (little or
// big endian) after its byte-order mark, UTF-8 with or without one, otherwise
// GB18030 (which covers GBK); quoted fields may hold commas, doubled quotes and
// line breaks.
#include <QByteArray>
#include <QString>

class TXLWorkbook;

// The bytes as text: UTF-16 after its byte-order mark; UTF-8 (a leading BOM
// dropped) when they are valid UTF-8; else decoded as GB18030.
QString DecodeCsvText(const QByteArray &data);
// Why a text file over the workbook byte limit is refused.
QString CsvTooLargeMessage();
// Fills `book` (cleared first) with one sheet named sheetName; cells are
// texts as written. False with `msg` for text that is not a table or more
// bytes than a workbook may unpack.
bool ReadCsv(const QByteArray &data, const QString &sheetName, TXLWorkbook &book, QString &msg);

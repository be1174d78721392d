#pragma once
// Reads comma-separated text into a one-sheet workbook: UTF-16 (little or
// big endian) after its byte-order mark, UTF-8 with or without one, otherwise
// GB18030 (which covers GBK); quoted fields may hold commas, doubled quotes and
// line breaks. The text is read and decoded a piece at a time, and the cells
// are counted as they are kept: past a workbook's cell limit it is refused
// before the rest is read.
#include <QByteArray>
#include <QString>

class QIODevice;
class TXLWorkbook;

// Why a text file over the workbook byte limit is refused.
QString CsvTooLargeMessage();
// Fills `book` (cleared first) with one sheet named sheetName; cells are
// texts as written. False with `msg` for text that is not a table (binary
// content, bytes that are no text in its encoding: the line is named), more
// bytes than a workbook may unpack, more cells than it may hold, a source
// that fails to read, or a file that changes while it is read (its size or
// modification time). `source` is read from where it stands and must be able
// to seek back there.
bool ReadCsv(QIODevice &source, const QString &sheetName, TXLWorkbook &book, QString &msg);
bool ReadCsv(const QByteArray &data, const QString &sheetName, TXLWorkbook &book, QString &msg);

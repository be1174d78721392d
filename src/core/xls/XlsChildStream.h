#pragma once
// The answer of the .xls reading program to the program that started it: a
// workbook's values, or the reason it was refused. The reader runs apart
// (see XlsIsolated.h), so the receiving side trusts nothing it gets: every
// count, length, position and kind is checked before a cell is kept.
#include <QByteArray>
#include <QString>

class TXLWorkbook;

// The sheets and cell values of `book` (no styles: the .xls reader keeps none).
QByteArray EncodeXlsAnswer(const TXLWorkbook &book);
// A refusal with its message.
QByteArray EncodeXlsRefusal(const QString &msg);

// What DecodeXlsAnswer found.
enum class TXlsAnswer {
    Workbook, // `book` filled
    Refused,  // `msg` holds the reader's message
    Garbled,  // not a well-formed answer: `book` and `msg` empty
};
TXlsAnswer DecodeXlsAnswer(const QByteArray &data, TXLWorkbook &book, QString &msg);

#pragma once

#include <QString>

class TQMemTable;

// Reads of one cell of a table as a plain value. A field the table lacks, a
// null cell, a row outside the visible rows (from 0) or no current row, and
// a closed table read as 0 / empty text.

// The cell of a visible row by field name or index (-1 for a missing field).
// Text holding a whole number reads as that number, other text as 0; a
// fraction is rounded.
int IntAt(const TQMemTable &t, int row, const QString &field);
int IntAt(const TQMemTable &t, int row, int field);
QString TextAt(const TQMemTable &t, int row, const QString &field);
QString TextAt(const TQMemTable &t, int row, int field);

// The current row's value as its field converts it (AsInteger / AsString:
// the table's own text of dates and fractions; text holding no number raises
// EDatabaseError); the row being edited counts.
int CurrentIntOf(const TQMemTable &t, const QString &field);
QString CurrentTextOf(const TQMemTable &t, const QString &field);

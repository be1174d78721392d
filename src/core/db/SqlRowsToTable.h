#pragma once
#include "core/db/UniConnection.h"

class TQMemTable;

// Fills an in-memory table with the fields and rows of a SELECT: field types
// from the declared column types (or, for expressions, from the first value
// that is not null); a repeated column name gets "_1", "_2", ... as the
// dataset layer names them. False with the table's error text on a failure.
bool SqlRowsToTable(const TSqlRows &rows, TQMemTable &table, QString *msg = nullptr);

// The saved image of the table SqlRowsToTable would fill (the same bytes as
// its SaveToBytes), written straight from the rows.
bool SqlRowsToImage(const TSqlRows &rows, QByteArray &image, QString *msg = nullptr);

// The same image from cells: texts SQLite holds as valid UTF-8 are copied
// as they are.
bool SqlCellsToImage(const TSqlCells &cells, QByteArray &image, QString *msg = nullptr);

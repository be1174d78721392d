#pragma once
// Where texts over the ticked rows of a list (integer field "checked" = 1),
// or over the current row when none is ticked.
#include <QList>
#include <QString>

class TQMemTable;

// The ids of the ticked rows in row order (duplicates kept), else the
// current row's id; empty for a closed or empty table.
QList<qint64> CheckedRowIds(TQMemTable *data);

// idWhere "id IN (1,2)" and keyWhere "<keyField> IN (1,2)" (ids without
// duplicates); False, both empty, when the table has no row.
bool CheckedIdWheres(TQMemTable *data, const QString &keyField, QString &idWhere, QString &keyWhere);

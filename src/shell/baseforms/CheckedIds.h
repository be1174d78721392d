#pragma once
// Where texts over the ticked rows of a list (integer field "checked" = 1),
// or over the current row when none is ticked.
#include <QList>
#include <QString>
#include <QStringList>

class TQMemTable;

// The ids of the ticked rows in row order (duplicates kept), else the
// current row's id; empty for a closed or empty table.
QList<qint64> CheckedRowIds(TQMemTable *data);

// idWhere "id IN (1,2)" and keyWhere "<keyField> IN (1,2)" (ids without
// duplicates); False, both empty, when the table has no row.
bool CheckedIdWheres(TQMemTable *data, const QString &keyField, QString &idWhere, QString &keyWhere);

// "确定要删除[初一(1)班]吗?": the question before deleting the ticked rows
// (else the current one), naming them by the first non-empty of the fields
// (several fields of a row joined, as "初一(1)班 语文"); many rows by the
// first few and their count. Rows without a name are counted only.
QString DeleteQuestion(TQMemTable *data, const QList<QStringList> &nameFields = {{QStringLiteral("name")}});

#pragma once
// Small record helpers shared by the rule modules: reading one cell of a
// memory table by field name and dropping the ticked rows of an object list.
#include <QString>

class TQMemTable;

// The cell of `field` in `row` as text / integer; empty / 0 when the table
// has no such field.
QString RuleTextAt(const TQMemTable &t, int row, const QString &field);
int RuleIntAt(const TQMemTable &t, int row, const QString &field);

// Deletes every row whose "checked" cell is set; closes the list once empty.
void DeleteCheckedRuleRows(TQMemTable &list);

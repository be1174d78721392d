#pragma once
// Small record helpers shared by the rule modules: reading one cell of a
// memory table by field name, dropping the ticked rows of an object list,
// and the look-ups, write and report of a rule workbook import.
#include <QHash>
#include <QString>

class TQMemTable;
class TRemoteApi;
struct TRuleImportReport;

// The cell of `field` in `row` as text / integer; empty / 0 when the table
// has no such field.
QString RuleTextAt(const TQMemTable &t, int row, const QString &field);
int RuleIntAt(const TQMemTable &t, int row, const QString &field);

// Deletes every row whose "checked" cell is set; closes the list once empty.
void DeleteCheckedRuleRows(TQMemTable &list);

// The id of each name of the rows (id, name); of equal names the first.
QHash<QString, int> RuleIdsByName(const TQMemTable &t);
// Runs an import's document when it wrote a rule; a failed document
// counts nothing.
void ExecuteRuleImport(TRemoteApi &api, TRuleImportReport &report);
// Shows the notes of an import, unless its document failed (the data layer
// told why and nothing was written). Answers whether it wrote.
bool TellRuleImport(const TRuleImportReport &report);

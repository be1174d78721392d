#pragma once
// Small record helpers shared by the rule modules: dropping the ticked rows
// of an object list, and the look-ups, write and report of a rule workbook
// import.
#include <QHash>
#include <QString>
#include <QStringList>

class TQMemTable;
class TRemoteApi;
struct TRuleImportReport;

// Deletes every row whose "checked" cell is set; closes the list once empty.
void DeleteCheckedRuleRows(TQMemTable &list);
// The ids (from `lowestId` up, each once) of the ticked rows, or of the
// current row when none is ticked; empty when the list has no "id".
QStringList CheckedOrCurrentRuleIds(TQMemTable &list, int lowestId);
// " AND (column NOT IN ('1','2'))" over the keys collected for one group;
// the keys are quoted all the same. Empty without keys.
QString RuleNotInFilter(const QString &column, const QStringList &keys);
// The rows become the list's content; an empty list is closed.
void ShowRuleRows(TQMemTable &dest, const TQMemTable &rows);

// The id of each name of the rows (id, name); of equal names the first.
QHash<QString, int> RuleIdsByName(const TQMemTable &t);
// Runs an import's document when it wrote a rule; a failed document
// counts nothing.
void ExecuteRuleImport(TRemoteApi &api, TRuleImportReport &report);
// Shows the notes of an import, unless its document failed (the data layer
// told why and nothing was written). Answers whether it wrote.
bool TellRuleImport(const TRuleImportReport &report);

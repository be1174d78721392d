#pragma once
// Weekday exclusion rules (mutex_type 2301 teachers, 2302 courses, 2303
// places) to and from workbooks: one row per rule with its object list,
// its weekday names and whether it applies within a class. The import
// writes every usable row in one command document and names the rows it
// left out.
#include "grids/rules/RuleRowParsers.h"

#include <QString>

#include <memory>

class TImportExport;
class TQMemTable;
class TRemoteApi;

// The exchange descriptor of a kind.
std::unique_ptr<TImportExport> MakeWeeklyMutexExchange(int mutexType, bool exportMode);
// Offers the rules of the list (rows with id) for export, each with its
// full object list; plain messages when there is nothing.
void ExportWeeklyMutexRules(TRemoteApi &api, TQMemTable &list, const QString &kindWord, int mutexType);
// Writes one rule per usable row of an import table (name, weekly_list,
// is_class): a rule whose object list is already stored is written over.
TRuleImportReport WriteWeeklyMutexRows(TRemoteApi &api, TQMemTable &rows, int mutexType);
// The import dialog, then WriteWeeklyMutexRows; the rows left out are shown
// in one text window. True when rules were written.
bool ImportWeeklyMutexRules(TRemoteApi &api, int mutexType);

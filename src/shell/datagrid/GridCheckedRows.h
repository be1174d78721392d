#pragma once
// The ticked rows of a list (integer field "checked" = 1): copies, SQL
// filters of their ids, and the Space toggle of the list views. Actions on
// ticked rows take the current row when none is ticked.
#include <QString>

class TQMemTable;
class TDataGrid;

// Copies the ticked rows of source into target (appended field by field by
// name); with filterField and filterValue both given, only rows whose field
// text equals the value. No ticked row: the current row (same filter) and
// currentRowUsed = True. Answers True when a row was counted or the current
// row stood in; False for a closed source.
bool CopyCheckedRows(TQMemTable *source, TQMemTable *target, bool &currentRowUsed,
                     const QString &filterField = QString(), const QString &filterValue = QString());

// Filter texts of the ticked rows (or the current one): idFilter
// "id IN (7,7,9)"; nameFilter "<keyName> IN (7,9)" when keyName is given;
// secondFilter "id IN (...)" of the distinct values of secondKeyField.
// Answers what CopyCheckedRows answers; an open empty list answers True with
// empty filters, so callers must refuse an empty where text.
bool CollectCheckedIds(TQMemTable *source, QString &idFilter, QString &nameFilter,
                       const QString &secondKeyField, const QString &keyName, QString &secondFilter);
// The same filters from every row of table.
void BuildIdFilters(TQMemTable *table, QString &idFilter, QString &nameFilter, const QString &secondKeyField,
                    const QString &keyName, QString &secondFilter);

// Space in a list: ticks exactly the grid's selected rows, or unticks every
// row when the selected rows were all ticked already.
void ToggleCheckedBySelection(TQMemTable *dataset, TDataGrid *grid);

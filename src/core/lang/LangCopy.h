#pragma once
// Copies of rows for display: texts translated, yes/no columns as "是"/"否",
// marked numeric columns added up into a "合计" row. The columns' markers
// (TField::Tag): 1 translate, 2 yes/no, 3 relation, 4 summed, above 10 the
// column's alignment code.
#include <QHash>
#include <QString>

class TQMemTable;

using TColumnSums = QHash<QString, double>;

// Copies the current record of source into dest: mode 0 appends a row, 1
// edits dest's current row. Columns are matched by name (letter case
// ignored); dest columns without a source column are emptied when
// clearUnmatched. Never raises: a failure is shown and the row cancelled.
void Lang_CopyFields(const TQMemTable *source, TQMemTable *dest, bool clearUnmatched, TColumnSums &sums,
                     int mode);

// Copies every record of source into dest (emptied first unless keepRows)
// and, with addTotals, appends a totals row when a column marked 4 was
// copied: totalField reads "合计" when source's column of that name is a text
// column, the summed columns hold their sums.
void CopyRecordsWithTotals(TQMemTable *dest, TQMemTable *source, bool clearUnmatched, bool keepRows,
                           const QString &totalField, bool addTotals);

#pragma once
// The saved column layouts of the grids: table gridset of public.db
// (connection "asPublic"), one row per column of a grid's module number.
// Rows are matched to the declared columns by field name, so a column added
// or dropped by a later version of a view keeps every other column's saved
// order, width, title, font, colour and alignment.
#include "core/data/GridSetInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace GridLayoutStore
{

inline const QString kConnection = QStringLiteral("asPublic");

// The saved rows of a module ordered by fix_sequence; False (rows empty)
// when public.db cannot be read, msg then says why when it knows.
bool ReadRows(const QString &moduleNo, QList<GridSetInfo> &rows, QString &msg);

struct MergeResult {
    QList<GridSetInfo> columns; // ordered by display position, fix_sequence 1..N
    bool needsWrite = false;    // gridset differs from the merged layout
};
// Merges the saved rows into the definitions (declaration order, sequence
// set): a matched column takes its saved title, id, position, visibility,
// width, font, background and alignment; unmatched definitions follow in
// declaration order after the saved ones.
MergeResult Merge(const QList<GridSetInfo> &definitions, const QList<GridSetInfo> &saved);

// The statements that make the module's rows equal the given columns (in
// display order; positions 1..N written): rows updated by id, missing rows
// inserted, rows of fields no longer shown as columns (and duplicates)
// deleted. Every text goes in as a quoted literal.
QStringList SaveStatements(const QString &moduleNo, const QList<GridSetInfo> &existing,
                           const QList<GridSetInfo> &columns);

// "delete" of the module plus one insert per definition, positions 1..N.
QStringList RestoreStatements(const QString &moduleNo, const QList<GridSetInfo> &definitions);

bool Execute(const QStringList &statements, QString &msg);

} // namespace GridLayoutStore

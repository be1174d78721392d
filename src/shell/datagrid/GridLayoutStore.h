#pragma once
// The saved column layouts of the grids: table gridset of public.db
// (connection "asPublic"), one row per column of a grid's module number.
// Rows are matched to the declared columns by field name, so a column added
// or dropped by a later version of a view keeps every other column's saved
// order, width, title, font, colour and alignment.
#include "core/data/GridSetInfo.h"
#include "core/db/UniConnection.h"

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

// One statement and the values bound into it. Texts are never spliced into
// the statement, so a title, font or alignment text of any content is
// stored as it stands.
struct Statement {
    QString sql;
    TSqlParams params;
};
using Statements = QList<Statement>;

// The statements that make the module's rows equal the given columns (in
// display order; positions 1..N written): rows updated by id, missing rows
// inserted, rows of fields no longer shown as columns (and duplicates)
// deleted.
Statements SaveStatements(const QString &moduleNo, const QList<GridSetInfo> &existing,
                          const QList<GridSetInfo> &columns);

// "delete" of the module plus one insert per definition, positions 1..N.
Statements RestoreStatements(const QString &moduleNo, const QList<GridSetInfo> &definitions);

// The layout editor's OK: the shown rows by id (visible, positions from 1,
// width, title, font, background, alignment), then the hidden rows by id
// with the positions continuing the count.
Statements EditorStatements(const QList<GridSetInfo> &shown, const QList<GridSetInfo> &hidden);

// Runs the statements in one transaction on "asPublic": all or nothing.
// False with an empty message when public.db is not there.
bool Execute(const Statements &statements, QString &msg);

} // namespace GridLayoutStore

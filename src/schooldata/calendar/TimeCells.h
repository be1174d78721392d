#pragma once
// Period times read from a workbook cell: what the import of period times
// accepts and how it stores it. Pure functions, no database.
#include <QString>
#include <QStringList>

// "8:00", "08:00" and a time cell's "08:00:00" give "08:00"; a blank cell
// gives "" (no time). False (out untouched) for anything else, also for an
// hour above 23 or a minute or second above 59.
bool ParseCellTime(const QString &cell, QString &out);

// One imported row's four times, spring and autumn pair.
struct TImportedTimes {
    QString FromTime, ToTime, FromTimeBak, ToTimeBak;
};

// The four cells of a row read as times; each cell that is not a time adds
// "第<row>行：【<cell>】" to errors (row counted from 1) and the answer is false.
bool ParseRowTimes(int row, const QString &from, const QString &to, const QString &fromBak,
                   const QString &toBak, TImportedTimes &out, QStringList &errors);

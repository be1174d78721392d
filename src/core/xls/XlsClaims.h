#pragma once
// What an .xls file claims before the .xls library reads it: the library
// allocates every cell of each sheet's declared dimensions at once, so a few
// kilobytes claiming 65,536 × 256 cells would cost hundreds of megabytes.
#include <QByteArray>
#include <QtGlobal>

// The sum over the sheets' DIMENSION records of rows × columns, and the
// strings the shared string table claims, read from the "Workbook" (or
// "Book") stream of the compound file in `data`; -1 when the compound file
// or its records cannot be followed.
qint64 XlsClaimedCells(const QByteArray &data);

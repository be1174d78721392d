#pragma once
// The text of a period time cell: "hh:mm" or nothing.
#include <QString>

// What the masked editor gave, as the cell keeps it: "" for an editor left
// blank, "hh:mm" for a valid time. False (out untouched) for anything else:
// a half-typed time, an hour above 23 or a minute above 59.
bool NormalizeTimeText(const QString &typed, QString &out);

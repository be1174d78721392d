#pragma once
// The print-count statements a caller hands over with a print: one UPDATE
// per line, run together once the print is sent.
#include <QString>
#include <QStringList>

// The non-empty lines of the text; false unless each is exactly one UPDATE
// statement that the project database accepts (checked by preparing it
// alone, nothing is run).
bool SplitPrintNumSQL(const QString &text, QStringList &lines);

#pragma once
// Small helpers of the list bases: texts in the "%d" form of the program's
// captions, and a shown table that takes the fields of the table it is
// filled from.
#include <QList>
#include <QString>

class TQMemTable;

// Each "%d" in turn takes the next value; values left over are dropped.
QString FormatInts(const QString &format, const QList<int> &values);

// When the fields of target differ from source's, target takes source's
// structure (and is open, empty); otherwise nothing changes.
void MatchStructure(const TQMemTable &source, TQMemTable &target);

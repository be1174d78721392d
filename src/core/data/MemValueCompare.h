#pragma once
// How the stored values of an in-memory table compare.
#include <QChar>
#include <QString>
#include <QVariant>

// True for the number and boolean variant types.
bool IsMemNumberType(int typeId);

// Compares two stored values for sorting and searching: numbers as numbers,
// texts as texts (case-insensitively when asked), dates as dates; a text is
// converted to the other side's kind when that side is a number, boolean or
// date. Answers <0, 0, >0. Both sides must be non-null.
int CompareMemValues(const QVariant &a, const QVariant &b, bool caseInsensitive);

// SQL-style LIKE: % any run of characters, _ one character; the escape
// character (when given) makes the character after it literal.
bool LikeMatch(const QString &text, const QString &pattern, bool caseInsensitive, QChar escape = QChar());

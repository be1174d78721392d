#pragma once
// The grid picker's filter over its list: the rows whose value field, list
// field or initials fields contain the typed text, matched literally (quotes
// doubled; %, _ and \ escaped with "escape '\'").
#include <QString>
#include <QStringList>

// The fields searched for the (trimmed) text, in order; none when the text
// or the value field is empty. A field named twice is searched twice.
QStringList GridComboSearchFields(const QString &trimmedText, const QString &viewField,
                                  const QString &listField, const QStringList &listJMs);
// " 1=1 " alone, or followed by " and ( f like '%t%'  or … ) ".
QString GridComboFilterText(const QString &text, const QString &viewField, const QString &listField,
                            const QStringList &listJMs);
// The text with characters below code 33 removed at both ends.
QString TrimBelow33(const QString &text);

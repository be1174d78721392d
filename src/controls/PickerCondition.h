#pragma once
// Condition texts of the check pickers: SQL fragments the views append to
// their where texts. The "and" form opens with " and ( " and closes its own
// parenthesis; nothing chosen gives the empty text.
#include <QList>
#include <QString>
#include <QStringList>

// The format with each "%s" replaced by the next argument ("%%" is "%").
QString FormatS(const QString &format, const QStringList &args);

// A key as an SQL value: an integer written as it is when isInt, anything
// else quoted (single quotes doubled).
QString SqlKeyValue(const QString &key, bool isInt);

// The check list's condition: one entry per item, item 0 (the "all" item)
// skipped. Empty when checked and keys differ in length.
QString BuildCheckCondition(const QList<bool> &checked, const QStringList &keys, const QString &fieldName,
                            bool isInt, const QString &sqlFormat, bool withAnd);

// Comma lists of captions: the caption appended unless it is already one of
// the pieces; removed with one neighbouring comma. Both answer whether the
// list changed.
bool AddToCommaList(const QString &caption, QString &list);
bool RemoveFromCommaList(const QString &caption, QString &list);

// The check tree's condition over the confirmed nodes. Each node gives its
// value x (and y for a range): with range (second field given) the nodes
// take in their nested-set subtrees. A node without a value contributes
// nothing.
struct TTreeConditionValue {
    bool found = false; // false: the node's key was not in the list
    QString x;          // already an SQL value (quoted where needed)
    QString y;
};
QString BuildTreeCondition(const QList<TTreeConditionValue> &values, const QString &field,
                           const QString &secondField, bool withAnd);

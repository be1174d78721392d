/*
 * Builds SQL condition text from ticked keys and edits comma-separated caption lists. Both
 * condition builders work alike: the first usable value starts the text, later ones are joined
 * with "or", and the parenthesis is closed only if something was written. They fill their
 * templates through FormatS.
 */
#include "controls/PickerCondition.h"

#include "core/parser/StatementText.h"

// Substitutes in one pass and does not scan inserted arguments again, so a "%" inside a value
// stays as it is. A "%s" without an argument becomes empty: "%s=%s" with only "a" gives "a=".
QString FormatS(const QString &format, const QStringList &args)
{
    QString out;
    out.reserve(format.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar d = format[i + 1];
            if (d == QLatin1Char('s')) {
                out += next < args.size() ? args[next] : QString();
                ++next;
                ++i;
                continue;
            }
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString SqlKeyValue(const QString &key, bool isInt)
{
    if (isInt) {
        bool ok = false;
        // Only the parse result matters, the number is dropped: 12 stays 12, while 1a is quoted
        // even with isInt set.
        key.toLongLong(&ok);
        if (ok)
            return key;
    }
    return QuotedStr(key);
}

// For field f with integer keys 3 and 5 ticked and withAnd set, the result is " and ( f = 3  or f
// = 5  ) ". A given sqlFormat replaces the "field = value" part and receives only the value, so
// fieldName is then ignored.
QString BuildCheckCondition(const QList<bool> &checked, const QStringList &keys, const QString &fieldName,
                            bool isInt, const QString &sqlFormat, bool withAnd)
{
    QString r;
    if (checked.size() != keys.size())
        return r;
    int n = 0;
    for (int j = 1; j < checked.size(); ++j) {
        if (!checked[j])
            continue;
        const QString v = SqlKeyValue(keys[j], isInt);
        if (!sqlFormat.isEmpty()) {
            if (n == 0)
                r = FormatS(withAnd ? QStringLiteral(" and ( ") + sqlFormat : sqlFormat, {v});
            else
                r += FormatS(QStringLiteral(" or ") + sqlFormat, {v});
        } else if (n == 0) {
            r = FormatS(withAnd ? QStringLiteral(" and ( %s = %s ") : QStringLiteral(" %s = %s "),
                        {fieldName, v});
        } else {
            r += FormatS(QStringLiteral(" or %s = %s "), {fieldName, v});
        }
        ++n;
    }
    if (n > 0 && withAnd)
        r += QStringLiteral(" ) ");
    return r;
}

bool AddToCommaList(const QString &caption, QString &list)
{
    if (list.isEmpty()) {
        list = caption;
        return !caption.isEmpty();
    }
    // Compares whole pieces, so "AB" in the list does not block "A".
    if (list.split(QLatin1Char(',')).contains(caption))
        return false;
    list += QLatin1Char(',') + caption;
    return true;
}

bool RemoveFromCommaList(const QString &caption, QString &list)
{
    if (list.isEmpty())
        return false;
    // The added commas let one search match whole pieces at either end. Removing B from "A,B,C"
    // finds ",B," at 2 in ",A,B,C,", cuts two characters to leave ",A,C," and strips the outer
    // commas to give "A,C".
    const QString wrapped = QLatin1Char(',') + list + QLatin1Char(',');
    const qsizetype at = wrapped.indexOf(QLatin1Char(',') + caption + QLatin1Char(','));
    if (at < 0)
        return false;
    // Drop the caption and the comma before it (at the start: the one after).
    QString out = wrapped;
    out.remove(at, caption.size() + 1);
    list = out.mid(1, out.size() - 2);
    return true;
}

QString BuildTreeCondition(const QList<TTreeConditionValue> &values, const QString &field,
                           const QString &secondField, bool withAnd)
{
    QString r;
    if (field.isEmpty())
        return r;
    const bool range = !secondField.isEmpty();
    int n = 0;
    for (const TTreeConditionValue &v : values) {
        // n counts only the values used, so a skipped first value does not cost the opening text.
        // A range needs both x and y.
        if (!v.found || v.x.isEmpty() || (range && v.y.isEmpty()))
            continue;
        if (!range) {
            if (n == 0)
                r = FormatS(withAnd ? QStringLiteral(" and ( %s = %s ") : QStringLiteral(" %s = %s "),
                            {field, v.x});
            else
                r += FormatS(QStringLiteral(" or  %s = %s "), {field, v.x});
        } else if (n == 0) {
            r = FormatS(withAnd ? QStringLiteral(" and ((  %s >= %s and  %s <= %s ) ")
                                : QStringLiteral(" (%s >= %s and %s <= %s)  "),
                        {field, v.x, secondField, v.y});
        } else {
            r += FormatS(QStringLiteral(" or  ( %s >= %s and %s <= %s ) "), {field, v.x, secondField, v.y});
        }
        ++n;
    }
    if (withAnd && !r.isEmpty())
        r += QStringLiteral(")");
    return r;
}

/*
 * Makes names fit for SQL text or judges whether they are. SqlIdent accepts any name and quotes it
 * when needed, while the two checks change nothing: they scan once from left to right and refuse
 * at the first character that breaks a rule. Letters here are ASCII only, so an accented name is
 * quoted by SqlIdent and refused by IsSqlColumnName.
 */
#include "core/db/SqlIdent.h"

QString SqlIdent(const QString &name)
{
    bool plain = !name.isEmpty();
    for (int i = 0; plain && i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // A digit passes only after the first place: t2 stays as it is, 2t gets quoted.
        plain = letter || (digit && i > 0);
    }
    if (plain)
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

namespace
{
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}
} // namespace

bool IsSqlColumnName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    // True where a part of the name must begin, at the front and after a dot. So ".id" and "a..b"
    // fail at the dot, and "v." fails because the loop ends with this still true.
    bool atStart = true;
    for (const QChar c : n) {
        if (c == QLatin1Char('.')) {
            if (atStart)
                return false;
            atStart = true;
        } else if (atStart ? isNameStart(c) : isNameChar(c)) {
            atStart = false;
        } else {
            return false;
        }
    }
    return !atStart;
}

bool IsSqlColumnList(const QString &list)
{
    if (list.trimmed().isEmpty())
        return false;
    // Must not drop below zero on the way, so ")(" is refused although its counts match. 64 nested
    // levels pass, the 65th is refused.
    int depth = 0;
    // The character that will close the open quoted text, null outside of one. Brackets and
    // semicolons inside quotes are skipped, so ';' as a quoted literal passes.
    QChar quote;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                if (i + 1 < list.size() && list.at(i + 1) == quote)
                    ++i; // a doubled quote inside the quoted text
                else
                    quote = QChar();
            }
            continue;
        }
        const QChar next = i + 1 < list.size() ? list.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char(';') || c.unicode() == 0)
            return false;
        else if ((c == QLatin1Char('-') && next == QLatin1Char('-')) ||
                 (c == QLatin1Char('/') && next == QLatin1Char('*')))
            return false;
        else if (c == QLatin1Char('(') && ++depth > 64)
            return false;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    return quote.isNull() && depth == 0;
}

/*
 * Reads the text cells of rule rows back into names, flags and stored words. Object texts are
 * first cut at their markers and brackets, and the inner part of a group is then split into names
 * with escapes resolved. The parsers keep no state and touch no table; what cannot be read comes
 * back as an empty list or false.
 */
#include "grids/rules/RuleRowParsers.h"

namespace
{
// Decodes as UTF-8 because the literals contain Chinese text, which a Latin-1 conversion would
// garble.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The names of a group's list, exact, empty ones dropped; "\," and "\\"
// stand for the character after the backslash.
QStringList groupNames(const QString &text)
{
    QStringList out;
    QString name;
    const auto flush = [&] {
        if (!name.isEmpty())
            out << name;
        name.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only a backslash before a comma or another backslash is an escape; elsewhere, or at the
        // end of the text, it is an ordinary character. So "A\,B,C" gives the two names "A,B" and
        // "C".
        if (c == QLatin1Char('\\') && i + 1 < text.size() &&
            (text.at(i + 1) == QLatin1Char(',') || text.at(i + 1) == QLatin1Char('\\')))
            name += text.at(++i);
        else if (c == QLatin1Char(','))
            flush();
        else
            name += c;
    }
    flush();
    return out;
}

// The text after the first `from` up to the first `to` after it; empty when
// either marker is missing.
QString between(const QString &text, const QString &from, const QString &to)
{
    const qsizetype a = text.indexOf(from);
    if (a < 0)
        return QString();
    const qsizetype start = a + from.size();
    const qsizetype b = text.indexOf(to, start);
    return b < 0 ? QString() : text.mid(start, b - start);
}
} // namespace

// Both group markers must be present for the two-group form; otherwise the text is read as
// "<A>|<B>", and pieces without a bracketed name are skipped.
TMutexObjectText ParseMutexObjectText(const QString &text, const QString &kindWord)
{
    TMutexObjectText out;
    const QString g1 = kindWord + S("组1:"), g2 = kindWord + S("组2:");
    if (!kindWord.isEmpty() && text.contains(g1) && text.contains(g2)) {
        out.TwoGroups = true;
        // Group 1 ends at ">|" rather than ">", so a lone ">" within one of its names does not cut
        // the list short.
        out.Group1 = groupNames(between(text, g1 + QLatin1Char('<'), S(">|")));
        out.Group2 = groupNames(between(text, g2 + QLatin1Char('<'), S(">")));
        return out;
    }
    for (const QString &piece : text.split(QLatin1Char('|'))) {
        const QString name = between(piece, S("<"), S(">"));
        if (!name.isEmpty())
            out.Group1 << name;
    }
    return out;
}

// The inverse of groupNames for non-empty names. Backslashes are doubled before commas are
// escaped; the other way round, the backslashes added for commas would be doubled as well.
QString JoinGroupNames(const QStringList &names)
{
    QStringList escaped;
    for (QString n : names)
        escaped << n.replace(QLatin1Char('\\'), S("\\\\")).replace(QLatin1Char(','), S("\\,"));
    return escaped.join(QLatin1Char(','));
}

// Unlike groupNames it trims each name and knows no escapes: " A ; ;B" split at ";" gives "A" and
// "B".
QStringList SplitNameList(const QString &text, QChar sep)
{
    QStringList out;
    for (const QString &p : text.split(sep)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool ParseIsClassText(const QString &text)
{
    return text.trimmed() == S("是");
}

// Accepts either the Chinese word or the stored word, so "上午" and "morning" both store "morning".
// On false, stored keeps its previous value.
bool ParseDayPart(const QString &text, QString &stored)
{
    static const char *const pairs[][2] = {
        {"任意", "anyperiod"}, {"上午", "morning"}, {"下午", "afternoon"}, {"晚上", "evening"}};
    const QString t = text.trimmed();
    for (const auto &p : pairs) {
        if (t == S(p[0]) || t == QLatin1String(p[1])) {
            stored = QLatin1String(p[1]);
            return true;
        }
    }
    return false;
}

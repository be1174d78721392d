#include "grids/rules/RuleRowParsers.h"

namespace
{
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Pieces of a group's list, exact, empty ones dropped.
QStringList exactPieces(const QString &text, QChar sep)
{
    QStringList out;
    for (const QString &p : text.split(sep))
        if (!p.isEmpty())
            out << p;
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

TMutexObjectText ParseMutexObjectText(const QString &text, const QString &kindWord)
{
    TMutexObjectText out;
    const QString g1 = kindWord + S("组1:"), g2 = kindWord + S("组2:");
    if (!kindWord.isEmpty() && text.contains(g1) && text.contains(g2)) {
        out.TwoGroups = true;
        out.Group1 = exactPieces(between(text, g1 + QLatin1Char('<'), S(">|")), QLatin1Char(','));
        out.Group2 = exactPieces(between(text, g2 + QLatin1Char('<'), S(">")), QLatin1Char(','));
        return out;
    }
    for (const QString &piece : text.split(QLatin1Char('|'))) {
        const QString name = between(piece, S("<"), S(">"));
        if (!name.isEmpty())
            out.Group1 << name;
    }
    return out;
}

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

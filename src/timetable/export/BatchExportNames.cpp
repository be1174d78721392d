/*
 * Cleans an object's name for use as a file or worksheet name, then keeps it unique within one
 * run. Claim compares the cleaned names, so two names that differ only in replaced characters or
 * in case still get different numbers.
 */
#include "timetable/export/BatchExportNames.h"

QString SafeExportName(const QString &name, int maxLength, bool forSheet)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        const bool bad = ch.unicode() < 0x20 || ch.unicode() == 0x7F || forbidden.contains(ch) ||
                         (forSheet && (ch == QLatin1Char('[') || ch == QLatin1Char(']')));
        out += bad ? QLatin1Char('_') : ch;
    }
    out = out.trimmed();
    int dots = 0;
    while (dots < out.size() && out.at(dots) == QLatin1Char('.'))
        ++dots;
    out = out.mid(dots).trimmed();
    if (out.size() > maxLength)
        out.truncate(maxLength);
    if (out.isEmpty())
        out = QStringLiteral("未命名");
    return out;
}

QString TExportNameSet::Claim(const QString &name)
{
    const QString base = SafeExportName(name, m_maxLength, m_forSheet);
    QString candidate = base;
    // The base gives way to the number: at a limit of 30, a 30-character base keeps 27 characters
    // before "(2)".
    for (int n = 2; m_used.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        candidate = base.left(m_maxLength - suffix.size()) + suffix;
    }
    m_used.insert(candidate.toLower());
    return candidate;
}

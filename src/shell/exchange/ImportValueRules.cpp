/*
 * Maps declared type names to field types and cell texts to values. Text that cannot be converted
 * becomes 0 or false instead of raising an error.
 */
#include "shell/exchange/ImportValueRules.h"

#include <QtNumeric>

namespace ImportRules
{

const QStringList &AcceptedTypeNames()
{
    static const QStringList names{QStringLiteral("ftString"),  QStringLiteral("ftWideString"),
                                   QStringLiteral("ftInteger"), QStringLiteral("ftLargeint"),
                                   QStringLiteral("ftFloat"),   QStringLiteral("ftBoolean")};
    return names;
}

TFieldType AcceptedType(const QString &typeName, bool exact)
{
    // Runs parallel to AcceptedTypeNames: both lists must keep the same order and length.
    static const TFieldType types[] = {ftString, ftWideString, ftInteger, ftLargeint, ftFloat, ftBoolean};
    const QStringList &names = AcceptedTypeNames();
    const QString probe = exact ? typeName : typeName.trimmed();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(probe, exact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return types[i];
    }
    return ftUnknown;
}

QString NumberText(const QString &text)
{
    QString s = text;
    // Both brackets are needed: "(5" keeps its bracket, and FloatValue then gives 0.
    if (s.contains(QLatin1Char('(')) && s.contains(QLatin1Char(')'))) {
        s.replace(QLatin1Char('('), QLatin1Char('-'));
        s.remove(QLatin1Char(')'));
    }
    s.remove(QLatin1Char(','));
    return s;
}

qint64 IntegerValue(const QString &text)
{
    bool ok = false;
    // The whole text must be an integer, so "12.5" gives 0, not 12.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

double FloatValue(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && qIsFinite(v) ? v : 0.0;
}

bool BooleanValue(const QString &text)
{
    const QString s = text.trimmed();
    return s == QStringLiteral("是") || s == QLatin1String("1");
}

} // namespace ImportRules

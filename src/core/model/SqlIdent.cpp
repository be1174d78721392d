/*
 * Leaves a name of ASCII letters, digits and underscores as it is and quotes the rest: sale_order
 * stays, while 2x, starting with a digit, becomes "2x" and an empty name becomes "".
 */
#include "core/model/SqlIdent.h"

QString SqlIdent(const QString &name)
{
    bool plain = !name.isEmpty();
    for (int i = 0; plain && i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        plain = letter || (digit && i > 0);
    }
    if (plain)
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

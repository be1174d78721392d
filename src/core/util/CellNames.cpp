#include "core/util/CellNames.h"

QString CellNames::JoinDistinct(const QStringList &names)
{
    QStringList seen;
    for (const QString &name : names) {
        const QString n = name.trimmed();
        if (!n.isEmpty() && !seen.contains(n))
            seen << n;
    }
    return seen.join(QStringLiteral("、"));
}

#include "shell/baseforms/DeleteBatches.h"

#include <QRegularExpression>

QStringList BuildIdBatches(const QList<qint64> &ids, int batchSize)
{
    // " id IN (..) " rather than a chain of " or id = n " terms: SQLite
    // refuses an expression nested 1000 deep, which a full batch's chain is
    // (and the reference check wraps it once more).
    QStringList batches;
    QStringList part;
    for (int i = 0; i < ids.size(); ++i) {
        part << QString::number(ids.at(i));
        if (part.size() == batchSize || i == ids.size() - 1) {
            batches << QStringLiteral(" id IN (%1) ").arg(part.join(QLatin1Char(',')));
            part.clear();
        }
    }
    return batches;
}

QString RewriteIdColumn(const QString &where, const QString &column)
{
    static const QRegularExpression word(QStringLiteral("\\bid\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = where;
    return out.replace(word, column);
}

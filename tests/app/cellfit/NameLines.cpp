#include "NameLines.h"

#include <QRegularExpression>
#include <QSet>

namespace
{

QStringList namesOf(const QString &line)
{
    static const QRegularExpression marks(QStringLiteral("[、&|,，;；\\s]+"));
    return line.split(marks, Qt::SkipEmptyParts);
}

} // namespace

QStringList BrokenNames(const QString &text, const QStringList &shown,
                        const std::function<qreal(const QString &)> &width, qreal room)
{
    QSet<QString> names;
    for (const QString &own : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
        for (const QString &name : namesOf(own))
            names.insert(name);
    const QString ellipsis = QStringLiteral("…");
    QStringList faults;
    for (int i = 0; i < shown.size(); ++i) {
        QString line = shown.at(i);
        const bool shortened = line.endsWith(ellipsis);
        if (shortened)
            line.chop(ellipsis.size());
        const QStringList pieces = namesOf(line);
        for (int j = 0; j < pieces.size(); ++j) {
            const QString &piece = pieces.at(j);
            if (names.contains(piece))
                continue;
            if (!shortened || j + 1 < pieces.size()) {
                faults << QStringLiteral("\"%1\" in line \"%2\" is no whole name").arg(piece, shown.at(i));
                continue;
            }
            // The last line may stop anywhere: the tooltip holds the rest.
            if (i + 1 == shown.size())
                continue;
            for (const QString &name : names)
                if (name.startsWith(piece) && width(name) <= room)
                    faults << QStringLiteral("\"%1\" shortened though it fits alone").arg(name);
        }
    }
    return faults;
}

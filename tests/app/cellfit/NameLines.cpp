#include "NameLines.h"

#include "core/util/CellNames.h"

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

namespace
{

// The text without marks and blanks: what a reader reads of the names.
QString letters(const QString &s)
{
    static const QRegularExpression marks(QStringLiteral("[、&|,，;；\\s…]+"));
    return QString(s).remove(marks);
}

} // namespace

QStringList CutNames(const QString &text, const QStringList &shown,
                     const std::function<qreal(const QString &)> &width, qreal room)
{
    // Each name with where it ends in the letters of the text; the names
    // of the first part come first.
    QStringList names;
    QList<int> ends;
    QString all;
    int firstPart = -1;
    for (const QString &own : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        for (const QString &piece : CellNames::Pieces(own)) {
            const QString name = CellNames::WithoutTrailingMarks(piece).trimmed();
            if (name.isEmpty())
                continue;
            all += letters(name);
            names << name;
            ends << int(all.size());
        }
        if (firstPart < 0 && !names.isEmpty())
            firstPart = int(names.size());
    }
    QStringList faults;
    int at = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const QString got = letters(shown.at(i));
        if (all.mid(at, got.size()) != got) {
            faults << QStringLiteral("line \"%1\" is not what the text says").arg(shown.at(i));
            return faults;
        }
        at += int(got.size());
        // A list of the first part that says "…" after a whole name leaves
        // the rest of it out, so that the parts after it show.
        const int firstEnd = firstPart > 0 ? ends.at(firstPart - 1) : 0;
        if (shown.at(i).endsWith(QStringLiteral("…")) && i + 1 < shown.size() && at < firstEnd &&
            (at == 0 || ends.contains(at))) {
            at = firstEnd;
            continue;
        }
        if (at == 0 || at == all.size() || ends.contains(at))
            continue;
        int n = 0;
        while (n < ends.size() && ends.at(n) < at)
            ++n;
        const bool dots = shown.at(i).endsWith(QStringLiteral("…"));
        const bool tooWide = width(names.at(n)) > room;
        // A name of the first part too wide for the room goes on at the
        // next line; one of a later part too wide is shortened.
        if (tooWide && n >= firstPart && dots) {
            at = ends.at(n);
            continue;
        }
        if (tooWide && n < firstPart && !dots && i + 1 < shown.size())
            continue;
        faults << QStringLiteral("\"%1\" cut at \"%2\"").arg(names.at(n), shown.at(i));
    }
    return faults;
}

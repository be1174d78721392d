/*
 * Joins names for a timetable cell and breaks such text into lines without cutting a name. Packing
 * first cuts the part into pieces, then fills lines greedily with whole pieces, measuring through
 * the caller's width function. The same set of marks and blanks decides where pieces end and what
 * is stripped from a line's end.
 */
#include "core/util/CellNames.h"

#include <algorithm>

namespace
{

const QString kMarks = QStringLiteral("、&|,，;；");

bool isMark(QChar c)
{
    return c.isSpace() || kMarks.contains(c);
}

} // namespace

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

QStringList CellNames::Pieces(const QString &part)
{
    QStringList pieces;
    QString piece;
    // Blanks join names only in a part no other mark joins: "SGr10 A、SGr10 B"
    // names two classes, "张三 李四" two teachers.
    const bool blanksJoin =
        std::none_of(part.cbegin(), part.cend(), [](QChar c) { return kMarks.contains(c); });
    const auto joins = [blanksJoin](QChar c) { return kMarks.contains(c) || (blanksJoin && c.isSpace()); };
    bool joined = false;
    for (int i = 0; i < part.size(); ++i) {
        piece += part.at(i);
        // A blank beside other marks does not set the flag, so it never causes a cut by itself,
        // but it stays with a mark before it: "A、 B" gives "A、 " and "B".
        joined = joined || joins(part.at(i));
        if (!isMark(part.at(i)))
            joined = false;
        // A piece ends after its last mark, where the next name begins.
        if (joined && (i + 1 == part.size() || !isMark(part.at(i + 1)))) {
            pieces << piece;
            piece.clear();
            joined = false;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

QString CellNames::WithoutTrailingMarks(const QString &text)
{
    int end = int(text.size());
    while (end > 0 && isMark(text.at(end - 1)))
        --end;
    return text.left(end);
}

QString CellNames::WithEllipsis(const QString &text, const std::function<qreal(const QString &)> &width,
                                qreal room)
{
    const QString ellipsis = QStringLiteral("…");
    QString shown = text;
    // The ellipsis is measured together with the text. It is added even to text that would fit
    // whole, so the caller must check that first.
    while (!shown.isEmpty() && width(shown + ellipsis) > room)
        shown.chop(1);
    return width(shown + ellipsis) <= room ? shown + ellipsis : QString();
}

QStringList CellNames::Pack(const QString &part, const std::function<qreal(const QString &)> &width,
                            qreal room)
{
    QStringList lines;
    QString line;
    // The line as it ends at a break: without its mark when that does not fit.
    auto close = [&](const QString &text) {
        const QString trimmed = text.trimmed();
        return width(trimmed) <= room ? trimmed : WithoutTrailingMarks(trimmed);
    };
    for (const QString &piece : Pieces(part)) {
        const QString longer = line + piece;
        // Trailing marks are left out of the measure. With room 5 and width 1 a character,
        // "张三、李四、" still fits as "张三、李四", and "王五" starts the next line. An empty line takes any
        // piece, however wide, so the loop always moves on.
        if (line.isEmpty() || width(WithoutTrailingMarks(longer.trimmed())) <= room) {
            line = longer;
            continue;
        }
        lines << close(line);
        line = piece;
    }
    // A remainder of blanks alone makes no line.
    if (!line.trimmed().isEmpty())
        lines << close(line);
    return lines;
}

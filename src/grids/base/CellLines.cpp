#include "grids/base/CellLines.h"

#include "core/util/CellNames.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace
{

// The wrapped lines; cut: a name had to be shortened.
QStringList wrapLines(const QString &text, const QFont &font, int width, bool *cut)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    const QFontMetrics metrics(font);
    const auto measure = [&metrics](const QString &s) { return qreal(metrics.horizontalAdvance(s)); };
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    // A closing line break starts no line.
    while (plain.endsWith(QLatin1Char('\n')))
        plain.chop(1);
    for (const QString &own : plain.split(QLatin1Char('\n'))) {
        if (own.trimmed().isEmpty()) {
            out << QString();
            continue;
        }
        for (const QString &line : CellNames::Pack(own, measure, std::max(width, 1))) {
            if (metrics.horizontalAdvance(line) <= width) {
                out << line;
                continue;
            }
            out << metrics.elidedText(line, Qt::ElideRight, std::max(width, 0));
            if (cut)
                *cut = true;
        }
    }
    return out;
}

} // namespace

QStringList CellLines::Wrap(const QString &text, const QFont &font, int width)
{
    return wrapLines(text, font, width, nullptr);
}

int CellLines::Height(int lines, const QFont &font)
{
    return lines > 0 ? lines * QFontMetrics(font).lineSpacing() : 0;
}

int CellLines::NeededHeight(const QString &text, const QFont &font, int width)
{
    return Height(int(Wrap(text, font, width).size()), font);
}

CellLines::TShown CellLines::Shown(const QString &text, const QFont &font, const QSize &room)
{
    TShown shown;
    bool cut = false;
    const QStringList lines = wrapLines(text, font, room.width(), &cut);
    const QFontMetrics metrics(font);
    const int most = room.height() >= 0 ? room.height() / metrics.lineSpacing() : 0;
    shown.Whole = !cut && lines.size() <= most;
    shown.Lines = lines.mid(0, most);
    if (lines.size() > most && !shown.Lines.isEmpty())
        shown.Lines.last() = CellNames::WithEllipsis(
            CellNames::WithoutTrailingMarks(shown.Lines.last()),
            [&metrics](const QString &s) { return qreal(metrics.horizontalAdvance(s)); }, room.width());
    return shown;
}

void CellLines::Draw(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment align)
{
    const QStringList lines = Shown(text, painter.font(), rect.size()).Lines;
    const int spacing = QFontMetrics(painter.font()).lineSpacing();
    const int height = Height(int(lines.size()), painter.font());
    int y = rect.top() + (rect.height() - height) / 2;
    if (align & Qt::AlignTop)
        y = rect.top();
    else if (align & Qt::AlignBottom)
        y = rect.bottom() + 1 - height;
    const Qt::Alignment across =
        align & Qt::AlignHorizontal_Mask ? align & Qt::AlignHorizontal_Mask : Qt::AlignHCenter;
    for (const QString &line : lines) {
        painter.drawText(QRect(rect.left(), y, rect.width(), spacing), across | Qt::AlignTop, line);
        y += spacing;
    }
}

QStringList CellLines::PackAtSpaces(const QString &text, const QFont &font, const QSize &room)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList items = text.split(spaces, Qt::SkipEmptyParts);
    const QFontMetrics metrics(font);
    const int most = std::max(1, room.height() / metrics.lineSpacing());
    const QString gap = QStringLiteral("  ");
    QStringList lines;
    for (QString item : items) {
        if (metrics.horizontalAdvance(item) > room.width())
            item = metrics.elidedText(item, Qt::ElideRight, room.width());
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + gap + item) <= room.width())
            lines.last() += gap + item;
        else if (lines.size() < most)
            lines << item;
        else
            break;
    }
    return lines;
}

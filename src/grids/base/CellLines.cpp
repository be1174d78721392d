#include "grids/base/CellLines.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

QStringList CellLines::Wrap(const QString &text, const QFont &font, int width)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &own : plain.split(QLatin1Char('\n'))) {
        if (own.trimmed().isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(own, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            out << own.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return out;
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
    if (text.isEmpty())
        return shown;
    const QFontMetrics metrics(font);
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    for (const QString &own : plain.split(QLatin1Char('\n'))) {
        const QStringList lines = Wrap(own, font, room.width());
        bool fits = Height(int(shown.Lines.size() + lines.size()), font) <= room.height();
        for (const QString &l : lines)
            fits = fits && metrics.horizontalAdvance(l) <= room.width();
        if (!fits) {
            shown.Whole = false;
            break;
        }
        shown.Lines << lines;
    }
    return shown;
}

void CellLines::Draw(QPainter &painter, const QRect &rect, const QString &text)
{
    const QStringList lines = Shown(text, painter.font(), rect.size()).Lines;
    const int spacing = QFontMetrics(painter.font()).lineSpacing();
    int y = rect.top() + (rect.height() - Height(int(lines.size()), painter.font())) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRect(rect.left(), y, rect.width(), spacing), Qt::AlignHCenter | Qt::AlignTop, line);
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

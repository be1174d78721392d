/*
 * Paints a rectangle as two stacked gradient bands, either on the caller's painter or, through the
 * same routine, into a new image.
 */
#include "controls/SampleDrawing.h"

#include <QLinearGradient>
#include <QPainter>

void DrawSampleDrawing(QPainter &painter, const QRect &rect, TBCSampleDrawing)
{
    if (rect.isEmpty())
        return;
    // The lower band takes the odd row: height 7 splits into 3 and 4, and height 1 leaves the
    // upper band empty.
    const int half = rect.height() / 2;
    const QRect upper(rect.left(), rect.top(), rect.width(), half);
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    if (!upper.isEmpty()) {
        QLinearGradient g(upper.topLeft(), upper.bottomLeft());
        g.setColorAt(0, QColor(0xDE, 0xE6, 0xF5));
        g.setColorAt(1, QColor(0xDC, 0xE6, 0xF5));
        painter.fillRect(upper, g);
    }
    QLinearGradient g(lower.topLeft(), lower.bottomLeft());
    g.setColorAt(0, QColor(0xDE, 0xE8, 0xF5));
    g.setColorAt(1, QColor(0xF5, 0xF9, 0xFF));
    painter.fillRect(lower, g);
}

QImage RenderSampleDrawing(const QSize &size, TBCSampleDrawing element)
{
    // Negative sizes become 0, and an empty size gives a null image, returned before a painter is
    // opened on it.
    QImage img(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    QPainter p(&img);
    DrawSampleDrawing(p, img.rect(), element);
    return img;
}

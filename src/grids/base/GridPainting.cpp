#include "grids/base/GridPainting.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cmath>

QColor GridPainting::BlendColors(const QColor &c1, const QColor &c2, int percent)
{
    auto mix = [percent](int a, int b) { return int(std::lround(a + percent * (b - a) / 100.0)); };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

namespace
{

// One pixel column of the gradient for a height: the rows' colours as the
// line loop draws them.
QImage gradientColumn(int height)
{
    const QColor start(Qt::white);
    const QColor end = GridPainting::BlendColors(Qt::white, Qt::black, 7); // #EDEDED
    const double r = (end.red() - start.red()) / double(height);
    const double g = (end.green() - start.green()) / double(height);
    const double b = (end.blue() - start.blue()) / double(height);
    QImage column(1, height, QImage::Format_RGB32);
    for (int i = 0; i < height; ++i)
        column.setPixel(0, i,
                        qRgb(int(std::lround(start.red() + i * r)), int(std::lround(start.green() + i * g)),
                             int(std::lround(start.blue() + i * b))));
    return column;
}

} // namespace

void DrawGradientBackground(QPainter &painter, const QRect &rect)
{
    const int height = rect.height();
    if (height <= 0)
        return;
    // Every header cell of a grid paints this on each repaint: the column of
    // each height is made once and stretched across, where the painter only
    // moves (a scaled or smoothed painter draws the lines as before).
    thread_local QHash<int, QImage> columns;
    auto found = columns.constFind(height);
    if (found == columns.constEnd()) {
        if (columns.size() > 256)
            columns.clear();
        found = columns.insert(height, gradientColumn(height));
    }
    if (painter.transform().type() <= QTransform::TxTranslate &&
        !painter.testRenderHint(QPainter::Antialiasing)) {
        painter.drawImage(QRect(rect.left(), rect.top(), rect.width(), height), *found);
        return;
    }
    painter.save();
    for (int i = 0; i < height; ++i) {
        painter.setPen(QPen(QColor(found->pixel(0, i)), 1));
        painter.drawLine(rect.left(), rect.top() + i, rect.right(), rect.top() + i);
    }
    painter.restore();
}

void DrawRaisedFrame(QPainter &painter, const QRect &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(rect.left(), rect.bottom(), rect.left(), rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.restore();
}

#include "grids/base/GridPainting.h"

#include <QPainter>
#include <QRect>

#include <cmath>

QColor GridPainting::BlendColors(const QColor &c1, const QColor &c2, int percent)
{
    auto mix = [percent](int a, int b) { return int(std::lround(a + percent * (b - a) / 100.0)); };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

void DrawGradientBackground(QPainter &painter, const QRect &rect)
{
    const int height = rect.height();
    if (height <= 0)
        return;
    const QColor start(Qt::white);
    const QColor end = GridPainting::BlendColors(Qt::white, Qt::black, 7); // #EDEDED
    const double r = (end.red() - start.red()) / double(height);
    const double g = (end.green() - start.green()) / double(height);
    const double b = (end.blue() - start.blue()) / double(height);
    painter.save();
    for (int i = 0; i < height; ++i) {
        painter.setPen(
            QPen(QColor(int(std::lround(start.red() + i * r)), int(std::lround(start.green() + i * g)),
                        int(std::lround(start.blue() + i * b))),
                 1));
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

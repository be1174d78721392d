/*
 * Replaces a label's pixmap with a proportionally scaled copy flattened onto white.
 */
#include "core/ui/ImageFit.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

void FitImageToSize(QLabel *image, int width, int height)
{
    if (!image || width < 1 || height < 1)
        return;
    const QPixmap current = image->pixmap();
    if (current.isNull() || current.width() < 1 || current.height() < 1)
        return;
    // A 200 x 100 picture for a 100 x 100 box has ratios 0.5 and 1.0; 1.0 wins and the result
    // stays 200 x 100, overhanging the box uncropped.
    const double ratio = std::max(double(width) / current.width(), double(height) / current.height());
    const int w = std::max(1, static_cast<int>(std::lround(current.width() * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(current.height() * ratio)));
    const QImage scaled = current.toImage().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage result(w, h, QImage::Format_ARGB32);
    result.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&result);
        painter.drawImage(0, 0, scaled);
    }
    image->setPixmap(QPixmap::fromImage(result));
    image->update();
}

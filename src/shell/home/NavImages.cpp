/*
 * Finds an SVG resource by name and renders it into a transparent image.
 */
#include "NavImages.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QString NavImagePath(const QString &name)
{
    // Resource paths are case-sensitive; LOGO48 is looked up as logo48.svg, first under nav.
    const QString lower = name.toLower();
    for (const QString &path :
         {QStringLiteral(":/images/nav/%1.svg").arg(lower), QStringLiteral(":/images/%1.svg").arg(lower)})
        if (QFile::exists(path))
            return path;
    return {};
}

QImage NavImage(const QString &name, const QSize &size)
{
    const QString path = NavImagePath(name);
    if (path.isEmpty() || size.isEmpty())
        return {};
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return {};
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Without bounds the drawing is scaled to fill the whole image.
    svg.render(&p);
    return img;
}

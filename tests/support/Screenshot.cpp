/*
 * Renders widgets to PNG files and tells whether a picture shows anything, judged by its having
 * more than one colour.
 */
#include "support/Screenshot.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace Screenshot
{

QString folder()
{
    // The environment variable wins over the folder compiled in.
    QString dir = qEnvironmentVariable("CS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(CS_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

QImage save(QWidget *w, const QString &name)
{
    QImage img = w->grab().toImage();
    img.save(QDir(folder()).filePath(name + QStringLiteral(".png")));
    return img;
}

bool notBlank(const QImage &img, const QRect &area)
{
    if (img.isNull())
        return false;
    // A null area means the whole image; one partly outside is clipped, and one wholly outside
    // counts as blank.
    const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
    if (r.isEmpty())
        return false;
    const QRgb first = img.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

bool notBlank(const QImage &img)
{
    return notBlank(img, QRect());
}

} // namespace Screenshot

#pragma once
// Pictures of the home page: SVGs under ":/images/nav/" (tiles, tabs and
// section titles) and the shell's own ":/images/" glyphs (LOGO48, BACK,
// STAR), rendered at the asked size. A missing picture gives a null image.
#include <QImage>
#include <QString>

QString NavImagePath(const QString &name);
QImage NavImage(const QString &name, const QSize &size);

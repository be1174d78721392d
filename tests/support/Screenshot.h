#pragma once
// Saves a picture of a widget for people to look at (build/screenshots/, or
// CS_SCREENSHOT_DIR) and tells whether it shows anything: a picture of one
// colour only is blank.
#include <QString>

class QWidget;
class QImage;
class QRect;

namespace Screenshot
{
// The folder pictures go to; made when missing.
QString folder();
// grab()s the widget, saves it as <name>.png and answers the saved image.
QImage save(QWidget *w, const QString &name);
// True when the image has at least two colours in the given rectangle
// (whole image when the rectangle is null).
bool notBlank(const QImage &img, const QRect &area);
bool notBlank(const QImage &img);
} // namespace Screenshot

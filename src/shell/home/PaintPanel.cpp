/*
 * Lets the stored function paint the panel; without one only the background shows.
 */
#include "PaintPanel.h"

#include <QPainter>

void TPaintPanel::paintEvent(QPaintEvent *)
{
    if (!FPainter)
        return;
    QPainter p(this);
    FPainter(p, size());
}

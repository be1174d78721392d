/*
 * Paints a normal tool button with a strip of the chosen colour on top, and asks for a repaint
 * only when that colour changes.
 */
#include "shell/baseforms/ToolButtonEx.h"

#include <QPainter>

TToolButtonEx::TToolButtonEx(QWidget *parent) : QToolButton(parent) {}

void TToolButtonEx::SetColor(const QColor &color)
{
    if (FColor == color)
        return;
    FColor = color;
    update();
}

void TToolButtonEx::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter p(this);
    p.fillRect(StripRect(height()), FColor);
}

/*
 * Draws a caption in the middle of the widget with an optional one-pixel line along the bottom,
 * working from fields that the setters store before calling update().
 */
#include "controls/CurrencyHeader.h"

#include <QPainter>

TkvtCurrencyHeader::TkvtCurrencyHeader(QWidget *parent) : QWidget(parent)
{
    resize(121, 25);
}

void TkvtCurrencyHeader::SetText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    update();
}

void TkvtCurrencyHeader::SetShowLine(bool v)
{
    m_showLine = v;
    update();
}

void TkvtCurrencyHeader::SetLineColor(const QColor &v)
{
    m_lineColor = v;
    update();
}

void TkvtCurrencyHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QFontMetrics fm(font());
    // The halves are taken separately: a 41 pixel caption in 121 pixels starts at 60 - 20 = 40.
    const int x = width() / 2 - fm.horizontalAdvance(m_text) / 2;
    const int y = height() / 2 - fm.height() / 2;
    p.setClipRect(QRect(0, 0, width(), m_showLine ? height() - 1 : height()));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(x, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignTop, m_text);
    if (m_showLine) {
        // The clip set above leaves out the bottom row, so it must be lifted before the line can
        // be painted there.
        p.setClipping(false);
        p.fillRect(QRect(0, height() - 1, width(), 1), m_lineColor);
    }
}

/*
 * Paints a row of cells holding the unit names of a ledger column. The setters store a field and
 * schedule a repaint; paintEvent() then takes the cell layout from TLedgerCells, draws the border,
 * the separator lines and last the names from CellSymbols(). The first decimal cell, total cells
 * minus decimals, decides both the names and the line colours.
 */
#include "controls/CurrencyLabel.h"

#include "controls/LedgerCells.h"

#include <QPainter>

QColor LedgerSeparatorColor(int i, int firstDecimalCell, const QColor &decimal, const QColor &kilobit,
                            const QColor &grid)
{
    if (i == firstDecimalCell)
        return decimal;
    if ((firstDecimalCell - i) % 3 == 0)
        return kilobit;
    return grid;
}

TkvtCurrencyLabel::TkvtCurrencyLabel(QWidget *parent) : QWidget(parent)
{
    // Listed from the units place leftwards, so index 0 belongs to the integer cell next to the
    // decimals.
    m_digitalSymbols = QString::fromUtf8("元,十,百,千,万,十,百,千,亿,十,百,千,万").split(QLatin1Char(','));
    m_decimalSymbols = QString::fromUtf8("角,分").split(QLatin1Char(','));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(248, 248, 248));
    setPalette(pal);
    resize(121, 25);
}

// These setters neither check the range nor compare with the old value, so setting the same value
// again still repaints.
#define CS_LABEL_SETTER(Name, member, Type)                                                                  \
    void TkvtCurrencyLabel::Set##Name(Type v)                                                                \
    {                                                                                                        \
        member = v;                                                                                          \
        update();                                                                                            \
    }
CS_LABEL_SETTER(BorderStyle, m_borderStyle, TBorderStyle)
CS_LABEL_SETTER(CellWidth, m_cellWidth, int)
CS_LABEL_SETTER(DigitalSymbols, m_digitalSymbols, const QStringList &)
CS_LABEL_SETTER(DecimalSymbols, m_decimalSymbols, const QStringList &)
CS_LABEL_SETTER(GridLineColor, m_gridLineColor, const QColor &)
CS_LABEL_SETTER(GridLineWidth, m_gridLineWidth, int)
CS_LABEL_SETTER(DecimalSeparatorColor, m_decimalSeparatorColor, const QColor &)
CS_LABEL_SETTER(KilobitSeparatorColor, m_kilobitSeparatorColor, const QColor &)
CS_LABEL_SETTER(TextLayout, m_textLayout, Qt::Alignment)
#undef CS_LABEL_SETTER

void TkvtCurrencyLabel::SetCtl3D(bool v)
{
    // Without a border the flag has no visible effect, so a repaint is needed only for bsSingle.
    m_ctl3D = v;
    if (m_borderStyle == bsSingle)
        update();
}

void TkvtCurrencyLabel::SetDigitalNumber(int v)
{
    // Keeps decimals within the total, so order matters: going from 10 and 2 to 1 and 0 needs the
    // decimals set first, or the 1 is ignored.
    if (v < m_decimalNumber)
        return;
    m_digitalNumber = v;
    update();
}

void TkvtCurrencyLabel::SetDecimalNumber(int v)
{
    if (v < 0 || v > m_digitalNumber)
        return;
    m_decimalNumber = v;
    update();
}

int TkvtCurrencyLabel::BorderWidth() const
{
    if (m_borderStyle == bsNone)
        return 0;
    // The 3D border is two nested one-pixel rings, the flat one a single ring.
    return m_ctl3D ? 2 : 1;
}

QStringList TkvtCurrencyLabel::CellSymbols() const
{
    const int n = m_digitalNumber, d = n - m_decimalNumber;
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // With 10 cells and 2 decimals, cell 0 takes digital symbol 7, cell 7 symbol 0 and cell 8
        // decimal symbol 0. value() gives an empty string past the end of a list, so extra cells
        // stay blank.
        if (i < d)
            out << m_digitalSymbols.value(d - 1 - i);
        else
            out << m_decimalSymbols.value(i - d);
    }
    return out;
}

void TkvtCurrencyLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int b = BorderWidth(), n = m_digitalNumber, w = m_gridLineWidth, d = n - m_decimalNumber;
    const TLedgerCells::Geometry g = TLedgerCells::CellGeometry(width() - 2 * b, n, w, m_cellWidth);
    const QColor back = palette().color(QPalette::Window);
    if (m_borderStyle == bsSingle && m_ctl3D) {
        p.fillRect(rect(), back);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(0, height() - 1, 0, 0);
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(Qt::black);
        p.drawLine(1, height() - 2, 1, 1);
        p.drawLine(1, 1, width() - 2, 1);
        // Drawn after the grey lines, so the bottom-left and top-right corner pixels end up white.
        p.setPen(Qt::white);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, height() - 1, width() - 1, 0);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawLine(1, height() - 2, width() - 2, height() - 2);
        p.drawLine(width() - 2, height() - 2, width() - 2, 1);
    } else {
        p.fillRect(rect(), back);
        if (m_borderStyle == bsSingle) {
            p.setPen(Qt::black);
            // QPainter outlines reach one pixel past the given width and height, hence the - 1.
            p.drawRect(0, 0, width() - 1, height() - 1);
        }
    }
    for (int i = 1; i < n; ++i) {
        const int x = (w + g.c) * i + b + g.r - w;
        p.fillRect(
            QRect(x, b, w, height() - 2 * b),
            LedgerSeparatorColor(i, d, m_decimalSeparatorColor, m_kilobitSeparatorColor, m_gridLineColor));
    }
    const QStringList symbols = CellSymbols();
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < n; ++i) {
        const QRect cell((g.c + w) * i + b + g.r, b, g.c, height() - 2 * b);
        const QRect textRect = i >= d ? cell.translated(1, 1) : cell;
        p.drawText(textRect, int(m_textLayout) | Qt::AlignHCenter, symbols[i]);
    }
}

/*
 * Paints the panel in layers: the cached background, the size bar with its optional hot spot, then
 * the grid. DrawSizeBar places the hot spot through GetSizeBarRect before DrawHotSpot reads it,
 * and m_hotSpotLit, kept by the mouse handling, picks the fill colour.
 */
#include "controls/SizePanel.h"

#include <QPainter>

#include <cmath>

void TQCustomSizePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background drawing covers the whole panel, frames included.
    if (m_background.size() != size())
        m_background = RenderSampleDrawing(size(), m_element);
    p.drawImage(0, 0, m_background);
    DrawSizeBar(p);
    if (ShowGrid())
        DrawGrid(p, ClientFrameRect());
    // Qt allows one active painter per widget, so it is closed before the signal in case a slot
    // paints on the panel.
    p.end();
    emit Painted(this);
}

void TQCustomSizePanel::DrawSizeBar(QPainter &p)
{
    const TRect b = GetSizeBarRect();
    if (m_sizeBarStyle == ssGroove || m_sizeBarStyle == ssBump) {
        const TFrameStyleEx style = m_sizeBarStyle == ssGroove ? fsStatus : fsPopup;
        if (IsHorizontalBar()) {
            // The two frames meet at the middle: a bar 7 high starting at 0 has m = 3, with frames
            // over 0 to 3 and 3 to 6.
            const int m = b.Height() / 2 + b.top;
            DrawStyledFrameAll(p, TRect{b.left, m - 3, b.right, m}, style);
            DrawStyledFrameAll(p, TRect{b.left, m, b.right, m + 3}, style);
        } else {
            const int m = b.Width() / 2 + b.left;
            DrawStyledFrameAll(p, TRect{m - 3, b.top, m, b.bottom}, style);
            DrawStyledFrameAll(p, TRect{m, b.top, m + 3, b.bottom}, style);
        }
    }
    if (m_hotSpotVisible && EffectiveAlign() != alClient) {
        // Set after a mouse release; tested once here, after which mouse moves keep the state up
        // to date.
        if (m_recheckHotSpot) {
            m_hotSpotLit = underMouse() && InHotSpot(mapFromGlobal(QCursor::pos()));
            m_recheckHotSpot = false;
        }
        DrawHotSpot(p, m_hotSpotLit);
        m_hotSpotDrawnNormal = !m_hotSpotLit;
    }
}

void TQCustomSizePanel::DrawHotSpot(QPainter &p, bool highlight)
{
    const TRect h = m_hotSpotRect;
    const TRect in = DrawEdgeLines(p, h, m_hotSpotFrameColor, m_hotSpotFrameColor, sdAllSides);
    p.fillRect(in.ToQRect(), highlight ? m_hotSpotHighlight : m_hotSpotColor);
    p.setPen(m_hotSpotDotColor);
    p.setBrush(m_hotSpotDotColor);
    const TAlign a = EffectiveAlign();
    const auto tri = [&p](QPoint a1, QPoint a2, QPoint a3) {
        const QPoint pts[3] = {a1, a2, a3};
        p.drawPolygon(pts, 3);
    };
    if (IsHorizontalBar()) {
        const int m = h.Height() / 2 + h.top;
        // The arrows show where the bar will go: up for an open top panel, down once it is
        // collapsed, and the reverse for a bottom one.
        const bool up = (a == alTop) != m_collapsed;
        const int tip = up ? m - 1 : m + 1, base = up ? m + 1 : m - 1;
        tri({h.left + 6, base}, {h.left + 8, tip}, {h.left + 10, base});
        tri({h.right - 6, base}, {h.right - 8, tip}, {h.right - 10, base});
        // Dots start 15 in from the end and sit 3 apart, clear of both arrows. A width of 160
        // gives n = 42, so 43 dots from offset 15 to 141, while the far arrow begins at 150. A
        // width of 20 gives n = -4 and no dots.
        const int n = (h.Width() - 32) / 3;
        for (int i = 0; n >= 0 && i <= n; ++i)
            p.fillRect(QRect(h.left + 15 + 3 * i, m, 1, 1), m_hotSpotDotColor);
    } else {
        const int m = h.Width() / 2 + h.left;
        // Same rule sideways: an open left panel points left, a collapsed one right.
        const bool left = (a == alLeft) != m_collapsed;
        const int tip = left ? m - 1 : m + 1, base = left ? m + 1 : m - 1;
        tri({base, h.top + 6}, {tip, h.top + 8}, {base, h.top + 10});
        tri({base, h.bottom - 6}, {tip, h.bottom - 8}, {base, h.bottom - 10});
        const int n = (h.Height() - 32) / 3;
        for (int i = 0; n >= 0 && i <= n; ++i)
            p.fillRect(QRect(m, h.top + 15 + 3 * i, 1, 1), m_hotSpotDotColor);
    }
}

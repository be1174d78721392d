/*
 * Works out where the bar, hot spot, client area and drag limits lie. The bar rectangle follows
 * from the current size and alignment, and computing it also refreshes m_hotSpotRect, which hit
 * tests and painting then read. The free space of the parent feeds both the margin setters and the
 * clamping of bar positions.
 */
#include "controls/SizePanel.h"

#include <cmath>

TRect TQCustomSizePanel::GetSizeBarRect() const
{
    const int t = m_sizeBarWidth, w = width(), h = height();
    TRect bar;
    switch (EffectiveAlign()) {
    case alTop:
        bar = {0, h - t, w, h};
        break;
    case alBottom:
        bar = {0, 0, w, t};
        break;
    case alLeft:
        bar = {w - t, 0, w, h};
        break;
    case alRight:
        bar = {0, 0, t, h};
        break;
    default:
        bar = {};
        break;
    }
    // Done on each call, even from a const method, so the stored hot spot fits the current size.
    UpdateHotSpotRect(bar);
    return bar;
}

void TQCustomSizePanel::UpdateHotSpotRect(const TRect &bar) const
{
    const bool horizontal = IsHorizontalBar();
    const int len = horizontal ? bar.Width() : bar.Height();
    const int start = horizontal ? bar.left : bar.top;
    const int mid = len / 2 + start;
    // For a bar 400 long at 40 percent the length is 160, half of it 80, and the spot runs from
    // 120 to 280. The halving drops a remainder, so a length of 163 gives 162.
    const int half = int(std::nearbyint(m_hotSpotSizePercent / 100.0 * len)) / 2;
    if (horizontal)
        m_hotSpotRect = {mid - half, bar.top, mid + half, bar.bottom};
    else
        m_hotSpotRect = {bar.left, mid - half, bar.right, mid + half};
}

TRect TQCustomSizePanel::ClientFrameRect() const
{
    TRect r = AdjustFrameRect(TRect{0, 0, width(), height()}, true);
    // One pixel more than the bar. The min and max below keep whichever limit is tighter, the
    // frame's or the bar's. A left panel collapsed to 8 with a bar of 7 ends up with a client
    // width of 0.
    const int cut = m_sizeBarWidth + 1;
    switch (EffectiveAlign()) {
    case alTop:
        r.bottom = std::min(r.bottom, height() - cut);
        break;
    case alBottom:
        r.top = std::max(r.top, cut);
        break;
    case alLeft:
        r.right = std::min(r.right, width() - cut);
        break;
    case alRight:
        r.left = std::max(r.left, cut);
        break;
    default:
        break;
    }
    return r;
}

TRect TQCustomSizePanel::GetPaintRect() const
{
    TRect r{0, 0, width(), height()};
    switch (EffectiveAlign()) {
    case alTop:
        r.bottom -= m_sizeBarWidth;
        break;
    case alBottom:
        r.top += m_sizeBarWidth;
        break;
    case alLeft:
        r.right -= m_sizeBarWidth;
        break;
    case alRight:
        r.left += m_sizeBarWidth;
        break;
    default:
        break;
    }
    return r;
}

TRect TQCustomSizePanel::AdjustFrameRect(const TRect &r, bool includeBorderWidth) const
{
    // A collapsed panel may be barely wider than its bar, so no frame is taken off.
    if (m_collapsed)
        return r;
    return TQCustomPanel::AdjustFrameRect(r, includeBorderWidth);
}

TRect TQCustomSizePanel::GetParentFreeRect() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return {};
    TRect f = TRect::FromQRect(parent->contentsRect());
    for (QWidget *c : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden siblings are skipped, but this panel counts even while hidden; GetAvailableExtent
        // relies on that when it adds the panel's size back.
        if (c->isWindow() || (c != this && c->isHidden()))
            continue;
        TAlign a = AlignOf(c);
        // Children without an alignment, this panel among them, count on the edge this panel uses.
        if (a == alNone || a == alCustom)
            a = EffectiveAlign();
        switch (a) {
        case alTop:
            f.top += c->height();
            break;
        case alBottom:
            f.bottom -= c->height();
            break;
        case alLeft:
            f.left += c->width();
            break;
        case alRight:
            f.right -= c->width();
            break;
        default:
            break;
        }
    }
    return f;
}

int TQCustomSizePanel::GetAvailableExtent() const
{
    const TRect f = GetParentFreeRect();
    switch (EffectiveAlign()) {
    case alTop:
        return f.bottom - y();
    case alBottom:
        // The panel's own height was already taken off f.bottom, so it is added again. In a parent
        // 400 high with a 30 high top bar and this panel at 100, that is 100 + 300 - 30 = 370. For
        // top and left the panel's own origin is the start instead.
        return height() + f.bottom - f.top;
    case alLeft:
        return f.right - x();
    case alRight:
        return width() + f.right - f.left;
    default:
        return 0;
    }
}

int TQCustomSizePanel::ClampWith(int pos, const TRect &f, const QRect &g) const
{
    // The least extent a drag may leave, equal to the collapsed size when margins count.
    const int m = m_marginMin + m_sizeBarWidth + 1;
    switch (EffectiveAlign()) {
    case alTop:
        pos = std::max(pos, m);
        return std::min(pos, f.bottom - m_marginMax - g.y());
    case alBottom:
        pos = std::max(pos, f.top + m_marginMax - g.y());
        return std::min(pos, g.height() - m);
    case alLeft:
        pos = std::max(pos, m);
        return std::min(pos, f.right - m_marginMax - g.x());
    case alRight:
        // A panel at x 300, 200 wide, with free space from 50, m_marginMax 10, m_marginMin 0 and a
        // bar of 4 gets positions from -240 to 195, which means widths from 440 down to 5. If the
        // limits cross, the one applied last wins: the least size here and for bottom, the far
        // margin for top and left.
        pos = std::max(pos, f.left + m_marginMax - g.x());
        return std::min(pos, g.width() - m);
    default:
        return pos;
    }
}

int TQCustomSizePanel::ClampBarPosition(int pos) const
{
    if (!parentWidget())
        return pos;
    // Uses the present geometry, whereas a drag passes the values saved at the press.
    return ClampWith(pos, GetParentFreeRect(), geometry());
}

bool TQCustomSizePanel::InBar(const QPoint &p) const
{
    return GetSizeBarRect().ToQRect().contains(p);
}

bool TQCustomSizePanel::InHotSpot(const QPoint &p) const
{
    // Called for its side effect: m_hotSpotRect could still belong to an earlier size.
    GetSizeBarRect();
    return m_hotSpotVisible && m_hotSpotRect.ToQRect().contains(p);
}

/*
 * Builds panel borders out of one-pixel lines on rectangles with exclusive right and bottom edges.
 * DrawEdgeLines draws a single ring; bands and two-line frames repeat it, each ring starting from
 * the rectangle the last one returned. DrawPanelFrames chains the outer frame, the border band and
 * the inner frame in the same way. A side missing from the mask is neither drawn nor moved in, so
 * the contents reach the edge there.
 */
#include "controls/FrameDrawing.h"

#include "controls/ColorHls.h"
#include "controls/SystemColors.h"

#include <QPainter>

namespace
{

void Fill(QPainter &p, int x, int y, int w, int h, const QColor &c)
{
    // Small rectangles lead to sizes below zero: a rounded frame 3 wide has x0 = 2 and x1 = 1, so
    // its top line has width -1 and is left out.
    if (w > 0 && h > 0)
        p.fillRect(QRect(x, y, w, h), c);
}

void Pixel(QPainter &p, int x, int y, const QColor &c)
{
    p.fillRect(QRect(x, y, 1, 1), c);
}

// Colours of the two-line frames: outer top/left, outer right/bottom, inner
// top/left, inner right/bottom.
struct TwoLines {
    QColor outerTL, outerBR, innerTL, innerBR;
};

TRect DrawTwoLines(QPainter &p, const TRect &r, const TwoLines &c, TSides sides)
{
    const TRect in = DrawEdgeBands(p, r, c.outerTL, c.outerBR, 1, sides);
    return DrawEdgeBands(p, in, c.innerTL, c.innerBR, 1, sides);
}

// Draws two rings shifted by one pixel against each other, c1 up and left, c2 down and right,
// which gives the line its cut or raised look. The single pixels fill the places that neither
// shifted ring reaches.
TRect DrawEtchedLine(QPainter &p, const TRect &r, const QColor &c1, const QColor &c2, TSides sides)
{
    const bool l = HasSide(sides, sdLeft), t = HasSide(sides, sdTop), rt = HasSide(sides, sdRight),
               b = HasSide(sides, sdBottom);
    // The top right and bottom left corners lie outside both rings. The c2 line is carried into
    // them if the right or bottom side is drawn, otherwise the c1 line of the other side is.
    if (rt)
        Pixel(p, r.right - 1, r.top, c2);
    else if (t)
        Pixel(p, r.right - 1, r.top, c1);
    if (b)
        Pixel(p, r.left, r.bottom - 1, c2);
    else if (l)
        Pixel(p, r.left, r.bottom - 1, c1);
    // Where a neighbouring side is not drawn, the shifted line would stop one pixel short of the
    // edge; these four cases lengthen it.
    if (t && !l)
        Pixel(p, r.left, r.top + 1, c2);
    if (l && !t)
        Pixel(p, r.left + 1, r.top, c2);
    if (b && !rt)
        Pixel(p, r.right - 1, r.bottom - 2, c1);
    if (rt && !b)
        Pixel(p, r.right - 2, r.bottom - 1, c1);
    const TRect second{r.left + 1, r.top + 1, r.right, r.bottom};
    DrawEdgeLines(p, second, c2, c2, sides);
    // c1 comes second because the rings cross near the top right and bottom left corners, and c1
    // has to lie on top there.
    const TRect first{second.left - 1, second.top - 1, second.right - 1, second.bottom - 1};
    DrawEdgeLines(p, first, c1, c1, sides);
    return InsetSides(r, 2, sides);
}

TRect Band(QPainter &p, const TRect &r, const QColor &c, int width, TSides sides)
{
    return DrawEdgeBands(p, r, c, c, width, sides);
}

} // namespace

// The edges may cross, as nothing limits n: a width of 3 moved in by 2 on both sides becomes -1.
TRect InsetSides(const TRect &r, int n, TSides sides)
{
    TRect o = r;
    if (HasSide(sides, sdLeft))
        o.left += n;
    if (HasSide(sides, sdTop))
        o.top += n;
    if (HasSide(sides, sdRight))
        o.right -= n;
    if (HasSide(sides, sdBottom))
        o.bottom -= n;
    return o;
}

TRect DrawEdgeLines(QPainter &p, const TRect &r, const QColor &first, const QColor &second, TSides sides)
{
    if (first.isValid()) {
        if (HasSide(sides, sdLeft))
            Fill(p, r.left, r.top, 1, r.bottom - r.top, first);
        if (HasSide(sides, sdTop))
            Fill(p, r.left, r.top, r.right - r.left, 1, first);
    }
    // The second colour is drawn later and so takes the shared top right and bottom left corners.
    if (second.isValid()) {
        if (HasSide(sides, sdRight))
            Fill(p, r.right - 1, r.top, 1, r.bottom - r.top, second);
        if (HasSide(sides, sdBottom))
            Fill(p, r.left, r.bottom - 1, r.right - r.left, 1, second);
    }
    // The inset does not depend on the colours: a line left out for an invalid colour still takes
    // its pixel.
    return InsetSides(r, 1, sides);
}

TRect DrawEdgeBands(QPainter &p, const TRect &r, const QColor &first, const QColor &second, int width,
                    TSides sides)
{
    TRect o = r;
    // Drawing ring by ring makes two colours meet in a diagonal step at the corners. A width of 3
    // on (0, 0, 20, 20) leaves (3, 3, 17, 17); a width of 0 leaves r as it is.
    for (int i = 0; i < width; ++i)
        o = DrawEdgeLines(p, o, first, second, sides);
    return o;
}

TRect DrawThreeDFrame(QPainter &p, const TRect &r, bool lowered, TSides sides)
{
    using namespace SysColor;
    const TwoLines c = lowered ? TwoLines{BtnShadow(), BtnHighlight(), DkShadow3D(), Light3D()}
                               : TwoLines{Light3D(), DkShadow3D(), BtnHighlight(), BtnShadow()};
    return DrawTwoLines(p, r, c, sides);
}

TRect DrawPushFrame(QPainter &p, const TRect &r, bool down, TSides sides)
{
    using namespace SysColor;
    // Pressed, each ring has one colour all round, so the light and dark sides of the raised
    // button disappear.
    const TwoLines c = down ? TwoLines{BtnText(), BtnText(), BtnShadow(), BtnShadow()}
                            : TwoLines{BtnHighlight(), DkShadow3D(), Light3D(), BtnShadow()};
    return DrawTwoLines(p, r, c, sides);
}

TRect DrawStyledFrame(QPainter &p, const TRect &r, TFrameStyleEx style, TSides sides)
{
    using namespace SysColor;
    switch (style) {
    case fsStatus:
        return DrawEdgeLines(p, r, BtnShadow(), BtnHighlight(), sides);
    case fsPopup:
        return DrawEdgeLines(p, r, BtnHighlight(), BtnShadow(), sides);
    case fsLowered:
        return DrawThreeDFrame(p, r, true, sides);
    case fsRaised:
        return DrawThreeDFrame(p, r, false, sides);
    case fsButtonDown:
        return DrawPushFrame(p, r, true, sides);
    case fsButtonUp:
        return DrawPushFrame(p, r, false, sides);
    case fsGroove:
        return DrawEtchedLine(p, r, BtnShadow(), BtnHighlight(), sides);
    case fsBump:
        return DrawEtchedLine(p, r, BtnHighlight(), BtnShadow(), sides);
    default:
        return r;
    }
}

TRect DrawStyledFrameAll(QPainter &p, const TRect &r, TFrameStyleEx style)
{
    return DrawStyledFrame(p, r, style, sdAllSides);
}

TRect DrawRoundedFlatFrame(QPainter &p, const TRect &r, const QColor &color, TSides sides)
{
    const bool l = HasSide(sides, sdLeft), t = HasSide(sides, sdTop), rt = HasSide(sides, sdRight),
               b = HasSide(sides, sdBottom);
    // Lines stop two pixels short of a corner where both sides are drawn, and run to the edge
    // otherwise. On (0, 0, 20, 20) with all sides the left line covers rows 2 to 17, and the pixel
    // at (1, 1) joins it to the top line.
    const int y0 = r.top + (t ? 2 : 0), y1 = r.bottom - (b ? 2 : 0);
    const int x0 = r.left + (l ? 2 : 0), x1 = r.right - (rt ? 2 : 0);
    if (l)
        Fill(p, r.left, y0, 1, y1 - y0, color);
    if (t)
        Fill(p, x0, r.top, x1 - x0, 1, color);
    if (rt)
        Fill(p, r.right - 1, y0, 1, y1 - y0, color);
    if (b)
        Fill(p, x0, r.bottom - 1, x1 - x0, 1, color);
    if (l && t)
        Pixel(p, r.left + 1, r.top + 1, color);
    if (t && rt)
        Pixel(p, r.right - 2, r.top + 1, color);
    if (rt && b)
        Pixel(p, r.right - 2, r.bottom - 2, color);
    if (l && b)
        Pixel(p, r.left + 1, r.bottom - 2, color);
    // The line is one pixel thick, but the corner pixels lie in the second ring, so the frame
    // takes two.
    return InsetSides(r, 2, sides);
}

TRect DrawPanelFrames(QPainter &p, const TRect &rect, const TPanelFrameSpec &s)
{
    const QColor flat = ShiftLightness(s.FlatColor, s.FlatColorAdjustment);
    const TSides sides = s.BorderSides;
    // Tells whether a border band or an inner frame follows; the ring just inside a rounded outer
    // frame then takes the border's colour instead of the panel's.
    const bool banded = s.BorderWidth > 0 || s.BorderInner != fsNone;
    TRect r = rect;
    switch (s.BorderOuter) {
    case fsFlat:
        r = Band(p, r, flat, 1, sides);
        break;
    case fsFlatBold:
        r = Band(p, r, flat, 2, sides);
        break;
    case fsFlatRounded:
        if (!s.Transparent) {
            // The rounded line leaves gaps at its corners, so both rings are filled first: the
            // outer one to blend with the parent, the inner one with what lies inside. The line
            // must come last or the fills would cover it.
            const TRect in = Band(p, r, s.ParentColor, 1, sides);
            Band(p, in, banded ? s.BorderColor : s.Color, 1, sides);
        } else if (banded) {
            Band(p, InsetSides(r, 1, sdAllSides), s.BorderColor, 1, sides);
        }
        r = DrawRoundedFlatFrame(p, r, flat, sides);
        break;
    case fsPopup:
        r = DrawEdgeBands(p, r, s.BorderHighlight, s.BorderShadow, s.BevelWidth, sides);
        break;
    case fsStatus:
        r = DrawEdgeBands(p, r, s.BorderShadow, s.BorderHighlight, s.BevelWidth, sides);
        break;
    default:
        // Popup and status are caught above because they use the colours and bevel width of the
        // spec; DrawStyledFrame would give them system colours and one pixel.
        r = DrawStyledFrame(p, r, s.BorderOuter, sides);
        break;
    }
    // With a lowered outer frame (2), a border of 3 and an inner status frame of bevel 1, each
    // drawn side moves in by 6, so (0, 0, 100, 40) ends as (6, 6, 94, 34).
    if (s.BorderWidth > 0)
        r = Band(p, r, s.BorderColor, s.BorderWidth, sides);
    switch (s.BorderInner) {
    case fsFlat:
        r = Band(p, r, flat, 1, sides);
        break;
    case fsFlatBold:
        r = Band(p, r, flat, 2, sides);
        break;
    case fsFlatRounded: {
        // Outside this curve lies the border band, not the parent, so its colour fills the corners
        // even on a transparent panel.
        const TRect in = Band(p, r, s.BorderColor, 1, sides);
        if (!s.Transparent)
            Band(p, in, s.Color, 1, sides);
        r = DrawRoundedFlatFrame(p, r, flat, sides);
        break;
    }
    case fsPopup:
        r = DrawEdgeBands(p, r, s.BorderHighlight, s.BorderShadow, s.BevelWidth, sides);
        break;
    case fsStatus:
        r = DrawEdgeBands(p, r, s.BorderShadow, s.BorderHighlight, s.BevelWidth, sides);
        break;
    default:
        r = DrawStyledFrame(p, r, s.BorderInner, sides);
        break;
    }
    return r;
}

// These widths must stay equal to the insets DrawPanelFrames makes for each style, or the layout
// and the drawn frame drift apart. The result is for one side and leaves out BorderWidth.
int FrameStyleWidth(TFrameStyleEx style, int bevelWidth)
{
    switch (style) {
    case fsNone:
        return 0;
    case fsFlat:
        return 1;
    case fsStatus:
    case fsPopup:
        return bevelWidth;
    default:
        return 2;
    }
}

int DrawCaptionText(QPainter &p, const QString &text, const QRect &r, int flags)
{
    QRect bounds;
    p.drawText(r, flags, text, &bounds);
    // The height is that of the text as laid out, not of r, so wrapped text can answer more than r
    // holds.
    return bounds.height();
}

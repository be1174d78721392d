#pragma once
// Frame routines of the framed panels. A rectangle here has exclusive right
// and bottom edges; every routine that draws a frame answers the rectangle
// left inside it, so frames stack by chaining the results.
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

enum TFrameStyleEx {
    fsNone,
    fsFlat,
    fsGroove,
    fsBump,
    fsLowered,
    fsButtonDown,
    fsRaised,
    fsButtonUp,
    fsStatus,
    fsPopup,
    fsFlatBold,
    fsFlatRounded
};

enum TSide { sdLeft, sdTop, sdRight, sdBottom };
// Bit 1 left, 2 top, 4 right, 8 bottom.
using TSides = unsigned;
inline constexpr TSides SideBit(TSide s)
{
    return 1u << unsigned(s);
}
inline constexpr TSides sdAllSides = 15;
inline constexpr bool HasSide(TSides sides, TSide s)
{
    return (sides & SideBit(s)) != 0;
}

enum TAlignmentVertical { avTop, avCenter, avBottom };
enum TGradientDirection {
    gdDiagonalUp,
    gdDiagonalDown,
    gdHorizontalEnd,
    gdHorizontalCenter,
    gdHorizontalBox,
    gdVerticalEnd,
    gdVerticalCenter,
    gdVerticalBox,
    gdSquareBox,
    gdBigSquareBox
};
enum TRzGradientColorStyle { gcsSystem, gcsMSOffice, gcsCustom };
enum TRzGroupBarGradientPath { gpTopToBottom, gpBottomToTop };

struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static TRect FromQRect(const QRect &r)
    {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    bool operator==(const TRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The rectangle moved in by n on each side in sides.
TRect InsetSides(const TRect &r, int n, TSides sides);

// An invalid QColor stands for "no colour": that line is not drawn.
TRect DrawEdgeLines(QPainter &p, const TRect &r, const QColor &first, const QColor &second, TSides sides);
TRect DrawEdgeBands(QPainter &p, const TRect &r, const QColor &first, const QColor &second, int width,
                    TSides sides);
TRect DrawThreeDFrame(QPainter &p, const TRect &r, bool lowered, TSides sides);
TRect DrawPushFrame(QPainter &p, const TRect &r, bool down, TSides sides);
// The flat styles draw nothing here (only DrawPanelFrames knows their colour).
TRect DrawStyledFrame(QPainter &p, const TRect &r, TFrameStyleEx style, TSides sides);
TRect DrawStyledFrameAll(QPainter &p, const TRect &r, TFrameStyleEx style);
TRect DrawRoundedFlatFrame(QPainter &p, const TRect &r, const QColor &color, TSides sides);

struct TPanelFrameSpec {
    TFrameStyleEx BorderOuter = fsNone;
    TFrameStyleEx BorderInner = fsNone;
    int BorderWidth = 0;
    TSides BorderSides = sdAllSides;
    int BevelWidth = 1;
    QColor BorderColor, BorderHighlight, BorderShadow, FlatColor;
    int FlatColorAdjustment = 30;
    QColor Color, ParentColor;
    bool Transparent = false;
};
TRect DrawPanelFrames(QPainter &p, const TRect &r, const TPanelFrameSpec &spec);

// Width a style takes from the layout (BevelWidth for the status and popup bands).
int FrameStyleWidth(TFrameStyleEx style, int bevelWidth);

// Draws text in r with Qt alignment and text flags; answers the text height.
int DrawCaptionText(QPainter &p, const QString &text, const QRect &r, int flags);

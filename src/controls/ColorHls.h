#pragma once
// Hue, lightness and saturation on a 0-240 scale, and the colour shifts built
// on them. The panels' flat frames and the owner-drawn menus share these, so
// they keep the same arithmetic (including the 239 divisor of the hue on the
// way back, which the stored colours were chosen with).
#include <QColor>

struct THls {
    int H = 0; // 0..240
    int L = 0; // 0..240
    int S = 0; // 0..240
};

THls RgbToHls(const QColor &color);
// Lightness and saturation above 240 are allowed: the channels are capped at 1.
QColor HlsToRgb(int hue, int saturation, int lightness);

// Lightness lowered (at least 0) or raised (at most 255) by amount.
QColor DarkenColor(const QColor &color, quint8 amount);
QColor LightenColor(const QColor &color, quint8 amount);
// Negative darkens by the magnitude, positive lightens, 0 answers the colour
// itself; the magnitude counts modulo 256 (300 lightens by 44).
QColor ShiftLightness(const QColor &color, int adjustment);

// The menu painter's names for the same routines (note the argument order).
inline THls ColorToHLS(const QColor &color)
{
    return RgbToHls(color);
}
inline QColor HLSToColor(int hue, int lightness, int saturation)
{
    return HlsToRgb(hue, saturation, lightness);
}

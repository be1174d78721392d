/*
 * Converts colours to hue, lightness and saturation and back, and shifts a colour by converting
 * it, moving L alone and converting back. Both directions round to whole numbers, so a round trip
 * can alter a colour slightly.
 */
#include "controls/ColorHls.h"

#include <algorithm>
#include <cmath>

namespace
{

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

THls RgbToHls(const QColor &color)
{
    const QColor c = color.toRgb();
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    // Greys skip this block, which would divide by zero, and keep hue and saturation 0.
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        h /= 6;
        // Reds with more blue than green come out negative and wrap: (255, 0, 128) gives about
        // -0.084, then 0.916, hue 220.
        if (h < 0)
            h += 1;
    }
    return THls{RoundEven(h * 240), RoundEven(l * 240), RoundEven(s * 240)};
}

// k picks the sixth of the colour circle and v the way through it. Pure green is H 80, S 240, L
// 120; 80 / 239 * 6 is 2.008, so k is 2, and the result is (0, 255, 2).
QColor HlsToRgb(int hue, int saturation, int lightness)
{
    const double h = hue / 239.0, s = saturation / 240.0, l = lightness / 240.0;
    const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    if (m2 <= 0)
        return QColor(0, 0, 0);
    const double m1 = 2 * l - m2;
    const double h6 = h * 6;
    const int k = int(h6);
    const double v = (m2 - m1) * (h6 - k);
    double rgb[3] = {0, 0, 0};
    switch (k) {
    case 0:
        rgb[0] = m2, rgb[1] = m1 + v, rgb[2] = m1;
        break;
    case 1:
        rgb[0] = m2 - v, rgb[1] = m2, rgb[2] = m1;
        break;
    case 2:
        rgb[0] = m1, rgb[1] = m2, rgb[2] = m1 + v;
        break;
    case 3:
        rgb[0] = m1, rgb[1] = m2 - v, rgb[2] = m2;
        break;
    case 4:
        rgb[0] = m1 + v, rgb[1] = m1, rgb[2] = m2;
        break;
    case 5:
        rgb[0] = m2, rgb[1] = m1, rgb[2] = m2 - v;
        break;
    default:
        break;
    }
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(RoundEven(std::min(rgb[i], 1.0) * 255), 0, 255);
    return QColor(out[0], out[1], out[2]);
}

QColor DarkenColor(const QColor &color, quint8 amount)
{
    const THls t = RgbToHls(color);
    return HlsToRgb(t.H, t.S, std::max(t.L - int(amount), 0));
}

QColor LightenColor(const QColor &color, quint8 amount)
{
    const THls t = RgbToHls(color);
    // L may pass 240 here; HlsToRgb caps the channels, which gives white.
    return HlsToRgb(t.H, t.S, std::min(t.L + int(amount), 255));
}

QColor ShiftLightness(const QColor &color, int adjustment)
{
    // A shift of 256 counts as 0 but still makes the round trip, unlike an adjustment of 0.
    if (adjustment < 0)
        return DarkenColor(color, quint8(unsigned(-adjustment) & 0xFF));
    if (adjustment > 0)
        return LightenColor(color, quint8(unsigned(adjustment) & 0xFF));
    return color;
}

/*
 * Checks, with exact integer results, how colours convert between RGB and hue, lightness and
 * saturation, and how they are lightened, darkened or shifted.
 */
#include "controls/ColorHls.h"

#include <gtest/gtest.h>

TEST(ColorHls, RgbToHlsOfKnownColours)
{
    // Red, green and blue lie at hues 0, 80 and 160, so a full circle is 240 steps. Pure colours
    // have lightness 120, half of white's 240.
    struct Case {
        QColor color;
        int h, l, s;
    } cases[] = {
        {QColor(128, 128, 128), 0, 120, 0}, // a grey: no hue, no saturation
        {QColor(255, 0, 0), 0, 120, 240},   {QColor(0, 255, 0), 80, 120, 240},
        {QColor(0, 0, 255), 160, 120, 240}, {QColor(255, 255, 255), 0, 240, 0},
        {QColor(0, 0, 0), 0, 0, 0},
    };
    for (const Case &c : cases) {
        const THls t = RgbToHls(c.color);
        EXPECT_EQ(t.H, c.h) << c.color.name().toStdString();
        EXPECT_EQ(t.L, c.l) << c.color.name().toStdString();
        EXPECT_EQ(t.S, c.s) << c.color.name().toStdString();
    }
}

TEST(ColorHls, GreenRoundTripKeepsTheHueDivisorQuirk)
{
    const THls t = RgbToHls(QColor(0, 255, 0));
    // Saturation goes before lightness here, unlike the h, l, s order of Case above.
    const QColor back = HlsToRgb(t.H, t.S, t.L);
    EXPECT_EQ(back, QColor(0, 255, 2)); // hue / 239 leaves 2 in the blue channel
}

TEST(ColorHls, LightenAndDarkenReachWhiteAndBlack)
{
    for (const QColor &c : {QColor(10, 20, 30), QColor(200, 100, 50), QColor(0, 255, 0)}) {
        EXPECT_EQ(LightenColor(c, 240), QColor(255, 255, 255));
        EXPECT_EQ(DarkenColor(c, 240), QColor(0, 0, 0));
    }
}

TEST(ColorHls, ShiftLightnessCountsTheMagnitudeModulo256)
{
    const QColor c(100, 120, 140);
    EXPECT_EQ(ShiftLightness(c, 0), c);
    // 300 modulo 256 is 44.
    EXPECT_EQ(ShiftLightness(c, 300), LightenColor(c, 44));
    EXPECT_EQ(ShiftLightness(c, -20), DarkenColor(c, 20));
    // HLSToColor takes lightness second, HlsToRgb takes it third, so the last two numbers swap.
    EXPECT_EQ(HLSToColor(80, 120, 240), HlsToRgb(80, 240, 120)); // the menu painter's order
}

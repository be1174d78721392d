// The menu look, painted into images and read back pixel by pixel.
#include "shell/menu/MenuPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{
// Paints single menu items into an off-screen image and compares the pixels with the palette that
// TMenuPaintColors::Current gives for the same colour depth. The painting tests fill a
// TMenuItemPaint, mostly through DropDown, and hand it to Paint; Near then absorbs gradient
// rounding, while CountPixels tallies exact matches over an area. The image is larger than the
// item and filled with `under` first, so a pixel the painter leaves alone keeps that colour.
// Colour blending and the gutter width are checked as plain numbers, without painting.
QImage Paint(const TMenuItemPaint &item, bool highColor, QColor under = Qt::magenta)
{
    // QRect::right() is left + width - 1, so a 160 by 22 item at the origin gets a 162 by 24
    // image, with two spare columns and rows past the item.
    QImage img(item.Rect.right() + 3, item.Rect.bottom() + 3, QImage::Format_RGB32);
    img.fill(under);
    QPainter p(&img);
    PaintMenuItem(p, item, highColor);
    return img;
}

TMenuItemPaint DropDown(const QString &caption)
{
    TMenuItemPaint item;
    item.Rect = QRect(0, 0, 160, 22);
    item.Caption = caption;
    return item;
}

// Gradient ends land within a step of their colour.
::testing::AssertionResult Near(const QColor &a, const QColor &b)
{
    // The largest of the three channel differences decides: (255, 255, 255) against (250, 248,
    // 255) gives 7 and passes.
    const int d = qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
    if (d <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name().toStdString() << " vs " << b.name().toStdString();
}

int CountPixels(const QImage &img, const QRect &area, const QColor &c)
{
    int n = 0;
    // right() and bottom() are the last pixels inside a QRect, hence the inclusive bounds; the
    // area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixelColor(x, y) == c ? 1 : 0;
    return n;
}
} // namespace

TEST(MenuColours, BlendWeighsTheFirstColour)
{
    EXPECT_EQ(BlendColors(Qt::white, Qt::black, 255), QColor(Qt::white));
    EXPECT_EQ(BlendColors(Qt::white, Qt::black, 0), QColor(Qt::black));
    // The weight counts out of 255: red is 255 * 77 / 255 = 77 and blue gets the remaining 178.
    EXPECT_EQ(BlendColors(QColor(255, 0, 0), QColor(0, 0, 255), 77), QColor(77, 0, 178));
}

TEST(MenuPainter, SeparatorHasGutterWhiteAreaAndOneGreyLine)
{
    const TMenuPaintColors c = TMenuPaintColors::Current(true);
    // A caption of a single dash is what makes the item a separator.
    const QImage img = Paint(DropDown(QStringLiteral("-")), true);
    EXPECT_TRUE(Near(img.pixelColor(0, 10), c.GutterStart));
    // Column 23 is the last of the 24 px gutter, so the gradient has reached its end colour there.
    EXPECT_TRUE(Near(img.pixelColor(23, 10), c.GutterEnd));
    EXPECT_EQ(img.pixelColor(26, 10), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(40, 1), c.Separator);
    EXPECT_EQ(img.pixelColor(28, 1), QColor(Qt::white)); // the line starts 6 px into the text area
    // Nothing but white and the one line in the text area.
    const QRect area(24, 0, 136, 22);
    // The area holds 136 * 22 = 2992 pixels; one pixel of a third colour makes the sum fall short.
    EXPECT_EQ(CountPixels(img, area, Qt::white) + CountPixels(img, area, c.Separator),
              area.width() * area.height());
}

TEST(MenuPainter, SelectionIsAFramedGradientAndSolidOnFewColours)
{
    const TMenuPaintColors hc = TMenuPaintColors::Current(true);
    TMenuItemPaint item = DropDown(QString());
    item.Selected = true;
    const QImage high = Paint(item, true);
    EXPECT_EQ(high.pixelColor(0, 0), hc.Frame);
    EXPECT_EQ(high.pixelColor(159, 21), hc.Frame);
    // Rows 1 and 20 are the first and last inside the one-pixel frame of a 22 px item, so they
    // show the two ends of the vertical gradient.
    EXPECT_TRUE(Near(high.pixelColor(80, 1), hc.Light));
    EXPECT_TRUE(Near(high.pixelColor(80, 20), hc.Blend));

    const TMenuPaintColors lc = TMenuPaintColors::Current(false);
    const QImage low = Paint(item, false);
    // Compared exactly, without Near: with few colours both rows must hold the same flat fill.
    EXPECT_EQ(low.pixelColor(80, 1), lc.Blend);
    EXPECT_EQ(low.pixelColor(80, 20), lc.Blend);
    item.Selected = false;
    const QImage lowIdle = Paint(item, false);
    EXPECT_EQ(lowIdle.pixelColor(0, 10), lc.GutterEnd);
    EXPECT_EQ(lowIdle.pixelColor(23, 10), lc.GutterEnd);
}

TEST(MenuPainter, DisabledSelectedItemKeepsTheNormalLook)
{
    TMenuItemPaint item = DropDown(QString());
    item.Selected = true;
    // The disabled state has to win over the selection, so neither frame nor highlight may appear.
    item.Enabled = false;
    const QImage img = Paint(item, true);
    EXPECT_EQ(img.pixelColor(80, 10), QColor(Qt::white));
    EXPECT_TRUE(Near(img.pixelColor(0, 10), TMenuPaintColors::Current(true).GutterStart));
}

TEST(MenuPainter, BarEntryFramedOnePixelInsideWhenHot)
{
    const TMenuPaintColors c = TMenuPaintColors::Current(true);
    TMenuItemPaint item;
    item.Rect = QRect(0, 0, 60, 20);
    item.BarItem = true;
    const QImage idle = Paint(item, true);
    // All 1200 pixels are white, which also proves that a bar entry has no gutter.
    EXPECT_EQ(CountPixels(idle, item.Rect, Qt::white), 60 * 20);
    item.Selected = true;
    const QImage hot = Paint(item, true);
    EXPECT_EQ(hot.pixelColor(0, 0), QColor(Qt::magenta)); // outside the box: untouched
    EXPECT_EQ(hot.pixelColor(1, 1), c.Frame);
    // Columns run 0 to 59 and rows 0 to 19, so a box one pixel inside ends at (58, 18).
    EXPECT_EQ(hot.pixelColor(58, 18), c.Frame);
    EXPECT_TRUE(Near(hot.pixelColor(30, 2), c.Light));
}

TEST(MenuPainter, CheckedItemsShowTickOrDotAndNoneBehindAnImage)
{
    const TMenuPaintColors c = TMenuPaintColors::Current(true);
    // Columns 2 to 20 and rows 2 to 19: inside the gutter but clear of the box frame, which starts
    // at (1, 1).
    const QRect gutter(2, 2, 19, 18);
    // With no caption, pixels in the text colour can come only from the glyph.
    TMenuItemPaint item = DropDown(QString());
    item.Checked = true;
    const int tick = CountPixels(Paint(item, true), gutter, c.Text);
    item.Radio = true;
    const int dot = CountPixels(Paint(item, true), gutter, c.Text);
    EXPECT_GT(tick, 15);
    EXPECT_GT(dot, 10);
    // Different pixel counts are taken as proof that tick and dot are different shapes.
    EXPECT_NE(tick, dot);
    // With an image: the framed box, no glyph.
    item.Radio = false;
    QPixmap pm(16, 16);
    // A transparent image covers nothing, so the fill of the box can be read at (10, 10) below.
    pm.fill(Qt::transparent);
    item.Icon = QIcon(pm);
    const QImage boxed = Paint(item, true);
    EXPECT_EQ(CountPixels(boxed, gutter, c.Text), 0);
    EXPECT_EQ(boxed.pixelColor(1, 1), c.Frame);
    EXPECT_EQ(boxed.pixelColor(10, 10), c.Light);
}

TEST(MenuPainter, GutterNarrowsWhenTheScreenIsBelowTheDesign)
{
    // Not a straight proportion, which would give 24 * 96 / 120 = 19.2; a larger first value, as
    // in the last case, does not widen the gutter beyond 24.
    EXPECT_EQ(MenuGutterWidth(96, 120), 16);
    EXPECT_EQ(MenuGutterWidth(120, 120), 24);
    EXPECT_EQ(MenuGutterWidth(144, 96), 24);
}

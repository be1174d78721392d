/*
 * Checks the functions that draw lines, bands and styled frames along the edges of a rectangle,
 * and a panel that takes the same frame styles. Each drawing function returns the rectangle left
 * inside the frame, so the tests compare that result as well as single pixels on a small white
 * image. The panel is rendered with grab() to compare colours and caption positions, and its
 * margins and the enabled state of its children are checked without drawing.
 */
#include "controls/FrameDrawing.h"
#include "controls/ColorHls.h"
#include "controls/CustomPanel.h"
#include "controls/SystemColors.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{
// The white fill makes an untouched pixel easy to tell from a drawn one.
QImage Canvas(int w = 20, int h = 20)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
} // namespace

TEST(FrameDrawing, EdgeLinesWithoutColoursStillMoveIn)
{
    QImage img = Canvas();
    QPainter p(&img);
    const TRect r{2, 2, 12, 12};
    // An invalid QColor draws nothing, yet each side asked for still moves in by one pixel.
    EXPECT_EQ(DrawEdgeLines(p, r, QColor(), QColor(), sdAllSides), (TRect{3, 3, 11, 11}));
    // Only the left edge, 2 to 3, and the bottom edge, 12 to 11, move.
    EXPECT_EQ(DrawEdgeLines(p, r, QColor(), QColor(), SideBit(sdLeft) | SideBit(sdBottom)),
              (TRect{3, 2, 12, 11}));
    // Painting is ended before the pixels are read, so the image is complete by then.
    p.end();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white));
}

TEST(FrameDrawing, EdgeLinesExcludeTheirEndPoints)
{
    QImage img = Canvas();
    QPainter p(&img);
    // The first colour shows at the top left corner, the second on the right and bottom sides.
    // With right and bottom at 12, the last drawn column and row are 11.
    DrawEdgeLines(p, TRect{2, 2, 12, 12}, Qt::red, Qt::blue, sdAllSides);
    p.end();
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(11, 5), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(5, 11), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(12, 5), QColor(Qt::white)); // right is exclusive
    EXPECT_EQ(img.pixelColor(5, 12), QColor(Qt::white));
}

TEST(FrameDrawing, BandsOfWidthZeroChangeNothing)
{
    QImage img = Canvas();
    QPainter p(&img);
    const TRect r{1, 1, 10, 10};
    EXPECT_EQ(DrawEdgeBands(p, r, Qt::red, Qt::red, 0, sdAllSides), r);
    // Three pixels on each side turn 1 into 4 and 10 into 7.
    EXPECT_EQ(DrawEdgeBands(p, r, Qt::red, Qt::red, 3, sdAllSides), (TRect{4, 4, 7, 7}));
}

TEST(FrameDrawing, StyledFramesAnswerTheirInnerRectangle)
{
    // The inset applies to all four sides: fsStatus with 1 leaves {1, 1, 19, 19} of the 20 by 20
    // square.
    struct Case {
        TFrameStyleEx style;
        int inset;
    } cases[] = {{fsNone, 0},       {fsGroove, 2},   {fsBump, 2},   {fsLowered, 2}, {fsRaised, 2},
                 {fsButtonDown, 2}, {fsButtonUp, 2}, {fsStatus, 1}, {fsPopup, 1}};
    for (const Case &c : cases) {
        QImage img = Canvas();
        QPainter p(&img);
        const TRect in = DrawStyledFrameAll(p, TRect{0, 0, 20, 20}, c.style);
        EXPECT_EQ(in, (TRect{c.inset, c.inset, 20 - c.inset, 20 - c.inset})) << int(c.style);
    }
    // The second argument sets the width for fsStatus, while fsFlatRounded stays at 2 whatever is
    // passed.
    EXPECT_EQ(FrameStyleWidth(fsStatus, 3), 3);
    EXPECT_EQ(FrameStyleWidth(fsFlatRounded, 3), 2);
}

TEST(FrameDrawing, RoundedFlatPanelFillsIntoTheFrameAndColoursCorners)
{
    TQCustomPanel panel;
    panel.resize(30, 20);
    panel.SetBorderOuter(fsFlatRounded);
    panel.SetFillStyle(0);
    panel.SetColor(QColor(10, 200, 10));
    const QImage img = panel.grab().toImage();
    // Worked out from the panel's own flat colour and adjustment, so the test does not depend on
    // their actual values.
    const QColor flat = ShiftLightness(panel.FlatColor(), panel.FlatColorAdjustment());
    // The fill widens one pixel into the two-pixel frame; its corners take the flat colour.
    EXPECT_EQ(img.pixelColor(5, 1), QColor(10, 200, 10));
    EXPECT_EQ(img.pixelColor(1, 1), flat);
    EXPECT_EQ(img.pixelColor(28, 18), flat);
    EXPECT_EQ(img.pixelColor(10, 0), flat);
}

TEST(CustomPanel, EnablingRestoresTheChildrenStates)
{
    TQCustomPanel panel;
    auto *a = new QLabel(QStringLiteral("A"), &panel);
    auto *b = new QLabel(QStringLiteral("B"), &panel);
    // Disabled by itself before the panel is, so enabling the panel again must not switch it on.
    a->setEnabled(false);
    panel.setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    auto *c = new QLabel(QStringLiteral("C"), &panel); // added while disabled
    panel.setEnabled(true);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(c->isEnabled());
}

TEST(CustomPanel, ContentsFollowTheFrames)
{
    TQCustomPanel panel;
    panel.resize(100, 50);
    panel.SetBorderOuter(fsRaised);
    panel.SetBorderInner(fsStatus);
    panel.SetBorderWidth(3);
    panel.SetBorderSides(SideBit(sdLeft) | SideBit(sdTop));
    // QMargins lists left, top, right and bottom, so the expected margins are 6, 6, 3 and 3.
    const QMargins m = panel.contentsMargins();
    // Border band on all sides; the frames only on the left and top.
    EXPECT_EQ(m, QMargins(3 + 2 + 1, 3 + 2 + 1, 3, 3));
}

TEST(CustomPanel, BottomCaptionInAShortRectangleKeepsItsTop)
{
    TQCustomPanel panel;
    panel.resize(200, 8); // lower than a line of text
    panel.SetBorderOuter(fsNone);
    panel.SetFillStyle(0);
    panel.SetColor(Qt::white);
    panel.SetCaption(QStringLiteral("Hg 标题"));
    panel.SetAlignmentVertical(avTop);
    const QImage top = panel.grab().toImage();
    // Text taller than the 8 pixels would start above the panel if its bottom were aligned. Equal
    // images show that it starts at the top instead.
    panel.SetAlignmentVertical(avBottom);
    const QImage bottom = panel.grab().toImage();
    EXPECT_EQ(top, bottom);
    panel.resize(200, 60);
    // Taken while the caption is still aligned to the bottom; the alignment changes only after
    // this.
    const QImage tall = panel.grab().toImage();
    panel.SetAlignmentVertical(avTop);
    EXPECT_NE(panel.grab().toImage(), tall); // with room, the two differ
}

// Design-to-screen scaling and the slanted caption with depth.
#include "shell/mainwindow/DPIScaling.h"
#include "shell/mainwindow/TextEffect.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

// Checks the arithmetic behind design-to-screen scaling and behind the slanted, layered caption,
// then renders one caption widget. The scaling results and the margin, transform and layer colours
// are compared as numbers, without a widget. The last test adds texts to a TBGRATextEffect, takes
// its picture, requires that the caption area is not blank and clears the texts again.
TEST(DPIScaling, ScalesFromTheFormsDesign)
{
    // The value is multiplied by the last argument and divided by the third: 120 * 144 / 96 = 180.
    EXPECT_EQ(TDPIScaling::ScaleValue(120, 96, 96, 144), 180);
    EXPECT_EQ(TDPIScaling::ScaleValue(120, 96, 0, 144), 180); // no form: against 96
    // A design made at 120 shrinks on a 96 screen: 120 * 96 / 120 = 96.
    EXPECT_EQ(TDPIScaling::ScaleValue(120, 96, 120, 96), 96);
    EXPECT_EQ(TDPIScaling::ScaleValue(120, 96, 96, 96), 120); // the program: factor 1
}

TEST(DPIScaling, RoundsHalfToEven)
{
    // Equal values give factor 1, so only the rounding of Scale is left to see.
    const TDPIScaling s(96, 96);
    const struct {
        double in;
        int out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {2.6, 3}};
    // Ties go to the even neighbour, 2.5 to 2 but 3.5 to 4; other fractions go to the nearest
    // integer.
    for (const auto &c : cases)
        EXPECT_EQ(s.Scale(c.in), c.out) << c.in;
}

TEST(TextEffect, GeometryOfSlantAndDepth)
{
    EXPECT_EQ(TBGRATextEffect::Margin(40, 0), 0);
    // The sign of the slant does not matter for the margin, which is 7 either way.
    EXPECT_EQ(TBGRATextEffect::Margin(40, -10), 7);
    EXPECT_EQ(TBGRATextEffect::Margin(40, 10), 7);
    // Unslanted: a pure move; slanted either way leans to opposite sides.
    EXPECT_EQ(TBGRATextEffect::ItemTransform(10, 40, 0, 0).map(QPointF(5, 5)), QPointF(15, 45));
    // The point starts at x = 0, so the resulting x comes from the slant alone.
    const double left = TBGRATextEffect::ItemTransform(0, 0, -10, 0).map(QPointF(0, 30)).x();
    const double right = TBGRATextEffect::ItemTransform(0, 0, 10, 0).map(QPointF(0, 30)).x();
    EXPECT_LT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_NEAR(left, -right, 1e-9);
    // Layers 5..1: alphas 50..170, shading from the depth colour toward the face.
    QList<int> alphas;
    for (int i = 5; i >= 1; --i)
        alphas << TBGRATextEffect::LayerColor(i, 5, QColor(128, 180, 255), QColor(0, 80, 255)).alpha();
    // Each layer nearer the face is 30 more opaque: layer 5 has 50 and layer 1 has 50 + 4 * 30 =
    // 170.
    EXPECT_EQ(alphas, (QList<int>{50, 80, 110, 140, 170}));
    EXPECT_EQ(TBGRATextEffect::LayerColor(5, 5, QColor(128, 180, 255), QColor(0, 80, 255)).rgb(),
              QColor(128, 180, 255).rgb());
    // Layer 1 of 5 keeps one fifth of the depth colour: 255 / 5 = 51 over a black face.
    EXPECT_EQ(TBGRATextEffect::LayerColor(1, 5, QColor(255, 0, 0), QColor(0, 0, 0)).red(), 51);
}

TEST(TextEffect, WelcomeCaptionPicture)
{
    TBGRATextEffect effect;
    effect.resize(500, 100);
    effect.AddText(QStringLiteral("欢迎使用Lumetra排课"), QPoint(10, 10), 42, 0, QColor(128, 180, 255),
                   QColor(0, 80, 255), 2, QStringLiteral("微软雅黑"));
    effect.AddText(QStringLiteral("V 1.4"), QPoint(360, 55), 24, -10, QColor(255, 0, 0), Qt::black, 1,
                   QStringLiteral("微软雅黑"));
    effect.AddText(QString(), QPoint(-20, 0), 12, 0, Qt::red, Qt::black, 0,
                   QStringLiteral("微软雅黑")); // skipped
    effect.show();
    const QImage img = Screenshot::save(&effect, QStringLiteral("text_effect"));
    EXPECT_TRUE(Screenshot::notBlank(img, QRect(10, 10, 200, 50)));
    // Read after the picture was taken, so that only the redraw caused by ClearTexts is counted.
    const int before = effect.Redraws();
    effect.ClearTexts();
    EXPECT_EQ(effect.Redraws(), before + 1);
    EXPECT_TRUE(effect.TextItems.isEmpty());
}

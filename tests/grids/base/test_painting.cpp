// Header-cell painting, the hint window and the period-type captions.
#include "grids/base/GridPainting.h"
#include "grids/base/HintPopup.h"
#include "grids/base/TimeTypes.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{
// Differs from every colour that the gradient and the frame paint, so a pixel that still has it
// was not touched.
const QColor kGrey(0x80, 0x80, 0x80);

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kGrey);
    return img;
}
} // namespace

TEST(GridPainting, BlendColors)
{
    // Each channel moves by its share of the distance: 7 percent from white to black is 255 -
    // 17.85 = 237.15, which gives 0xED.
    struct Case {
        QColor from, to;
        int percent;
        QColor expected;
    } cases[] = {
        {Qt::white, Qt::black, 7, QColor(0xED, 0xED, 0xED)},
        {Qt::black, Qt::white, 50, QColor(128, 128, 128)}, // 127.5 rounds up
        {QColor(10, 20, 30), QColor(110, 220, 0), 0, QColor(10, 20, 30)},
        {QColor(10, 20, 30), QColor(110, 220, 0), 100, QColor(110, 220, 0)},
        {QColor(10, 20, 30), QColor(110, 220, 0), 25, QColor(35, 70, 23)}, // 22.5 rounds up
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridPainting::BlendColors(c.from, c.to, c.percent), c.expected) << c.percent;
}

TEST(GridPainting, GradientRunsFromWhiteToEDOneLinePerRow)
{
    struct Case {
        QRect rect;
        // The fall of 18, from 255 towards 0xED (237), is divided by the number of rows, not by
        // the steps between them. The last row therefore stops short of 237: ten rows step by 1.8
        // and end at 239.
        int firstValue, lastValue; // of the first and last painted row; -1: nothing painted
    } cases[] = {
        {QRect(2, 3, 10, 0), -1, -1},   {QRect(2, 3, 10, -4), -1, -1},
        {QRect(2, 3, 10, 1), 255, 255}, {QRect(2, 3, 10, 10), 255, 239}, // 255 - 9 * 1.8 = 238.8
        {QRect(0, 0, 4, 18), 255, 238},                                  // 255 - 17 * 1.0
    };
    for (const Case &c : cases) {
        QImage img = canvas(20, 24);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&img);
            DrawGradientBackground(p, c.rect);
        }
        if (c.firstValue < 0) {
            // An empty or negative height must leave the whole canvas as it was, so every pixel is
            // checked.
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ASSERT_EQ(img.pixelColor(x, y), kGrey) << x << "," << y;
            continue;
        }
        const QRect r = c.rect;
        EXPECT_EQ(img.pixelColor(r.left(), r.top()), QColor(c.firstValue, c.firstValue, c.firstValue));
        EXPECT_EQ(img.pixelColor(r.right(), r.bottom()), QColor(c.lastValue, c.lastValue, c.lastValue));
        for (int y = r.top(); y <= r.bottom(); ++y)
            EXPECT_EQ(img.pixelColor(r.left(), y), img.pixelColor(r.right(), y)) << y; // whole lines
        // One pixel to the right and one below must still be canvas, so each painted rectangle has
        // to leave that margin within the 20 by 24 image.
        EXPECT_EQ(img.pixelColor(r.right() + 1, r.top()), kGrey);
        EXPECT_EQ(img.pixelColor(r.left(), r.bottom() + 1), kGrey);
    }
}

TEST(GridPainting, RaisedFrame)
{
    QImage img = canvas(20, 16);
    const QRect r(2, 3, 10, 8);
    {
        QPainter p(&img);
        DrawRaisedFrame(p, r);
    }
    const QColor light(Qt::white), dark(0xD0, 0xD0, 0xD0);
    // The left and top edges are light, the right and bottom edges dark. The top-right and
    // bottom-left corners belong to both and come out dark, so the dark lines win there. The
    // centre stays grey because the frame fills nothing.
    struct Case {
        QPoint at;
        QColor expected;
    } cases[] = {
        {r.topLeft(), light},
        {{r.left(), r.center().y()}, light},
        {{r.center().x(), r.top()}, light},
        {{r.right(), r.center().y()}, dark},
        {{r.center().x(), r.bottom()}, dark},
        {r.bottomRight(), dark},
        {r.topRight(), dark},
        {r.bottomLeft(), dark},
        {r.center(), kGrey},
        {{r.right() + 1, r.top()}, kGrey},
    };
    for (const Case &c : cases)
        EXPECT_EQ(img.pixelColor(c.at), c.expected) << c.at.x() << "," << c.at.y();
}

TEST(HintPopup, YellowOverTheCellAndHidesItself)
{
    THintPopup hint;
    // Short, so that the test can wait for the hint to hide by itself; the wait below allows up to
    // two seconds for it.
    hint.HideDelayMs = 60;
    const QRect cell(300, 200, 80, 30);
    hint.ShowHint(QString::fromUtf8("不能移到这里，操作被取消"), cell);
    ASSERT_TRUE(hint.isVisible());
    EXPECT_TRUE(hint.windowFlags() & Qt::FramelessWindowHint);
    // The mask cuts out the type bits for an exact comparison. Qt::Tool shares bits with Popup and
    // Dialog, so a plain & would be non-zero for those too.
    EXPECT_EQ(hint.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(hint.font().pointSize(), 12);
    EXPECT_EQ(hint.palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(hint.x(), cell.left());
    // The height depends on the text and font, so the check is that the hint's lower edge meets
    // the top of the cell.
    EXPECT_EQ(hint.y() + hint.height(), cell.top());
    EXPECT_EQ(hint.grab().toImage().pixelColor(1, 1), QColor(0xFF, 0xFF, 0x00));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }, 2000));

    // A second hint restarts the delay; HideHint hides at once.
    hint.HideDelayMs = 5000;
    hint.ShowHint(QStringLiteral("a"), cell);
    hint.ShowHint(QStringLiteral("b"), QRect(10, 100, 20, 20));
    EXPECT_EQ(hint.text(), QStringLiteral("b"));
    EXPECT_EQ(hint.y() + hint.height(), 100);
    // Longer than the first delay of 60 ms, so a hint still running on the old delay would be gone
    // by now.
    QTest::qWait(100);
    EXPECT_TRUE(hint.isVisible());
    hint.HideHint();
    EXPECT_FALSE(hint.isVisible());

    // A rectangle inside a widget is placed in screen coordinates.
    QWidget host;
    host.setGeometry(150, 120, 200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // This overload takes the rectangle in the widget's own coordinates, so the expected place is
    // found by mapping its top-left corner to the screen.
    hint.ShowHint(QStringLiteral("c"), &host, QRect(20, 40, 30, 20));
    const QPoint cellTop = host.mapToGlobal(QPoint(20, 40));
    EXPECT_EQ(hint.pos(), QPoint(cellTop.x(), cellTop.y() - hint.height()));
}

// Whatever cell it comes from, the hint lies inside the screen: moved in
// from the right and left edges, below the cell when there is no room above.
TEST(HintPopup, StaysInsideTheScreen)
{
    const QRect screen(0, 0, 1366, 768);
    const QSize size(385, 30);
    // The plain place is the cell's left edge, with the hint's 30 pixels above its top. On the
    // right, x is held to 1366 - 385 = 981. For the cell at y 10 the top would be -20, so the hint
    // goes below it, at 10 + 30 = 40.
    const struct {
        QRect cell;
        QPoint at;
    } cases[] = {
        {QRect(300, 200, 80, 30), QPoint(300, 170)},   // room above: the plain place
        {QRect(1153, 400, 200, 40), QPoint(981, 370)}, // last column: in from the right
        {QRect(-40, 400, 200, 40), QPoint(0, 370)},    // off the left edge
        {QRect(500, 10, 100, 30), QPoint(500, 40)},    // top row: below the cell
        {QRect(1300, 750, 60, 40), QPoint(981, 720)},  // bottom right corner
    };
    for (const auto &c : cases) {
        // The placement needs just sizes and rectangles, so it is checked against a made-up screen
        // and does not depend on the real one.
        const QPoint at = THintPopup::PlaceOnScreen(size, c.cell, screen);
        EXPECT_EQ(at, c.at) << c.cell.x() << "," << c.cell.y();
        EXPECT_TRUE(screen.contains(QRect(at, size)));
    }
    // A text wider than the screen breaks into lines there.
    THintPopup hint;
    hint.ShowHint(QString(200, QChar(0x7981)), QRect(1200, 400, 100, 30));
    // The real screen of the machine running the test, so the check holds for any resolution.
    const QRect area = hint.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(hint.frameGeometry()))
        << hint.frameGeometry().x() << "+" << hint.frameGeometry().width() << " in " << area.width();
}

TEST(TimeTypes, Captions)
{
    const char *expected[] = {"", "早读", "上午", "下午", "晚上", "晚修", ""};
    // Runs one step past both ends of the captions: 1 to 5 have a text, while -1, 0 and 6 must
    // give an empty string.
    for (int t = -1; t <= 6; ++t) {
        // A negative value must not index the array, so its expected text is made separately.
        const QString want = t < 0 ? QString() : QString::fromUtf8(expected[t]);
        EXPECT_EQ(GetTimeTypeCaption(t), want) << t;
        EXPECT_EQ(GetTimeTypeName(t), want) << t;
    }
}

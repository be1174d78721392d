/*
 * Builds small report pages by hand, passes them to RenderReportPage and judges the returned image
 * by its pixels. Item rectangles are in report units, and one unit is one pixel at 96 dpi, so a
 * test at another resolution multiplies its coordinates by dpi / 96. SamplePage feeds the
 * resolution and screenshot tests, while the clipping and image tests build pages that isolate one
 * behaviour. DarkPixels turns "something was drawn here" into a count that does not depend on
 * exact glyph shapes.
 */
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPainter.h"

#include "support/Screenshot.h"

#include <QBuffer>
#include <QLabel>

#include <gtest/gtest.h>

namespace
{
// The line at 120 units is the lowest item: the text box ends at 50 and the diagonal at 70. The
// resolution test relies on the page being empty below it, so an item added further down would
// break that check.
TReportPage SamplePage()
{
    TReportPage page;
    page.WidthMm = 100;
    page.HeightMm = 50;
    page.Width = 100 * kReportUnitsPerMm;
    page.Height = 50 * kReportUnitsPerMm;
    TReportItem text;
    text.Rect = QRectF(10, 10, 150, 40);
    text.Text = QStringLiteral("初一(1)班 课程表");
    text.Family = QString::fromUtf8(kReportFallbackFamily);
    text.FontSize = 14;
    text.FrameSides = fsAll;
    page.Items.append(text);
    TReportItem diagonal;
    diagonal.ItemKind = TReportItemKind::Diagonal;
    diagonal.Rect = QRectF(200, 10, 120, 60);
    diagonal.Text = QStringLiteral("星期;课程;节次");
    diagonal.Family = text.Family;
    diagonal.FontSize = 8;
    diagonal.FrameSides = fsAll;
    page.Items.append(diagonal);
    TReportItem line;
    line.ItemKind = TReportItemKind::Line;
    line.Rect = QRectF(10, 120, 300, 0);
    line.LineWidth = 2;
    page.Items.append(line);
    return page;
}

// QRect's bottom() and right() are inclusive, hence the <= in both loops. The area must lie inside
// the image, since QImage::pixel has no valid result outside it.
int DarkPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}
} // namespace

TEST(ReportPainter, RendersAtTheAskedResolution)
{
    const TReportPage page = SamplePage();
    for (double dpi : {96.0, 150.0, 300.0}) {
        const QImage img = RenderReportPage(page, dpi);
        // 100 mm at 96 dpi is 377.95 pixels; the tolerance of one pixel accepts rounding either
        // way.
        EXPECT_NEAR(img.width(), 100 / 25.4 * dpi, 1.0) << dpi;
        EXPECT_NEAR(img.height(), 50 / 25.4 * dpi, 1.0) << dpi;
        EXPECT_TRUE(Screenshot::notBlank(img)) << dpi;
        // The line lies 120 units from the top at every resolution.
        const int y = qRound(120 * dpi / 96);
        // The strip is three pixels high because scaling can put the line between two rows: at 150
        // dpi 120 units become 187.5 pixels.
        EXPECT_GT(DarkPixels(img, QRect(qRound(20 * dpi / 96), y - 1, qRound(200 * dpi / 96), 3)), 0) << dpi;
        // Nothing is drawn below the line.
        EXPECT_EQ(DarkPixels(img, QRect(0, y + qRound(5 * dpi / 96), img.width(),
                                        img.height() - y - qRound(5 * dpi / 96))),
                  0)
            << dpi;
    }
}

TEST(ReportPainter, ClippedTextStaysInsideItsBox)
{
    TReportPage page;
    page.WidthMm = 60;
    page.HeightMm = 30;
    page.Width = 60 * kReportUnitsPerMm;
    page.Height = 30 * kReportUnitsPerMm;
    TReportItem text;
    text.Rect = QRectF(20, 20, 60, 20);
    // With wrapping off, forty characters run on one line far past the 60 units of the box, so
    // without clipping they would darken pixels to its right.
    text.Text = QString(40, QChar(0x8BED));
    text.Family = QString::fromUtf8(kReportFallbackFamily);
    text.FontSize = 6;
    text.WordWrap = false;
    text.Clipped = true;
    page.Items.append(text);
    const QImage img = RenderReportPage(page, 96);
    EXPECT_GT(DarkPixels(img, QRect(20, 20, 60, 20)), 0);
    // The box fills columns 20 to 79. Column 80 is left unchecked as slack for the edge.
    EXPECT_EQ(DarkPixels(img, QRect(81, 0, img.width() - 81, img.height())), 0);
}

TEST(ReportPainter, ScreenshotOfABuiltPage)
{
    const QImage img = RenderReportPage(SamplePage(), 96);
    QLabel label;
    label.setPixmap(QPixmap::fromImage(img));
    label.resize(img.size());
    const QImage shot = Screenshot::save(&label, QStringLiteral("report_page"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
}

TEST(ReportPainter, ImagesFillTheirBoxOrKeepTheirShape)
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into png, so the encoded bytes are there once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    for (bool keep : {true, false}) {
        TReportPage page;
        page.Width = 100;
        page.Height = 100;
        TReportItem item;
        item.ItemKind = TReportItemKind::Image;
        item.Rect = QRectF(0, 0, 100, 100);
        item.Image = png;
        item.KeepAspect = keep;
        page.Items.append(item);
        const QImage img = RenderReportPage(page, 96);
        // Kept shape: 100 x 50 in the middle, white above; stretched: red everywhere.
        EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::red)) << keep;
        // A 20 x 10 picture scaled to 100 x 50 leaves (100 - 50) / 2 = 25 free rows above it, so
        // row 5 tells the two modes apart while the centre is red in both.
        EXPECT_EQ(img.pixelColor(50, 5), keep ? QColor(Qt::white) : QColor(Qt::red)) << keep;
    }
    // Bytes that are no picture draw nothing.
    TReportPage page;
    page.Width = 50;
    page.Height = 50;
    TReportItem broken;
    broken.ItemKind = TReportItemKind::Image;
    broken.Rect = QRectF(0, 0, 50, 50);
    broken.Image = "not a picture";
    page.Items.append(broken);
    EXPECT_FALSE(Screenshot::notBlank(RenderReportPage(page, 96)));
}

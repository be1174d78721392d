// An image export knows each page's pixels before it draws: a page past the
// bound is refused and nothing is written.
#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/output/ReportExport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ReportImageExportBounds, APageTooLargeForAnImageIsRefusedBeforeAnyIsWritten)
{
    const auto sheet = [](double widthMm, double heightMm) {
        TReportPage page;
        page.WidthMm = widthMm;
        page.HeightMm = heightMm;
        page.Width = widthMm * kReportUnitsPerMm;
        page.Height = heightMm * kReportUnitsPerMm;
        return page;
    };
    // A0 at 150 dpi: about 35 million pixels, drawn.
    EXPECT_LE(ReportPagePixels(sheet(841, 1189), 150), kReportMaxImagePixels);
    // 10 m x 10 m, a built document no template could give now: 3.5 billion.
    EXPECT_GT(ReportPagePixels(sheet(10000, 10000), 150), 3000000000LL);
    QTemporaryDir dir;
    const struct {
        const char *what;
        QVector<TReportPage> pages;
        int refused; // 1-based; 0: written
    } cases[] = {
        {"A4", {sheet(210, 297)}, 0},
        {"the second of two", {sheet(210, 297), sheet(10000, 10000)}, 2},
        {"just past the bound", {sheet(1000, 1200)}, 1},
    };
    for (const auto &c : cases) {
        TReportDocument doc;
        doc.Pages = c.pages;
        const QString file = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".png"));
        const TReportExportResult result = ExportReport(doc, TReportExportFormat::Png, file);
        EXPECT_EQ(result.Ok, c.refused == 0) << c.what;
        if (c.refused) {
            EXPECT_EQ(result.Error,
                      QStringLiteral("报表第%1页的图片过大（超过4000万像素），无法导出").arg(c.refused))
                << c.what;
            EXPECT_TRUE(result.Files.isEmpty()) << c.what;
        }
    }
    // Only the A4 page was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("A4.png")});
}

// An image export knows each page's pixels before it draws: a page past the
// bound, all pages past theirs together, or more bytes than the disk has
// free, are refused and nothing is written.
#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/output/ReportExport.h"
#include "reports/output/ReportExportWriters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
TReportPage Sheet(double widthMm, double heightMm)
{
    TReportPage page;
    page.WidthMm = widthMm;
    page.HeightMm = heightMm;
    page.Width = widthMm * kReportUnitsPerMm;
    page.Height = heightMm * kReportUnitsPerMm;
    return page;
}

// Files of the folder, hidden ones too, as one line.
std::string Files(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char('|')).toStdString();
}
} // namespace

TEST(ReportImageExportBounds, APageTooLargeForAnImageIsRefusedBeforeAnyIsWritten)
{
    const auto sheet = Sheet;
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

TEST(ReportImageExportBounds, AllPagesTogetherAreBoundedBeforeAnyIsDrawn)
{
    // Twelve A0 sheets: each within its bound, 419 million pixels together.
    TReportDocument doc;
    doc.Pages = QVector<TReportPage>(12, Sheet(841, 1189));
    ASSERT_LE(ReportPagePixels(doc.Pages[0], 150), kReportMaxImagePixels);
    QTemporaryDir dir;
    for (TReportExportFormat format : {TReportExportFormat::Png, TReportExportFormat::Bmp}) {
        const TReportExportResult result =
            ExportReport(doc, format, dir.filePath(QStringLiteral("a0.") + ReportExportSuffix(format)));
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Error, QStringLiteral("报表的图片共%1万像素，超过40000万像素，无法导出")
                                    .arg(12 * ReportPagePixels(doc.Pages[0], 150) / 10000));
        EXPECT_EQ(Files(dir), "");
    }
    // Eleven fit.
    doc.Pages.resize(11);
    int asked = 0;
    const TReportExportResult stopped =
        ExportReport(doc, TReportExportFormat::Png, dir.filePath(QStringLiteral("a0.png")), {},
                     [&asked](int) { return ++asked < 3; });
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_EQ(Files(dir), "");
}

// The bytes an export takes are asked of its disk before they are written:
// those of every page for formats that store each pixel, those of each
// page once it is made for compressed ones.
TEST(ReportImageExportBounds, AnExportThatTheDiskCannotHoldIsRefusedAndWritesNothing)
{
    const auto saved = ReportFreeDiskBytes();
    TReportDocument doc;
    doc.Pages = QVector<TReportPage>(3, Sheet(210, 297)); // 2.2 million pixels each
    QTemporaryDir dir;
    const qint64 mb = 1024 * 1024;
    const struct {
        TReportExportFormat format;
        qint64 free;
        bool written;
    } cases[] = {
        {TReportExportFormat::Bmp, 20 * mb, false}, // 19 MB and the room kept beside
        {TReportExportFormat::Bmp, 60 * mb, true},
        {TReportExportFormat::Tiff, 20 * mb, false},
        {TReportExportFormat::Png, 1 * mb, false},
        {TReportExportFormat::Png, 20 * mb, true}, // a few kilobytes a page
    };
    for (const auto &c : cases) {
        const QString name = QStringLiteral("页.") + ReportExportSuffix(c.format);
        ReportFreeDiskBytes() = [&c](const QString &) { return c.free; };
        const TReportExportResult result = ExportReport(doc, c.format, dir.filePath(name));
        ReportFreeDiskBytes() = saved;
        EXPECT_EQ(result.Ok, c.written) << name.toStdString() << " " << result.Error.toStdString();
        if (c.written) {
            EXPECT_EQ(result.Files.size(), 3);
            for (const QString &f : result.Files)
                QFile::remove(f);
        } else {
            EXPECT_TRUE(result.Error.startsWith(QStringLiteral("磁盘空间不足：导出需要约")))
                << result.Error.toStdString();
            EXPECT_TRUE(result.Error.endsWith(QStringLiteral("MB，无法导出"))) << result.Error.toStdString();
        }
        EXPECT_EQ(Files(dir), "") << name.toStdString();
    }
}

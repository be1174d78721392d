/*
 * Prints reports into PDF files in a temporary folder and counts the pages that arrive, using the
 * external pdfinfo program. The page count comes from the written file, so a print that claims
 * success but drops pages still fails. The refusals are checked by the error text handed back
 * through the reference argument.
 */
#include "SampleReport.h"

#include "reports/output/ReportPrint.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{
int PdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    // Stays without a match when pdfinfo cannot start or prints no page count; the -1 then equals
    // no expected count.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

TEST(ReportPrint, PrintsAllPagesOrTheAskedRange)
{
    QTemporaryDir dir;
    const TReportDocument doc = SampleReport();
    // Pages count from 1, and 0 to 0 asks for all. A range is cut to the report: 3 to 9 of three
    // pages prints one, and so does -4 to 1.
    struct Case {
        int from, to, pages;
    } cases[] = {{0, 0, 3}, {2, 3, 2}, {3, 9, 1}, {-4, 1, 1}};
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("print%1-%2.pdf").arg(c.from).arg(c.to));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QString error;
        ASSERT_TRUE(PrintReportDocument(printer, doc, error, c.from, c.to)) << error.toStdString();
        EXPECT_EQ(PdfPages(file), c.pages) << c.from << "-" << c.to;
    }
}

TEST(ReportPrint, RefusesAnEmptyReport)
{
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("x.pdf")));
    QString error;
    EXPECT_FALSE(PrintReportDocument(printer, TReportDocument(), error));
    EXPECT_EQ(error, QStringLiteral("报表没有可打印的页面，操作被取消"));
}

TEST(ReportPrint, RefusesAPrinterThatIsNotThere)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QStringLiteral("没有这台打印机"));
    QString error;
    EXPECT_FALSE(PrintReportDocument(printer, SampleReport(), error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("，操作被取消"))) << error.toStdString();
}

/*
 * Prints a range of report pages as one print job, giving each page its own paper size. The
 * printer and the document are checked first, then the range is brought inside the document, and
 * the pages go through a single painter. A page refused midway ends the job with an error that
 * names the page from 1.
 */
#include "reports/output/ReportPrint.h"

#include "reports/engine/ReportPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

bool PrintReportDocument(QPrinter &printer, const TReportDocument &doc, QString &error, int fromPage,
                         int toPage)
{
    if (!printer.isValid()) {
        error = QStringLiteral("未找到可用的打印机，操作被取消");
        return false;
    }
    if (doc.Pages.isEmpty()) {
        error = QStringLiteral("报表没有可打印的页面，操作被取消");
        return false;
    }
    // Both ends become 0-based and last never falls before first: of 5 pages, from 4 to 2 gives
    // first 3 and last 3, so page 4 alone. The clamps need the check for empty Pages above.
    const int first = std::clamp(fromPage > 0 ? fromPage : 1, 1, int(doc.Pages.size())) - 1;
    const int last =
        std::clamp(toPage > 0 ? toPage : int(doc.Pages.size()), first + 1, int(doc.Pages.size())) - 1;
    auto layoutOf = [](const TReportPage &page) {
        return QPageLayout(QPageSize(QSizeF(page.WidthMm, page.HeightMm), QPageSize::Millimeter),
                           QPageLayout::Portrait, QMarginsF());
    };
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(doc.Pages[first]));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("打印机[%1]无法开始打印，操作被取消").arg(printer.printerName());
        return false;
    }
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer.setPageLayout(layoutOf(doc.Pages[i]));
            if (!printer.newPage()) {
                painter.end();
                error = QStringLiteral("打印机[%1]拒绝了第%2页，操作被取消")
                            .arg(printer.printerName())
                            .arg(i + 1);
                return false;
            }
        }
        PaintReportPage(painter, doc.Pages[i]);
    }
    painter.end();
    return true;
}

/*
 * Prints the open PDF, saves a copy of it and asks for another one to open. printDialog turns the
 * user's choice into a page range for PrintPages, which paints one page after another as an image
 * and handles window events in between, so that a cancel can take effect. SaveTo writes the bytes
 * held in FBytes, and openDialog hands the chosen path to OpenFile.
 */
#include "frmhelpreader.h"

#include "HelpManual.h"
#include "PdfPageView.h"
#include "core/ui/FileDialogs.h"
#include "core/util/WholeFile.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>

#include <exception>
#include <functional>

// One or three quarter turns lay the page on its side, so these print as landscape; none or two
// print as portrait.
void Tfrmhelpreader::ApplyPrinterOrientation(QPrinter &printer) const
{
    printer.setPageOrientation(FTurns % 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool Tfrmhelpreader::PrintPages(QPrinter &printer, int from, int to, int copies, bool collate)
{
    if (PageCount() == 0)
        return false;
    // The start is bounded first because it is the lower limit for the end: in a 10 page document,
    // 8 to 3 prints page 8 alone, and 0 to 0 prints page 1.
    from = qBound(1, from, PageCount());
    to = qBound(from, to, PageCount());
    copies = qMax(1, copies);
    const QString title = FDoc->metaData(QPdfDocument::MetaDataField::Title).toString();
    printer.setDocName(title.isEmpty() ? windowTitle() : title);
    // Just one of the two loops fills the list, depending on collate. Pages 1 to 2 in two copies
    // give 1 2 1 2 when collated, else 1 1 2 2.
    QList<int> order;
    for (int c = 0; c < copies && collate; ++c)
        for (int p = from; p <= to; ++p)
            order << p;
    for (int p = from; p <= to && !collate; ++p)
        for (int c = 0; c < copies; ++c)
            order << p;
    setBusy(true, int(order.size()));
    QPainter painter;
    bool ok = painter.begin(&printer);
    QPdfDocumentRenderOptions opts;
    opts.setRotation(static_cast<QPdfDocumentRenderOptions::Rotation>(FTurns));
    opts.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int i = 0; ok && i < order.size(); ++i) {
        if (FCancel) {
            ok = false;
            break;
        }
        // begin() has already opened the first sheet, so a new one is asked for from the second
        // entry on.
        if (i > 0 && !printer.newPage()) {
            ok = false;
            break;
        }
        const QRect target = painter.viewport();
        QSizeF points = FDoc->pagePointSize(order[i] - 1);
        if (FTurns % 2)
            points.transpose();
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        // 300 dpi is sharp on paper; a 1200 dpi bitmap of a page costs seconds.
        const double scale = qMin(1.0, 300.0 / qMax(1, printer.resolution()));
        const QImage img = FDoc->render(order[i] - 1, size * scale, opts);
        // At 1200 dpi scale is 0.25, so the image has a quarter of the width and height and is
        // stretched here to the full target size.
        painter.drawImage(QRect(target.topLeft(), size), img);
        ProgressBar->setValue(i + 1);
        // Lets a click on ButtonCancel arrive; it sets FCancel, which the next round tests.
        QApplication::processEvents();
    }
    if (painter.isActive())
        painter.end();
    setBusy(false, 0);
    return ok;
}

void Tfrmhelpreader::printDialog()
{
    if (PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterOrientation(printer);
    printer.setFromTo(FPage, FPage);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Any choice other than a page range or the current page prints the whole document.
    int from = 1, to = PageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = FPage;
    }
    PrintPages(printer, from, to, printer.copyCount(), printer.collateCopies());
}

// FBytes holds the document after unpacking, so one that was opened compressed is saved as a plain
// PDF.
bool Tfrmhelpreader::SaveTo(const QString &path)
{
    QString why;
    if (FBytes.isEmpty() || !WriteFileWhole(path, FBytes, why)) {
        ShowMessage(QStringLiteral("无法保存文件 %1：%2").arg(path, why));
        return false;
    }
    return true;
}

void Tfrmhelpreader::saveDialog()
{
    const QString path =
        AskSavePath(this, QStringLiteral("另存为"), QStringLiteral("document.pdf"), FileFilter());
    if (!path.isEmpty())
        SaveTo(path);
}

void Tfrmhelpreader::openDialog()
{
    const QString path = AskOpenPath(this, QStringLiteral("打开PDF文件"), FileFilter());
    if (!path.isEmpty())
        OpenFile(path);
}

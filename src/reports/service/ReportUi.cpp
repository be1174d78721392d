/*
 * Carries out the report service's requests with Qt printers and the program's own windows. Print
 * and the preview's print button both pass through preparePrinter, which settles the printer, asks
 * the user and runs the job's BeforePrint before any page is sent. Layout waits for a
 * TReportLayoutTask, and Design finds its window by name in the view registry.
 */
#include "reports/service/ReportUi.h"

#include "core/notice/Messages.h"
#include "reports/output/ReportPrint.h"
#include "reports/ui/ReportLayoutTask.h"
#include "reports/ui/TfrmReportPreview.h"
#include "reports/ui/Tfrmselprinttemplet.h"
#include "shell/baseforms/BaseForm.h"
#include "shell/registry/ViewRegistry.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Readies the printer of a job: its name, then the dialog when asked; the
// print-count statements run last, so a cancelled dialog counts nothing.
bool preparePrinter(QPrinter &printer, const TReportPrintJob &job, QWidget *parent)
{
    if (!job.PrinterName.isEmpty())
        printer.setPrinterName(job.PrinterName);
    if (job.ShowDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // An absent BeforePrint counts as consent; one that answers false stops the print just as a
    // cancelled dialog does.
    return !job.BeforePrint || job.BeforePrint();
}

} // namespace

QStringList TWidgetReportUi::Printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QString TWidgetReportUi::DefaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

bool TWidgetReportUi::Layout(const TReportTemplate &report, const TReportData &data, TReportDocument &doc,
                             QString &error)
{
    // Run writes the message for Failed alone, so after this clear a false with empty text means
    // the user stopped the layout.
    error.clear();
    TReportLayoutTask task;
    return task.Run(report, data, doc, error) == TReportLayoutTask::Done;
}

void TWidgetReportUi::Preview(const TReportDocument &doc, const QString &title, const TReportExportInfo &info,
                              const TReportPrintJob &job)
{
    TfrmReportPreview preview(doc, title, info, QApplication::activeWindow());
    // The captured references stay valid because exec() below returns before job or preview goes
    // away.
    preview.AskPrinter = [&job, &preview](QPrinter &printer) {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            ShowMessageBox(S("未找到打印机，请先安装打印机"), S("警告"));
            return false;
        }
        // The job is const and belongs to the caller, so the dialog flag is set on a copy;
        // BeforePrint comes along with it.
        TReportPrintJob withDialog = job;
        withDialog.ShowDialog = true; // the preview's print button always asks
        return preparePrinter(printer, withDialog, &preview);
    };
    preview.exec();
}

bool TWidgetReportUi::Print(const TReportDocument &doc, const TReportPrintJob &job, QString &error)
{
    error.clear();
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        error = S("未找到打印机，请先安装打印机");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled dialog or a refusing BeforePrint leaves error empty, unlike the missing printer
    // above.
    if (!preparePrinter(printer, job, QApplication::activeWindow()))
        return false;
    return PrintReportDocument(printer, doc, error);
}

TReportExportResult TWidgetReportUi::Export(const TReportDocument &doc, const QString &fileName,
                                            const TReportExportInfo &info)
{
    return ExportReport(doc, TReportExportFormat::Pdf, fileName, info);
}

void TWidgetReportUi::Chooser(const TReportChooserRequest &request)
{
    RunTemplateChooser(request);
}

void TWidgetReportUi::Design(int templateId, const QString &caption)
{
    const QString name = QStringLiteral("TfrmReportDesigner");
    // Asked first, so an unregistered designer ends in a message instead of a creation attempt.
    if (!HasViewClass(name)) {
        ShowMessageBox(S("该功能尚未完成"));
        return;
    }
    std::unique_ptr<QWidget> form(CreateViewForm(name, 0));
    // The window must be a QDialog, since it is run by exec(); form keeps ownership and deletes it
    // on every way out.
    auto *dialog = qobject_cast<QDialog *>(form.get());
    if (!dialog) {
        ShowMessageBox(S("该功能尚未完成"));
        return;
    }
    // Set before EnsureCreated, so that the form's creation code can already read the template id.
    dialog->setProperty("templateId", templateId);
    dialog->setWindowTitle(caption);
    if (auto *base = qobject_cast<TBaseForm *>(dialog))
        base->EnsureCreated();
    dialog->exec();
}

void TWidgetReportUi::Message(const QString &text)
{
    ShowMessageBox(text);
}

void TWidgetReportUi::TextWindow(const QString &text)
{
    ShowTextWindow(text);
}

#pragma once
// Everything the report service shows or sends to a device goes through
// one TReportUi, so that tests can put a recorder in its place.
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportLayout.h"
#include "reports/output/ReportExport.h"

#include <QString>
#include <QStringList>

#include <functional>

// How a print reaches the printer.
struct TReportPrintJob {
    QString PrinterName;               // empty: the system's default
    bool ShowDialog = false;           // the print dialog first
    std::function<bool()> BeforePrint; // false: the print is not sent (may be empty)
};

// What the template chooser opens with.
struct TReportChooserRequest {
    QString CategoryCode;
    QString CategoryName;
    bool SetPrinter = false; // the category setting's print-dialog flag
    int SelectId = 0;        // the template to select first; 0: none
};

class TReportUi
{
public:
    virtual ~TReportUi() = default;
    // Lays a report out. False with the refusal, or with an empty one when
    // it was stopped. Default: at once, on this thread.
    virtual bool Layout(const TReportTemplate &report, const TReportData &data, TReportDocument &doc,
                        QString &error)
    {
        return TReportLayout::Build(report, data, doc, error);
    }
    // The printers of the machine, by name.
    virtual QStringList Printers() = 0;
    // The system's default printer; empty when there is none.
    virtual QString DefaultPrinter() = 0;
    // The preview, modally; its own print button goes through job.
    virtual void Preview(const TReportDocument &doc, const QString &title, const TReportExportInfo &info,
                         const TReportPrintJob &job) = 0;
    // Prints without preview. False with a reason (empty when cancelled).
    virtual bool Print(const TReportDocument &doc, const TReportPrintJob &job, QString &error) = 0;
    virtual TReportExportResult Export(const TReportDocument &doc, const QString &fileName,
                                       const TReportExportInfo &info) = 0;
    // The template chooser, modally.
    virtual void Chooser(const TReportChooserRequest &request) = 0;
    // The designer on a template, modally, with its caption.
    virtual void Design(int templateId, const QString &caption) = 0;
    // A plain message box.
    virtual void Message(const QString &text) = 0;
    // The text window (bullet lines).
    virtual void TextWindow(const QString &text) = 0;
};

// The windows and devices of the program.
class TWidgetReportUi : public TReportUi
{
public:
    QStringList Printers() override;
    QString DefaultPrinter() override;
    // Behind the progress dialog, where "取消" stops it.
    bool Layout(const TReportTemplate &report, const TReportData &data, TReportDocument &doc,
                QString &error) override;
    void Preview(const TReportDocument &doc, const QString &title, const TReportExportInfo &info,
                 const TReportPrintJob &job) override;
    bool Print(const TReportDocument &doc, const TReportPrintJob &job, QString &error) override;
    TReportExportResult Export(const TReportDocument &doc, const QString &fileName,
                               const TReportExportInfo &info) override;
    void Chooser(const TReportChooserRequest &request) override;
    void Design(int templateId, const QString &caption) override;
    void Message(const QString &text) override;
    void TextWindow(const QString &text) override;
};

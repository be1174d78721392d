/*
 * Stands in for the real report windows: nothing is shown or sent, and what the caller passes is
 * kept in public lists to be read afterwards. Previews, prints and exports share Outputs in the
 * order they came, told apart by Kind, while the other calls have lists of their own. Print asks
 * the job's BeforePrint hook and hands its answer back, and OnChooser lets a test act in the
 * middle of a chooser call.
 */
#pragma once
// A TReportUi that records what the report service would show or send:
// previews, prints, exports, choosers, designers and messages.
#include "reports/service/ReportUi.h"

#include <QList>
#include <QStringList>

#include <functional>

class TReportRecorder : public TReportUi
{
public:
    struct TOutput {
        QString Kind; // "preview", "print", "export"
        TReportDocument Doc;
        QString Title;
        TReportExportInfo Info;
        QString PrinterName;
        bool ShowDialog = false;
        bool Sent = true; // print: false when the print-count statements refused
        QString File;
    };

    // Public so that a test can change what Printers() and DefaultPrinter() answer; Default starts
    // as one of the two installed names.
    QStringList Installed{QStringLiteral("打印机甲"), QStringLiteral("打印机乙")};
    QString Default = QStringLiteral("打印机甲");
    QList<TOutput> Outputs;
    QList<TReportChooserRequest> Choosers;
    QList<QPair<int, QString>> Designs;
    QStringList Messages, TextWindows;
    // Runs inside the chooser call, while the caller's data sources stand.
    std::function<void(const TReportChooserRequest &)> OnChooser;
    // The preview's own print button pressed once.
    bool PrintFromPreview = false;

    QStringList Printers() override { return Installed; }
    QString DefaultPrinter() override { return Default; }
    void Preview(const TReportDocument &doc, const QString &title, const TReportExportInfo &info,
                 const TReportPrintJob &job) override
    {
        Outputs << TOutput{
            QStringLiteral("preview"), doc, title, info, job.PrinterName, job.ShowDialog, true, QString()};
        // The entry is already in the list with Sent true; the hook's answer then overwrites it.
        // With no hook, Sent stays true.
        if (PrintFromPreview)
            Outputs.last().Sent = !job.BeforePrint || job.BeforePrint();
    }
    bool Print(const TReportDocument &doc, const TReportPrintJob &job, QString &error) override
    {
        error.clear();
        // A missing hook counts as consent. The hook runs before the entry is added, so Sent holds
        // its answer, and a refusal returns false with error left empty.
        const bool sent = !job.BeforePrint || job.BeforePrint();
        Outputs << TOutput{QStringLiteral("print"), doc,  QString(), {}, job.PrinterName,
                           job.ShowDialog,          sent, QString()};
        return sent;
    }
    TReportExportResult Export(const TReportDocument &doc, const QString &fileName,
                               const TReportExportInfo &info) override
    {
        TOutput o{QStringLiteral("export"), doc, info.Title, info, QString(), false, true, fileName};
        Outputs << o;
        // No file is written; the result reports success and names the requested file as its
        // single output.
        TReportExportResult r;
        r.Ok = true;
        r.Files << fileName;
        return r;
    }
    void Chooser(const TReportChooserRequest &request) override
    {
        // Stored before the callback runs, so OnChooser already finds its own request in Choosers.
        Choosers << request;
        if (OnChooser)
            OnChooser(request);
    }
    void Design(int templateId, const QString &caption) override
    {
        Designs << qMakePair(templateId, caption);
    }
    void Message(const QString &text) override { Messages << text; }
    void TextWindow(const QString &text) override { TextWindows << text; }

    QStringList Kinds() const
    {
        // A preview followed by a print gives {"preview", "print"}, so a test can compare the
        // whole sequence at once.
        QStringList k;
        for (const TOutput &o : Outputs)
            k << o.Kind;
        return k;
    }
};

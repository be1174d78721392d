#pragma once
// The exports of a built report, one entry point for the nine formats of
// the preview's export menu.
#include "reports/engine/ReportDocument.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class TReportExportFormat { Pdf, Xlsx, Xml, Csv, Docx, Jpeg, Bmp, Tiff, Png };

struct TReportExportInfo {
    QString Title;    // PDF title and subject, sheet titles
    QString Author;   // PDF author
    QString Creator;  // PDF creator
    QString Producer; // PDF producer
};

struct TReportExportResult {
    bool Ok = false;
    QString Error;     // set when not Ok
    QStringList Files; // files written (images: one per page)
};

// The nine formats in menu order.
QVector<TReportExportFormat> ReportExportFormats();
// Menu caption ("PDF 文件"), file dialog filter ("PDF 文件(*.pdf)"), suffix ("pdf").
QString ReportExportCaption(TReportExportFormat format);
QString ReportExportFilter(TReportExportFormat format);
QString ReportExportSuffix(TReportExportFormat format);

// Writes the document to fileName. Images write one file per page: the
// name as given for a single page, else "<base>_<n>.<suffix>" from 1.
// A document without pages is refused.
TReportExportResult ExportReport(const TReportDocument &doc, TReportExportFormat format,
                                 const QString &fileName, const TReportExportInfo &info = {});

#pragma once
// The exports of a built report, one entry point for the nine formats of
// the preview's export menu.
#include "reports/engine/ReportDocument.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

enum class TReportExportFormat { Pdf, Xlsx, Xml, Csv, Docx, Jpeg, Bmp, Tiff, Png };

struct TReportExportInfo {
    QString Title;    // PDF title and subject, sheet titles
    QString Author;   // PDF author
    QString Creator;  // PDF creator
    QString Producer; // PDF producer
};

struct TReportExportResult {
    bool Ok = false;
    bool Cancelled = false; // the watch stopped it; nothing was written
    QString Error;          // set when not Ok
    QStringList Files;      // files written (images: one per page)
};

// Asked as an image export goes with the page being drawn or written
// (0-based); false stops the export.
using TReportExportWatch = std::function<bool(int page)>;

// Pixels of all the pages of one image export together (ten A0 sheets, or
// about 180 A4 ones, at 150 dpi).
inline constexpr qint64 kReportMaxExportPixels = 400000000;

// The nine formats in menu order.
QVector<TReportExportFormat> ReportExportFormats();
// Menu caption ("PDF 文件"), file dialog filter ("PDF 文件(*.pdf)"), suffix ("pdf").
QString ReportExportCaption(TReportExportFormat format);
QString ReportExportFilter(TReportExportFormat format);
QString ReportExportSuffix(TReportExportFormat format);

// Writes the document to fileName. Images write one file per page: the
// name as given for a single page, else "<base>_<n>.<suffix>" from 1; past
// kReportMaxExportPixels, or more bytes than the disk has free, they are
// refused before any is written, and every page is written before any
// file is replaced, so a refused, failed or stopped export leaves the files
// as they were. A document without pages is refused.
TReportExportResult ExportReport(const TReportDocument &doc, TReportExportFormat format,
                                 const QString &fileName, const TReportExportInfo &info = {},
                                 const TReportExportWatch &watch = {});
// Whether a format writes one image a page.
bool IsReportImageFormat(TReportExportFormat format);

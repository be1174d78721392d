/*
 * Front door of the report export: it describes the formats and sends a document to the writer of
 * the chosen one. ExportReport checks the input first, then each writer reports through the same
 * result object, either as an error text or as success. The single-file writers get their file
 * listed here, while the image formats go through one shared writer that receives the whole
 * result. WriteReportFile and ReportWriteFailedText give the writers a common way to save bytes
 * and word a failure.
 */
#include "reports/output/ReportExport.h"

#include "reports/output/ReportExportWriters.h"

#include "core/util/WholeFile.h"

// A new format needs an entry here as well as a case in the caption, suffix and ExportReport
// switches; the image formats also belong in IsReportImageFormat.
QVector<TReportExportFormat> ReportExportFormats()
{
    return {TReportExportFormat::Pdf, TReportExportFormat::Xlsx, TReportExportFormat::Xml,
            TReportExportFormat::Csv, TReportExportFormat::Docx, TReportExportFormat::Jpeg,
            TReportExportFormat::Bmp, TReportExportFormat::Tiff, TReportExportFormat::Png};
}

QString ReportExportCaption(TReportExportFormat format)
{
    switch (format) {
    case TReportExportFormat::Pdf:
        return QStringLiteral("PDF 文件");
    case TReportExportFormat::Xlsx:
        return QStringLiteral("Excel 工作簿");
    case TReportExportFormat::Xml:
        return QStringLiteral("Excel 2003 XML 表格");
    case TReportExportFormat::Csv:
        return QStringLiteral("CSV 文件");
    case TReportExportFormat::Docx:
        return QStringLiteral("Word 文档");
    case TReportExportFormat::Jpeg:
        return QStringLiteral("JPEG 图片");
    case TReportExportFormat::Bmp:
        return QStringLiteral("BMP 图片");
    case TReportExportFormat::Tiff:
        return QStringLiteral("TIFF 图片");
    case TReportExportFormat::Png:
        return QStringLiteral("PNG 图片");
    }
    // Reached only by a value without a case above; the file filter would then have neither
    // caption nor suffix.
    return QString();
}

QString ReportExportSuffix(TReportExportFormat format)
{
    switch (format) {
    case TReportExportFormat::Pdf:
        return QStringLiteral("pdf");
    case TReportExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case TReportExportFormat::Xml:
        return QStringLiteral("xml");
    case TReportExportFormat::Csv:
        return QStringLiteral("csv");
    case TReportExportFormat::Docx:
        return QStringLiteral("docx");
    case TReportExportFormat::Jpeg:
        return QStringLiteral("jpg");
    case TReportExportFormat::Bmp:
        return QStringLiteral("bmp");
    case TReportExportFormat::Tiff:
        return QStringLiteral("tif");
    case TReportExportFormat::Png:
        return QStringLiteral("png");
    }
    return QString();
}

// Csv gives "CSV 文件(*.csv)". Both places are filled in one call, so a percent sign in the first
// value can't be taken for the second place.
QString ReportExportFilter(TReportExportFormat format)
{
    return QStringLiteral("%1(*.%2)").arg(ReportExportCaption(format), ReportExportSuffix(format));
}

QString ReportWriteFailedText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("无法写入文件[%1]：%2").arg(fileName, reason);
}

// error is set only on failure and keeps its old value on success, so callers should go by the
// return value.
bool WriteReportFile(const QString &fileName, const QByteArray &bytes, QString &error)
{
    QString why;
    if (!WriteFileWhole(fileName, bytes, why)) {
        error = ReportWriteFailedText(fileName, why);
        return false;
    }
    return true;
}

// These are the formats that ExportReport passes to WriteReportImages.
bool IsReportImageFormat(TReportExportFormat format)
{
    return format == TReportExportFormat::Jpeg || format == TReportExportFormat::Bmp ||
           format == TReportExportFormat::Tiff || format == TReportExportFormat::Png;
}

// Never returns Ok for an empty document or a blank file name; both come back with a message
// before any writer runs.
TReportExportResult ExportReport(const TReportDocument &doc, TReportExportFormat format,
                                 const QString &fileName, const TReportExportInfo &info,
                                 const TReportExportWatch &watch)
{
    TReportExportResult result;
    // Writers may rely on this check: the DOCX writer takes the first page without looking.
    if (doc.Pages.isEmpty()) {
        result.Error = QStringLiteral("报表没有可导出的页面，操作被取消");
        return result;
    }
    // Trimming serves the test only; the writers get the name as it was given.
    if (fileName.trimmed().isEmpty()) {
        result.Error = QStringLiteral("请指定导出的文件名，操作被取消");
        return result;
    }
    switch (format) {
    case TReportExportFormat::Pdf:
        // The writer fills result.Error directly, so a failure needs no further handling here.
        result.Ok = WriteReportPdf(doc, fileName, info, result.Error);
        break;
    case TReportExportFormat::Xlsx:
        result.Ok = WriteReportXlsx(doc, fileName, result.Error);
        break;
    case TReportExportFormat::Xml:
        result.Ok = WriteReportXml(doc, fileName, result.Error);
        break;
    case TReportExportFormat::Csv:
        result.Ok = WriteReportCsv(doc, fileName, result.Error);
        break;
    case TReportExportFormat::Docx:
        result.Ok = WriteReportDocx(doc, fileName, result.Error);
        break;
    case TReportExportFormat::Jpeg:
        // The comma expression stores the success flag first and then returns result with whatever
        // the writer recorded in it. Returning here skips the step at the end that lists fileName,
        // and the same goes for the other image formats.
        return result.Ok = WriteReportImages(doc, fileName, "jpeg", result, watch), result;
    case TReportExportFormat::Bmp:
        return result.Ok = WriteReportImages(doc, fileName, "bmp", result, watch), result;
    case TReportExportFormat::Tiff:
        return result.Ok = WriteReportImages(doc, fileName, "tiff", result, watch), result;
    case TReportExportFormat::Png:
        return result.Ok = WriteReportImages(doc, fileName, "png", result, watch), result;
    }
    // Reached by the single-file formats only; a failed export lists no file.
    if (result.Ok)
        result.Files << fileName;
    return result;
}

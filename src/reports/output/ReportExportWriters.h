#pragma once
// The writers behind ExportReport, one per format family.
#include "reports/engine/ReportDocument.h"
#include "reports/output/ReportExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

bool WriteReportPdf(const TReportDocument &doc, const QString &fileName, const TReportExportInfo &info,
                    QString &error);
// format: "jpeg", "bmp", "tiff", "png".
bool WriteReportImages(const TReportDocument &doc, const QString &fileName, const QByteArray &format,
                       TReportExportResult &result, const TReportExportWatch &watch);
bool WriteReportXlsx(const TReportDocument &doc, const QString &fileName, QString &error);
bool WriteReportXml(const TReportDocument &doc, const QString &fileName, QString &error);
bool WriteReportCsv(const TReportDocument &doc, const QString &fileName, QString &error);
bool WriteReportDocx(const TReportDocument &doc, const QString &fileName, QString &error);

// Bytes free on the disk of a folder (-1: not known); tests stand in for it.
std::function<qint64(const QString &folder)> &ReportFreeDiskBytes();
// "无法写入文件[%s]：%s"
QString ReportWriteFailedText(const QString &fileName, const QString &reason);
// Writes bytes to a file in one go (through a temporary file in the same folder).
bool WriteReportFile(const QString &fileName, const QByteArray &bytes, QString &error);
// The PDF's XMP packet: title, author, subject, producer, creator tool.
QByteArray ReportXmpMetadata(const TReportExportInfo &info);

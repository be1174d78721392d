#pragma once
// Template documents: the JSON form of a template (format, version, page,
// bands) and the stored form, that JSON compressed as one zstd frame at
// level 6. Nothing in a template is executable, so a foreign file can only
// be refused, never run.
#include "reports/engine/ReportTemplate.h"

#include <QByteArray>
#include <QString>

inline constexpr const char *kReportFormatName = "courseschedule-report";
inline constexpr int kReportFormatVersion = 1;
// Unpacked templates larger than this are refused (a small frame may
// declare gigabytes).
inline constexpr qint64 kReportTemplateMaxBytes = 32LL * 1024 * 1024;
// What one template may hold in all: bands, objects of all bands, and table
// cells (columns x rows) of all tables; a timetable needs a few hundred
// cells. Larger documents are refused before anything is built.
inline constexpr int kReportMaxBands = 1000;
inline constexpr int kReportMaxObjects = 10000;
inline constexpr int kReportMaxCells = 5000;
// Columns or rows of one table.
inline constexpr int kReportMaxTableLines = 500;

// Template <-> JSON text (UTF-8). FromJson answers false with a message in
// error when the document is not a template of this format or holds a
// value of the wrong type.
QByteArray ReportTemplateToJson(const TReportTemplate &report, bool indented = false);
bool ReportTemplateFromJson(const QByteArray &json, TReportTemplate &report, QString &error);
// As FromJson, for text a TReportTemplateCounter has already passed whole.
bool ReportTemplateFromCountedJson(const QByteArray &json, TReportTemplate &report, QString &error);

// The stored blob: one zstd frame (level 6) around the JSON.
QByteArray PackReportTemplate(const TReportTemplate &report);
// Refuses with a message: an empty blob, data without the zstd frame magic,
// a broken or truncated frame, an oversized one, and what FromJson refuses.
bool UnpackReportTemplate(const QByteArray &blob, TReportTemplate &report, QString &error);
// Only unpacks the frame (same limits and messages); the JSON is not read.
bool UnpackReportBytes(const QByteArray &blob, QByteArray &json, QString &error);
// "报表模板数据过大，超过32 MB，无法读取"
QString ReportTemplateTooLargeText();

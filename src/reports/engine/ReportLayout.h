#pragma once
// Builds a report: template + data -> pages of display items. Pure: reads
// only its arguments (and the machine's fonts to measure text).
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportTemplate.h"

#include <QString>

// The smallest size overlong text shrinks to (in steps of kReportShrinkStep)
// before it is clipped.
inline constexpr double kReportMinFontSize = 6.0;
inline constexpr double kReportShrinkStep = 0.5;

// What one page may cost: items on it, characters of expression text read
// and characters of text measured (each fitting step counts its text).
// A page past any of these ends the layout with ReportPageTooFullText.
inline constexpr qint64 kReportMaxPageItems = 50000;
inline constexpr qint64 kReportMaxPageSource = 16000000;
inline constexpr qint64 kReportMaxPageMeasured = 2000000;

class TReportLayout
{
public:
    // False with a message in error (nothing built) when the template
    // refers to a data source, field, variable or function that the data do
    // not have, or an expression cannot be read.
    static bool Build(const TReportTemplate &report, const TReportData &data, TReportDocument &out,
                      QString &error);
};

// "模板引用了不存在的字段：%s"
QString ReportUnknownFieldText(const QString &name);
// "报表第%d页的内容过多，无法排版"
QString ReportPageTooFullText(int page);

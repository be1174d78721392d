#pragma once
// Builds a report: template + data -> pages of display items. Pure: reads
// only its arguments (and the machine's fonts to measure text).
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportTemplate.h"

#include <QString>

#include <functional>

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
// What a whole report may cost, however its work is spread over pages:
// sheets, items, expression text read and text measured, and pixels of its
// pictures (each decoded once). Past any of these the layout ends with
// ReportTooLargeText (pictures: ReportPicturesTooLargeText; a picture past
// what the image reader decodes: ReportPictureUndrawableText).
inline constexpr int kReportMaxPages = 1000;
inline constexpr qint64 kReportMaxItems = 100000;
inline constexpr qint64 kReportMaxSource = 16000000;
inline constexpr qint64 kReportMaxMeasured = 4000000;
inline constexpr qint64 kReportMaxPicturePixels = 40000000;

// Asked as the layout goes; false stops it with the message "取消".
using TReportLayoutWatch = std::function<bool()>;

class TReportLayout
{
public:
    // False with a message in error (nothing built) when the template
    // refers to a data source, field, variable or function that the data do
    // not have, or an expression cannot be read.
    static bool Build(const TReportTemplate &report, const TReportData &data, TReportDocument &out,
                      QString &error, const TReportLayoutWatch &watch = {});
    // Lays the template out with data that answer every name with an empty
    // value (every band once): false with the layout's refusal when the
    // template alone is past a bound, so a file is refused when it is read.
    static bool CheckBounds(const TReportTemplate &report, QString &error,
                            const TReportLayoutWatch &watch = {});
};

// "模板引用了不存在的字段：%s"
QString ReportUnknownFieldText(const QString &name);
// "报表第%d页的内容过多，无法排版"
QString ReportPageTooFullText(int page);
// "报表的内容过多（最多%d页、%d项），无法排版"
QString ReportTooLargeText();
// "报表的图片过大（共超过%d万像素），无法排版"
QString ReportPicturesTooLargeText();
// "报表中有一张图片（%d×%d像素）超过能显示的大小，无法排版": one picture
// past what the image reader decodes, which would be left out unseen.
QString ReportPictureUndrawableText(const QSize &size);
// "取消"
QString ReportStoppedText();

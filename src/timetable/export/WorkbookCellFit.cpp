#include "timetable/export/WorkbookCellFit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace WorkbookCellFit
{
namespace
{

// Cells that name no font are shown in the workbook's default font.
const char *const kWorkbookFont = "Calibri";
// What a spreadsheet keeps between a cell's text and its edges (points):
// left and right together, top and bottom together.
constexpr double kMarginWidth = 6;
constexpr double kMarginHeight = 1;
// Text is measured at the screen resolution workbooks are made for.
constexpr double kDotsPerInch = 96;

const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kDotsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

constexpr double pixelsPerPoint()
{
    return kDotsPerInch / 72;
}

} // namespace

QFont CellFont(double pointSize, bool bold)
{
    QFont font(QString::fromLatin1(kWorkbookFont));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double TextHeight(const QString &text, const QFont &font, double widthPoints)
{
    const QImage &device = measureDevice();
    const QFontMetricsF metrics(font, &device);
    const double width = std::max(widthPoints - kMarginWidth, 1.0) * pixelsPerPoint();
    QTextOption option;
    // A spreadsheet breaks between words, and inside a word wider than
    // the cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    double pixels = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, &device);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines) {
            line.setLineWidth(width);
            // A line with a character of another script is as tall as
            // the font that draws it.
            pixels += std::max(line.height(), metrics.lineSpacing());
        }
        layout.endLayout();
        if (lines == 0)
            pixels += metrics.lineSpacing();
    }
    return pixels / pixelsPerPoint() + kMarginHeight;
}

double ShownColumnPoints(double writtenPoints)
{
    // Workbooks name their widths in digits of the default font, 11 points,
    // with 5 pixels of padding; a digit of Calibri is 7 whole pixels.
    constexpr double kPadding = 5;
    static const double digit = [] {
        const QFontMetricsF metrics(CellFont(11, false), &measureDevice());
        return std::max(1.0, std::floor(metrics.horizontalAdvance(QLatin1Char('0'))));
    }();
    const double pixels = writtenPoints * pixelsPerPoint();
    if (pixels <= kPadding)
        return writtenPoints;
    return ((pixels - kPadding) / 7 * digit + kPadding) / pixelsPerPoint();
}

QString CutToHeight(const QString &text, const QFont &font, double widthPoints, double heightPoints)
{
    const QString more = QStringLiteral("…");
    auto start = [&text, &more](qsizetype n) {
        // A character of two code units is kept whole.
        if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
            --n;
        QString s = text.left(n);
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s + more;
    };
    // The longest start that fits: more of the text never takes fewer lines.
    qsizetype fits = 0, over = text.size();
    while (over - fits > 1) {
        const qsizetype mid = (fits + over) / 2;
        if (TextHeight(start(mid), font, widthPoints) <= heightPoints)
            fits = mid;
        else
            over = mid;
    }
    return start(fits);
}

} // namespace WorkbookCellFit

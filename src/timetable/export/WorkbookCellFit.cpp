#include "timetable/export/WorkbookCellFit.h"

#include "timetable/TimetableSheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>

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

// The heights given, grown to hold the text of the cell whose range starts
// at (row, col); its font shrinks when the tallest rows cannot hold it.
void fitCell(const TTimetableSheet &sheet, int row, int col, const QVector<double> &colPoints, TFit &fit)
{
    const TSheetCell &cell = sheet.Cell(row, col);
    int lastRow = row, lastCol = col;
    if (const TSheetRange *m = sheet.MergeAt(row, col)) {
        lastRow = m->Row2;
        lastCol = m->Col2;
    }
    // A column written w points wide shows w points: the workbook keeps
    // characters of 7 pixels plus 5 pixels of padding, the pixels written.
    double width = 0;
    for (int c = col; c <= lastCol; ++c)
        width += colPoints.value(c);
    QString text = cell.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // The range's last row grows; the rows above keep what they have.
    double above = 0;
    for (int r = row; r < lastRow; ++r)
        above += fit.RowPoints.value(r);
    const double given = cell.FontSize > 0 ? cell.FontSize : 11;
    double size = given;
    double needed = TextHeight(text, CellFont(size, cell.Bold), width);
    while (needed > above + kMostRowPoints && size - kShrinkStep >= kSmallestFontSize) {
        size -= kShrinkStep;
        needed = TextHeight(text, CellFont(size, cell.Bold), width);
    }
    if (size != given)
        fit.FontSizes.insert({row, col}, size);
    if (lastRow < fit.RowPoints.size() && needed > above + fit.RowPoints[lastRow])
        fit.RowPoints[lastRow] = std::min(kMostRowPoints, needed - above);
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

TFit FitSheet(const TTimetableSheet &sheet, const QVector<double> &rowPoints,
              const QVector<double> &colPoints)
{
    TFit fit;
    fit.RowPoints = rowPoints;
    fit.RowPoints.resize(std::max<qsizetype>(rowPoints.size(), sheet.RowCount()));
    // A row the screen grew for a long cell is as tall as a workbook allows;
    // the cell's text shrinks to fit it below.
    for (double &points : fit.RowPoints)
        points = std::min(points, kMostRowPoints);
    // Cells of one row first, so that a range over several rows counts the
    // heights its rows got from them.
    for (const bool spanning : {false, true})
        for (int r = 1; r < sheet.RowCount(); ++r)
            for (int c = 0; c < sheet.ColCount(); ++c) {
                if (sheet.Cell(r, c).Text.isEmpty())
                    continue;
                const TSheetRange *m = sheet.MergeAt(r, c);
                if (m && (m->Row1 != r || m->Col1 != c))
                    continue; // covered by the range's first cell
                if (spanning == (m != nullptr && m->Row2 > m->Row1))
                    fitCell(sheet, r, c, colPoints, fit);
            }
    return fit;
}

} // namespace WorkbookCellFit

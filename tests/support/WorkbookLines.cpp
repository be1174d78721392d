/*
 * Measures each filled cell's text on a 96 dpi image, turns its width into a number of lines and
 * compares that with the cell's height. A merged cell is measured over its whole range. Spaces are
 * dropped before measuring, so the line count errs on the low side.
 */
#include "support/WorkbookLines.h"

#include "core/xls/XLShelper.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>

QStringList RowsShortOfLines(const TXLShelper &book, int &checked)
{
    QStringList faults;
    checked = 0;
    const TXLSheet &ws = *book.CurrentSheet();
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780); // 96 dpi: 4 pixels are 3 points
    device.setDotsPerMeterY(3780);
    for (int r = 1; r <= book.UsedRowCount(); ++r)
        for (int c = 1; c <= book.UsedColCount(); ++c) {
            const QString text = book.GetCellText(r, c);
            if (text.isEmpty())
                continue;
            TXLRange range{r - 1, c - 1, r - 1, c - 1};
            for (const TXLRange &m : ws.Merges)
                if (m.Contains(r - 1, c - 1))
                    range = m;
            const TXLStyle &style = book.Workbook().Style(book.GetCell(r, c)->style);
            QFont font(QStringLiteral("Calibri"));
            font.setPointSizeF(style.fontSize > 0 ? style.fontSize : 11);
            font.setBold(style.bold);
            const QFontMetricsF metrics(font, &device);
            double width = 0, height = 0;
            // Widths are stored in points and the metrics work in pixels: 48 points are 48 / 0.75
            // = 64 pixels.
            for (int col = range.col1; col <= range.col2; ++col)
                width += ws.ColWidths.value(col) / 0.75;
            for (int row = range.row1; row <= range.row2; ++row)
                height += ws.RowHeights.value(row, 15);
            int lines = 0;
            // An empty line still counts as one. Letters 130 pixels wide in a 64 pixel cell give
            // ceil(2.03) = 3 lines.
            for (QString line : text.split(QLatin1Char('\n')))
                lines += std::max(1, int(std::ceil(metrics.horizontalAdvance(line.remove(QLatin1Char(' '))) /
                                                   std::max(width, 1.0))));
            ++checked;
            // Back to points: 3 lines spaced 20 pixels need 45, so 40 points are reported.
            if (height < lines * metrics.lineSpacing() * 0.75)
                faults << QStringLiteral("row %1 column %2: %3 lines in %4 pt: %5")
                              .arg(r)
                              .arg(c)
                              .arg(lines)
                              .arg(height)
                              .arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char('/')));
        }
    return faults;
}

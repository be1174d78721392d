#include "timetable/TimetablePageSetup.h"

#include "core/xls/XLWorkbook.h"

#include <algorithm>
#include <cmath>

namespace
{

// What a worksheet shows of a row or column nobody sized (points).
constexpr double kDefaultRowPoints = 15;
constexpr double kDefaultColumnPoints = 48;
// A landscape A4 page inside the workbook's default margins (0.7 inch left
// and right, 0.75 inch top and bottom), in points.
constexpr double kPageWidthPoints = (297 / 25.4 - 1.4) * 72;
constexpr double kPageHeightPoints = (210 / 25.4 - 1.5) * 72;
// Spreadsheet programs measure text a little wider than it is written;
// a timetable scaled to the very edge may lose its last row to the next page.
constexpr double kPageSlack = 0.96;

double rowPoints(const TXLSheet &sheet, int row)
{
    return std::min(sheet.RowHeights.value(row, kDefaultRowPoints), kXLMostRowPoints);
}

double columnPoints(const TXLSheet &sheet, int col)
{
    return sheet.ColWidths.value(col, kDefaultColumnPoints);
}

} // namespace

int PageScale(double widthPoints, double heightPoints)
{
    double scale = 1;
    if (widthPoints > 0)
        scale = std::min(scale, kPageWidthPoints * kPageSlack / widthPoints);
    if (heightPoints > 0)
        scale = std::min(scale, kPageHeightPoints * kPageSlack / heightPoints);
    return std::clamp(int(std::floor(scale * 100)), kSmallestPageScale, 100);
}

void SetOneTimetablePerPage(TXLSheet &sheet)
{
    sheet.Landscape = true;
    sheet.FitPagesWide = 1;
    sheet.FitPagesTall = 1;
    sheet.PrintScale = 0;
    sheet.RowBreaks.clear();
}

void SetTimetablesPerPage(TXLSheet &sheet, const QVector<int> &firstRows)
{
    sheet.Landscape = true;
    sheet.FitPagesWide = 0;
    sheet.FitPagesTall = 0;
    sheet.RowBreaks.clear();
    QVector<int> rows = firstRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int k = 1; k < rows.size(); ++k)
        sheet.RowBreaks << rows[k];
    // Fitting the sheet to one page wide would leave a timetable taller
    // than the page to run over onto the next; one scale for all keeps
    // each on its page, the tallest as the page holds it.
    double width = 0;
    for (int c = 0; c < std::max(sheet.UsedColCount(), 1); ++c)
        width += columnPoints(sheet, c);
    const int lastRow =
        std::max(sheet.UsedRowCount(), sheet.RowHeights.isEmpty() ? 0 : sheet.RowHeights.lastKey() + 1);
    double tallest = 0;
    for (int k = 0; k < std::max<qsizetype>(rows.size(), 1); ++k) {
        const int from = k == 0 ? 0 : rows[k];
        const int to = k + 1 < rows.size() ? rows[k + 1] : lastRow;
        double height = 0;
        for (int r = from; r < to; ++r)
            height += rowPoints(sheet, r);
        tallest = std::max(tallest, height);
    }
    sheet.PrintScale = PageScale(width, tallest);
}

#include "timetable/TimetablePageSetup.h"

#include "core/xls/XLWorkbook.h"

#include <algorithm>

void SetOneTimetablePerPage(TXLSheet &sheet)
{
    sheet.Landscape = true;
    sheet.FitPagesWide = 1;
    sheet.FitPagesTall = 1;
    sheet.PrintScale = 0;
    sheet.RowBreaks.clear();
    sheet.PrintArea.reset();
}

void SetTimetablePages(TXLSheet &sheet, const QVector<int> &firstRows, int scale, int lastRow, int lastCol)
{
    sheet.PrintArea = TXLRange{0, 0, std::max(lastRow, 0), std::max(lastCol, 0)};
    sheet.Landscape = true;
    // Fitting the sheet to pages would scale it as a whole and let a
    // timetable taller than a page run over onto the next; the scale the
    // timetables were fitted at keeps each on its page.
    sheet.FitPagesWide = 0;
    sheet.FitPagesTall = 0;
    sheet.PrintScale = std::clamp(scale, kSmallestPageScale, 100);
    QVector<int> rows = firstRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    sheet.RowBreaks.clear();
    for (int k = 1; k < rows.size(); ++k)
        sheet.RowBreaks << rows[k];
}

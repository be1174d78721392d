#include "timetable/TimetablePageSetup.h"

#include "core/xls/XLWorkbook.h"

#include <algorithm>

void SetOneTimetablePerPage(TXLSheet &sheet)
{
    sheet.Landscape = true;
    sheet.FitPagesWide = 1;
    sheet.FitPagesTall = 1;
    sheet.RowBreaks.clear();
}

void SetTimetablesPerPage(TXLSheet &sheet, const QVector<int> &firstRows)
{
    sheet.Landscape = true;
    sheet.FitPagesWide = 1;
    sheet.FitPagesTall = 0; // as many pages down as there are timetables
    sheet.RowBreaks.clear();
    if (firstRows.isEmpty())
        return;
    const int top = *std::min_element(firstRows.cbegin(), firstRows.cend());
    for (int row : firstRows)
        if (row != top)
            sheet.RowBreaks << row;
}

#pragma once
// How the timetables of a sheet written into a workbook print: each starting
// a landscape page, all at the worksheet's one print scale, every text at 6
// points or more on paper.
//
// The rows grow to hold their texts, up to the tallest row a workbook takes;
// a text too long for that is set smaller (never below 6 points on paper)
// and, when even that is too long, cut: the writer keeps the whole text in
// the cell's note. The scale is the largest at which the timetables take the
// fewest pages: one page each where they fit one at 6 points or more, else
// a tall timetable goes on over the pages it needs, a row that no longer
// fits starting the next.
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class TTimetableSheet;

namespace TimetablePageFit
{
// The smallest text a printed timetable shows, in points on paper.
inline constexpr double kSmallestPrintedSize = 6;

struct TFit {
    QVector<double> RowPoints; // per sheet row, the height written
    // (row, column) -> the size of a cell's text set smaller than given
    QHash<QPair<int, int>, double> FontSizes;
    // (row, column) -> the start of a text cut to its row, ending in "…"
    QHash<QPair<int, int>, QString> Shown;
    int Scale = 100; // percent
};

// The rows (points; row 0 above the first timetable is not written), the
// texts set smaller or cut, and the print scale of the sheet written with
// the given row heights and column widths (points, as written). firstRows:
// the first row of each timetable; empty when the sheet holds one.
TFit FitSheet(const TTimetableSheet &sheet, const QVector<double> &rowPoints,
              const QVector<double> &colPoints, const QVector<int> &firstRows);
} // namespace TimetablePageFit

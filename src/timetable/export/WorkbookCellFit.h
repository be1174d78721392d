#pragma once
// How a spreadsheet program shows the cells of a timetable sheet once it is
// written into a workbook: each cell's text wraps at the width of its
// columns (merged ranges: all of them) in the workbook's font, so a row must
// be as tall as the most lines one of its cells takes. A text too long even
// for the tallest row a workbook allows shrinks until it fits, as the print
// preview's cells do.
#include "core/xls/XLWorkbook.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class QFont;
class TTimetableSheet;

namespace WorkbookCellFit
{
// The tallest row a spreadsheet program takes, in points.
inline constexpr double kMostRowPoints = kXLMostRowPoints;
// Overlong text shrinks in these steps down to this size.
inline constexpr double kSmallestFontSize = 6;
inline constexpr double kShrinkStep = 0.5;

// The font a workbook cell is shown in: the workbook's own font (the cells
// name none) at the cell's size and weight.
QFont CellFont(double pointSize, bool bold);
// The height in points the text takes, wrapped as a spreadsheet wraps it at
// that width (points, without the cell's margins), with the cell's margins.
double TextHeight(const QString &text, const QFont &font, double widthPoints);

struct TFit {
    QVector<double> RowPoints; // per sheet row; at least the heights given, at most kMostRowPoints
    QHash<QPair<int, int>, double> FontSizes; // (row, column) -> size, of the cells that shrank
};

// The row heights (points) and shrunk font sizes of the sheet written with
// the given row heights and column widths (points, as written).
TFit FitSheet(const TTimetableSheet &sheet, const QVector<double> &rowPoints,
              const QVector<double> &colPoints);
} // namespace WorkbookCellFit

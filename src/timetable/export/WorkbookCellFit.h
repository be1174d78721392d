#pragma once
// How a spreadsheet program shows the text of a cell of a timetable sheet
// once it is written into a workbook: the text wraps at the width of its
// columns (merged ranges: all of them) in the workbook's font, so a row must
// be as tall as the most lines one of its cells takes.
#include "core/xls/XLWorkbook.h"

#include <QString>

class QFont;

namespace WorkbookCellFit
{
// The tallest row a spreadsheet program takes, in points.
inline constexpr double kMostRowPoints = kXLMostRowPoints;
// A text set smaller shrinks in these steps.
inline constexpr double kShrinkStep = 0.5;

// The font a workbook cell is shown in: the workbook's own font (the cells
// name none) at the cell's size and weight.
QFont CellFont(double pointSize, bool bold);
// The height in points the text takes, wrapped as a spreadsheet wraps it at
// that width (points, without the cell's margins), with the cell's margins.
double TextHeight(const QString &text, const QFont &font, double widthPoints);
// The width in points a spreadsheet program on this computer shows a column
// written that wide at: a column is written in digits of the workbook's
// font, and a program without that font measures them in the one it shows
// instead.
double ShownColumnPoints(double writtenPoints);
// The longest start of the text that, followed by "…", takes at most
// heightPoints at that width; "…" alone when no start does.
QString CutToHeight(const QString &text, const QFont &font, double widthPoints, double heightPoints);
} // namespace WorkbookCellFit

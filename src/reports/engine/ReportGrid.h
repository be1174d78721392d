#pragma once
// The grid object of templates: a dynamic table that prints the report's
// grid cell store row by row (one band per grid row, one text per cell),
// breaking to a new page when the next row no longer fits.
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportGridCells.h"
#include "reports/engine/ReportTemplate.h"

#include <QImage>
#include <QVector>

// How the designer's palette offers the kind.
inline constexpr const char *kReportGridDescription = "报表动态表格";
inline constexpr const char *kReportGridPicture = "reportgrid";

// One printed grid row: its height and its texts, placed from the row's
// top-left corner (report units).
struct TReportGridRow {
    double Width = 0;
    double Height = 0;
    QVector<TReportItem> Items;
};

// The rows of the store, each cell styled as it says and its font size
// multiplied by fontScale (rounded). Cells of a merged range print once, in
// the row of the range's top, over the whole range with all four lines.
QVector<TReportGridRow> ExpandReportGrid(const TGridCellData &cells, double fontScale);

// The text a cell shows: number flag 1 "1,234.50", zeros hidden.
QString ReportGridCellText(const TCellData &cell);

// A new grid object: framed on all four sides, fonts at their own size.
TReportObject NewReportGridObject();

// The palette picture "reportgrid" (a small framed grid).
QImage ReportGridPicture(int size = 16);

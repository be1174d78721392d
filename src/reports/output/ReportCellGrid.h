#pragma once
// A built page as a grid of cells for the spreadsheet, CSV and DOCX
// exports: the distinct left/right and top/bottom edges of the page's text
// items become the grid lines, each item one cell spanning the lines it
// covers (a table cell keeps its joins).
#include "reports/engine/ReportDocument.h"

#include <QString>
#include <QVector>

struct TReportGridCell {
    int Row = 0, Col = 0, RowSpan = 1, ColSpan = 1;
    QString Text;
    const TReportItem *Item = nullptr; // font, alignment, frame
};

struct TReportCellGrid {
    QVector<double> ColumnWidths; // report units
    QVector<double> RowHeights;
    QVector<TReportGridCell> Cells; // row by row, then by column
    int RowCount() const { return int(RowHeights.size()); }
    int ColumnCount() const { return int(ColumnWidths.size()); }
    // The cell starting at (row, col); nullptr when none starts there.
    const TReportGridCell *At(int row, int col) const;
};

TReportCellGrid BuildReportCellGrid(const TReportPage &page);

// The text a diagonal header shows in a cell: bottom-left part, "\", top-right part.
QString ReportDiagonalCellText(const QString &text);
// Alignment code of TXLShelper: vertical (top, centre, bottom) x 3 + horizontal (left, centre, right).
int ReportAlignmentCode(Qt::Alignment align);

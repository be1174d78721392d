#include "reports/output/ReportCellGrid.h"
#include "reports/output/ReportExportWriters.h"

#include "core/xls/XLShelper.h"
#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsxWriter.h"
#include "timetable/TimetablePageSetup.h"

namespace
{
// Report units are 1/96 inch, workbook sizes points.
constexpr double kPointsPerUnit = 0.75;
} // namespace

bool WriteReportXlsx(const TReportDocument &doc, const QString &fileName, QString &error)
{
    TXLShelper book;
    for (int p = 0; p < doc.Pages.size(); ++p) {
        const TReportCellGrid grid = BuildReportCellGrid(doc.Pages[p]);
        const TReportPage &page = doc.Pages[p];
        book.AddSheet(page.Name.isEmpty() ? QStringLiteral("第%1页").arg(p + 1) : page.Name);
        // A page of the report prints as one page of its sheet, turned as
        // the page is.
        SetOneTimetablePerPage(*book.CurrentSheet());
        book.CurrentSheet()->Landscape = page.WidthMm > page.HeightMm;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            book.SetColWidth(c, grid.ColumnWidths[c] * kPointsPerUnit);
        for (int r = 0; r < grid.RowCount(); ++r)
            book.SetRowHeight(r, grid.RowHeights[r] * kPointsPerUnit);
        for (const TReportGridCell &cell : grid.Cells) {
            const TReportItem &item = *cell.Item;
            const int style = (item.Bold ? 2 : 0) + (item.Italic ? 1 : 0);
            const int r2 = cell.Row + cell.RowSpan - 1, c2 = cell.Col + cell.ColSpan - 1;
            book.SetCellValue(cell.Row, cell.Col, cell.Text, 0);
            book.SetCellFont(cell.Row, cell.Col, item.Family, item.FontSize, style, item.WordWrap);
            book.SetCellAlignment(cell.Row, cell.Col, ReportAlignmentCode(item.Align));
            // Every cell of a joined block carries the block's outer frame.
            for (int r = cell.Row; r <= r2; ++r)
                for (int c = cell.Col; c <= c2; ++c)
                    if (item.FrameSides)
                        book.SetCellBorders(
                            r, c, c == cell.Col && (item.FrameSides & 1), c == c2 && (item.FrameSides & 4),
                            r == cell.Row && (item.FrameSides & 2), r == r2 && (item.FrameSides & 8));
            if (r2 > cell.Row || c2 > cell.Col)
                book.MergeCells(cell.Row, cell.Col, r2, c2);
        }
    }
    QString msg;
    if (!WriteXlsx(book.Workbook(), fileName, msg)) {
        // The workbook writer names the file itself when the file failed; a
        // cell it cannot hold is said with the file it was meant for.
        const QString named = QStringLiteral("无法写入文件[%1]").arg(fileName);
        error = msg.startsWith(named) ? msg : ReportWriteFailedText(fileName, msg);
        return false;
    }
    return true;
}

#include "core/notice/Messages.h"
#include "core/xls/XLShelper.h"
#include "grids/base/CellLines.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetablePageSetup.h"
#include "timetable/TimetableSheet.h"
#include "timetable/export/TimetablePageFit.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace
{

// Sizes are kept in screen pixels; workbooks want points.
constexpr double kPixelsPerInch = 96;

double toPoints(int pixels)
{
    return pixels / kPixelsPerInch * 72;
}

int alignmentCode(const TSheetCell &c)
{
    if (c.HAlign == 0 || c.VAlign == 0)
        return 0;
    return 3 * (c.VAlign - 1) + (c.HAlign - 1);
}

// The first row of every block of the sheet that holds a timetable (its
// title); none when the sheet is not laid out in blocks.
QVector<int> shownBlockRows(const TTimetableSheet &sheet)
{
    QVector<int> rows;
    const int step = sheet.BlockRows();
    for (int r = 1; step > 0 && r < sheet.RowCount(); r += step)
        if (!sheet.Text(r, 1).isEmpty())
            rows << r;
    return rows;
}

bool hasText(const TTimetableSheet &sheet)
{
    for (int r = 1; r < sheet.RowCount(); ++r)
        for (int c = 0; c < sheet.ColCount(); ++c)
            if (!sheet.Text(r, c).isEmpty())
                return true;
    return false;
}

} // namespace

void WriteTimetableSheet(const QString &sheetName, const TTimetableSheet &sheet, TXLShelper &book)
{
    book.OpenAfterSaving = true;
    book.ClearWorkbook();
    book.AddSheet(sheetName);
    WriteTimetableSheetCells(sheet, book);
}

void WriteTimetableSheetCells(const TTimetableSheet &sheet, TXLShelper &book)
{
    const int lastRow = sheet.RowCount() - 1;
    const int lastCol = sheet.ColCount() - 1;
    QVector<double> rowPoints(sheet.RowCount()), colPoints(sheet.ColCount());
    for (int r = 1; r <= lastRow; ++r)
        rowPoints[r] = toPoints(sheet.RowHeight(r));
    for (int c = 0; c <= lastCol; ++c)
        colPoints[c] = toPoints(sheet.ColWidth(c)) + 5;
    // The workbook wraps each text at its columns' width: every row as tall
    // as its lines, each timetable on a page of its own, a text too long for
    // its row smaller or cut (whole in the cell's note).
    const QVector<int> blocks = shownBlockRows(sheet);
    const TimetablePageFit::TFit fit = TimetablePageFit::FitSheet(sheet, rowPoints, colPoints, blocks);
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 0; c <= lastCol; ++c) {
            const TSheetCell &cell = sheet.Cell(r, c);
            const bool left = cell.BorderLeft || (c != 1 && c > 0 && sheet.Cell(r, c - 1).BorderRight);
            const bool right = cell.BorderRight || (c != lastCol && sheet.Cell(r, c + 1).BorderLeft);
            const bool top = cell.BorderTop || (r != 2 && sheet.Cell(r - 1, c).BorderBottom);
            const bool bottom = cell.BorderBottom || (r != lastRow && sheet.Cell(r + 1, c).BorderTop);
            QString text = cell.Text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            const int style = cell.Bold ? 2 : 0;
            const double size = fit.FontSizes.value({r, c}, int(cell.FontSize));
            const auto cut = fit.Shown.constFind({r, c});
            book.WriteCell(r, c, cut == fit.Shown.cend() ? text : cut.value(), 0, alignmentCode(cell),
                           QString(), size, style, fit.RowPoints[r], colPoints[c], true, left, right, top,
                           bottom, QString(), QString());
            if (cut != fit.Shown.cend())
                book.SetCellNote(r, c, text);
            const TSheetRange *m = sheet.MergeAt(r, c);
            if (m && m->Row1 == r && m->Col1 == c)
                book.MergeCells(m->Row1, m->Col1, m->Row2, m->Col2);
        }
    }
    if (TXLSheet *target = book.CurrentSheet())
        SetTimetablePages(*target, blocks, fit.Scale, lastRow, lastCol);
}

bool ExportTimetableGrid(const QString &sheetName, const TTimetableSheet &sheet, TXLShelper &book)
{
    // A sheet without a timetable (a school with no places) writes no file.
    if (!hasText(sheet)) {
        ShowMessageBox(QStringLiteral("没有可导出的%1，操作被取消").arg(sheetName));
        return false;
    }
    WriteTimetableSheet(sheetName, sheet, book);
    return book.SaveToFile(sheetName + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

namespace
{

// The height the row's texts take at the width of each cell's merged range;
// with `built`, also the lines each cell is built for. No margins.
int rowTextHeight(const TTimetableSheet &sheet, int row, bool built)
{
    QFont font = QGuiApplication::font();
    int needed = 0;
    for (int c = 0; c < sheet.ColCount(); ++c) {
        const TSheetCell &cell = sheet.Cell(row, c);
        if (cell.Text.isEmpty() && (!built || cell.Lines <= 0))
            continue;
        const TSheetRange *m = sheet.MergeAt(row, c);
        if (m && (m->Row1 != m->Row2 || m->Col1 != c))
            continue; // spans rows, or covered by a cell to its left
        font.setPointSizeF(cell.FontSize > 0 ? cell.FontSize : 11);
        font.setBold(cell.Bold);
        const QFontMetrics metrics(font);
        QString text = cell.Text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int width = std::max(sheet.SpanWidth(row, c) - 6, 1);
        // A workbook wraps the text itself; the screen breaks it only
        // between names and shows what fits of a long list, or all of it
        // where the rows grow.
        int height =
            built ? (sheet.RowsGrow() ? CellLines::WholeTextHeight(text, font, width)
                                      : CellLines::RowTextHeight(text, font, width))
            : text.isEmpty()
                ? 0
                : metrics.boundingRect(QRect(0, 0, width, 100000), Qt::AlignCenter | Qt::TextWordWrap, text)
                      .height();
        if (built)
            height = std::max(height, cell.Lines * metrics.lineSpacing());
        needed = std::max(needed, height);
    }
    return needed;
}

// The height the row's texts need with room above and below them; 0 when
// the row shows none.
int textRowHeight(const TTimetableSheet &sheet, int row)
{
    const int text = rowTextHeight(sheet, row, false);
    return text > 0 ? text + 8 : 0;
}

} // namespace

int ReadableRowHeight(const TTimetableSheet &sheet, int row)
{
    // A pixel above and below keeps the text off the borders (the lines'
    // own leading does the rest), so a week fits a laptop screen.
    const int text = rowTextHeight(sheet, row, true);
    return text > 0 ? text + 2 : 0;
}

void FitRowHeights(TTimetableSheet &sheet)
{
    sheet.BeginUpdate();
    sheet.SetRowsGrow(true);
    // Tall enough for the workbook's wrapping and for every line the
    // screen lays.
    for (int r = 1; r < sheet.RowCount(); ++r)
        if (const int needed = std::max(textRowHeight(sheet, r), ReadableRowHeight(sheet, r)); needed > 0)
            sheet.SetRowHeight(r, needed);
    sheet.EndUpdate();
}

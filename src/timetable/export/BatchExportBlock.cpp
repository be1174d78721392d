/*
 * Lays out one object's timetable as a block of formatted cells in a sheet, with weekdays either
 * across or down. ReadBatchBlockFrame turns the weekday and period tables into a frame that serves
 * every block of a run; AddBatchExportBlock then picks columnBlock or rowBlock by the frame's
 * layout. Both write through put and span, which take sizes in points and store pixels. Row
 * heights and column widths belong to the whole sheet row or column, so the last call to set one
 * wins and the order of the writes matters. Date, Show, ShowTimes and AllLessonsInSlot are not
 * read from the tables and keep their defaults until the caller sets them.
 */
#include "timetable/export/BatchExportBlock.h"

#include "core/data/QMemTable.h"
#include "timetable/TimetableSheet.h"

#include <QtMath>

namespace
{

// 96 pixels and 72 points to the inch: 36 points become 48 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The writer adds this many points to every column width.
constexpr double kWidthAllowance = 5;

struct TFmt {
    double Size = 11;
    bool Bold = true;
    bool Borders = true;
    double Height = 0; // points, 0 keeps the row
    double Width = 0;  // points, 0 keeps the column
};

TFmt fmt(double size, double height, double width = 0, bool borders = true, bool bold = true)
{
    TFmt f;
    f.Size = size;
    f.Height = height;
    f.Width = width;
    f.Borders = borders;
    f.Bold = bold;
    return f;
}

// Changes the format alone; the cell's text is left for put and span to set.
void style(TTimetableSheet &s, int row, int col, const TFmt &f)
{
    TSheetCell &c = s.EditCell(row, col);
    c.FontSize = f.Size;
    c.Bold = f.Bold;
    c.HAlign = 2;
    c.VAlign = 2;
    c.SetAllBorders(f.Borders);
}

void put(TTimetableSheet &s, int row, int col, const QString &text, const TFmt &f)
{
    style(s, row, col, f);
    s.EditCell(row, col).Text = text;
    if (f.Height > 0)
        s.SetRowHeight(row, BatchRowHeightPixels(f.Height));
    if (f.Width > 0)
        s.SetColWidth(col, BatchColWidthPixels(f.Width));
}

// One text over a range: the width goes to every column, the height to the
// first row, the format to every cell so the merged borders are drawn.
void span(TTimetableSheet &s, int row1, int col1, int row2, int col2, const QString &text, const TFmt &f)
{
    // Clears every cell first, so text an earlier put left inside the range does not survive
    // beside the one in the top left cell.
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) {
            style(s, r, c, f);
            s.EditCell(r, c).Text.clear();
        }
    s.EditCell(row1, col1).Text = text;
    if (f.Height > 0)
        s.SetRowHeight(row1, BatchRowHeightPixels(f.Height));
    if (f.Width > 0)
        for (int c = col1; c <= col2; ++c)
            s.SetColWidth(c, BatchColWidthPixels(f.Width));
    s.Merge(row1, col1, row2, col2);
}

// Stacks the text one character to a line, so "上午" becomes 上, a line break and 午; a single
// character gets no break.
QString vertical(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += text.at(i);
    }
    return out;
}

QString periodLabel(const TBatchPeriod &p, bool withTimes)
{
    QString label = p.Name;
    // The times are added only when both ends are known, as in "第1节" with "08:00~08:45" on a
    // second line.
    if (withTimes && !p.From.isEmpty() && !p.To.isEmpty())
        label += QStringLiteral("\r\n") + p.From + QLatin1Char('~') + p.To;
    return label;
}

QString content(const TBatchBlockFrame &f, const TTimetableCells &cells, int objectId, int periodId,
                int weekdayId)
{
    return cells.CellContent(objectId, periodId, weekdayId, f.Show, f.AllLessonsInSlot).Text;
}

// With R = 1, 5 weekdays and 8 periods: title in row 1 over columns 1 to 7, term in row 2, row 3
// left free, weekday names in row 4, periods in rows 5 to 12 and the date in row 13, column 7.
void columnBlock(TTimetableSheet &s, int R, const TBatchBlockFrame &f, const TTimetableCells &cells,
                 int objectId, const QString &name)
{
    const int W = int(f.Weekdays.size());
    const int P = int(f.Periods.size());
    span(s, R, 1, R, W + 2, name + QStringLiteral(" 课程表"), fmt(18, 36, 80, false));
    span(s, R + 1, 1, R + 1, W + 2, f.TermName, fmt(12, 20, 80, false));
    span(s, R + 3, 1, R + 3, 2, QStringLiteral("节次\\星期"), fmt(12, 30, 80));
    for (int w = 0; w < W; ++w)
        put(s, R + 3, 3 + w, f.Weekdays[w].Name, fmt(11, 40));
    for (int i = 0; i < P; ++i) {
        const TBatchPeriod &p = f.Periods[i];
        const int row = R + 4 + i;
        const QString label = periodLabel(p, f.ShowTimes);
        if (p.IsCourse) {
            put(s, row, 1, vertical(GetTimeTypeName(p.TimeType)), fmt(12, 40, 20));
            put(s, row, 2, label, fmt(12, 40));
            for (int w = 0; w < W; ++w)
                put(s, row, 3 + w, content(f, cells, objectId, p.Id, f.Weekdays[w].Id), fmt(11, 40));
            continue;
        }
        // Written first for a break that gets no span; a span starting at column 1 overwrites it.
        put(s, row, 1, label, fmt(12, 40, 20));
        TTimeTypeMergeMap shifted;
        if (f.ColumnRanges.contains(p.TimeType)) {
            const TTimeTypeMergeData m = f.ColumnRanges.value(p.TimeType);
            // Range positions count from 1 within the block. With R = 1 a range 1 to 4 becomes
            // rows 5 to 8, the rows of the first four periods; a Last of 0 stays 0 and does not
            // turn into a row number.
            shifted.insert(p.TimeType, {m.First + R + 3, m.Last == 0 ? 0 : m.Last + R + 3});
        }
        int state = 0;
        // In state 1 the span starts at column 2, because column 1 is left to the merge of the
        // whole range below.
        if (GetTimeTypeMergeState(shifted, p.TimeType, row, state))
            span(s, row, state == 1 ? 2 : 1, row, W + 2, label, fmt(12, 30, 80));
    }
    // Joins the first column over neighbouring periods of one time type; a range of a single row
    // has nothing to join.
    for (auto it = f.ColumnRanges.constBegin(); it != f.ColumnRanges.constEnd(); ++it)
        if (it->Last > it->First)
            s.Merge(it->First + R + 3, 1, it->Last + R + 3, 1);
    put(s, R + P + 4, W + 2, f.Date, fmt(11, 14.4, 0, false));
}

// With R = 1, 5 weekdays and 8 periods: title and term in rows 1 and 2, a two-row heading in rows
// 4 and 5, weekdays in rows 6 to 10, periods in columns 2 to 9 and the date in row 11, column 9.
void rowBlock(TTimetableSheet &s, int R, const TBatchBlockFrame &f, const TTimetableCells &cells,
              int objectId, const QString &name)
{
    const int W = int(f.Weekdays.size());
    const int P = int(f.Periods.size());
    span(s, R, 1, R, P + 1, name + QStringLiteral(" 课程表"), fmt(18, 36, 80, false));
    span(s, R + 1, 1, R + 1, P + 1, f.TermName, fmt(12, 20, 80, false));
    span(s, R + 3, 1, R + 4, 1, QStringLiteral("星期\\节次"), fmt(14, 14.4, 20, true, false));
    // These ranges already are sheet columns, the first period being column 2, so unlike the
    // column layout no shift is needed.
    for (auto it = f.RowRanges.constBegin(); it != f.RowRanges.constEnd(); ++it)
        if (it->Last > it->First)
            s.Merge(R + 3, it->First, R + 3, it->Last);
    for (int i = 0; i < P; ++i) {
        const TBatchPeriod &p = f.Periods[i];
        const int col = 2 + i;
        const QString label = periodLabel(p, f.ShowTimes);
        put(s, R + 3, col, p.IsCourse ? GetTimeTypeName(p.TimeType) : p.Name,
            fmt(11, 40, p.IsCourse ? 120 : 48));
        // Same column as the put above, so this width replaces that one: 80 for a lesson, 32 for a
        // break.
        put(s, R + 4, col, p.IsCourse ? label : vertical(label), fmt(11, 40, p.IsCourse ? 80 : 32));
        int state = 0;
        // Runs down to the last weekday row. State 1 starts one row lower and leaves the upper
        // heading row to the merge made before the loop.
        if (!p.IsCourse && GetTimeTypeMergeState(f.RowRanges, p.TimeType, col, state))
            span(s, state == 1 ? R + 4 : R + 3, col, R + W + 4, col, vertical(label), fmt(12, 30, 80));
    }
    for (int w = 0; w < W; ++w) {
        const int row = R + 5 + w;
        put(s, row, 1, f.Weekdays[w].Name, fmt(12, 40));
        for (int i = 0; i < P; ++i) {
            const TBatchPeriod &p = f.Periods[i];
            const QString text = content(f, cells, objectId, p.Id, f.Weekdays[w].Id);
            int state = 0;
            // a break spanned down its column keeps its label alone in the merge
            const bool spanned = !p.IsCourse && GetTimeTypeMergeState(f.RowRanges, p.TimeType, 2 + i, state);
            // Setting the width again also brings a spanned break back to 32 after its span had
            // made the column 80.
            put(s, row, 2 + i, spanned ? QString() : text, fmt(11, 40, p.IsCourse ? 80 : 32));
        }
    }
    put(s, R + W + 5, P + 1, f.Date, fmt(11, 14.4, 0, false));
}

} // namespace

// Includes free rows below the block: columnBlock fills P + 5 rows, leaving three, and rowBlock
// fills W + 6, leaving two. Changing the rows either one writes means checking this too.
int TBatchBlockFrame::BlockHeight() const
{
    switch (Layout) {
    case TBatchLayout::Columns:
        return int(Periods.size()) + 8;
    case TBatchLayout::Rows:
        return int(Weekdays.size()) + 8;
    case TBatchLayout::None:
        break;
    }
    return 0;
}

int BatchRowHeightPixels(double points)
{
    return qRound(points * kPixelsPerPoint);
}

// Takes off the allowance the writer adds: 80 points give (80 - 5) * 96 / 72 = 100 pixels. Widths
// of 5 points or less would come to zero or below, so the result is held at 1.
int BatchColWidthPixels(double points)
{
    return qMax(1, qRound((points - kWidthAllowance) * kPixelsPerPoint));
}

TBatchBlockFrame ReadBatchBlockFrame(TQMemTable &weekdays, TQMemTable &periods, const QString &layoutSetting,
                                     const QString &termName)
{
    TBatchBlockFrame f;
    // Any other setting leaves the layout at None, for which BlockHeight is 0 and
    // AddBatchExportBlock writes nothing.
    if (layoutSetting == QLatin1String("datecol"))
        f.Layout = TBatchLayout::Columns;
    else if (layoutSetting == QLatin1String("daterow"))
        f.Layout = TBatchLayout::Rows;
    f.TermName = termName;
    {
        const int id = weekdays.FieldIndex(QStringLiteral("id"));
        const int name = weekdays.FieldIndex(QStringLiteral("name"));
        for (int i = 0; i < weekdays.RecordCount(); ++i)
            f.Weekdays.append({weekdays.RowValue(i, id).toInt(), weekdays.RowValue(i, name).toString()});
    }
    const int id = periods.FieldIndex(QStringLiteral("id"));
    const int name = periods.FieldIndex(QStringLiteral("name"));
    const int type = periods.FieldIndex(QStringLiteral("time_type"));
    const int course = periods.FieldIndex(QStringLiteral("is_course"));
    const int saved = periods.RecNo();
    for (int i = 0; i < periods.RecordCount(); ++i) {
        TBatchPeriod p;
        p.Id = periods.RowValue(i, id).toInt();
        p.Name = periods.RowValue(i, name).toString();
        p.TimeType = periods.RowValue(i, type).toInt();
        p.IsCourse = periods.RowValue(i, course).toInt() > 0;
        // RowValue counts rows from 0 and SetRecNo from 1. GetPeriodTimes gets no row number, so
        // the table has to stand on the period first; the caller's position is put back after the
        // loop.
        periods.SetRecNo(i + 1);
        GetPeriodTimes(periods, p.From, p.To);
        f.Periods.append(p);
    }
    if (saved > 0)
        periods.SetRecNo(saved);
    if (periods.RecordCount() > 0) {
        // Blocks differ in their first row but share their columns, so row positions are kept
        // relative and shifted per block, while column positions are built ready for use.
        BuildTimeTypeMergeRanges(periods, 0, f.ColumnRanges);
        BuildTimeTypeMergeRanges(periods, 1, f.RowRanges);
    }
    return f;
}

void AddBatchExportBlock(TTimetableSheet &sheet, int firstRow, const TBatchBlockFrame &frame,
                         const TTimetableCells &cells, int objectId, const QString &name)
{
    if (frame.Layout == TBatchLayout::Columns)
        columnBlock(sheet, firstRow, frame, cells, objectId, name);
    else if (frame.Layout == TBatchLayout::Rows)
        rowBlock(sheet, firstRow, frame, cells, objectId, name);
}

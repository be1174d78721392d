/*
 * Rebuilds a template's timetable grid from the school's weekdays and periods. FillTimetableObject
 * queries both tables, TimetableShapeFromTables turns them into a TTimetableShape, and
 * LayoutTimetableObject sizes, fills and joins the cells in one of two orientations. The fonts,
 * colours and frame of the old grid are read before it is cleared and put back afterwards. Page
 * sizes are reckoned in millimetres, while cells and objects are set in report units.
 */
#include "reports/service/TimetableLayout.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/util/StrUtils.h"
#include "reports/engine/ReportTemplate.h"
#include "timetable/TimetableData.h"

namespace
{

// Factor from millimetres to report units; the layout functions take width and height in
// millimetres and multiply by it once.
const double kUnit = kReportUnitsPerMm;

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Replaces the whole content, so no field binding survives. The empty DataField is what later
// marks the cell as a header for storedLook and applyLook.
void headerCell(TReportTable &table, int row, int col, const QString &text, double size)
{
    TReportTableCell *cell = table.EditCell(row, col);
    if (!cell)
        return;
    cell->Content = TReportTextContent{};
    cell->Content.Text = text;
    cell->Content.Font.Family = S(kReportDefaultFamily);
    cell->Content.Font.Size = size;
    cell->Content.Align = Qt::AlignCenter;
}

// Binds the cell to a numbered detail field instead of giving it text. The non-empty DataField is
// also how applyLook tells it from a header.
void dataCell(TReportTable &table, int row, int col, int number)
{
    TReportTableCell *cell = table.EditCell(row, col);
    if (!cell)
        return;
    cell->Content = TReportTextContent{};
    cell->Content.DataSet = S(kTimetableDetailName);
    cell->Content.DataField = QStringLiteral("cell%1").arg(number);
    cell->Content.Font.Family = S(kReportDefaultFamily);
    cell->Content.Font.Size = 11;
    cell->Content.Align = Qt::AlignCenter;
    cell->Content.KeepNames = true;
}

// "第1节", with its times on a second line when asked and both are known;
// a break row shows its own name.
QString periodCaption(const TTimetablePeriodRow &p, bool showTimes)
{
    if (!p.IsCourse)
        return p.Name;
    QString text = QStringLiteral("第%1节").arg(p.SectionIndex);
    if (showTimes && !p.From.isEmpty() && !p.To.isEmpty())
        text += QStringLiteral("\r\n%1~%2").arg(p.From, p.To);
    return text;
}

// Top of the band in mm below the page's top margin, as a designer stacks
// the bands (page footers sit at the bottom).
double bandTopMm(const TReportTemplate &report, const TReportBand *band)
{
    double top = 0;
    for (const TReportBand &b : report.Bands) {
        // Compared by address, so band has to point into report.Bands. A null band matches nothing
        // and yields the height of all bands but the page footers.
        if (&b == band)
            break;
        if (b.Kind != TReportBandKind::PageFooter)
            top += b.Height;
    }
    return top / kUnit;
}

// Two wordings of the corner: Header for the plain table cell, Diagonal for the separate corner
// object, with its parts split by semicolons.
struct TCorner {
    QString Header, Diagonal;
};

// Without a corner object the text goes into cell 0,0. With one, the object is laid over the
// table's top left and that cell gets no text. Width and height are in report units here, not in
// millimetres as in the callers.
void placeCorner(TReportTable &table, TReportObject *tableObject, TReportObject *corner, const TCorner &text,
                 double width, double height)
{
    if (!corner) {
        headerCell(table, 0, 0, text.Header, 11);
        return;
    }
    corner->Left = tableObject->Left;
    corner->Top = tableObject->Top - 0.01;
    corner->Width = width;
    corner->Height = height;
    corner->Content.Font = TReportFont{};
    corner->Content.Font.Family = S(kReportDefaultFamily);
    corner->Content.Font.Size = 8;
    corner->Content.Text = text.Diagonal;
}

// Weekdays run across and periods down. Row 0 holds the weekday names, column 0 the time type and
// column 1 the period caption. The two leading columns share one weekday's width: 180 mm with 5
// weekdays gives a unit of 30 mm, so 10 and 20 mm, then five columns of 30.
void layoutDateColumns(TReportTable &t, TReportObject *obj, TReportObject *corner,
                       const TTimetableShape &shape, double width, double height)
{
    const int W = int(shape.Weekdays.size());
    const int P = int(shape.Periods.size());
    t.SetColumnCount(W + 2);
    t.SetRowCount(P + 1);
    const double unit = width / (1 + W) * kUnit;
    t.SetColumnWidth(0, unit / 3);
    t.SetColumnWidth(1, unit * 2 / 3);
    for (int c = 2; c <= W + 1; ++c)
        t.SetColumnWidth(c, unit);

    // Relative row heights; the header row counts as 1. Six lessons of weight 1 and three breaks
    // make 1 + 6 + 2 = 9, so 270 mm gives lessons 30 mm and breaks 20 mm.
    auto weight = [](const TTimetablePeriodRow &p) {
        if (!p.IsCourse)
            return 2.0 / 3;
        return p.TimeType == 1 ? 1.2 : 1.0;
    };
    double total = 1;
    for (const TTimetablePeriodRow &p : shape.Periods)
        total += weight(p);
    const double rowUnit = height / total * kUnit;
    t.SetRowHeight(0, rowUnit);
    for (int p = 1; p <= P; ++p)
        t.SetRowHeight(p, rowUnit * weight(shape.Periods.at(p - 1)));

    // Must follow the sizing above, because the corner's size is read back from the first two
    // columns and row 0.
    placeCorner(t, obj, corner, {S("节次\\星期"), S("星期;    课程;节次")},
                t.ColumnWidth(0) + t.ColumnWidth(1), t.RowHeight(0));
    for (int w = 1; w <= W; ++w)
        headerCell(t, 0, w + 1, shape.Weekdays.at(w - 1), 11);
    for (int p = 1; p <= P; ++p) {
        const TTimetablePeriodRow &row = shape.Periods.at(p - 1);
        const QString type = row.IsCourse ? MakeVerticalText(GetTimeTypeName(row.TimeType)) : row.Name;
        headerCell(t, p, 0, type, 11);
        headerCell(t, p, 1, periodCaption(row, shape.ShowTimes), 11);
        int state = 0;
        // JoinCells takes column before row, the reverse of EditCell. A break runs through to the
        // last weekday; in state 1 the join starts at column 1 and leaves the type column out.
        if (!row.IsCourse && GetTimeTypeMergeState(shape.Ranges, row.TimeType, p, state))
            t.JoinCells(state == 1 ? 1 : 0, p, W + 1, p);
    }
    // The type name is shown once over all the rows of its range. First and Last serve directly as
    // row numbers, so they count periods from 1, below the header row; a range of one row needs no
    // join.
    for (auto it = shape.Ranges.constBegin(); it != shape.Ranges.constEnd(); ++it)
        if (it->First < it->Last)
            t.JoinCells(0, it->First, 0, it->Last);
    // Fields are numbered period by period: with 5 weekdays, period 2 on weekday 3 is (2 - 1) * 5
    // + 3 = cell8, in row 2, column 4. Break rows use up numbers too, so the detail data has to
    // count them.
    for (int p = 1; p <= P; ++p)
        for (int w = 1; w <= W; ++w)
            dataCell(t, p, w + 1, (p - 1) * W + w);
}

// The transposed grid: periods run across and weekdays down. Rows 0 and 1 hold the time type and
// the period caption, column 0 the weekday names.
void layoutDateRows(TReportTable &t, TReportObject *obj, TReportObject *corner, const TTimetableShape &shape,
                    double width, double height)
{
    const int W = int(shape.Weekdays.size());
    const int P = int(shape.Periods.size());
    t.SetColumnCount(P + 1);
    t.SetRowCount(W + 2);
    double total = 2.0 / 3;
    // A lesson column counts as 1 and a break column as a third of that.
    for (const TTimetablePeriodRow &p : shape.Periods)
        total += p.IsCourse ? 1.0 : 1.0 / 3;
    const double unit = width / total * kUnit;
    t.SetColumnWidth(0, unit * 0.8);
    for (int p = 1; p <= P; ++p)
        t.SetColumnWidth(p, shape.Periods.at(p - 1).IsCourse ? unit : unit / 3);

    // The two header rows share one weekday's height. With 180 mm and 5 weekdays the unit is 30
    // mm: 10 and 20 mm when times are shown, since the caption then may need two lines, otherwise
    // 15 and 15.
    const double rowUnit = height / (1 + W) * kUnit;
    t.SetRowHeight(0, shape.ShowTimes ? rowUnit / 3 : rowUnit / 2);
    t.SetRowHeight(1, shape.ShowTimes ? rowUnit * 2 / 3 : rowUnit / 2);
    for (int r = 2; r <= W + 1; ++r)
        t.SetRowHeight(r, rowUnit);

    placeCorner(t, obj, corner, {S("节次\\星期"), S("节次;    课程;星期")}, t.ColumnWidth(0),
                t.RowHeight(0) + t.RowHeight(1));
    for (int p = 1; p <= P; ++p) {
        const TTimetablePeriodRow &col = shape.Periods.at(p - 1);
        // A break column is too narrow for a name written across, so its caption runs downwards.
        const QString caption =
            col.IsCourse ? periodCaption(col, shape.ShowTimes) : MakeVerticalText(col.Name);
        const QString type = col.IsCourse ? GetTimeTypeName(col.TimeType) : col.Name;
        headerCell(t, 0, p, type, 11);
        headerCell(t, 1, p, caption, shape.ShowTimes ? 10 : 11);
        int state = 0;
        // Same rule as in layoutDateColumns, turned: state 1 starts the join at row 1 and leaves
        // the type row out.
        if (!col.IsCourse && GetTimeTypeMergeState(shape.Ranges, col.TimeType, p, state))
            t.JoinCells(p, state == 1 ? 1 : 0, p, W + 1);
    }
    for (auto it = shape.Ranges.constBegin(); it != shape.Ranges.constEnd(); ++it)
        if (it->First < it->Last)
            t.JoinCells(it->First, 0, it->Last, 0);
    for (int w = 1; w <= W; ++w)
        headerCell(t, w + 1, 0, shape.Weekdays.at(w - 1), 11);
    // The numbering is that of the other orientation, so the detail data need not know which is
    // used: with 5 weekdays cell8 is still period 2 on weekday 3, here in row 4, column 2.
    for (int p = 1; p <= P; ++p)
        for (int w = 1; w <= W; ++w)
            dataCell(t, w + 1, p, (p - 1) * W + w);
}

// The look a designer gave the table: the fonts, text colours and frame of
// its header and data cells. The cells themselves are rebuilt at every load,
// so without this those edits would be lost.
struct TTableLook {
    bool Stored = false;
    TReportFont HeaderFont, DataFont;
    QColor HeaderColor, DataColor;
    TReportFrame Frame;
};

// Takes one sample of each kind: the last cell of row 0 for headers and the first bound cell for
// data, passing over cells covered by a join. Unless both are found, Stored stays false and the
// new grid keeps its built-in look.
TTableLook storedLook(const TReportTable &t)
{
    TTableLook look;
    if (t.RowCount() < 2 || t.ColumnCount() < 2)
        return look;
    const TReportTableCell *header = nullptr, *data = nullptr;
    for (int r = 0; r < t.RowCount() && !data; ++r)
        for (int c = 0; c < t.ColumnCount() && !data; ++c) {
            const TReportTableCell &cell = t.Cell(r, c);
            if (cell.Covered)
                continue;
            if (!cell.Content.DataField.isEmpty())
                data = &cell;
            else if (!header && r == 0 && c == t.ColumnCount() - 1)
                header = &cell;
        }
    if (!header || !data)
        return look;
    // Copied by value, because the sampled cells are gone once the caller clears the table.
    look.Stored = true;
    look.HeaderFont = header->Content.Font;
    look.HeaderColor = header->Content.TextColor;
    look.DataFont = data->Content.Font;
    look.DataColor = data->Content.TextColor;
    look.Frame = data->Frame;
    return look;
}

void applyLook(TReportTable &t, const TTableLook &look)
{
    if (!look.Stored)
        return;
    for (int r = 0; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColumnCount(); ++c) {
            TReportTableCell *cell = t.EditCell(r, c);
            if (!cell)
                continue;
            // The kind is read from the new cells, so the look carries over even when the number
            // of rows or columns has changed. One header font then replaces the differing sizes
            // set by headerCell, and the data cell's frame goes to both kinds.
            const bool data = !cell->Content.DataField.isEmpty();
            cell->Content.Font = data ? look.DataFont : look.HeaderFont;
            cell->Content.TextColor = data ? look.DataColor : look.HeaderColor;
            cell->Frame = look.Frame;
        }
}

} // namespace

QString TimetableObjectKindText(const QString &name)
{
    return QStringLiteral("模板对象[%1]类型不符").arg(name);
}

// Both kind checks come before the first change, which is what keeps the template untouched on a
// false answer.
bool LayoutTimetableObject(TReportTemplate &report, const TTimetableShape &shape, QString &error)
{
    TReportBand *band = nullptr;
    TReportObject *obj = report.FindObject(S(kTimetableObjectName), &band);
    if (!obj)
        return true;
    if (obj->Kind != TReportObjectKind::Table) {
        error = TimetableObjectKindText(S(kTimetableObjectName));
        return false;
    }
    TReportObject *corner = report.FindObject(S(kTimetableCornerName));
    if (corner && corner->Kind != TReportObjectKind::Diagonal) {
        error = TimetableObjectKindText(S(kTimetableCornerName));
        return false;
    }

    // Room for the table in millimetres, less the bands stacked above it. With several rows to a
    // page each gets its share: a height of 297 with a gap of 7 and 2 rows leaves (297 - 7) / 2 =
    // 145.
    const TReportPageSetup &page = report.Page;
    const double width = page.PaperWidth - page.LeftMargin - page.RightMargin;
    const double height = (page.Rows <= 1 ? page.PaperHeight - page.TopMargin - page.BottomMargin
                                          : (page.PaperHeight - page.RowGap) / page.Rows) -
                          bandTopMm(report, band);

    // Has to be read before Clear, which wipes the cells it samples.
    const TTableLook look = storedLook(obj->Table);
    obj->Table.Clear();
    // Reset before the layout, because placeCorner copies the table's position to the corner
    // object.
    obj->Left = 0;
    obj->Top = 0;
    // Any setting but "daterow" puts the weekdays across, as the timetable
    // sheets do: a table left empty would print a blank page.
    if (shape.Orientation == QLatin1String("daterow"))
        layoutDateRows(obj->Table, obj, corner, shape, width, height);
    else
        layoutDateColumns(obj->Table, obj, corner, shape, width, height);
    // Comes after the layout, as it needs the new cells and their field bindings.
    applyLook(obj->Table, look);
    obj->Width = obj->Table.TotalWidth();
    obj->Height = obj->Table.TotalHeight();
    // The band grows to hold the table, so its last rows are not cut off.
    if (band && band->Height < obj->Top + obj->Height)
        band->Height = obj->Top + obj->Height;
    return true;
}

TTimetableShape TimetableShapeFromTables(TQMemTable &weekdays, TQMemTable &periods,
                                         const QString &orientation, bool showTimes)
{
    TTimetableShape shape;
    shape.Orientation = orientation;
    shape.ShowTimes = showTimes;
    const int name = weekdays.FieldIndex(QStringLiteral("name"));
    for (int w = 0; w < weekdays.RecordCount(); ++w)
        shape.Weekdays << TextAt(weekdays, w, name);
    // The Current... readers work on the cursor's row, so this loop moves the cursor, while the
    // weekdays above are read by index. The order of the rows becomes the order of the periods in
    // the grid.
    for (periods.First(); !periods.Eof(); periods.Next()) {
        TTimetablePeriodRow row;
        row.Name = CurrentTextOf(periods, "name");
        row.SectionIndex = CurrentIntOf(periods, "section_index");
        row.TimeType = CurrentIntOf(periods, "time_type");
        row.IsCourse = CurrentIntOf(periods, "is_course") != 0;
        GetPeriodTimes(periods, row.From, row.To);
        shape.Periods << row;
    }
    // Built from the same table in the same order, so that its positions agree with those in
    // Periods.
    BuildTimeTypeMergeRanges(periods, 0, shape.Ranges);
    return shape;
}

bool FillTimetableObject(TReportTemplate &report, QString &error)
{
    // Checked first, so a template without a timetable costs no remote query.
    if (!report.FindObject(S(kTimetableObjectName)))
        return true;
    TRemoteApi api;
    api.ClearQuery();
    QString where, fields;
    // The two queries are added in the order of the result tables passed to Query below: weekdays
    // first, then periods. Swapping one without the other would fill the wrong table.
    BuildReportWeekdayQuery(where, fields);
    api.AddQueryWhere(where);
    api.AddQueryModel(QStringLiteral("school.section.weekly"));
    api.AddQueryFields(fields);
    BuildReportPeriodQuery(where, fields);
    api.AddQueryWhere(where);
    api.AddQueryModel(QStringLiteral("school.section.period"));
    api.AddQueryFields(fields);
    TQMemTable weekdays, periods;
    QString msg;
    if (!api.Query({&weekdays, &periods}, msg, false)) {
        // A table laid out without the calendar would print empty.
        error = msg.isEmpty() ? S("作息时间读取失败，操作被取消") : msg;
        return false;
    }
    const TTimetableShape shape =
        TimetableShapeFromTables(weekdays, periods, TSettings::GetStr(QStringLiteral("ascoursegrid")),
                                 TSettings::GetBool(QStringLiteral("asprintshowtime")));
    return LayoutTimetableObject(report, shape, error);
}

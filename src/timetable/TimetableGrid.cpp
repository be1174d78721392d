/*
 * Lays timetables out on a sheet, one block of rows per object, stacked downwards.
 * BuildTimetableGrid loads the tables, reads weekdays, periods and merge ranges once into a shared
 * bundle, then lets one of two block builders place each object: periods down and weekdays across,
 * or the reverse when the ascoursegrid setting is "daterow". While the cells are written, the
 * positions that show a lesson go into the cell data table. HighlightLessonCells later reads that
 * table to find the lesson under the current cell and its other places, so it needs the table
 * filled for the same sheet.
 */
#include "timetable/TimetableGrid.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "timetable/TimetableSheet.h"

#include <QDate>

namespace
{

constexpr double kTextSize = 11;
constexpr double kTitleSize = 18;

struct TCellFormat {
    int Height = 0; // row height, 0 keeps it
    int Width = 0;  // column width, 0 keeps it
    int HAlign = 2; // 2 centre, 3 right
    double Size = kTextSize;
    bool Borders = true;
    int MergeRight = 0;   // further columns merged to the right
    bool Comment = false; // comment = text
};

// Writes one cell together with its row height, column width and merge. Height, Width and
// MergeRight act only above 0, so a caller can reuse one format and set to 0 what must not apply
// to the next cell. The comment is assigned either way, which clears an old one when f.Comment is
// false.
void writeGridCell(TTimetableSheet &sheet, int row, int col, const QString &text, const TCellFormat &f)
{
    TSheetCell &cell = sheet.EditCell(row, col);
    cell.Text = text;
    cell.FontSize = f.Size;
    cell.Bold = true;
    cell.HAlign = f.HAlign;
    cell.VAlign = 2;
    cell.SetAllBorders(f.Borders);
    cell.Comment = f.Comment ? text : QString();
    if (f.Height > 0)
        sheet.SetRowHeight(row, f.Height);
    if (f.Width > 0)
        sheet.SetColWidth(col, f.Width);
    if (f.MergeRight > 0)
        sheet.Merge(row, col, row, col + f.MergeRight);
}

// A line break after every character but the last.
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

struct TRow {
    int Id = 0;
    QString Name;
    int TimeType = 0;
    int SectionIndex = 0;
    bool IsCourse = false;
    QString From, To;
};

// The block inputs read once from the tables.
struct TBlockData {
    QVector<TRow> Weekdays;
    QVector<TRow> Periods;
    TTimeTypeMergeMap Columns; // merge ranges of the column layout, start 0 (add R + 3)
    TTimeTypeMergeMap Rows;    // of the row layout, start 1
    QString TermName;
    QString Date;
    bool PrintShowTime = false;
};

QString titleOf(const TQMemTable &objects, int row, bool isClass)
{
    auto text = [&](const char *f) { return TextAt(objects, row, f).trimmed(); };
    // Words apart, as the printed page titles them: "初中部 初一(1)班 课程表".
    QStringList words;
    if (isClass) {
        words << text("dept_name");
        const QString full = text("complete_name");
        words << (full.isEmpty() ? text("grade_name") + text("name") : full);
    } else {
        words << text("name");
    }
    words << QStringLiteral("课程表");
    // Empty words go before the join, so a class without a department gives "初一(1)班 课程表" with no
    // leading space.
    words.removeAll(QString());
    return words.join(QLatin1Char(' '));
}

// Times are added only when both ends are known: section 3 from 08:00 to 08:45 gives "第3节", a line
// break and "08:00~08:45"; with one end empty it stays "第3节".
QString periodLabel(const TRow &p, bool withTimes)
{
    QString label = QStringLiteral("第%1节").arg(p.SectionIndex);
    if (withTimes && !p.From.isEmpty() && !p.To.isEmpty())
        label += QStringLiteral("\r\n") + p.From + QLatin1Char('~') + p.To;
    return label;
}

// Holds references, not copies, so it must not outlive the locals of BuildTimetableGrid that it is
// built from.
struct TBlockContext {
    TTimetableSheet &Sheet;
    const TBlockData &Data;
    const TTimetableCells &Cells;
    TQMemTable &CellData;
    const TTimetableGridOptions &Options;
    bool Record; // record cells that show a lesson
};

void writeContent(TBlockContext &ctx, int row, int col, int objectId, int periodId, int weekdayId)
{
    const TTimetableCells::Content c =
        ctx.Cells.CellContent(objectId, periodId, weekdayId, ctx.Options.Show, ctx.Options.AllLessonsInSlot);
    TCellFormat f;
    f.Comment = true;
    writeGridCell(ctx.Sheet, row, col, c.Text, f);
    const TCellShow &show = ctx.Options.Show;
    // Counts the names switched on in Show, not the lines of the text: class and course alone give
    // 2, for an empty slot as well as a filled one.
    ctx.Sheet.EditCell(row, col).Lines =
        int(show.Class) + int(show.Course) + int(show.Teacher) + int(show.Place);
    // A slot without a first lesson leaves no record, so the highlight finds nothing at that cell.
    if (ctx.Record && c.FirstLesson > 0)
        AddCellData(ctx.CellData, row, col, c.FirstLesson);
}

// Periods run down from R + 4 and weekdays across from column 3. Columns 1 and 2 hold the time
// type and the period label, and the date closes the block under the last weekday.
void addColumnBlock(TBlockContext &ctx, int k, int objectId, const QString &title)
{
    const TBlockData &d = ctx.Data;
    TTimetableSheet &s = ctx.Sheet;
    const int W = int(d.Weekdays.size());
    const int P = int(d.Periods.size());
    // Blocks start P + 8 rows apart and use P + 5 of them. With 8 periods the first block runs
    // from row 1 to its date in row 13, and the second starts at row 17.
    const int R = (k - 1) * (P + 8) + 1;

    TCellFormat f;
    f.Borders = false;
    f.MergeRight = W + 1;
    f.Size = kTitleSize;
    f.Height = 54;
    writeGridCell(s, R, 1, title, f);
    // Only size and height change; f keeps its merge and its missing borders, so the term line
    // spans the same columns as the title.
    f.Size = kTextSize;
    f.Height = 42;
    writeGridCell(s, R + 1, 1, d.TermName, f);

    TCellFormat h;
    h.Height = 48;
    h.Width = 48;
    h.MergeRight = 1;
    writeGridCell(s, R + 3, 1, QStringLiteral("节次\\星期"), h);
    s.SetColWidth(2, 128);
    // The corner cell spans columns 1 and 2. Without this reset each weekday heading would be
    // merged with its right neighbour.
    h.MergeRight = 0;
    h.Width = 128;
    for (int w = 0; w < W; ++w)
        writeGridCell(s, R + 3, 3 + w, d.Weekdays[w].Name, h);

    // Here the times need both the stored setting and the caller's option.
    const bool withTimes = d.PrintShowTime && ctx.Options.ShowTimes;
    for (int i = 0; i < P; ++i) {
        const TRow &p = d.Periods[i];
        const int row = R + 4 + i;
        TCellFormat c;
        if (p.IsCourse) {
            c.Height = 72;
            writeGridCell(s, row, 1, vertical(GetTimeTypeName(p.TimeType)), c);
            writeGridCell(s, row, 2, periodLabel(p, withTimes), c);
            for (int w = 0; w < W; ++w)
                writeContent(ctx, row, 3 + w, objectId, p.Id, d.Weekdays[w].Id);
            continue;
        }
        // A row that is no course gets its name in both label columns, so the name shows whether
        // the merge below starts at column 1 or at column 2.
        c.Height = 48;
        writeGridCell(s, row, 1, p.Name, c);
        writeGridCell(s, row, 2, p.Name, c);
        int state = 0;
        // ranges were built from 0: shift them to this block's start R + 3
        TTimeTypeMergeMap shifted;
        if (d.Columns.contains(p.TimeType)) {
            // In the first block R is 1, so a range of 3 to 5 becomes rows 7 to 9. A Last of 0
            // stays 0, so that the shift does not turn it into a row number before
            // GetTimeTypeMergeState looks at it.
            TTimeTypeMergeData m = d.Columns.value(p.TimeType);
            shifted.insert(p.TimeType, {m.First + R + 3, m.Last == 0 ? 0 : m.Last + R + 3});
        }
        if (GetTimeTypeMergeState(shifted, p.TimeType, row, state))
            s.Merge(row, state == 1 ? 2 : 1, row, W + 2);
    }
    // Joins column 1 downwards over the rows of one time type. A range of a single row has First
    // equal to Last and needs no merge.
    for (auto it = d.Columns.constBegin(); it != d.Columns.constEnd(); ++it)
        if (it->First < it->Last)
            s.Merge(it->First + R + 3, 1, it->Last + R + 3, 1);

    TCellFormat dt;
    dt.Borders = false;
    dt.HAlign = 3;
    dt.Height = 48;
    writeGridCell(s, R + P + 4, W + 2, d.Date, dt);
}

// The layout turned round: weekdays run down from R + 5 and periods across from column 2, under a
// header of two rows with the time type above and the section below.
void addRowBlock(TBlockContext &ctx, int k, int objectId, const QString &title)
{
    const TBlockData &d = ctx.Data;
    TTimetableSheet &s = ctx.Sheet;
    const int W = int(d.Weekdays.size());
    const int P = int(d.Periods.size());
    // With 5 weekdays the blocks start at rows 1, 14 and 27; each uses W + 6 rows and leaves two
    // free below its date.
    const int R = (k - 1) * (W + 8) + 1;

    TCellFormat f;
    f.Borders = false;
    f.MergeRight = P;
    f.Size = kTitleSize;
    f.Height = 54;
    writeGridCell(s, R, 1, title, f);
    f.Size = kTextSize;
    f.Height = 42;
    writeGridCell(s, R + 1, 1, d.TermName, f);

    TCellFormat h;
    h.Width = 96;
    writeGridCell(s, R + 3, 1, QStringLiteral("星期\\节次"), h);
    s.Merge(R + 3, 1, R + 4, 1);
    // These ranges serve as column numbers as they are. They need no shift per block, because
    // blocks are stacked downwards and keep their columns.
    for (auto it = d.Rows.constBegin(); it != d.Rows.constEnd(); ++it)
        if (it->First < it->Last)
            s.Merge(R + 3, it->First, R + 3, it->Last);
    s.SetRowHeight(R + 3, 32);
    s.SetRowHeight(R + 4, 64);
    for (int i = 0; i < P; ++i) {
        const TRow &p = d.Periods[i];
        const int col = 2 + i;
        TCellFormat c;
        c.Width = p.IsCourse ? 120 : 48;
        writeGridCell(s, R + 3, col, p.IsCourse ? GetTimeTypeName(p.TimeType) : p.Name, c);
        writeGridCell(s, R + 4, col, p.IsCourse ? periodLabel(p, ctx.Options.ShowTimes) : vertical(p.Name),
                      c);
        int state = 0;
        // A period that is no course becomes one tall cell down to the last weekday row, R + W +
        // 4. State 1 starts it one row lower, which keeps it out of the header row R + 3 that the
        // loop above merges across.
        if (!p.IsCourse && GetTimeTypeMergeState(d.Rows, p.TimeType, col, state))
            s.Merge(state == 1 ? R + 4 : R + 3, col, R + W + 4, col);
    }
    for (int w = 0; w < W; ++w) {
        const int row = R + 5 + w;
        TCellFormat c;
        c.Height = 72;
        writeGridCell(s, row, 1, d.Weekdays[w].Name, c);
        for (int i = 0; i < P; ++i)
            writeContent(ctx, row, 2 + i, objectId, d.Periods[i].Id, d.Weekdays[w].Id);
    }
    TCellFormat dt;
    dt.Borders = false;
    dt.HAlign = 3;
    dt.Height = 48;
    dt.Width = 128;
    writeGridCell(s, R + W + 5, P + 1, d.Date, dt);
}

QVector<TRow> readRows(TQMemTable &t, bool periods)
{
    QVector<TRow> rows;
    const int id = t.FieldIndex(QStringLiteral("id"));
    const int name = t.FieldIndex(QStringLiteral("name"));
    const int type = t.FieldIndex(QStringLiteral("time_type"));
    const int index = t.FieldIndex(QStringLiteral("section_index"));
    const int course = t.FieldIndex(QStringLiteral("is_course"));
    rows.reserve(t.RecordCount());
    const int saved = t.RecNo();
    for (int i = 0; i < t.RecordCount(); ++i) {
        TRow r;
        r.Id = t.RowValue(i, id).toInt();
        r.Name = t.RowValue(i, name).toString();
        if (periods) {
            r.TimeType = t.RowValue(i, type).toInt();
            r.SectionIndex = t.RowValue(i, index).toInt();
            r.IsCourse = t.RowValue(i, course).toInt() != 0;
            // GetPeriodTimes gets the table and no row number, so the current record has to follow
            // the loop. RowValue counts rows from 0, SetRecNo from 1.
            t.SetRecNo(i + 1);
            GetPeriodTimes(t, r.From, r.To);
        }
        rows.append(r);
    }
    // Puts the caller's table back on the record it stood on before the loop moved it.
    if (saved > 0)
        t.SetRecNo(saved);
    return rows;
}

} // namespace

void InitCellDataTable(TQMemTable &cellData)
{
    cellData.Close();
    cellData.ClearFields();
    // The order of these fields must match the values AddCellData appends by position.
    cellData.AddField(QStringLiteral("row"), ftInteger);
    cellData.AddField(QStringLiteral("col"), ftInteger);
    cellData.AddField(QStringLiteral("class_hours_id"), ftInteger);
    cellData.Open();
}

void AddCellData(TQMemTable &cellData, int row, int col, int classHoursId)
{
    cellData.AppendRecord({row, col, classHoursId});
}

bool BuildTimetableGrid(TTimetableSheet &sheet, TRemoteApi &api, TQMemTable &weekdays, TQMemTable &periods,
                        TQMemTable &cellData, const TTimetableGridOptions &options)
{
    TSettings::Load();
    // Loading goes into locals first. The sheet and the caller's tables are touched only after it
    // succeeded, and BeginUpdate comes after the early return, so it is matched by EndUpdate on
    // every path.
    TQMemTable week, period, objects, schoolMarks, classMarks, lessons;
    if (!LoadTimetableData(api, week, period, objects, schoolMarks, classMarks, lessons, options.Filter,
                           options.KeyField))
        return false;

    sheet.BeginUpdate();
    weekdays.Assign(week);
    periods.Assign(period);
    // An open table keeps its fields and loses only its rows; a closed one gets its fields here.
    if (!cellData.Active())
        InitCellDataTable(cellData);
    cellData.EmptyDataSet();
    sheet.Clear();

    const QString layout = TSettings::GetStr(QStringLiteral("ascoursegrid"));
    const bool rowLayout = layout == QLatin1String("daterow");
    const int W = weekdays.RecordCount();
    const int P = periods.RecordCount();
    // Without objects the sheet is still sized for 10 blocks: with 8 periods and 5 weekdays the
    // column layout gives 160 blank rows and 9 columns.
    const int n = objects.RecordCount() > 0 ? objects.RecordCount() : 10;
    if (rowLayout)
        sheet.SetSize(n * (W + 9), P + 3);
    else
        sheet.SetSize(n * (P + 8), W + 4);
    // Must equal the distance between block starts that addRowBlock and addColumnBlock use for R;
    // change them together.
    sheet.SetBlockRows(rowLayout ? W + 8 : P + 8);
    sheet.FillBackground(kSheetWhite);

    if (objects.RecordCount() > 0) {
        lessons.SetIndexFieldNames(options.KeyField + QStringLiteral(";section_period_id;weekly_id"));
        TBlockData data;
        data.Weekdays = readRows(weekdays, false);
        data.Periods = readRows(periods, true);
        BuildTimeTypeMergeRanges(periods, 0, data.Columns);
        BuildTimeTypeMergeRanges(periods, 1, data.Rows);
        data.TermName = TSettings::GetStr(QStringLiteral("astermname"));
        data.Date = QDate::currentDate().toString(QStringLiteral("yyyy.MM"));
        data.PrintShowTime = TSettings::GetBool(QStringLiteral("asprintshowtime"));
        const TTimetableCells cells(schoolMarks, classMarks, lessons, options.KeyField);
        // Teacher sheets show every lesson of a slot yet keep the first for clicks.
        const bool record = !options.AllLessonsInSlot || options.KeyField == QLatin1String("teacher_id");
        // With record false the cell data stays empty, and a later highlight only turns the sheet
        // white.
        TBlockContext ctx{sheet, data, cells, cellData, options, record};
        const bool isClass = options.KeyField == QLatin1String("class_id");
        const int idField = objects.FieldIndex(QStringLiteral("id"));
        cellData.DisableControls();
        for (int k = 1; k <= objects.RecordCount(); ++k) {
            const int id = objects.RowValue(k - 1, idField).toInt();
            const QString title = titleOf(objects, k - 1, isClass);
            if (rowLayout)
                addRowBlock(ctx, k, id, title);
            else
                addColumnBlock(ctx, k, id, title);
        }
        cellData.EnableControls();
        cellData.First();
    }
    // Comes after the blocks because it replaces the fixed heights they set, and before EndUpdate
    // so that it belongs to the same update.
    if (options.AutoRowHeight)
        FitRowHeights(sheet);
    sheet.EndUpdate();
    return true;
}

// Works in two passes over the cell data: the first finds the lesson recorded at the current cell,
// the second paints each cell recorded with that lesson.
void HighlightLessonCells(TTimetableSheet &sheet, TQMemTable &cellData)
{
    sheet.BeginUpdate();
    sheet.FillBackground(kSheetWhite);
    if (cellData.Active()) {
        const int fr = cellData.FieldIndex(QStringLiteral("row"));
        const int fc = cellData.FieldIndex(QStringLiteral("col"));
        const int fl = cellData.FieldIndex(QStringLiteral("class_hours_id"));
        // 0 stands for "none found": it keeps the search going, and if it is still 0 afterwards
        // the sheet stays white.
        int lesson = 0;
        for (int i = 0; i < cellData.RecordCount() && lesson == 0; ++i)
            if (cellData.RowValue(i, fr).toInt() == sheet.CurrentRow() &&
                cellData.RowValue(i, fc).toInt() == sheet.CurrentCol())
                lesson = cellData.RowValue(i, fl).toInt();
        if (lesson > 0) {
            sheet.SetBackground(sheet.CurrentRow(), sheet.CurrentCol(), kSheetHighlight);
            // If lesson 12 is recorded at row 5, column 3 and at row 7, column 4, selecting either
            // cell paints both.
            for (int i = 0; i < cellData.RecordCount(); ++i)
                if (cellData.RowValue(i, fl).toInt() == lesson)
                    sheet.SetBackground(cellData.RowValue(i, fr).toInt(), cellData.RowValue(i, fc).toInt(),
                                        kSheetHighlight);
        }
    }
    sheet.EndUpdate();
}

/*
 * Lays out the statistics results as one-sheet workbooks in memory. A caller takes the titles from
 * ReadStatsTitle, may reduce the grid to its ticked rows with CopyExportRows, and passes both to
 * one of the writers; saving is left to the caller. The writers address cells by zero-based row
 * and column, put the title and headers in fixed rows on top and let the data follow directly
 * below. They walk the passed table with its own cursor, which stands at the end afterwards.
 */
#include "timetable/stats/StatsExport.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "core/xls/XLShelper.h"
#include "grids/base/TimeTypes.h"
#include "timetable/stats/LessonCountQuery.h"

#include <QDate>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kFont = QStringLiteral("宋体");
constexpr int kCentre = 4; // middle row, centre column
constexpr int kRight = 5;
constexpr int kLeft = 3;
constexpr int kBold = 2;

double numberOf(TQMemTable &t, const QString &field)
{
    // A field the table does not have counts as 0, so a result without count columns can still be
    // written.
    const TField *f = t.FindField(field);
    return f ? f->AsFloat() : 0.0;
}

// Row 0 the school and title, row 1 the term, merged over 0..lastCol.
void writeTitle(TXLShelper &book, const QString &text, const QString &term, int lastCol)
{
    // The last column must be known before the title is written, because the merge has to reach
    // across the whole table.
    book.WriteRowSpanCell(0, lastCol, 0, text, kCentre, 0, 20, kFont, 18, kBold, false, false);
    book.WriteRowSpanCell(0, lastCol, 1, term, kCentre, 0, 14.4, kFont, 12, kBold, false, false);
}

void headerCell(TXLShelper &book, int row, int col, const QString &text, double width, double size = 11)
{
    book.WriteCell(row, col, text, 0, kCentre, kFont, size, kBold, 0, width, true, true, true, true, true,
                   QString(), QString());
}

void numberCell(TXLShelper &book, int row, int col, double value)
{
    book.WriteCell(row, col, value, 1, kRight, kFont, 11, 0, 0, 0, false, true, true, true, true, QString(),
                   QString());
}

} // namespace

TStatsTitle ReadStatsTitle()
{
    TSettings::Load();
    return {TSettings::GetStr(QStringLiteral("asschoolname")),
            TSettings::GetStr(QStringLiteral("astermname"))};
}

void CopyExportRows(TQMemTable &grid, TQMemTable &copy)
{
    copy.Assign(grid);
    // A grid without a checked column has no ticks to go by, so all its rows stay in the copy.
    const int checked = copy.FieldIndex(QStringLiteral("checked"));
    if (checked < 0)
        return;
    // This pass only looks for a first tick and stops there. It has to come before any deletion:
    // with no tick at all the whole grid is exported, not an empty sheet.
    bool anyTicked = false;
    for (int r = 0; r < copy.RecordCount() && !anyTicked; ++r)
        anyTicked = copy.RowValue(r, checked).toInt() == 1;
    if (!anyTicked)
        return;
    copy.First();
    // The loop relies on Delete leaving the cursor on the following row, so Next is called only
    // for a row that stays. Calling it after Delete as well would skip a row unchecked.
    while (!copy.Eof()) {
        if (copy.Field(checked)->AsInteger() == 1)
            copy.Next();
        else
            copy.Delete();
    }
}

QString DatedFileName(const QString &stem)
{
    return stem + QStringLiteral("-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

void WriteLessonCountSheet(TXLShelper &book, TQMemTable &rows, const QList<bool> &ticked,
                           const TStatsTitle &title)
{
    const QList<TLessonDimension> &dims = LessonDimensions();
    QList<int> shown;
    // The index is bound by both lists, so a tick list that is shorter or longer than the
    // dimensions does no harm. The shown list keeps the order of the dimensions, and its positions
    // become the sheet's columns.
    for (int i = 0; i < dims.size() && i < ticked.size(); ++i)
        if (ticked[i])
            shown << i;
    // The first tick stands for the teacher dimension and adds the column with the number of
    // classes taught at the right end.
    const bool teacher = !ticked.isEmpty() && ticked[0];
    const int n = int(shown.size());
    // The dimensions take columns 0 to n-1 and the three counts n to n+2. With two dimensions, one
    // of them the teacher, the counts are in columns 2 to 4 and the class total in 5, so lastCol
    // is 5.
    const int lastCol = n + 2 + (teacher ? 1 : 0);
    book.ClearWorkbook();
    book.AddSheet(S("课时汇总表"));
    writeTitle(book, title.School + S(" 课时汇总表"), title.Term, lastCol);
    for (int c = 0; c <= lastCol; ++c)
        book.SetColWidth(c, 50);
    // The dimension captions span rows 3 and 4, because the weekly lessons beside them need two
    // rows: a common caption above and the three kinds below.
    for (int i = 0; i < n; ++i)
        book.WriteColumnSpanCell(i, 3, 4, dims[shown[i]].Caption, kCentre, 80, 0, kFont, 11, kBold, false,
                                 true);
    book.WriteRowSpanCell(n, n + 2, 3, S("周课时"), kCentre, 40, 0, kFont, 11, kBold, false, true);
    const QStringList kinds{S("早读"), S("正课"), S("晚修")};
    for (int k = 0; k < 3; ++k)
        headerCell(book, 4, n + k, kinds[k], 50);
    if (teacher)
        book.WriteColumnSpanCell(n + 3, 3, 4, S("任教班级数"), kCentre, 50, 0, kFont, 11, kBold, false, true);
    int row = 5;
    for (rows.First(); !rows.Eof(); rows.Next(), ++row) {
        for (int i = 0; i < n; ++i)
            book.WriteCell(row, i, CurrentTextOf(rows, dims[shown[i]].NameField), 0, kCentre, kFont, 11, 0,
                           14.4, 80, false, true, true, true, true, QString(), QString());
        // These three fields must stay in the order of the captions written above: morning,
        // regular, evening.
        numberCell(book, row, n, numberOf(rows, QStringLiteral("morning_weekly_class_hours")));
        numberCell(book, row, n + 1, numberOf(rows, QStringLiteral("weekly_class_hours")));
        numberCell(book, row, n + 2, numberOf(rows, QStringLiteral("evening_weekly_class_hours")));
        if (teacher)
            numberCell(book, row, n + 3, numberOf(rows, QStringLiteral("class_total")));
    }
}

QString SchoolTableSheetName(TSchoolTableKind kind)
{
    return kind == TSchoolTableKind::Class     ? S("全校班级课程总表")
           : kind == TSchoolTableKind::Teacher ? S("全校教师课程总表")
                                               : S("全校场地课程总表");
}

bool WriteSchoolTableSheet(TXLShelper &book, TSchoolTableKind kind, TQMemTable &rows, const TSlotAxis &axis,
                           bool withCounts, const TStatsTitle &title)
{
    // Tested before the workbook is cleared, so a refusal leaves its content as it was. The merges
    // below also need at least one weekday and one period.
    if (axis.IsEmpty())
        return false;
    const int days = int(axis.Weekdays.size());
    const int periods = int(axis.Periods.size());
    // k is the number of count columns between the name and the slots: 4 for teachers with counts,
    // else 0. With k = 4, five days and eight periods the last column is 4 + 40 = 44.
    const int k = kind == TSchoolTableKind::Teacher && withCounts ? 4 : 0;
    const int lastCol = k + days * periods;
    const QString name = SchoolTableSheetName(kind);
    book.ClearWorkbook();
    book.AddSheet(name);
    writeTitle(book, title.School + QStringLiteral(" ") + name, title.Term, lastCol);
    if (kind != TSchoolTableKind::Teacher)
        book.WriteRowSpanCell(0, lastCol, 2, QString(), kCentre, 0, 0, kFont, 11, 0, false, false);
    const QString nameHeader = kind == TSchoolTableKind::Class     ? S("班级")
                               : kind == TSchoolTableKind::Teacher ? S("教师")
                                                                   : S("场地");
    // The name header spans rows 3 to 5, as the slot headers below need three levels: weekday,
    // kind of period and period number.
    book.WriteColumnSpanCell(0, 3, 5, nameHeader, kCentre, 80, 0, kFont, 11, kBold, false, true);
    if (k > 0) {
        book.WriteRowSpanCell(1, 4, 3, S("周课时"), kCentre, 40, 0, kFont, 11, kBold, false, true);
        const QStringList kinds{S("早读"), S("正课"), S("晚修"), S("小计")};
        for (int i = 0; i < 4; ++i) {
            headerCell(book, 4, 1 + i, kinds[i], 50);
            // The kind captions of the counts sit in row 4 only, so row 5 gets empty header cells
            // to keep the frame closed down to the data.
            headerCell(book, 5, 1 + i, QString(), 50);
        }
    }
    for (int d = 0; d < days; ++d) {
        // Column 0 holds the name, hence the 1. With k = 4 and eight periods the second day (d =
        // 1) starts at 4 + 8 + 1 = 13 and ends at 20.
        const int first = k + periods * d + 1;
        book.WriteRowSpanCell(first, first + periods - 1, 3, axis.Weekdays[d].Name, kCentre, 40, 0, kFont, 11,
                              kBold, false, true);
        // one caption per run of periods of one kind
        int start = 0;
        while (start < periods) {
            // end grows while the next period has the same time type. Types 1, 2, 2, 5 give runs
            // of one, two and one columns. Only neighbours are joined, so a type that comes back
            // later in the day gets a second caption.
            int end = start;
            while (end + 1 < periods && axis.Periods[end + 1].TimeType == axis.Periods[start].TimeType)
                ++end;
            book.WriteRowSpanCell(first + start, first + end, 4,
                                  GetTimeTypeCaption(axis.Periods[start].TimeType), kCentre, 50, 0, kFont, 12,
                                  kBold, false, true);
            start = end + 1;
        }
        for (int p = 0; p < periods; ++p)
            headerCell(book, 5, first + p, S("第%1节").arg(axis.Periods[p].SectionIndex), 50);
    }
    const QString nameField = SchoolTableNameField(kind);
    int row = 6;
    for (rows.First(); !rows.Eof(); rows.Next(), ++row) {
        book.WriteCell(row, 0, CurrentTextOf(rows, nameField), 0, kCentre, kFont, 11, 0, 48, 0, true, true,
                       true, true, true, QString(), QString());
        if (k > 0) {
            // The order follows the four captions above, with the total last.
            const char *counts[] = {"morning_weekly_class_hours", "weekly_class_hours",
                                    "evening_weekly_class_hours", "weekly_class_hours_count"};
            for (int i = 0; i < 4; ++i)
                numberCell(book, row, 1 + i, numberOf(rows, QString::fromLatin1(counts[i])));
        }
        for (int d = 0; d < days; ++d)
            for (int p = 0; p < periods; ++p) {
                // The loops count from 0 and the field names from 1. The column formula is the
                // same as in the header, so a text stays under its own weekday and period.
                QString text = CurrentTextOf(rows, SlotFieldName(d + 1, p + 1));
                // A line break inside a spreadsheet cell is a single line feed, so the carriage
                // returns are dropped.
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                book.WriteCell(row, k + periods * d + p + 1, text, 0, kCentre, kFont, 11, 0, 0, 0, true, true,
                               true, true, true, QString(), QString());
            }
    }
    // After the loop row is the first free one, so the date line closes the table directly.
    // Without any data it lands in row 6, right below the headers.
    book.WriteRowSpanCell(0, lastCol, row,
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + S(" 制作"), kLeft, 0,
                          0, kFont, 12, 0, false, false);
    book.SetColWidth(0, 60);
    return true;
}

void WriteWorkloadSheet(TXLShelper &book, TQMemTable &rows, const TStatsTitle &title)
{
    // One list drives both the header and the data, so a caption cannot drift away from its field.
    // The number flag picks the numeric cell writer and the narrower column.
    struct Column {
        const char *caption, *field;
        bool number;
    };
    static const Column cols[] = {
        {"教研组", "teacher_group_name", false},  {"教师", "teacher_name", false},
        {"学科", "course_name", false},           {"早读节数", "morning_class_hours", true},
        {"正课节数", "weekly_class_hours", true}, {"晚修节数", "evening_class_hours", true},
        {"小计", "class_hours_total", true},      {"代课数", "adjust_count", true},
        {"请假数", "take_over_count", true},      {"加权数", "weights", true},
    };
    // Taken from the list, so the title merge and both loops follow when a column is added. The
    // ten columns here give 9.
    const int lastCol = int(std::size(cols)) - 1;
    book.ClearWorkbook();
    book.AddSheet(S("教师工作量统计"));
    writeTitle(book, title.School + S(" 教师工作量统计"), title.Term, lastCol);
    for (int c = 0; c <= lastCol; ++c)
        headerCell(book, 2, c, S(cols[c].caption), cols[c].number ? 60 : 80);
    int row = 3;
    for (rows.First(); !rows.Eof(); rows.Next(), ++row)
        for (int c = 0; c <= lastCol; ++c) {
            const QString field = QString::fromLatin1(cols[c].field);
            if (cols[c].number)
                numberCell(book, row, c, numberOf(rows, field));
            else
                book.WriteCell(row, c, CurrentTextOf(rows, field), 0, kCentre, kFont, 11, 0, 14.4, 0, false,
                               true, true, true, true, QString(), QString());
        }
}

void WriteFreeTeacherSheet(TXLShelper &book, TQMemTable &rows, const QString &sheetTitle,
                           const TStatsTitle &title)
{
    book.ClearWorkbook();
    book.AddSheet(sheetTitle);
    // This sheet has just two columns and its title holds the school and the sheet title. The term
    // is not written, so row 1 stays empty and the headers follow in row 2.
    book.WriteRowSpanCell(0, 1, 0, title.School + QStringLiteral(" ") + sheetTitle, kCentre, 0, 20, kFont, 16,
                          kBold, false, false);
    const QString header = sheetTitle.left(4); // "有课教师" / "无课教师"
    book.WriteCell(2, 0, S("行号"), 0, kCentre, kFont, 11, 0, 14.4, 0, false, true, true, true, true,
                   QString(), QString());
    book.WriteCell(2, 1, header, 0, kCentre, kFont, 11, 0, 14.4, 0, false, true, true, true, true, QString(),
                   QString());
    int row = 3;
    for (rows.First(); !rows.Eof(); rows.Next(), ++row) {
        // Data starts in row 3, so row - 2 numbers the teachers from 1.
        book.WriteCell(row, 0, QString::number(row - 2), 0, kCentre, kFont, 11, 0, 14.4, 120, false, true,
                       true, true, true, QString(), QString());
        book.WriteCell(row, 1, CurrentTextOf(rows, QStringLiteral("teacher_name")), 0, kCentre, kFont, 11, 0,
                       14.4, 150, false, true, true, true, true, QString(), QString());
    }
}

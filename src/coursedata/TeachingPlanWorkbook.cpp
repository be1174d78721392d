#include "coursedata/TeachingPlanWorkbook.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "coursedata/PlanCells.h"
#include "coursedata/PlanSheetRows.h"

#include <QDir>

#include <algorithm>

namespace
{

struct TPlanColumn {
    const char *name;
    TFieldType type;
};

// Columns 1..20 of the list layout, in sheet order.
constexpr TPlanColumn kListColumns[] = {
    {"dept_name", ftWideString},
    {"grade_name", ftWideString},
    {"class_name", ftWideString},
    {"class_teacher_name", ftWideString},
    {"course_name", ftWideString},
    {"teacher_name", ftWideString},
    {"teacher_group_name", ftWideString},
    {"weekly_class_hours", ftWideString},
    {"continuous_count", ftWideString},
    {"continuous_qty", ftWideString},
    {"morning_weekly_class_hours", ftWideString},
    {"morning_continuous_count", ftWideString},
    {"morning_continuous_qty", ftWideString},
    {"evening_weekly_class_hours", ftWideString},
    {"evening_continuous_count", ftWideString},
    {"evening_continuous_qty", ftWideString},
    {"is_multiple_weeks", ftBoolean},
    {"place_name", ftWideString},
    {"class_max_count", ftWideString},
    {"sequence", ftWideString},
};

} // namespace

void CreateTeachingPlanTable(TQMemTable &dataset, int kind, int pairs)
{
    dataset.Close();
    dataset.ClearFields();
    if (kind == TeachingPlanKind::List) {
        for (const TPlanColumn &c : kListColumns)
            dataset.AddField(QString::fromLatin1(c.name), c.type);
    } else {
        for (const char *name : {"dept_name", "grade_name", "class_name", "class_teacher_name"})
            dataset.AddField(QString::fromLatin1(name), ftWideString);
        for (int n = 1; n <= pairs; ++n) {
            dataset.AddField(QStringLiteral("course_name_%1").arg(n), ftWideString);
            dataset.AddField(QStringLiteral("course_num_%1").arg(n), ftWideString);
        }
    }
    dataset.Open();
}

namespace
{

constexpr int kListColumnCount = 20;
constexpr int kMultipleWeeksColumn = 17;
// Rows times columns of the plan table at most: far above any school's
// plan, far below what a crafted sheet could make the table hold.
constexpr qint64 kMaxPlanCells = 1000000;
// Characters the plan table may hold over all its cells. Each row is written
// with its own copy of its texts, however many cells of the file share one
// text, so this counts what the import writes, not what the file holds.
constexpr qint64 kMaxPlanTextChars = 8000000;

// How a column's cell is checked as names: not at all, one name, or names
// joined by "&" (teachers also with their week markers).
enum class TNames { None, One, Many, Teachers };

struct TNameColumn {
    TNames Names;
    const char *Label;
};

// Columns 1..8 and 18 of the list layout hold names.
TNameColumn ListNameColumn(int col, bool)
{
    static const TNameColumn kFirst[] = {{TNames::One, "学部"},      {TNames::One, "年级"},
                                         {TNames::One, "班级"},      {TNames::One, "班主任"},
                                         {TNames::Many, "课程名称"}, {TNames::Many, "任课教师"},
                                         {TNames::Many, "教研组"}};
    if (col >= 1 && col <= 7)
        return kFirst[col - 1];
    if (col == 18)
        return {TNames::One, "场地名称"};
    return {TNames::None, nullptr};
}

// The class columns, then per course the header names the courses and each
// class row the teachers; the lesson columns hold no names.
TNameColumn CrossTabNameColumn(int col, bool header)
{
    static const char *const kClass[] = {"学部", "年级", "班级", "班主任"};
    if (col <= 4)
        return header ? TNameColumn{TNames::None, nullptr} : TNameColumn{TNames::One, kClass[col - 1]};
    if ((col - 5) % 2 != 0)
        return {TNames::None, nullptr};
    return header ? TNameColumn{TNames::Many, "课程"} : TNameColumn{TNames::Teachers, "任课教师"};
}

// The first name of the cell longer than the records hold; empty when none is.
QString LongName(const QString &text, TNames names)
{
    if (names == TNames::None || text.size() <= kPlanNameMaxLength)
        return QString();
    if (names == TNames::One)
        return text;
    for (const QString &piece : SplitPlanNames(text)) {
        int week = 0;
        const QString name = names == TNames::Teachers ? StripWeekMarker(piece, week) : piece;
        if (name.size() > kPlanNameMaxLength)
            return name;
    }
    return QString();
}

// The row's cells fit: no name longer than the records hold, and the table
// stays inside its text bound (`chars` counts the characters so far).
bool RowFits(int row, const QVector<QString> &cells, int count, TNameColumn (*column)(int, bool), bool header,
             qint64 &chars, QString &msg)
{
    for (int c = 1; c <= count; ++c) {
        const QString &cell = cells[c - 1];
        const TNameColumn kind = column(c, header);
        const QString name = LongName(cell, kind.Names);
        if (!name.isEmpty()) {
            msg = QStringLiteral("第%1行第%2列（%3）的名称超过%4个字符，无法导入：%5……")
                      .arg(row)
                      .arg(c)
                      .arg(QString::fromUtf8(kind.Label))
                      .arg(kPlanNameMaxLength)
                      .arg(name.left(kPlanNameMaxLength));
            return false;
        }
        chars += cell.size();
    }
    if (chars > kMaxPlanTextChars) {
        msg = QStringLiteral(
                  "第1个工作表的文字太多，无法作为教学计划读取（到第%1行，各行文字合计超过%2个字符）")
                  .arg(row)
                  .arg(kMaxPlanTextChars);
        return false;
    }
    return true;
}

bool AllEmpty(const QVector<QString> &cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString &s) { return s.isEmpty(); });
}

void SetText(TField *field, const QString &text)
{
    if (text.isEmpty())
        field->Clear();
    else
        field->SetAsString(text);
}

QString TooLarge(int cols)
{
    return QStringLiteral("第1个工作表太大，无法作为教学计划读取（共%1列，行数×列数超过%2个单元格）")
        .arg(cols)
        .arg(kMaxPlanCells);
}

bool ReadTeachingPlanList(TQMemTable &dataset, const TXLShelper &xls, int cols, QString &msg)
{
    CreateTeachingPlanTable(dataset, TeachingPlanKind::List);
    const int read = qMin(cols, kListColumnCount);
    TPlanSheetRows rows(xls.Workbook(), *xls.CurrentSheet(), read);
    int row = 0;
    qint64 chars = 0;
    QVector<QString> cells;
    while (rows.Next(row, cells)) {
        if (row < 2 || AllEmpty(cells))
            continue;
        if ((dataset.RecordCount() + 1) * qint64(kListColumnCount) > kMaxPlanCells) {
            msg = TooLarge(kListColumnCount);
            return false;
        }
        if (!RowFits(row, cells, read, ListNameColumn, false, chars, msg))
            return false;
        dataset.Append();
        for (int c = 1; c <= kListColumnCount; ++c) {
            const QString text = c <= read ? cells[c - 1] : QString();
            TField *field = dataset.Field(c - 1);
            if (c == kMultipleWeeksColumn)
                field->SetAsBoolean(text.contains(QStringLiteral("是")));
            else
                SetText(field, text);
        }
        dataset.Post();
    }
    dataset.First();
    return true;
}

bool ReadTeachingPlanCrossTab(TQMemTable &dataset, const TXLShelper &xls, int cols, QString &msg)
{
    const int pairs = (cols - 4) / 2;
    CreateTeachingPlanTable(dataset, TeachingPlanKind::CrossTab, pairs);
    TPlanSheetRows rows(xls.Workbook(), *xls.CurrentSheet(), cols);
    int row = 0;
    qint64 chars = 0;
    QVector<QString> cells;
    while (rows.Next(row, cells)) {
        if (AllEmpty(cells))
            continue;
        if ((dataset.RecordCount() + 1) * qint64(cols) > kMaxPlanCells) {
            msg = TooLarge(cols);
            return false;
        }
        // The first row read is the header naming the courses.
        if (!RowFits(row, cells, cols, CrossTabNameColumn, dataset.RecordCount() == 0, chars, msg))
            return false;
        dataset.Append();
        // Columns 1-4 are the class fields, then course_name_N / course_num_N
        // in column order: field index = column index.
        for (int c = 1; c <= cols; ++c)
            SetText(dataset.Field(c - 1), cells[c - 1]);
        dataset.Post();
    }
    dataset.First();
    return true;
}

} // namespace

bool ReadTeachingPlanFile(const QString &fileName, TQMemTable &dataset, int &kind, QString &msg)
{
    return ReadTeachingPlanFile(fileName, dataset, kind, msg, TXLReadWatch());
}

bool ReadTeachingPlanFile(const QString &fileName, TQMemTable &dataset, int &kind, QString &msg,
                          const TXLReadWatch &watch, QString *sheetName)
{
    msg.clear();
    TXLShelper xls;
    xls.Workbook().SetReadWatch(watch);
    xls.SheetScope = TXLSheetScope::First; // the plan is the first sheet's
    if (!xls.LoadFromFile(fileName)) {
        msg = xls.LastError();
        return false;
    }
    xls.Workbook().SetReadWatch(TXLReadWatch());
    xls.SelectSheet(1);
    if (sheetName && xls.CurrentSheet())
        *sheetName = xls.CurrentSheet()->Name;
    // A department or grade merged down many rows applies to each of them.
    xls.FillMergedCells = true;
    const int rows = xls.UsedRowCount();
    const int cols = xls.UsedColCount();
    if (rows < 2 || cols < 5) {
        msg = QStringLiteral("第1个工作表中没有教学计划数据（至少需要标题行和一行数据）");
        return false;
    }
    if (TrimPlanCell(xls.GetCellText(1, 5)).compare(QStringLiteral("课程名称"), Qt::CaseInsensitive) == 0) {
        if (!ReadTeachingPlanList(dataset, xls, cols, msg))
            return false;
        if (dataset.RecordCount() < 1) {
            msg = QStringLiteral("第1个工作表中没有教学计划数据");
            return false;
        }
        kind = TeachingPlanKind::List;
        return true;
    }
    if (cols < 6) {
        msg = QStringLiteral(
            "交叉表格式的教学计划从第5列起每门课程占两列（课程列和课时列），工作表中没有课程列");
        return false;
    }
    if ((cols - 4) % 2 != 0) {
        msg = QStringLiteral("交叉表格式的教学计划每门课程占两列，第%1列课程没有对应的课时列").arg(cols);
        return false;
    }
    if (!ReadTeachingPlanCrossTab(dataset, xls, cols, msg))
        return false;
    if (dataset.RecordCount() < 2) {
        msg = QStringLiteral("第1个工作表中没有班级的教学计划（至少需要标题行和一行班级）");
        return false;
    }
    kind = TeachingPlanKind::CrossTab;
    return true;
}

bool ReadTeachingPlanWorkbook(TQMemTable &dataset, int &kind)
{
    const auto &ask = WorkbookDialogs().OpenFileName;
    const QString fileName = ask ? ask(QStringLiteral("打开"), QString(), WorkbookFileFilter()) : QString();
    if (fileName.isEmpty())
        return false;
    QString msg;
    if (ReadTeachingPlanFile(fileName, dataset, kind, msg))
        return true;
    ShowMessageBox(msg, QString(), MB::ICONWARNING);
    return false;
}

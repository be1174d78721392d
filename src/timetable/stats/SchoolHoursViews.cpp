/*
 * Shows one timetable grid in three variants chosen by m_kind, with classes, teachers or places as
 * rows and a column for each weekday and period pair. InitView creates the filters, loads the slot
 * axis and builds the columns. RunQuery turns the controls into m_query, reloads the axis,
 * rebuilds the columns if it differs and calls Refresh. AfterQuery then sizes columns and rows to
 * their text. Table fields, grid columns, query and export all read m_axis, so it must not change
 * without a rebuild.
 */
#include "timetable/stats/SchoolHoursViews.h"

#include "controls/CheckComBo.h"
#include "controls/SelFilterView.h"
#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "timetable/stats/StatsExport.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>

#include <algorithm>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Room beside a cell's text: the style's margins and the grid line.
constexpr int kCellMargin = 12;

// The order pairs with the titles array in buildSlotColumns, index by index, so both must be
// changed together.
const char *const kCountFields[] = {"morning_weekly_class_hours", "weekly_class_hours",
                                    "evening_weekly_class_hours", "weekly_class_hours_count"};
} // namespace

TSchoolHoursView::TSchoolHoursView(TSchoolTableKind kind, QWidget *parent)
    : TStatisticsViewBase(parent), m_kind(kind)
{
    setWindowTitle(SchoolTableSheetName(kind));
    TrimCounts = kind == TSchoolTableKind::Teacher;
}

TSchoolHoursView::~TSchoolHoursView() = default;

void TSchoolHoursView::InitView()
{
    MainGridHelper->ModuleNo = m_kind == TSchoolTableKind::Class ? QStringLiteral("asschoolclasshourscount")
                               : m_kind == TSchoolTableKind::Teacher
                                   ? QStringLiteral("asschoolteacherhourscount")
                                   : QStringLiteral("asschoolplacehourscount");
    btnquery = new QPushButton(S("查询"), pnlmaintop);
    FilterLayout()->addWidget(btnquery);
    // The kind decides which pickers exist, and the others stay null. RunQuery therefore reads a
    // picker only in the cases of the kinds that create it here.
    if (m_kind == TSchoolTableKind::Teacher) {
        sfclass = AddPicker(QStringLiteral("school.class"), S("请选择班级"), S("班级名称/编号"), dsclass);
        sfcourse = AddPicker(QStringLiteral("course.course"), S("请选择课程"), S("课程名称/编号"), dscourse);
    } else {
        sfteacher =
            AddPicker(QStringLiteral("course.teacher"), S("请选择教师"), S("教师名称/编号"), dsteacher);
        sfcourse = AddPicker(QStringLiteral("course.course"), S("请选择课程"), S("课程名称/编号"), dscourse);
        if (m_kind == TSchoolTableKind::Class)
            sfteachergroup = AddPicker(QStringLiteral("course.teacher.group"), S("请选择教研组"),
                                       S("教研组名称/编号"), dsteachergroup);
    }
    cbbShow = new TCheckComBo(pnlmaintop);
    cbbShow->setAccessibleName(S("显示选项"));
    cbbShow->SetEmptyValue(S("-请选择显示选项-"));
    cbbShow->AddItem(S("全部"), QStringLiteral("0"));
    const QStringList items = SchoolTableShowItems(m_kind);
    // Item 0 is the entry for all, so part i lands at item i + 1. A Place page passes true for all
    // three parts, the other kinds only for the first two: on a Class page these are course and
    // teacher, not place.
    for (int i = 0; i < items.size(); ++i)
        cbbShow->AddItem(items[i], QString::number(i + 1), m_kind == TSchoolTableKind::Place || i < 2);
    cbbShow->setMinimumWidth(140);
    FilterLayout()->addWidget(cbbShow);
    cbbGrade = AddGradeList();
    // The box stays null on Class and Place pages, so ShowCountColumns and Export test the pointer
    // first.
    if (m_kind == TSchoolTableKind::Teacher) {
        chkCount = new QCheckBox(S("显示统计"), pnlmaintop);
        FilterLayout()->addWidget(chkCount);
        connect(chkCount, &QCheckBox::toggled, this, [this] { ShowCountColumns(); });
    }
    FilterLayout()->addStretch(1);
    connect(btnquery, &QPushButton::clicked, this, [this] { RunQuery(); });
    AddStatisticsToolBar();

    QString msg;
    // buildSlotColumns reads m_axis, so the axis has to be loaded before it.
    LoadSlotAxis(*DataApi, m_axis, msg);
    buildSlotColumns();
    RunQuery();
    // The first query runs before the grades are listed: no grade condition.
    LoadGradeList(cbbGrade);
}

void TSchoolHoursView::buildSlotColumns()
{
    TBaseDBGridEh &g = *MainGridHelper;
    // On a rebuild both the list and its lookup by field must be emptied, or columns of the old
    // calendar would remain beside the new ones.
    g.Definitions.clear();
    g.DefinitionsByField.clear();
    DefineSchoolTableFields(m_kind, m_axis, *MainData);
    const QString nameTitle = m_kind == TSchoolTableKind::Class     ? S("班级")
                              : m_kind == TSchoolTableKind::Teacher ? S("教师")
                                                                    : S("场地");
    g.AddColumn(SchoolTableNameField(m_kind), nameTitle, 90, 1, false, false, false, clNone, clNone,
                QStringLiteral("align_left"));
    if (m_kind == TSchoolTableKind::Teacher) {
        const char *titles[] = {"周课时小计|早读", "周课时小计|正课", "周课时小计|晚修", "周课时小计|小计"};
        for (int i = 0; i < 4; ++i)
            g.AddColumnEx(QString::fromLatin1(kCountFields[i]), S(titles[i]), i == 3 ? 70 : 51, 1,
                          i == 1 || i == 3 ? 1 : 0, 1);
    }
    // Field names carry 1-based positions on the axis, not database ids. Weekdays form the outer
    // loop: with 8 periods a day, period 1 of weekday 2 is the ninth slot column.
    for (int w = 1; w <= m_axis.Weekdays.size(); ++w)
        for (int p = 1; p <= m_axis.Periods.size(); ++p)
            g.AddColumn(SlotFieldName(w, p), SlotColumnTitle(m_axis, w, p), 70, 1);
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    for (int w = 1; w <= m_axis.Weekdays.size(); ++w)
        for (int p = 1; p <= m_axis.Periods.size(); ++p)
            g.SetColumnCellFormat(SlotFieldName(w, p), true, QStringLiteral("align_center"),
                                  QStringLiteral("align_center"), QColor(), 0, false);
    // The count columns were just added anew, so their visibility has to be taken from the box
    // again.
    if (m_kind == TSchoolTableKind::Teacher)
        ShowCountColumns();
}

void TSchoolHoursView::ShowCountColumns()
{
    if (!chkCount)
        return;
    for (const char *f : kCountFields)
        MainGridHelper->SetColumnVisible(QString::fromLatin1(f), chkCount->isChecked());
}

void TSchoolHoursView::RunQuery()
{
    EnsureCreated();
    const QString grade = cbbGrade->BuildCondition(true);
    QString plan, msg;
    // Starting from a fresh query drops the conditions of the last run, so a cleared picker leaves
    // nothing behind.
    m_query = TSchoolTableQuery();
    m_query.Kind = m_kind;
    for (int i = 0; i < 3; ++i)
        m_query.Show[i] = cbbShow->IsChecked(i + 1);
    switch (m_kind) {
    case TSchoolTableKind::Class:
        plan = PickerClause(sfteacher, QStringLiteral("teacher_id")) +
               PickerClause(sfteachergroup, QStringLiteral("teacher_group_id")) +
               PickerClause(sfcourse, QStringLiteral("course_id"));
        // For classes the grade restricts the class list itself, while the pickers restrict only
        // the lessons shown in the cells.
        m_query.RowCondition = grade;
        break;
    case TSchoolTableKind::Teacher: {
        plan = PickerClause(sfcourse, QStringLiteral("course_id")) +
               PickerClause(sfclass, QStringLiteral("class_id"));
        // The chosen class works twice here: in plan it limits the lessons, in t it limits the
        // teachers listed. Class and grade are resolved to teacher ids first; with neither chosen,
        // RowCondition stays empty and the active teachers are all listed.
        const QString t = PickerClause(sfclass, QStringLiteral("class_id")) + grade;
        if (!t.isEmpty() && !TeacherIdFilter(*DataApi, t, m_query.RowCondition, msg))
            return;
        break;
    }
    case TSchoolTableKind::Place:
        // The grade joins the lesson filter here, so places without a matching lesson keep their
        // row with empty cells.
        plan = PickerClause(sfteacher, QStringLiteral("teacher_id")) +
               PickerClause(sfcourse, QStringLiteral("course_id")) + grade;
        break;
    }
    // The plan conditions are turned into a list of class_hours_id values for the timetable query.
    // Without any condition the extra request is skipped.
    if (!plan.isEmpty() && !PlanLineFilter(*DataApi, plan, m_query.TimetableCondition, msg))
        return;
    // A changed calendar shows at the next query, not only in a new page.
    TSlotAxis axis;
    // A failed load keeps the old axis and its columns, and an equal one avoids a needless
    // rebuild.
    if (LoadSlotAxis(*DataApi, axis, msg) && !(axis == m_axis)) {
        m_axis = axis;
        m_rebuild = true;
    }
    // The rebuild has to come before Refresh, because QueryInto fills the table by the positions
    // of the new axis.
    if (m_rebuild) {
        m_rebuild = false;
        buildSlotColumns();
    }
    Refresh();
}

void TSchoolHoursView::AfterQuery()
{
    TStatisticsViewBase::AfterQuery();
    fitCells();
}

// Walks column by column. A column's width is final after its last row and is set at once, but a
// row's height depends on its tallest cell in any column, so heights are collected and applied at
// the end.
void TSchoolHoursView::fitCells()
{
    TDataGrid *grid = MainGridHelper->Grid();
    TMemTableModel *model = MainGridHelper->Model();
    if (!grid || !model)
        return;
    // Starting from the grid's own row height keeps rows of short or empty cells from shrinking
    // below it.
    QVector<int> heights(model->rowCount(), grid->RowHeight());
    // A school's cells repeat their names (courses, classes, teachers): each
    // is measured once per font.
    QHash<QString, QHash<QString, int>> advances; // by font, by text
    auto advance = [](QHash<QString, int> &known, const QFontMetrics &metrics, const QString &part) {
        auto it = known.constFind(part);
        if (it == known.constEnd())
            it = known.insert(part, metrics.horizontalAdvance(part));
        return it.value();
    };
    QList<int> columns{MainGridHelper->FindColumn(SchoolTableNameField(m_kind))};
    for (int w = 1; w <= m_axis.Weekdays.size(); ++w)
        for (int p = 1; p <= m_axis.Periods.size(); ++p)
            columns << MainGridHelper->FindColumn(SlotFieldName(w, p));
    for (int c : columns) {
        // A hidden column is skipped altogether, so its text cannot stretch rows in which it is
        // not seen.
        const GridSetInfo *declared =
            c >= 0 ? MainGridHelper->Definition(model->Column(c).field_name) : nullptr;
        if (!declared || grid->isColumnHidden(c))
            continue;
        // Starting from the declared width rather than the current one lets a column shrink again
        // after a query with shorter texts. Declared 70 with a longest part of 80 gives 80 + 12 =
        // 92; a part of 50 leaves 70.
        int width = declared->width;
        for (int r = 0; r < model->rowCount(); ++r) {
            // The text and font the cell is drawn with, one part a line.
            const TCellParams cell = grid->CellParams(r, c);
            const QFontMetrics metrics(cell.font);
            const QStringList parts = SchoolTableCellLines(cell.text);
            // This reference points into advances, so nothing may be inserted there while the
            // parts below are measured.
            QHash<QString, int> &known = advances[cell.font.key()];
            for (const QString &part : parts)
                width = std::max(width, advance(known, metrics, part) + kCellMargin);
            // Three parts at a line spacing of 16 need 3 * 16 + 8 = 56.
            heights[r] = std::max(heights[r], int(parts.size()) * metrics.lineSpacing() + 8);
        }
        grid->setColumnWidth(c, width);
    }
    for (int r = 0; r < heights.size(); ++r)
        grid->setRowHeight(r, heights[r]);
}

bool TSchoolHoursView::QueryInto(TQMemTable &result, QString &msg)
{
    return QuerySchoolTable(*DataApi, m_axis, m_query, result, msg);
}

bool TSchoolHoursView::Export()
{
    // Without weekdays or periods there are no slot columns to write, so the export stops before
    // copying rows.
    if (m_axis.IsEmpty()) {
        ShowMessageBox(S("没有星期或节次数据"));
        return false;
    }
    TQMemTable rows;
    CopyExportRows(*MainData, rows);
    WriteSchoolTableSheet(*Workbook, m_kind, rows, m_axis, chkCount && chkCount->isChecked(),
                          ReadStatsTitle());
    return SaveWorkbook(SchoolTableSheetName(m_kind));
}

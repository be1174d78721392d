/*
 * Drives a statistics page that counts lessons grouped by the dimensions ticked in a check list
 * and narrowed by a teacher and a course picker. InitView defines the fields, columns and filter
 * controls, then runs the first query. RunQuery copies the control state into members before it
 * calls Refresh, and QueryInto works from those members, so ticks changed later do not touch a
 * query already prepared. Item numbers in the check list are one higher than dimension indexes, an
 * offset several methods share.
 */
#include "timetable/stats/LessonCountView.h"

#include "controls/CheckComBo.h"
#include "controls/SelFilterView.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "timetable/stats/LessonCountQuery.h"
#include "timetable/stats/StatsExport.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

Tfrmcourseclasshourscount::Tfrmcourseclasshourscount(QWidget *parent) : TStatisticsViewBase(parent)
{
    setWindowTitle(S("课时汇总表"));
    TrimCounts = true;
}

Tfrmcourseclasshourscount::~Tfrmcourseclasshourscount() = default;

void Tfrmcourseclasshourscount::InitView()
{
    // The fields come first because the columns below refer to them by name and SetDataSet binds
    // this table to the grid.
    DefineLessonCountFields(*MainData);
    TBaseDBGridEh &g = *MainGridHelper;
    g.ModuleNo = QStringLiteral("ascourseclasshourscount");
    for (const TLessonDimension &d : LessonDimensions())
        g.AddColumn(d.NameField, d.Caption, 120, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
    g.AddColumnEx(QStringLiteral("morning_weekly_class_hours"), S("总周课时|早读"), 51, 1, 0, 1);
    g.AddColumnEx(QStringLiteral("weekly_class_hours"), S("总周课时|正课"), 51, 1, 1, 1);
    g.AddColumnEx(QStringLiteral("evening_weekly_class_hours"), S("总周课时|晚修"), 51, 1, 0, 1);
    g.AddColumnEx(QStringLiteral("weekly_class_hours_count"), S("总周课时|小计"), 70, 1, 1, 1);
    g.AddColumnEx(QStringLiteral("class_total"), S("任教班级数"), 100, 1, 0, 0);
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    AddStatisticsToolBar();

    cbbgroupby = new TCheckComBo(pnlmaintop);
    cbbgroupby->setAccessibleName(S("统计维度"));
    cbbgroupby->SetEmptyValue(S("-请选择统计维度-"));
    // Item 0 stands for all, so dimension i sits at item i + 1: the first dimension is item 1.
    cbbgroupby->AddItem(S("全部"), QStringLiteral("0"));
    for (int i = 0; i < LessonDimensions().size(); ++i)
        cbbgroupby->AddItem(LessonDimensions()[i].Caption, QString::number(i + 1));
    // RunQuery refuses an empty selection, so without this tick the query at the end of this
    // method could open the page with an error.
    if (cbbgroupby->CheckedCount() == 0)
        cbbgroupby->SetChecked(1, true);
    cbbgroupby->setMinimumWidth(180);
    FilterLayout()->addWidget(cbbgroupby);
    btnquery = new QPushButton(S("查询"), pnlmaintop);
    FilterLayout()->addWidget(btnquery);
    sfteacher = AddPicker(QStringLiteral("course.teacher"), S("请选择教师"), S("教师名称/编号"), dsteacher);
    sfcourse = AddPicker(QStringLiteral("course.course"), S("请选择课程"), S("课程名称/编号"), dscourse);
    FilterLayout()->addStretch(1);
    connect(btnquery, &QPushButton::clicked, this, [this] { RunQuery(); });
    connect(cbbgroupby, &TCheckComBo::CloseUp, this, [this] { GroupByClosed(); });
    showDimensionColumns();
    RunQuery();
}

// Entry k answers for LessonDimensions()[k] and is read from item k + 1. With only item 1 ticked,
// entry 0 is true and the rest are false.
QList<bool> Tfrmcourseclasshourscount::TickedDimensions() const
{
    QList<bool> ticked;
    for (int i = 1; i <= LessonDimensions().size(); ++i)
        ticked << cbbgroupby->IsChecked(i);
    return ticked;
}

void Tfrmcourseclasshourscount::GroupByClosed()
{
    MainGridHelper->SetColumnVisible(QStringLiteral("class_total"), cbbgroupby->IsChecked(1));
}

void Tfrmcourseclasshourscount::showDimensionColumns()
{
    const QList<bool> ticked = TickedDimensions();
    for (int i = 0; i < ticked.size(); ++i)
        MainGridHelper->SetColumnVisible(LessonDimensions()[i].NameField, ticked[i]);
    // value(0) gives false on an empty list, where an index would run out of range.
    MainGridHelper->SetColumnVisible(QStringLiteral("class_total"), ticked.value(0));
}

void Tfrmcourseclasshourscount::RunQuery()
{
    EnsureCreated();
    // Returning before the members are set keeps the last filter, dimensions and rows together.
    if (cbbgroupby->CheckedCount() == 0) {
        ShowDatabaseError(MakeBulletLine(S("请选择统计纬度")));
        return;
    }
    m_filter = PickerClause(sfteacher, QStringLiteral("teacher_id")) +
               PickerClause(sfcourse, QStringLiteral("course_id"));
    // One copy of the ticks feeds both the group fields and the later export.
    m_queriedDimensions = TickedDimensions();
    m_groupFields = BuildLessonGroupFields(m_queriedDimensions);
    showDimensionColumns();
    Refresh();
}

bool Tfrmcourseclasshourscount::QueryInto(TQMemTable &result, QString &msg)
{
    return QueryLessonCounts(*DataApi, m_groupFields, m_filter, result, msg);
}

bool Tfrmcourseclasshourscount::Export()
{
    TQMemTable rows;
    CopyExportRows(*MainData, rows);
    // the rows follow the dimensions of their query, not today's ticks
    WriteLessonCountSheet(*Workbook, rows, m_queriedDimensions, ReadStatsTitle());
    return SaveWorkbook(S("课时汇总表"));
}

/*
 * Two statistics pages: one counts lessons, substitutions and leaves by teacher and course, the
 * other lists the teachers who do or do not teach in chosen weekdays and periods. InitView defines
 * the fields, builds the grid columns, filter controls and tool buttons, and ends with a first
 * RunQuery. RunQuery copies the controls into members before it calls Refresh, and QueryInto reads
 * those members, so a repeated query keeps to the choice last submitted, whatever the controls
 * show by then. Export writes a copy of the rows in MainData to the workbook.
 */
#include "timetable/stats/TeacherWorkViews.h"

#include "controls/CheckComBo.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"
#include "timetable/stats/SlotAxis.h"
#include "timetable/stats/StatsExport.h"
#include "timetable/stats/TeacherWorkQuery.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace
{
// The titles are Chinese literals and need decoding as UTF-8; the ASCII field names in the counts
// table go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// ---------------------------------------------------------------- workload

Tfrmteacherworkcount::Tfrmteacherworkcount(QWidget *parent) : TStatisticsViewBase(parent)
{
    setWindowTitle(S("教师工作量统计"));
    TrimCounts = true;
}

Tfrmteacherworkcount::~Tfrmteacherworkcount() = default;

void Tfrmteacherworkcount::InitView()
{
    DefineWorkloadFields(*MainData);
    TBaseDBGridEh &g = *MainGridHelper;
    g.ModuleNo = QStringLiteral("asteacherworkcount");
    g.AddColumn(QStringLiteral("teacher_group_name"), S("教研组"), 90, 1);
    g.AddColumn(QStringLiteral("teacher_name"), S("教师"), 90, 1);
    g.AddColumn(QStringLiteral("course_name"), S("学科"), 90, 1);
    struct Count {
        const char *field, *title;
        int decimals;
    };
    static const Count counts[] = {{"morning_class_hours", "早读节数", 0},
                                   {"weekly_class_hours", "正课节数", 1},
                                   {"evening_class_hours", "晚修节数", 0},
                                   {"class_hours_total", "小计", 1},
                                   {"adjust_count", "代课数", 0},
                                   {"take_over_count", "请假数", 0},
                                   {"weights", "加权数", 0}};
    for (const Count &c : counts)
        g.AddColumnEx(QString::fromLatin1(c.field), S(c.title), 70, 1, c.decimals, 1);
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);

    lblcount = new QLabel(S("统计日期"), pnlmaintop);
    // Both dates start at today, so the first query covers that single day of substitutions.
    dptFrom = new QDateEdit(QDate::currentDate(), pnlmaintop);
    LabelTo = new QLabel(S("~"), pnlmaintop);
    dptTo = new QDateEdit(QDate::currentDate(), pnlmaintop);
    for (QDateEdit *d : {dptFrom, dptTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dptFrom->setAccessibleName(S("统计开始日期"));
    dptTo->setAccessibleName(S("统计结束日期"));
    btnCalc = new QPushButton(S("开始计算"), pnlmaintop);
    // The list type is spelled out because the controls are pointers to different classes, from
    // which no common element type can be deduced. Their order here is their order on the page.
    for (QWidget *w : std::initializer_list<QWidget *>{lblcount, dptFrom, LabelTo, dptTo, btnCalc})
        FilterLayout()->addWidget(w);
    FilterLayout()->addStretch(1);
    connect(btnCalc, &QPushButton::clicked, this, [this] { RunQuery(); });

    AddToolButton(S("导出"), QStringLiteral("asexport"), false, S("导出"), 5);
    AddToolButton(S("加权系数"), QStringLiteral("assetweights"), true, S("加权系数"), ToolImageNo::Weights);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭"), 10);
    AddStatisticsToolBar(false);
    // The name must match the one given to the 加权系数 button above; it leads to the teaching plan.
    RegisterAction(QStringLiteral("assetweights"), [] { ShowTeachingPlan(); });
    // Comes last because RunQuery reads both date editors.
    RunQuery();
}

void Tfrmteacherworkcount::RunQuery()
{
    // The date editors are null until InitView has made them, so the page must exist before they
    // are read.
    EnsureCreated();
    // QueryInto sees these copies: a date edited afterwards has no effect until 开始计算 is pressed.
    m_from = dptFrom->date();
    m_to = dptTo->date();
    Refresh();
}

bool Tfrmteacherworkcount::QueryInto(TQMemTable &result, QString &msg)
{
    return QueryWorkload(*DataApi, m_from, m_to, result, msg);
}

bool Tfrmteacherworkcount::Export()
{
    // The sheet is written from a table of its own, so the one behind the grid is not the writer's
    // to change.
    TQMemTable rows;
    CopyExportRows(*MainData, rows);
    WriteWorkloadSheet(*Workbook, rows, ReadStatsTitle());
    return SaveWorkbook(S("教师工作量统计"));
}

// ---------------------------------------------------------------- free teachers

Tfrmteacherhourscount::Tfrmteacherhourscount(QWidget *parent) : TStatisticsViewBase(parent)
{
    setWindowTitle(S("教师上课查询"));
}

Tfrmteacherhourscount::~Tfrmteacherhourscount() = default;

void Tfrmteacherhourscount::InitView()
{
    DefineFreeTeacherFields(*MainData);
    TBaseDBGridEh &g = *MainGridHelper;
    g.ModuleNo = QStringLiteral("asteachernohourscount");
    g.AddColumn(QStringLiteral("teacher_name"), S("教师"), 120, 1);
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    // At a wide page the last column takes the room the others leave.
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    AddStatisticsToolBar();

    btnquery = new QPushButton(S("查询"), pnlmaintop);
    cbbWeekly = new TCheckComBo(pnlmaintop);
    cbbWeekly->SetEmptyValue(S("选择星期"));
    cbbWeekly->setAccessibleName(S("选择星期"));
    cbbWeekly->SetFieldName(QStringLiteral("weekly_id"));
    cbbSection = new TCheckComBo(pnlmaintop);
    cbbSection->SetEmptyValue(S("选择节次"));
    cbbSection->setAccessibleName(S("选择节次"));
    cbbSection->SetFieldName(QStringLiteral("section_period_id"));
    for (TCheckComBo *c : {cbbWeekly, cbbSection}) {
        c->SetIsInt(true);
        // 全部 goes in before the slots are loaded, so it is the sole entry of both boxes when
        // LoadSlotAxis fails.
        c->AddItem(S("全部"), QStringLiteral("0"));
        c->setMinimumWidth(160);
    }
    rbyes = new QRadioButton(S("有课"), pnlmaintop);
    rbno = new QRadioButton(S("无课"), pnlmaintop);
    rbyes->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{btnquery, cbbWeekly, cbbSection, rbyes, rbno})
        FilterLayout()->addWidget(w);
    FilterLayout()->addStretch(1);
    connect(btnquery, &QPushButton::clicked, this, [this] { RunQuery(); });

    TSlotAxis axis;
    QString msg;
    if (LoadSlotAxis(*DataApi, axis, msg)) {
        for (const TSlotAxis::Weekday &w : axis.Weekdays)
            cbbWeekly->AddItem(w.Name, QString::number(w.Id), true);
        for (const TSlotAxis::Period &p : axis.Periods)
            cbbSection->AddItem(p.Name, QString::number(p.Id), true);
    }
    // Set nowhere else; while it is false, Export refuses with a message.
    m_hasSlots = !axis.IsEmpty();
    // Checked after the items are in, so the RunQuery below passes its test for an empty choice.
    cbbWeekly->SetAllChecked(true);
    cbbSection->SetAllChecked(true);
    RunQuery();
}

void Tfrmteacherhourscount::RunQuery()
{
    EnsureCreated();
    // One empty box is let through: two weekdays with no period still run. With both empty the
    // return comes before m_slots changes, so the previous choice stays in force.
    if (cbbWeekly->CheckedCount() == 0 && cbbSection->CheckedCount() == 0) {
        ShowDatabaseError(MakeBulletLine(S("请选择星期或节次")));
        return;
    }
    // The two conditions are joined with nothing between them, so each must come ready to follow
    // the other.
    m_slots = cbbWeekly->BuildCondition(true) + cbbSection->BuildCondition(true);
    // Kept for Export as well, whose title then matches the rows queried even if the radio button
    // has been switched since.
    m_withLesson = rbyes->isChecked();
    Refresh();
}

bool Tfrmteacherhourscount::QueryInto(TQMemTable &result, QString &msg)
{
    return QueryFreeTeachers(*DataApi, m_slots, m_withLesson, result, msg);
}

bool Tfrmteacherhourscount::Export()
{
    if (!m_hasSlots) {
        ShowMessageBox(S("没有星期或节次数据"));
        return false;
    }
    TQMemTable rows;
    CopyExportRows(*MainData, rows);
    // Serves both as the sheet's heading and as the name handed to SaveWorkbook.
    const QString title = m_withLesson ? S("有课教师汇总表") : S("无课教师汇总表");
    WriteFreeTeacherSheet(*Workbook, rows, title, ReadStatsTitle());
    return SaveWorkbook(title);
}

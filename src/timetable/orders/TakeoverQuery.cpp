/*
 * Lists stored substitution lines for a span of days and a teacher choice, and deletes, exports or
 * prints them. The query button, the teacher box, the period box, the refresh action and a
 * finished deletion all lead to BuildFilter, which turns the controls into one condition and calls
 * Refresh. ExecuteQuery loads the lines under that condition and AfterQuery binds them to the
 * grid. Export and both printouts are made from the lines already loaded, without another query
 * for them. Deletion starts from ticked lines but acts on the orders they belong to.
 */
#include "timetable/orders/TakeoverQuery.h"

#include "controls/SelFilterView.h"
#include "controls/grid/DataGrid.h"
#include "core/client/PrintClient.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/DatedOrders.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/exchange/ImportExport.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"
#include "timetable/DataLaunchers.h"
#include "timetable/orders/OrderQueryShared.h"
#include "timetable/orders/TakeoverQueryData.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The widest a name column grows to fit its names.
constexpr int kNameColumnMax = 240;

} // namespace

Tfrmcoursetimetabletakeoverquery::Tfrmcoursetimetabletakeoverquery(QWidget *parent)
    : Tfrmbasehview(parent), dsteacher(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("临时代课查询"));
    RunInUiThread = true;
    auto *row = new QHBoxLayout(pnlmaintop);
    row->setContentsMargins(8, 4, 8, 4);
    btnquery = new QPushButton(S("查询"), pnlmaintop);
    btnquery->setAutoDefault(false);
    row->addWidget(btnquery);
    sfteacher = new TSelFilterView(pnlmaintop);
    sfteacher->SetEmptyValue(S("请选择教师"));
    sfteacher->setPlaceholderText(S("请选择教师"));
    sfteacher->setToolTip(S("教师名称/编号"));
    sfteacher->setAccessibleName(S("教师"));
    sfteacher->setMinimumWidth(180);
    row->addWidget(sfteacher);
    auto *label = new QLabel(S("代课日期"), pnlmaintop);
    row->addWidget(label);
    const QDate today = QDate::currentDate();
    dtpfrom = new QDateEdit(QDate(today.year(), today.month(), 1), pnlmaintop);
    // The last day of the month is found by going one month on from the first and one day back.
    // From 1 February that gives 1 March and then 28 or 29 February, so no month lengths are
    // needed.
    dtpto = new QDateEdit(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1), pnlmaintop);
    for (QDateEdit *d : {dtpfrom, dtpto}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dtpfrom->setAccessibleName(S("代课日期"));
    dtpto->setAccessibleName(S("至"));
    label->setBuddy(dtpfrom);
    row->addWidget(dtpfrom);
    row->addWidget(new QLabel(S("~"), pnlmaintop));
    row->addWidget(dtpto);
    cbbperiod = new QComboBox(pnlmaintop);
    cbbperiod->setAccessibleName(S("期间"));
    cbbperiod->addItem(S("月份"));
    cbbperiod->addItem(S("本年"));
    // TakeoverPeriodSpan receives the bare index, so the order of the items matters. Two items
    // precede the months, which puts month m at index m + 1: March is at 4.
    for (int m = 1; m <= 12; ++m)
        cbbperiod->addItem(S("%1月").arg(m));
    cbbperiod->setCurrentIndex(1);
    row->addWidget(cbbperiod);
    row->addStretch(1);
    pnlmaintop->setVisible(true);

    connect(btnquery, &QPushButton::clicked, this, [this] { BuildFilter(); });
    // QComboBox emits activated only when the user chooses an item, even the one already shown.
    // Setting the index in code therefore runs no query.
    connect(cbbperiod, &QComboBox::activated, this, [this](int index) { PeriodChanged(index); });
    connect(sfteacher, &TSelFilterView::SelOkClick, this, [this] { BuildFilter(); });
    connect(sfteacher, &TSelFilterView::Refresh, this, [this] { LoadTeachers(); });
}

// Deleting the table through its unique_ptr needs the complete TQMemTable type, which this source
// file includes.
Tfrmcoursetimetabletakeoverquery::~Tfrmcoursetimetabletakeoverquery() = default;

void Tfrmcoursetimetabletakeoverquery::InitView()
{
    RegisterAction(QStringLiteral("asrefresh"), [this] { BuildFilter(); });
    RegisterAction(QStringLiteral("asexport"), [this] { ExportSummary(); });
    RegisterAction(QStringLiteral("asdeletetakeover"), [this] { DeleteCheckedOrders(); });
    // Each printout has two actions sharing one method; the flag says whether the report selector
    // is wanted.
    RegisterAction(QStringLiteral("asprinttakeovercount"), [this] { PrintSummary(false); });
    RegisterAction(QStringLiteral("asselprinttakeovercount"), [this] { PrintSummary(true); });
    RegisterAction(QStringLiteral("asprinttakeovernotice"), [this] { PrintNotice(false); });
    RegisterAction(QStringLiteral("asselprinttakeovernotice"), [this] { PrintNotice(true); });
    RegisterAction(QStringLiteral("asSchoolSetting"), [] { ShowSchoolSettings(); });
    RegisterAction(QStringLiteral("ascourseteacher"), [] { ShowTeacherList(); });
    RegisterAction(QStringLiteral("ascoursecourse"), [] { ShowCourseList(); });
    RegisterAction(QStringLiteral("asschooldept"), [] { ShowDepartmentList(); });
    RegisterAction(QStringLiteral("asschoolgrade"), [] { ShowGradeList(); });
    RegisterAction(QStringLiteral("asschoolclass"), [] { ShowClassList(); });
    RegisterAction(QStringLiteral("ascourseplace"), [] { ShowPlaceList(); });
    RegisterAction(QStringLiteral("asclasshours"), [] { ShowTeachingPlan(); });
    RegisterAction(QStringLiteral("asmergeclass"), [] { ShowClassMergeList(); });
    RegisterAction(QStringLiteral("ascrossclassconsecutive"), [] { ShowCrossClassConsecutiveList(); });
    RegisterAction(QStringLiteral("ascourseteacherlimit"), [] { ShowTeacherLimitList(); });

    MainGrid->setAccessibleName(S("代课明细"));
    TBaseDBGridEh &g = *MainGridHelper;
    // Widths for the usual texts: the names take what a weekday and a
    // period leave; a longer name widens its column (AfterQuery), and the
    // remark takes what is left of the row.
    for (const auto &c :
         {std::tuple{"takeover_time", "代课日期", 80}, std::tuple{"dest_teacher_name", "代课教师", 100},
          std::tuple{"class_complete_name", "代课班级", 120}, std::tuple{"weekly_name", "星期", 56},
          std::tuple{"section_period_name", "节数", 64}, std::tuple{"course_all_name", "课程", 100},
          std::tuple{"src_teacher_name", "原任课教师", 100}, std::tuple{"takeover_reason", "原因", 80},
          std::tuple{"remark", "备注", 120}})
        g.AddColumn(QString::fromLatin1(std::get<0>(c)), S(std::get<1>(c)), std::get<2>(c), 1, false, false,
                    false, clNone, clNone, QStringLiteral("align_left"));
    g.ModuleNo = QStringLiteral("ascoursetimetabletakeoverquery");
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    MainGrid->horizontalHeader()->setStretchLastSection(true);
    g.SetCheckColumnVisible(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));

    AddToolButton(S("删除"), QStringLiteral("asdeletetakeover"), true, S("删除"), 3);
    AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    // The first menu entry repeats the button's own action, and the second opens the report
    // selector for the same data.
    AddDropDownButton(S("打印汇总表"), QStringLiteral("asprinttakeovercount"), false, S("打印汇总表"), 7,
                      {S("打印汇总表"), S("报表选择器")},
                      {QStringLiteral("asprinttakeovercount"), QStringLiteral("asselprinttakeovercount")});
    AddDropDownButton(S("代课通知单"), QStringLiteral("asprinttakeovernotice"), true, S("代课通知单"),
                      ToolImageNo::Notice, {S("打印代课通知单"), S("报表选择器")},
                      {QStringLiteral("asprinttakeovernotice"), QStringLiteral("asselprinttakeovernotice")});
    // Takes the leading launchers of a shared table, so the order of that table decides which
    // buttons appear here. The table must hold at least OrderQueryLauncherCount entries, as
    // first() does not allow a larger count.
    for (const TDataLauncher &l : DataLaunchers().first(OrderQueryLauncherCount))
        AddToolButton(S(l.caption), QString::fromLatin1(l.action), l.separator, S(l.caption), l.image);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭"), 10);
    // Nothing to delete, export or print without a listed line.
    EnableWithRows({QStringLiteral("asdeletetakeover"), QStringLiteral("asexport"),
                    QStringLiteral("asprinttakeovercount"), QStringLiteral("asprinttakeovernotice")});

    // The teacher box gets its fields before BuildFilter asks it for a condition for the first
    // time.
    LoadTeachers();
    BuildFilter();
}

// Fills the choices of the teacher box; its Refresh signal leads here too. The constant parent_id
// of 0 puts all teachers on one level, because SetupFields takes a parent field.
void Tfrmcoursetimetabletakeoverquery::LoadTeachers()
{
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 "));
    DataApi->AddQueryModel(QStringLiteral("course.teacher"));
    DataApi->AddQueryFields(QStringLiteral("id,0 as parent_id,name"));
    QString msg;
    // A failed query returns before SetupFields, so the box is not set up again from that attempt.
    if (!DataApi->Query({dsteacher.get()}, msg, true))
        return;
    sfteacher->SetupFields(QStringLiteral("name"), dsteacher.get(), 400, 250, QStringLiteral("id"),
                           QStringLiteral("id"), QStringLiteral("parent_id"));
}

void Tfrmcoursetimetabletakeoverquery::PeriodChanged(int index)
{
    QDate from, to;
    // An index without a span leaves both dates as they are and starts no query.
    if (!TakeoverPeriodSpan(index, QDate::currentDate(), from, to))
        return;
    // Neither date box has a handler connected here, so setting both leads to the single query
    // below. For the same reason a date edited by hand takes effect only at the next BuildFilter.
    dtpfrom->setDate(from);
    dtpto->setDate(to);
    BuildFilter();
}

void Tfrmcoursetimetabletakeoverquery::BuildFilter()
{
    EnsureCreated();
    // Filter is a snapshot of the controls. Later edits to them do not change what ExecuteQuery
    // loads until this line runs again.
    Filter = TakeoverLineFilter(dtpfrom->date(), dtpto->date(),
                                sfteacher->BuildCondition(false, QStringLiteral("teacher_id")));
    Refresh();
}

// Only fills ResultData; everything that concerns the grid waits for AfterQuery.
void Tfrmcoursetimetabletakeoverquery::ExecuteQuery()
{
    QString msg;
    LoadTakeoverLines(*DataApi, Filter, *ResultData, msg, true);
}

void Tfrmcoursetimetabletakeoverquery::AfterQuery()
{
    // Binding comes first, so that the columns are fitted to the new lines. Date, weekday and
    // period are left out because their texts hardly vary in length, and the remark because it is
    // the stretched last column.
    BindData();
    MainGridHelper->RefreshColumns({QStringLiteral("dest_teacher_name"),
                                    QStringLiteral("class_complete_name"), QStringLiteral("course_all_name"),
                                    QStringLiteral("src_teacher_name"), QStringLiteral("takeover_reason")},
                                   kNameColumnMax);
}

void Tfrmcoursetimetabletakeoverquery::GetCellText(TCellParams &params)
{
    if (params.text.contains(QStringLiteral(".0")))
        params.text.remove(QStringLiteral(".0"));
    // Runs after the stripping above, so a cell holding "0.0" arrives here as "0".
    TBaseDBGridEh::BlankZeroText(this, params);
}

// Deletes the orders behind the ticked lines. It answers true only when something was deleted, and
// each earlier exit leaves the list as it stands.
bool Tfrmcoursetimetabletakeoverquery::DeleteCheckedOrders()
{
    const QList<int> orders = CheckedTakeoverOrders(*MainData);
    if (orders.isEmpty()) {
        ShowMessageBox(S("请勾先要删除代课行"));
        return false;
    }
    // The question names every line that goes, not only the ticked ones.
    TDatedOrders going;
    // The lines are read by order id because the grid may show only some of them: the date and
    // teacher filter can hide the rest. If one of three lines is ticked, the question still has to
    // cover all three. When they cannot be read, nothing is deleted.
    if (!LoadOrdersById(*DataApi, {}, orders, going))
        return false;
    // The number passed is that of the orders, while `going` supplies the lines to be named.
    if (ConfirmDeclined(OrdersDeleteQuestion(S("代课单"), orders.size(), going), 0))
        return false;
    // A result of zero or less counts as nothing deleted, so there is neither a success message
    // nor a new query.
    if (DeleteTakeoverOrders(*DataApi, orders) <= 0)
        return false;
    ShowMessageBox(S("删除成功"));
    // Goes through BuildFilter instead of Refresh, so the new list follows the controls as they
    // are now.
    BuildFilter();
    return true;
}

// Declares the export columns, builds the table from them, copies the listed lines in and opens
// the export dialog, whose answer is returned.
bool Tfrmcoursetimetabletakeoverquery::ExportSummary()
{
    TImportExport exporter(true);
    exporter.Title = S("临时代课汇总表");
    exporter.FilePrefix = S("临时代课汇总表-");
    exporter.FormatType = QStringLiteral("selcoursetimetabletakeoverquery");
    exporter.ParentWidget = this;
    // Both members of each pair are deduced as const char*, so the entries share one type, which a
    // braced list in a range loop requires. A new entry takes the caption first and the field
    // second.
    for (const auto &f : {std::pair{"代课日期", "takeover_time"}, std::pair{"代课教师", "dest_teacher_name"},
                          std::pair{"代课班级", "class_complete_name"}, std::pair{"星期", "weekly_name"},
                          std::pair{"节数", "section_period_name"}, std::pair{"课程", "course_all_name"},
                          std::pair{"原任课教师", "src_teacher_name"}, std::pair{"原因", "takeover_reason"},
                          std::pair{"备注", "remark"}}) {
        // Field names are plain ASCII and go through fromLatin1, while the captions are UTF-8 and
        // need S(). The field is kept in a variable because the width depends on it: 128 for the
        // remark, 32 for the others.
        const QString field = QString::fromLatin1(f.second);
        exporter.AddField(S(f.first), field, QStringLiteral("ftWideString"),
                          field == QLatin1String("remark") ? 128 : 32, false, false, false, false, false, 0);
    }
    // The table is built from the fields added above, so this comes after the loop and before any
    // lines are copied.
    if (!exporter.BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return false;
    }
    // A closed list is simply not copied. The export table then stays empty, and the check below
    // gives the same message as for a list without lines.
    if (MainData->Active())
        TRemoteApi::CopyDataset(&exporter.Data(), MainData.get(), false);
    if (exporter.Data().IsEmpty()) {
        ShowMessageBox(S("选择先导出数据"));
        return false;
    }
    return exporter.ShowExportDialog();
}

// Shared end of both printouts. The two key field names are handed over only when the user chooses
// the template; otherwise both are empty.
bool Tfrmcoursetimetabletakeoverquery::SendPrint(const char *category, const char *title, TQMemTable &master,
                                                 TQMemTable &detail, bool choose)
{
    PrintApiInitSlaveFields();
    QString refusal;
    const bool ok =
        PrintApiPrintMasterDetail(QString::fromLatin1(category), S(title), &master, &detail,
                                  choose ? QStringLiteral("order_id") : QString(),
                                  choose ? QStringLiteral("id") : QString(), choose, QString(), &refusal);
    // A failure that comes with no refusal text shows nothing here, but the caller still gets
    // false.
    if (!ok && !refusal.isEmpty())
        ShowMessageBox(refusal);
    return ok;
}

bool Tfrmcoursetimetabletakeoverquery::PrintSummary(bool chooseTemplate)
{
    // Both tables live on this stack frame and are passed on by address, so the print call must be
    // finished with them when SendPrint returns.
    TQMemTable master, detail;
    BuildTakeoverSummaryTables(*MainData, dtpfrom->date(), dtpto->date(), master, detail);
    return SendPrint("timetabletakeovercount", "代课汇总账", master, detail, chooseTemplate);
}

bool Tfrmcoursetimetabletakeoverquery::PrintNotice(bool chooseTemplate)
{
    TQMemTable master, detail;
    // Unlike the summary, the notice takes no dates: its tables are derived from the listed lines
    // alone.
    BuildTakeoverNoticeTables(*MainData, master, detail);
    return SendPrint("timetabletakeovernotice", "代课通知单", master, detail, chooseTemplate);
}

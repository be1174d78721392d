/*
 * Shows the stored swap lines for a span and a teacher choice, and deletes, exports or prints
 * them. The query button, the teacher selector, the period list and a successful delete all lead
 * to BuildFilter, which stores the condition in FFilter and calls Refresh; ExecuteQuery then loads
 * the lines, and AfterQuery reports a failure and binds the result. Export and prints take all
 * rows of MainData, ticked or not, while deleting starts from the ticked rows and removes their
 * whole orders. The widgets must exist before the first BuildFilter, which reads them.
 */
#include "timetable/orders/AdjustOrderQueryView.h"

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
#include "timetable/orders/AdjustOrderQuery.h"
#include "timetable/orders/OrderQueryShared.h"
#include "timetable/orders/TakeoverQueryData.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The teacher table belongs to the view because sfteacher is handed a bare pointer to it and goes
// on using it after LoadTeachers returns.
Tfrmcoursetimetableadjustquery::Tfrmcoursetimetableadjustquery(QWidget *parent)
    : Tfrmbasehview(parent), dsteacher(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("临时调课查询"));
    // The lines are read on the interface thread.
    RunInUiThread = true;
}

// Defined here, where TQMemTable is a complete type, as unique_ptr needs in order to delete
// dsteacher.
Tfrmcoursetimetableadjustquery::~Tfrmcoursetimetableadjustquery() = default;

void Tfrmcoursetimetableadjustquery::InitView()
{
    // Buttons and popup items refer to these actions by name, so a name changed here has to be
    // changed there too.
    RegisterAction(QStringLiteral("asrefresh"), [this] { BuildFilter(); });
    RegisterAction(QStringLiteral("asexport"), [this] { ExportSummary(); });
    RegisterAction(QStringLiteral("asdeleteadjust"), [this] { DeleteCheckedOrders(); });
    RegisterAction(QStringLiteral("asprintadjustcount"), [this] { PrintSummary(false); });
    RegisterAction(QStringLiteral("asselprintadjustcount"), [this] { PrintSummary(true); });
    RegisterAction(QStringLiteral("asprintadjustnotice"), [this] { PrintNotice(false); });
    RegisterAction(QStringLiteral("asselprintadjustnotice"), [this] { PrintNotice(true); });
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

    // The panel comes first because LoadTeachers and BuildFilter use its widgets, and the fields
    // are defined before BuildColumns attaches MainData to the grid.
    BuildTopPanel();
    DefineAdjustDisplay(*MainData);
    BuildColumns();
    AddToolButton(S("删除"), QStringLiteral("asdeleteadjust"), true, S("删除"), 3);
    AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    // The captions and the action names of the drop-down are matched by position: the first entry
    // prints directly, the second prints with the template chooser.
    AddDropDownButton(S("打印汇总表"), QStringLiteral("asprintadjustcount"), false, S("打印汇总表"), 7,
                      {S("打印汇总表"), S("报表选择器")},
                      {QStringLiteral("asprintadjustcount"), QStringLiteral("asselprintadjustcount")});
    AddDropDownButton(S("调课通知单"), QStringLiteral("asprintadjustnotice"), true, S("调课通知单"),
                      ToolImageNo::Notice, {S("打印调课通知单"), S("报表选择器")},
                      {QStringLiteral("asprintadjustnotice"), QStringLiteral("asselprintadjustnotice")});
    // Only the first OrderQueryLauncherCount entries of the shared launcher list become buttons,
    // so the order of that list decides what appears here.
    for (const TDataLauncher &l : DataLaunchers().first(OrderQueryLauncherCount))
        AddToolButton(S(l.caption), QString::fromLatin1(l.action), l.separator, S(l.caption), l.image);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭"), 10);
    // Nothing to delete, export or print without a listed line.
    EnableWithRows({QStringLiteral("asdeleteadjust"), QStringLiteral("asexport"),
                    QStringLiteral("asprintadjustcount"), QStringLiteral("asprintadjustnotice")});
    LoadTeachers();
    // Last, so that the first listing uses the default span set in BuildTopPanel.
    BuildFilter();
}

// Creates the filter widgets, sets their start values and only then connects them, so setting
// those values starts no query.
void Tfrmcoursetimetableadjustquery::BuildTopPanel()
{
    auto *row = new QHBoxLayout(pnlmaintop);
    row->setContentsMargins(4, 2, 4, 2);
    btnquery = new QPushButton(S("查询"), pnlmaintop);
    sfteacher = new TSelFilterView(pnlmaintop);
    sfteacher->setPlaceholderText(S("请选择教师"));
    sfteacher->SetEmptyValue(S("请选择教师"));
    sfteacher->setToolTip(S("教师名称/编号"));
    sfteacher->setAccessibleName(S("教师"));
    auto *dateLabel = new QLabel(S("调课日期"), pnlmaintop);
    dtpfrom = new QDateEdit(pnlmaintop);
    dtpto = new QDateEdit(pnlmaintop);
    for (QDateEdit *d : {dtpfrom, dtpto}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dtpfrom->setAccessibleName(S("开始日期"));
    dtpto->setAccessibleName(S("结束日期"));
    dateLabel->setBuddy(dtpfrom);
    cbbperiod = new QComboBox(pnlmaintop);
    cbbperiod->setAccessibleName(S("期间"));
    // The position in this list is what ApplyPeriodChoice receives: 0 is "月份", 1 is "本年", and
    // month m stands at m + 1, so March is 4. Entries added or moved here shift the meaning of the
    // index.
    cbbperiod->addItem(S("月份"));
    cbbperiod->addItem(S("本年"));
    for (int m = 1; m <= 12; ++m)
        cbbperiod->addItem(S("%1月").arg(m));
    cbbperiod->setCurrentIndex(1);
    const QDate today = QDate::currentDate();
    // The span starts as the whole current month, from the 1st to its last day, leap years
    // included.
    dtpfrom->setDate(QDate(today.year(), today.month(), 1));
    dtpto->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    row->addWidget(btnquery);
    row->addWidget(sfteacher);
    row->addWidget(dateLabel);
    row->addWidget(dtpfrom);
    row->addWidget(new QLabel(QStringLiteral("~"), pnlmaintop));
    row->addWidget(dtpto);
    row->addWidget(cbbperiod);
    row->addStretch(1);
    pnlmaintop->show();
    // The date edits are left unconnected: a date changed by hand takes effect at the next query,
    // which spares a query for each step while a date is being typed.
    connect(btnquery, &QPushButton::clicked, this, [this] { BuildFilter(); });
    // The activated signal comes from a choice by the user, also when the same entry is picked
    // again, and not from setCurrentIndex.
    connect(cbbperiod, &QComboBox::activated, this, [this](int index) { ApplyPeriodChoice(index); });
    connect(sfteacher, &TSelFilterView::SelOkClick, this, [this] { BuildFilter(); });
    connect(sfteacher, &TSelFilterView::Refresh, this, [this] { LoadTeachers(); });
}

// Lays out 15 columns: two dates, six for the src_ side, the "<==>" separator and six for the
// dest_ side.
void Tfrmcoursetimetableadjustquery::BuildColumns()
{
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(MainGrid);
    auto add = [&g](const char *field, const char *title, int width) {
        g.AddColumn(QString::fromLatin1(field), S(title), width, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
    };
    add("from_time", "生效日期", 80);
    add("to_time", "结束日期", 80);
    // The arrays run in parallel: entry i of titles, src, dest and widths describes one column.
    // Both sides share titles and widths, so a new column needs an entry in all four and a higher
    // bound in both loops.
    const char *const titles[] = {"课表课时|教师",   "课表课时|课程",   "课表课时|原班级",
                                  "课表课时|现班级", "课表课时|原位置", "课表课时|现位置"};
    const char *const src[] = {"src_teacher_name",        "src_course_name",
                               "src_class_complete_name", "src_class_cur_complete_name",
                               "src_section_weekly",      "src_section_cur_weekly"};
    const char *const dest[] = {"dest_teacher_name",        "dest_course_name",
                                "dest_class_complete_name", "dest_class_cur_complete_name",
                                "dest_section_weekly",      "dest_section_cur_weekly"};
    const int widths[] = {61, 61, 61, 61, 75, 75};
    for (int i = 0; i < 6; ++i)
        add(src[i], titles[i], widths[i]);
    add("swap_name", "<==>", 43);
    for (int i = 0; i < 6; ++i)
        add(dest[i], titles[i], widths[i]);
    g.ModuleNo = QStringLiteral("ascoursetimetableadjustquery");
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(MainData.get());
    // The saved layout is applied after the columns have been added, since it can only arrange
    // columns that exist.
    g.LoadLayout(40);
    g.SetEditMode(false);
    // The ticks set in this column are what DeleteCheckedOrders collects.
    g.SetCheckColumnVisible(true);
}

// Also runs when the selector asks for a refresh. When the query fails, the selector is not set up
// again.
void Tfrmcoursetimetableadjustquery::LoadTeachers()
{
    QString msg;
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QStringLiteral(" 1=1 "));
    DataApi->AddQueryModel(QStringLiteral("course.teacher"));
    // The selector is given parent_id as its parent field; the constant 0 puts all teachers on one
    // level.
    DataApi->AddQueryFields(QStringLiteral("id,0 as parent_id,name"));
    if (!DataApi->Query({dsteacher.get()}, msg, true))
        return;
    sfteacher->SetupFields(QStringLiteral("name"), dsteacher.get(), 400, 250, QStringLiteral("id"),
                           QStringLiteral("id"), QStringLiteral("parent_id"));
}

void Tfrmcoursetimetableadjustquery::ApplyPeriodChoice(int index)
{
    QDate from, to;
    // A choice that stands for no span, such as "月份", leaves the dates and the listing as they
    // are.
    if (!TakeoverPeriodSpan(index, QDate::currentDate(), from, to))
        return;
    dtpfrom->setDate(from);
    dtpto->setDate(to);
    // Called once after both dates are set, so no query runs with one new and one old date.
    BuildFilter();
}

void Tfrmcoursetimetableadjustquery::BuildFilter()
{
    // The condition is written on plain teacher_id; AdjustLineFilter turns it into one that
    // matches either teacher of a swap.
    FFilter = AdjustLineFilter(dtpfrom->date(), dtpto->date(),
                               sfteacher->BuildCondition(false, QStringLiteral("teacher_id")));
    Refresh();
}

void Tfrmcoursetimetableadjustquery::ExecuteQuery()
{
    // Cleared before loading, so that the error of an earlier query is not reported again by
    // AfterQuery.
    FQueryError.clear();
    // A separate object, so this batch does not mix with what is being gathered in DataApi.
    TRemoteApi api;
    // LoadAdjustLines leaves the table alone when the query fails. Closing it keeps rows of an
    // earlier filter from passing as the new result.
    if (!LoadAdjustLines(api, FFilter, *ResultData, FQueryError))
        ResultData->Close();
}

void Tfrmcoursetimetableadjustquery::AfterQuery()
{
    if (!FQueryError.isEmpty())
        ShowDatabaseError(FQueryError);
    // Runs after a failure too, once the message has been shown.
    BindData();
}

void Tfrmcoursetimetableadjustquery::GetCellText(TCellParams &params)
{
    params.text.remove(QStringLiteral(".0"));
    // Slot captions are the weekday and the period on two lines.
    if (params.fieldName.endsWith(QLatin1String("weekly")))
        params.wordWrap = true;
}

void Tfrmcoursetimetableadjustquery::RefreshView(int code, int param)
{
    // Whatever the code and parameter, the listing is built anew from the present dates and
    // teacher choice.
    BuildFilter();
}

// Works on orders, not lines: ticking one line of an order with three lines deletes all three. It
// first loads the orders in full, then asks, then deletes in one batch and lists again. False
// means nothing was reported as deleted, whether nothing was ticked, the user declined or a call
// failed.
bool Tfrmcoursetimetableadjustquery::DeleteCheckedOrders()
{
    const QList<int> ids = CheckedOrderIds(*MainData);
    if (ids.isEmpty()) {
        ShowMessageBox(S("请勾先要删除调课行"));
        return false;
    }
    // The question names every line that goes, not only the ticked ones.
    TDatedOrders going;
    if (!LoadOrdersById(*DataApi, ids, {}, going))
        return false;
    if (ConfirmDeclined(OrdersDeleteQuestion(S("调课单"), ids.size(), going), 1))
        return false;
    QString msg;
    // No message is added here, because showErrors keeps its default of true and is passed on with
    // the call.
    if (!DeleteAdjustOrders(*DataApi, ids, msg))
        return false;
    ShowMessageBox(S("删除成功"));
    BuildFilter();
    return true;
}

// The order of steps matters: the fields must be added before BuildImportTable makes the table
// from them, and the rows can only be filled into the finished table.
std::unique_ptr<TImportExport> Tfrmcoursetimetableadjustquery::MakeExport()
{
    auto d = std::make_unique<TImportExport>(true);
    d->Title = S("临时调课汇总表");
    d->FilePrefix = S("临时调课汇总表-");
    d->FormatType = QStringLiteral("selcoursetimetableadjustquery");
    d->ParentWidget = this;
    for (const auto &[caption, field] : AdjustExportFields())
        d->AddField(caption, field, QStringLiteral("ftWideString"), 32, false, false, false, false, false, 0);
    if (!d->BuildImportTable())
        return nullptr;
    FillAdjustExportRows(*MainData, d->Data());
    return d;
}

void Tfrmcoursetimetableadjustquery::ExportSummary()
{
    // Null means the table could not be built, which gets its own message; a table without rows
    // gets another one further down.
    std::unique_ptr<TImportExport> d = MakeExport();
    if (!d) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    if (MainData->Active() && d->Data().Active() && !d->Data().IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

// Builds the tables from the rows already loaded, so printing runs no query for the lines. The two
// tables are local and live until the print call returns.
bool Tfrmcoursetimetableadjustquery::PrintSummary(bool chooseTemplate)
{
    TQMemTable master, detail;
    BuildAdjustSummary(*MainData, dtpfrom->date(), dtpto->date(), master, detail);
    PrintApiInitSlaveFields();
    return PrintApiPrintMasterDetail(QStringLiteral("timetableadjustcount"), S("调课汇总账"), &master,
                                     &detail, chooseTemplate ? QStringLiteral("order_id") : QString(),
                                     chooseTemplate ? QStringLiteral("id") : QString(), chooseTemplate,
                                     QString());
}

// Same steps as PrintSummary, but with one master row per teacher, whose id is repeated as
// order_id in that teacher's detail rows.
bool Tfrmcoursetimetableadjustquery::PrintNotice(bool chooseTemplate)
{
    TQMemTable master, detail;
    BuildAdjustNotice(*MainData, master, detail);
    PrintApiInitSlaveFields();
    return PrintApiPrintMasterDetail(QStringLiteral("timetableadjustnotice"), S("调课通知单"), &master,
                                     &detail, chooseTemplate ? QStringLiteral("order_id") : QString(),
                                     chooseTemplate ? QStringLiteral("id") : QString(), chooseTemplate,
                                     QString());
}

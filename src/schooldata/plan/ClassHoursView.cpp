/*
 * Drives the teaching plan screen: two trees in a side pane filter one grid of plan rows, and the
 * tool bar and tree buttons act on those rows. Filter changes end in RefreshPlanList, which turns
 * the visible tree's current node and the search text into one query that fills dsmain. Two flags
 * steer it: m_stale makes the next refresh rebuild the stored names first, and m_treesReady holds
 * back node-change queries while a tree loads. Saving, deleting and clearing plan rows go through
 * the same refresh.
 */
#include "schooldata/plan/ClassHoursView.h"

#include "controls/LocatorEnter.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/OrphanCleanup.h"
#include "coursedata/SchoolTrees.h"
#include "engine/job/SchedulerQueries.h"
#include "grids/launch/ClassHoursLaunchers.h"
#include "grids/launch/TimetableToolLaunchers.h"
#include "grids/launch/ToolDialogLaunchers.h"
#include "schooldata/plan/CopyClassHours.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/PlanExports.h"
#include "schooldata/plan/PlanListFilter.h"
#include "schooldata/plan/PlanTreePage.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/baseforms/DeleteBatches.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/GridCheckedRows.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The plan grid's columns: field, title, width, right-aligned, footer sum.
struct TPlanColumn {
    const char *Field;
    const char *Title;
    int Width;
    bool Right;
    bool Sum;
};

// The widest a name column grows to fit its names.
constexpr int kNameColumnMax = 240;

// buildGrid adds the columns in this order. The field texts are also keys: applyColumns,
// RefreshColumns and the footer setup find columns by the same strings, so a renamed field has to
// change there too. A new field must also be in the query's field list, as class_max_count is.
const TPlanColumn kPlanColumns[] = {
    {"class_hours_id", "课时ID", 53, false, false},
    {"dept_name", "学部名称", 53, false, false},
    {"grade_name", "年级名称", 53, false, false},
    {"class_name", "班级名称", 53, false, false},
    {"course_all_name", "课程名称", 53, false, false},
    {"teacher_all_name", "任课教师", 53, false, false},
    {"teacher_group_all_name", "教研组", 53, false, false},
    {"class_teacher_name", "班主任", 53, false, false},
    {"weekly_class_hours", "正课|周课时", 51, true, true},
    {"continuous_count", "正课|连堂次数", 70, true, false},
    {"continuous_qty", "正课|连堂节数", 70, true, false},
    {"morning_weekly_class_hours", "早读|周课时", 51, true, true},
    {"morning_continuous_count", "早读|连堂次数", 70, true, false},
    {"morning_continuous_qty", "早读|连堂节数", 70, true, false},
    {"evening_weekly_class_hours", "晚修|周课时", 51, true, true},
    {"evening_continuous_count", "晚修|连堂次数", 70, true, false},
    {"evening_continuous_qty", "晚修|连堂节数", 70, true, false},
    {"is_multiple_weeks", "单双周", 41, false, false},
    {"place_all_name", "场地名称", 53, false, false},
    {"class_max_count", "场地容量", 53, true, false},
    {"sequence", "显示排序", 51, false, false},
};
} // namespace

Tfrmcourseclasshours::Tfrmcourseclasshours(QWidget *parent)
    : Tfrmbasetview(parent), ModelName(QStringLiteral("course.class.hours.1")),
      dsmain(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmcourseclasshours"));
    setWindowTitle(GetLangText(S("教学授课计划")));
    resize(1100, 650);
}

// The body runs before the members are destroyed, so dsmain is still alive while the helper bound
// to it goes.
Tfrmcourseclasshours::~Tfrmcourseclasshours()
{
    // The grid helper lets go of the grid before the widgets go.
    MainGridHelper.reset();
}

// The second argument of each button is the key under which registerActions stores the handler, so
// the two lists must agree letter for letter. asclose is the one key that registerActions does not
// cover.
void Tfrmcourseclasshours::InitToolBar()
{
    AddToolButton(S("新建"), QStringLiteral("asnew"), false, S("新建"), 1);
    AddToolButton(S("复制新增"), QStringLiteral("ascopy"), false, S("复制新增"), 48);
    AddToolButton(S("编辑"), QStringLiteral("asedit"), false, S("编辑"), 2);
    AddToolButton(S("删除"), QStringLiteral("asdelete"), true, S("删除"), 3);
    AddToolButton(S("导入"), QStringLiteral("asimport"), false, S("导入"), 4);
    AddDropDownButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5,
                      {S("导出授课计划课时列表"), S("导出授课计划课时横表")},
                      {QStringLiteral("asexport"), QStringLiteral("asexportcoltabletime")});
    AddToolButton(S("学部"), QStringLiteral("asschooldept"), false, S("学部"), ToolImageNo::Department);
    AddToolButton(S("年级"), QStringLiteral("asschoolgrade"), false, S("年级"), ToolImageNo::Grade);
    AddToolButton(S("班级"), QStringLiteral("asschoolclass"), true, S("班级"), ToolImageNo::SchoolClass);
    AddToolButton(S("教师"), QStringLiteral("ascourseteacher"), false, S("教师"), ToolImageNo::Teacher);
    AddToolButton(S("课程"), QStringLiteral("ascoursecourse"), false, S("课程"), ToolImageNo::Course);
    AddToolButton(S("场地"), QStringLiteral("ascourseplace"), true, S("场地"), ToolImageNo::Place);
    AddToolButton(S("清理无效课时"), QStringLiteral("ascleardata"), false, S("清理无效课时"), 46);
    AddToolButton(S("清理班级禁排固排"), QStringLiteral("asclearclassdisabledata"), false,
                  S("清理班级禁排固排"), 46);
    AddToolButton(S("清理固排数据"), QStringLiteral("asclearfixeddata"), false, S("清理固排数据"), 46);
    AddToolButton(S("清理课表数据"), QStringLiteral("ascleartimetable"), true, S("清理课表数据"), 46);
    AddToolButton(S("检查数据"), QStringLiteral("ascheckclasshours"), true, S("检查授权计划数据"), 35);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭"), 10);
}

// The order matters: buildGrid needs the dbgrdhMain that buildControls makes, and UpdateCopyButton
// reads pcRgt.
void Tfrmcourseclasshours::InitView()
{
    buildControls();
    buildGrid();
    registerActions();
    UpdateCopyButton();
}

void Tfrmcourseclasshours::buildControls()
{
    auto *top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 4);
    edttext = new QLineEdit(pnlclient);
    edttext->setObjectName(QStringLiteral("edttext"));
    edttext->setPlaceholderText(S("请输入名称/编码"));
    edttext->setToolTip(edttext->placeholderText());
    edttext->setAccessibleName(edttext->placeholderText());
    edttext->setMaximumWidth(260);
    btnquery = new QPushButton(S("查询"), pnlclient);
    btnquery->setObjectName(QStringLiteral("btnquery"));
    btnquery->setAutoDefault(false);
    btnCopyToClassHours = new QPushButton(S("复制到其它班级"), pnlclient);
    btnCopyToClassHours->setObjectName(QStringLiteral("btnCopyToClassHours"));
    btnCopyToClassHours->setAutoDefault(false);
    btnCopyToClassHours->setVisible(false);
    top->addWidget(edttext);
    top->addWidget(btnquery);
    top->addWidget(btnCopyToClassHours);
    top->addStretch(1);
    ClientLayout->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, pnlclient);
    auto *side = new QWidget(split);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 0, 0, 4);
    btnquerycategory = new QPushButton(S("刷新"), side);
    btnquerycategory->setObjectName(QStringLiteral("btnquerycategory"));
    btnquerycategory->setAutoDefault(false);
    sideLayout->addWidget(btnquerycategory);
    pcRgt = new QTabWidget(side);
    pcRgt->setObjectName(QStringLiteral("pcRgt"));
    tsgroup = new TPlanTreePage(
        {"edtclasstext", "班级名称", "班级定位", "category", "DBTree", "学部>年级>班级"}, pcRgt);
    tsgroup->setObjectName(QStringLiteral("tsgroup"));
    tsteacher = new TPlanTreePage(
        {"edtteachertext", "教师名称", "教师定位", "teacher", "TeacherTree", "教研组>教师"}, pcRgt);
    tsteacher->setObjectName(QStringLiteral("tsteacher"));
    // The page order is relied on elsewhere: index 1 means the teacher page, and any other index
    // is treated as the class page.
    pcRgt->addTab(tsgroup, S("学部>年级>班级"));
    pcRgt->addTab(tsteacher, S("教研组>教师"));
    sideLayout->addWidget(pcRgt, 1);

    dbgrdhMain = new TDataGrid(split);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(S("授课计划"));
    split->addWidget(side);
    split->addWidget(dbgrdhMain);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 860});
    ClientLayout->addWidget(split, 1);

    connect(btnquery, &QPushButton::clicked, this, [this] { RefreshPlanList(); });
    connect(edttext, &QLineEdit::returnPressed, this, [this] { RefreshPlanList(); });
    KeepEnterInBox(edttext);
    connect(btnCopyToClassHours, &QPushButton::clicked, this, [this] { CopyToOtherClasses(); });
    connect(btnquerycategory, &QPushButton::clicked, this, [this] {
        if (pcRgt->currentIndex() == 1)
            ReloadTeacherTreeAndList();
        else
            ReloadClassTreeAndList();
    });
    // Connected after both tabs are in place: QTabWidget reports a change when its first tab is
    // added, and that would start a reload in the middle of building.
    connect(pcRgt, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

    // Loading a tree can move its current node. While m_treesReady is false such moves are
    // ignored, because the loading code queries the list itself once the tree is filled.
    auto nodeChanged = [this] {
        if (m_treesReady)
            RefreshPlanList();
    };
    tsgroup->OnNodeChanged = nodeChanged;
    tsteacher->OnNodeChanged = nodeChanged;
    tsgroup->OnNew = [this] { NewGrade(); };
    tsgroup->OnEdit = [this] { EditGrade(); };
    tsgroup->OnDelete = [this] { DeleteGrade(); };
    tsgroup->OnImport = [this] { ImportGrades(); };
    tsgroup->OnExport = [this] { ExportGrades(); };
    tsteacher->OnNew = [this] { NewTeacher(); };
    tsteacher->OnEdit = [this] { EditTeacher(); };
    tsteacher->OnDelete = [this] { DeleteTeacher(); };
    tsteacher->OnImport = [this] { ImportTeachers(); };
    tsteacher->OnExport = [this] { ExportTeachers(); };
}

void Tfrmcourseclasshours::buildGrid()
{
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhMain);
    dbgrdhMain->SetEditMode(false);
    dbgrdhMain->SetFooterVisible(true);
    for (const TPlanColumn &c : kPlanColumns) {
        const QString field = QString::fromLatin1(c.Field);
        const QString title = GetLangText(S(c.Title));
        if (field == QLatin1String("is_multiple_weeks"))
            g.AddCheckColumn(field, title, c.Width, 1);
        else
            g.AddColumnEx(field, title, c.Width, 1, 0, c.Sum ? 1 : 0, false, false, false, false, false,
                          clNone, clNone,
                          c.Right ? QStringLiteral("align_right") : QStringLiteral("align_left"));
    }
    g.ModuleNo = QStringLiteral("ascourseclasshours");
    g.TitleSort = true;
    g.OnGetCellParams = [](TCellParams &p) { TBaseDBGridEh::BlankZeroText(nullptr, p); };
    g.OnCellDblClick = [this] { EditPlanRow(false); };
    // The copy button depends on the current row's class_id, so it is checked again when the
    // selection moves.
    g.OnSelectionChanged = [this](QObject *) { UpdateCopyButton(); };
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    // At a wide page the last column takes the room the others leave.
    g.Grid()->horizontalHeader()->setStretchLastSection(true);
    g.SetCheckColumnVisible(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetColumnFooterFormat(QStringLiteral("course_all_name"), S("合计"), QStringLiteral("align_center"),
                            QColor(), 0, false);
    for (int c = 2; c < dbgrdhMain->ColumnCount(); ++c)
        g.StyleFooter(c, 0, 1);
    // Hidden only until the first query, when applyColumns sets them to suit the chosen node.
    for (const char *hidden : {"dept_name", "grade_name", "class_name"})
        g.SetColumnVisible(QString::fromLatin1(hidden), false);
    // Space ticks the selected rows, as in every list.
    connect(dbgrdhMain, &TDataGrid::spaceReleased, this,
            [this] { ToggleCheckedBySelection(dsmain.get(), dbgrdhMain); });
}

void Tfrmcourseclasshours::registerActions()
{
    RegisterAction(QStringLiteral("asnew"), [this] { NewPlanRow(); });
    RegisterAction(QStringLiteral("ascopy"), [this] { EditPlanRow(true); });
    RegisterAction(QStringLiteral("asedit"), [this] { EditPlanRow(false); });
    RegisterAction(QStringLiteral("asdelete"), [this] { DeletePlanRows(); });
    RegisterAction(QStringLiteral("asimport"), [this] { ImportPlan(); });
    // True asks for the list layout, false for the cross table.
    RegisterAction(QStringLiteral("asexport"), [this] { ExportPlan(true); });
    RegisterAction(QStringLiteral("asexportcoltabletime"), [this] { ExportPlan(false); });
    RegisterAction(QStringLiteral("asschooldept"), [this] {
        ShowDepartmentList();
        ReloadClassTreeAndList();
    });
    RegisterAction(QStringLiteral("asschoolgrade"), [this] {
        ShowGradeList();
        ReloadClassTreeAndList();
    });
    RegisterAction(QStringLiteral("asschoolclass"), [this] {
        ShowClassList();
        ReloadClassTreeAndList();
    });
    RegisterAction(QStringLiteral("ascourseteacher"), [this] {
        ShowTeacherList();
        ReloadTeacherTreeAndList();
    });
    RegisterAction(QStringLiteral("ascoursecourse"), [] { ShowCourseList(); });
    RegisterAction(QStringLiteral("ascourseplace"), [] { ShowPlaceList(); });
    RegisterAction(QStringLiteral("asrefresh"), [this] { RefreshNames(); });
    RegisterAction(QStringLiteral("asFixCourseHours"), [this] { RefreshNames(); });
    RegisterAction(QStringLiteral("ascleardata"), [this] { ClearIncompleteRows(); });
    // The class view's own forbidden and fixed groups carry this kind.
    RegisterAction(QStringLiteral("asclearclassdisabledata"), [] { ShowClearDisableDialog(1002); });
    RegisterAction(QStringLiteral("asclearfixeddata"), [] { ShowClearClassFixedDialog(1); });
    RegisterAction(QStringLiteral("ascleartimetable"), [] { ShowClearClassTimetableDialog(); });
    RegisterAction(QStringLiteral("ascheckclasshours"), [this] { CheckClassHoursData(*DataApi); });
}

// ---- loading ------------------------------------------------------------------------

void Tfrmcourseclasshours::showEvent(QShowEvent *e)
{
    Tfrmbasetview::showEvent(e);
    // The first show loads both trees and the list. Later shows run no query unless something has
    // marked the names stale.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Names are made current before anything is shown; both trees
        // load, then the list once.
        m_stale = true;
        EnsureCreated();
        // Held false until the list is loaded, so that neither tree's load starts a query of its
        // own: one query runs instead of up to three.
        m_treesReady = false;
        reloadClassTree();
        reloadTeacherTree();
        RefreshPlanList();
        m_treesReady = true;
    } else if (m_stale) {
        RefreshNames();
    }
}

// Both arguments are ignored. The stale mark is set before the reload, so the one RefreshPlanList
// inside it rebuilds the names and then queries, with no second pass.
void Tfrmcourseclasshours::RefreshView(int, int)
{
    m_stale = true;
    ReloadClassTreeAndList();
}

void Tfrmcourseclasshours::DataChanged()
{
    // Rules or lessons changed elsewhere: the names are rebuilt at the next
    // refresh or show, not while the user looks at the grid.
    m_stale = true;
}

// A failed load skips Rebind, and Reloading is lowered on both paths. Callers hold m_treesReady
// false around this call and query the list themselves.
void Tfrmcourseclasshours::reloadClassTree()
{
    int first = 0;
    tsgroup->Reloading = true;
    if (LoadClassTree(*DataApi, *tsgroup->Rows, first))
        tsgroup->Rebind();
    tsgroup->Reloading = false;
}

void Tfrmcourseclasshours::reloadTeacherTree()
{
    int first = 0;
    tsteacher->Reloading = true;
    if (LoadTeacherTree(*DataApi, *tsteacher->Rows, first))
        tsteacher->Rebind();
    tsteacher->Reloading = false;
}

// EnsureCreated comes first because tsgroup is null until InitView has run. m_treesReady goes back
// to true even if RefreshPlanList leaves early, so later node changes query again.
void Tfrmcourseclasshours::ReloadClassTreeAndList()
{
    EnsureCreated();
    m_treesReady = false;
    reloadClassTree();
    RefreshPlanList();
    m_treesReady = true;
}

// The list follows the visible page: called with the class page in front, this reloads the teacher
// tree but keeps the class filter.
void Tfrmcourseclasshours::ReloadTeacherTreeAndList()
{
    EnsureCreated();
    m_treesReady = false;
    reloadTeacherTree();
    RefreshPlanList();
    m_treesReady = true;
}

void Tfrmcourseclasshours::pageChanged()
{
    if (pcRgt->currentIndex() == 1)
        ReloadTeacherTreeAndList();
    else
        ReloadClassTreeAndList();
    // Needed although RefreshPlanList also does it: on the teacher page that method can return
    // before its own button update, and the button has to vanish there.
    UpdateCopyButton();
}

// Only sets the mark; the rebuild happens inside RefreshPlanList, so the mark has to come first.
void Tfrmcourseclasshours::RefreshNames()
{
    m_stale = true;
    RefreshPlanList();
}

// The one method that fills the grid. It derives both the filter and the visible name columns from
// the current node. A successful query leaves the cursor on the first row, so a caller that wants
// another row must locate it afterwards.
void Tfrmcourseclasshours::RefreshPlanList()
{
    EnsureCreated();
    if (m_stale) {
        // Cleared before the rebuild, so a failed rebuild is not repeated at each refresh but
        // waits for the next mark. The list is queried either way, with the names as they are.
        m_stale = false;
        QString msg;
        if (RebuildClassHoursNames(*DataApi, &msg) < 0 && !msg.isEmpty())
            ShowDatabaseError(msg);
    }
    // Stays as constructed when the visible tree has no rows; the query then rests on those
    // defaults and the search text.
    TPlanNodeFilter node;
    const bool classPage = pcRgt->currentIndex() != 1;
    if (classPage && tsgroup->HasRows()) {
        const int cls = tsgroup->CurrentInt("class_id");
        node = ClassNodeFilter(tsgroup->CurrentInt("dept_id"), tsgroup->CurrentInt("grade_id"), cls);
        // Only a class node changes the remembered class. Choosing class 12 stores 12; if a grade
        // node chosen next gives class_id 0, 12 stays the source for the copy command until
        // another class is chosen.
        if (cls > 0) {
            RememberedClass = cls;
            const TQMemTable *t = tsgroup->Rows.get();
            RememberedClassText =
                ClassFullName(CurrentTextOf(*t, "class_complete_name"), CurrentTextOf(*t, "grade_name"),
                              CurrentTextOf(*t, "class_name"));
        }
    } else if (!classPage && tsteacher->HasRows()) {
        // If no filter can be made for the teacher node, the grid keeps its present rows and
        // columns.
        if (!TeacherNodeFilter(*DataApi, tsteacher->CurrentInt("teacher_group_id"),
                               tsteacher->CurrentInt("teacher_id"), node))
            return;
    }
    // Done before the query, so the columns follow the node even if the query then fails.
    applyColumns(node.Columns);

    // DataApi serves the whole view and gathers query parts, so what an earlier call left behind
    // has to go first.
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(PlanListWhere(node, edttext->text()));
    DataApi->AddQueryModel(ModelName);
    // The per-class sums of the longer field list are not shown: asked for,
    // each would scan the plan once per row.
    DataApi->AddQueryFields(GetClassHoursFieldList(false) + QStringLiteral(",class_max_count"));
    // The coming rows are new, so a check-all mark set for the old ones must not linger.
    MainGridHelper->ClearCheckAllMark();
    // Updates are held while the rows are replaced. EnableControls sits outside the success test
    // so that a failed query cannot leave the grid switched off, and First runs before it so that
    // the grid wakes on the first row.
    dsmain->DisableControls();
    QString msg;
    const bool ok = DataApi->Query({dsmain.get()}, msg, true);
    if (ok)
        dsmain->First();
    dsmain->EnableControls();
    if (ok) {
        MainGridHelper->SetDataSet(dsmain.get());
        // Names read whole: their columns fit the longest listed name.
        MainGridHelper->RefreshColumns(
            {QStringLiteral("dept_name"), QStringLiteral("grade_name"), QStringLiteral("class_name"),
             QStringLiteral("course_all_name"), QStringLiteral("teacher_all_name"),
             QStringLiteral("teacher_group_all_name"), QStringLiteral("class_teacher_name"),
             QStringLiteral("place_all_name")},
            kNameColumnMax);
    }
    UpdateCopyButton();
}

void Tfrmcourseclasshours::applyColumns(const TPlanNameColumns &c)
{
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetColumnVisible(QStringLiteral("dept_name"), c.Dept);
    g.SetColumnVisible(QStringLiteral("grade_name"), c.Grade);
    g.SetColumnVisible(QStringLiteral("class_name"), c.Class);
    g.SetColumnVisible(QStringLiteral("teacher_group_all_name"), c.TeacherGroup);
    g.SetColumnVisible(QStringLiteral("teacher_all_name"), c.Teacher);
}

// ---- plan rows ----------------------------------------------------------------------

void Tfrmcourseclasshours::afterEditor(bool accepted, int recordId)
{
    if (!accepted)
        return;
    RefreshPlanList();
    // The refresh put the cursor on the first row, so the saved record is looked up by id. It can
    // be absent when it does not match the current filter.
    LocateId(dsmain.get(), recordId);
    // The cursor may have moved since the refresh checked the button, and the new row may have
    // another class_id.
    UpdateCopyButton();
}

// Unlike editing, this works with an empty grid. The id is read while dlg still owns the form;
// afterEditor ignores it after a cancel.
void Tfrmcourseclasshours::NewPlanRow()
{
    EnsureCreated();
    std::unique_ptr<Tfrmcourseclasshoursinfo> dlg(CreateForm<Tfrmcourseclasshoursinfo>(this));
    const bool accepted = dlg->exec() == QDialog::Accepted;
    afterEditor(accepted, dlg->EditContext->CurrentId);
}

// Serves edit, copy and the grid's double click. The editor call receives id to fill in, and
// afterEditor uses it to find the row again.
void Tfrmcourseclasshours::EditPlanRow(bool copy)
{
    if (!HasRecords(dsmain.get()))
        return;
    int id = 0;
    const bool accepted = EditClassHoursRecord(dsmain.get(), id, copy);
    afterEditor(accepted, id);
}

// Deletes plan rows and their lines in a single request. The ids are cut into batches and each
// batch is queued twice: 2 batches make 4 groups, the lines of batch 1 and batch 2, then the plan
// rows of batch 1 and batch 2.
void Tfrmcourseclasshours::DeletePlanRows()
{
    const QStringList batches = BuildIdBatches(CheckedRowIds(dsmain.get()));
    if (batches.isEmpty())
        return;
    if (ConfirmDeclined(
            DeleteQuestion(dsmain.get(), {{S("class_complete_name"), S("course_all_name")}, {S("name")}}), 0))
        return;
    // The lines go first so that the plan rows' reference check does not
    // count their own lines; lessons, merged classes and rules that name a
    // row refuse the whole batch.
    DataApi->ResetRequest();
    for (const QString &batch : batches) {
        DataApi->AddGroup(QStringLiteral("course.class.hours.line"));
        // Lines point to their plan row through order_id, so the batch, written for id, is
        // rewritten to that column.
        DataApi->AddDelete(RewriteIdColumn(batch, QStringLiteral("order_id")), true,
                           QStringLiteral("order_id"));
    }
    for (const QString &batch : batches) {
        DataApi->AddGroup(QStringLiteral("course.class.hours"));
        DataApi->AddDelete(batch, true, QStringLiteral("id"));
    }
    QString msg;
    // Zero or less counts as not done, and the grid keeps its rows as they are.
    if (DataApi->Execute(msg, true, true) <= 0)
        return;
    RefreshPlanList();
}

void Tfrmcourseclasshours::ImportPlan()
{
    // The one-key import returns when its task has ended.
    RunMenuCommand(100112);
    // No result is read from the command, so tree and list are loaded again whatever the import
    // did.
    ReloadClassTreeAndList();
}

// Only the connection, the workbook and the layout are passed on: the tree node, the search text
// and the ticked rows do not narrow the export.
bool Tfrmcourseclasshours::ExportPlan(bool listLayout)
{
    EnsureCreated();
    return ExportTeachingPlan(*DataApi, *Workbook, listLayout);
}

void Tfrmcourseclasshours::ClearIncompleteRows()
{
    if (!DeleteIncompleteClassHours(*DataApi))
        return;
    ShowMessageBox(GetLangText(S("清理成功")));
    RefreshPlanList();
}

// Called from many places, because the answer rests on four things that change separately: the
// visible page, the remembered class, whether the grid has rows, and the current row's class_id.
// HasRecords is tested before that row is read.
void Tfrmcourseclasshours::UpdateCopyButton()
{
    // The button is null until buildControls has run.
    if (!btnCopyToClassHours)
        return;
    // Without a class chosen in the tree there is nothing to copy from.
    btnCopyToClassHours->setVisible(pcRgt->currentIndex() != 1 && RememberedClass > 0 &&
                                    HasRecords(dsmain.get()) && CurrentIntOf(*dsmain, "class_id") > 0);
}

void Tfrmcourseclasshours::CopyToOtherClasses()
{
    // The method is public, so it checks the class itself and does not rely on the button being
    // hidden.
    if (RememberedClass <= 0)
        return;
    if (ConfirmDeclined(GetLangText(S("是否确认该班[%1]所有课时复制到其它班级?")).arg(RememberedClassText),
                        0))
        return;
    std::unique_ptr<Tfrmcopyclasshours> dlg(CreateForm<Tfrmcopyclasshours>(this));
    dlg->SetSourceClass(RememberedClass);
    dlg->LoadCopyTargets();
    dlg->setWindowTitle(GetLangText(S("复制班级[%1]的课时到其它班级")).arg(RememberedClassText));
    dlg->exec();
}

/*
 * Builds the window in which a user picks classes, sets the switches of an automatic scheduling
 * run, starts it and reads its log. Class rows load into dscategory and are copied with a tick
 * column into m_tickTable, which the tree shows; reloads carry ticks over by node key. The option
 * boxes sit at the same indexes as the AutoScheduleOptions table, and m_reach says which of them
 * count for the present self-study session counts. StartSchedule checks the choices, saves the
 * options, tidies the teaching plan, reloads the tree and hands the request from BuildRequest to
 * the job through the task. The controls, task and log memo come into being in InitView, so the
 * handlers need it to have run.
 */
#include "timetable/frmAutoCourseSchedule.h"

#include "controls/LocatorEnter.h"
#include "controls/TreeTextWidth.h"
#include "controls/grid/DataGrid.h"
#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/GridSetInfo.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "core/ui/TaskDialog.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/OrphanCleanup.h"
#include "coursedata/SchoolTrees.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LessonPriorities.h"
#include "engine/job/RunWeekCheck.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/ui/ScheduleTask.h"
#include "shell/datagrid/BaseDBTreeFun.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Captions are UTF-8 literals; decoding them explicitly keeps the Chinese text right whatever the
// system locale is.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Only the tables, the job and the second remote connection are made here. The control pointers,
// Task and m_memo stay null until InitView.
Tfrmautocourseschedule::Tfrmautocourseschedule(QWidget *parent)
    : Tfrmbaseeview(parent), dscategory(std::make_unique<TQMemTable>()),
      dscourse(std::make_unique<TQMemTable>()), Job(std::make_unique<TAutoScheduler>()),
      m_tickTable(std::make_unique<TQMemTable>()), m_ownApi(std::make_unique<TRemoteApi>())
{
    setObjectName(QStringLiteral("frmautocourseschedule"));
    setWindowTitle(S("自动排课"));
}

Tfrmautocourseschedule::~Tfrmautocourseschedule()
{
    // The task waits for a running job before the job goes.
    Task.reset();
    // The job holds a raw pointer to m_memo. That member is declared after Job and would be
    // destroyed first, so the job is released here by hand while the memo still exists.
    Job.reset();
}

// The order matters: the memo wraps mmolog and the option handlers need their boxes, so
// buildControls comes first, and the task needs the job from the constructor. ApplyPeriodRange
// runs again after LoadOptions because that call reloads the settings and overwrites the ticks on
// which the first pass worked.
void Tfrmautocourseschedule::InitView()
{
    buildControls();
    Task = std::make_unique<TScheduleTask>(*Job, this);
    m_memo = std::make_unique<TRichLogMemo>(mmolog);
    Job->SetLogMemo(m_memo.get());
    m_guard = false;
    ApplyPeriodRange();
    LoadOptions();
    ApplyPeriodRange();
    LoadPriorityCourses();
}

// Lays out the tree pane on the left and the buttons, options and log on the right, then connects
// the handlers. No class or course data is loaded here: the tree fills in showEvent, the course
// list at the end of InitView.
void Tfrmautocourseschedule::buildControls()
{
    auto *root = new QHBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split);

    // Left: the class tree and the hidden priority panel.
    auto *pcRgt = new QTabWidget(split);
    m_treePane = pcRgt;
    auto *tsgroup = new QWidget;
    auto *left = new QVBoxLayout(tsgroup);
    auto *bar = new QHBoxLayout;
    btnquerycategory = new QPushButton(S("刷新"), tsgroup);
    btnlock = new QPushButton(S("锁定"), tsgroup);
    btnunlock = new QPushButton(S("解锁"), tsgroup);
    bar->addWidget(btnquerycategory);
    bar->addWidget(btnlock);
    bar->addWidget(btnunlock);
    left->addLayout(bar);
    auto *locate = new QHBoxLayout;
    auto *lblclass = new QLabel(S("班级定位"), tsgroup);
    edttext = new QLineEdit(tsgroup);
    edttext->setPlaceholderText(S("班级名称"));
    edttext->setAccessibleName(S("班级定位"));
    lblclass->setBuddy(edttext);
    locate->addWidget(lblclass);
    locate->addWidget(edttext);
    left->addLayout(locate);
    DBTree = new QTreeView(tsgroup);
    DBTree->setHeaderHidden(true);
    DBTree->setAccessibleName(S("选择排课班级"));
    // The binder paints the node images (img_state 3: a locked class).
    m_treeBinder = new TBaseDBTreeFun(this);
    // The check model belongs to the binder's set-up of this tree, so the tree is attached before
    // the model is fetched. SetTicked and LocateClass later find nodes through that model.
    m_treeBinder->SetCheckTree(DBTree);
    m_treeModel = m_treeBinder->CheckTreeModel();
    left->addWidget(DBTree, 1);

    SizePanelMain = new QWidget(tsgroup);
    auto *prio = new QVBoxLayout(SizePanelMain);
    dbgrdhline = new TDataGrid(SizePanelMain);
    dbgrdhline->setAccessibleName(S("课程优先级"));
    m_courseModel = new TMemTableModel(this);
    // The grid model is given the address of this table. LoadPriorityCourses therefore refills the
    // same object; replacing dscourse with a new one would leave the model with a dangling
    // pointer.
    m_courseModel->SetTable(dscourse.get());
    auto column = [](const char *field, const char *title, int width, const char *align) {
        GridSetInfo g;
        g.field_name = QLatin1String(field);
        g.name = g.display_name = S(title);
        g.width = width;
        g.align_type = QLatin1String(align);
        return g;
    };
    GridSetInfo week = column("is_week", "单双周", 47, "align_center");
    week.checkbox = true;
    m_courseModel->SetColumns({column("name", "课程名称", 70, "align_left"),
                               column("sequence", "优先级", 47, "align_right"), week});
    dbgrdhline->SetModel(m_courseModel);
    prio->addWidget(dbgrdhline);
    auto *prioBar = new QHBoxLayout;
    btnMoveUp = new QPushButton(S("向上"), SizePanelMain);
    btnMoveDown = new QPushButton(S("向下"), SizePanelMain);
    btnsavesequence = new QPushButton(S("保存排序"), SizePanelMain);
    prioBar->addWidget(btnMoveUp);
    prioBar->addWidget(btnMoveDown);
    prioBar->addWidget(btnsavesequence);
    prio->addLayout(prioBar);
    left->addWidget(SizePanelMain);
    SizePanelMain->hide(); // nothing in the window shows it
    pcRgt->addTab(tsgroup, S("选择排课班级"));

    // Right: the buttons, the options and the log.
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    auto *top = new QGridLayout;
    btnStartSchedule = new QPushButton(S("开始排课"), right);
    btnScheduleCheck = new QPushButton(S("排课前检查"), right);
    top->addWidget(btnStartSchedule, 0, 0);
    top->addWidget(btnScheduleCheck, 0, 1);
    // Pairs a button caption with the function that opens its dialog. The functions return bool,
    // but the click handler ignores the result and reloads the tree either way.
    struct Launcher {
        const char *caption;
        bool (*open)();
    };
    const Launcher launchers[] = {
        {"清空所选", ShowClearClassTimetableDialog},
        {"合班设置", ShowClassMergeList},
        {"跨班连堂", ShowCrossClassConsecutiveList},
        {"学校信息", ShowSchoolSettings},
        {"班级信息", ShowClassList},
        {"教师信息", ShowTeacherList},
        {"课程信息", ShowCourseList},
        {"授课计划", ShowTeachingPlan},
        {"场地信息", ShowPlaceList},
        {"班级课时特殊设置", ShowClassHoursLimitList},
        {"教师特殊设置", ShowTeacherLimitList},
        {"快照管理", ShowSnapshots},
    };
    // Cells 0 and 1 hold the start and check buttons. With seven columns, the twelve launchers
    // take cells 2 to 13: cell 6 is row 0, column 6, cell 7 is row 1, column 0, and cell 13 ends
    // row 1.
    int cell = 2;
    for (const Launcher &l : launchers) {
        auto *b = new QPushButton(S(l.caption), right);
        // The function pointer is copied out because l refers to an element of a local array that
        // is gone by the time a button is clicked.
        auto open = l.open;
        // The dialogs may lock or unlock classes (清空所选) or change them:
        // the tree shows them as they are stored afterwards.
        connect(b, &QPushButton::clicked, this, [this, open] {
            open();
            ReloadClassTree();
        });
        top->addWidget(b, cell / 7, cell % 7);
        ++cell;
    }
    rl->addLayout(top);
    rl->addWidget(buildOptions());
    auto *pcMain = new QTabWidget(right);
    mmolog = new QTextEdit;
    mmolog->setReadOnly(true);
    mmolog->setAccessibleName(S("排课日志"));
    mmolog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pcMain->addTab(mmolog, S("排课日志"));
    rl->addWidget(pcMain, 1);
    split->setStretchFactor(1, 3);

    // The form is a dialog: Enter in the locator must not press a button
    // (the first one reloads the tree, others start work).
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    connect(btnquerycategory, &QPushButton::clicked, this, [this] { ReloadClassTree(); });
    connect(btnlock, &QPushButton::clicked, this, [this] { SetTickedClassesLock(1); });
    connect(btnunlock, &QPushButton::clicked, this, [this] { SetTickedClassesLock(0); });
    connect(edttext, &QLineEdit::returnPressed, this, [this] { LocateClass(); });
    KeepEnterInBox(edttext);
    // Moving a row changes only the list in memory. The new order is stored when
    // SaveCoursePriorities runs, but BuildRequest already uses the positions as they stand.
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveRecord(dscourse.get(), false); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveRecord(dscourse.get(), true); });
    connect(btnsavesequence, &QPushButton::clicked, this, [this] { SaveCoursePriorities(); });
    connect(btnStartSchedule, &QPushButton::clicked, this, [this] { StartSchedule(); });
    connect(btnScheduleCheck, &QPushButton::clicked, this, [this] { ScheduleCheck(); });
}

// Creates one box per table entry first and then places them in groups by control name or by the
// Negated flag. The addWidget calls move the boxes into their group's parent.
QWidget *Tfrmautocourseschedule::buildOptions()
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    const auto &table = AutoScheduleOptions();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The box index equals the table index. currentTicks, setTicks and OptionBox all rely on
        // this, so the table's order may change but the two must stay parallel.
        OptionBoxes[i] = new QCheckBox(S(table[i].Caption), box);
        OptionBoxes[i]->setObjectName(QLatin1String(table[i].Control));
    }
    auto *gbGol = new QGroupBox(S("正课全局设置"), box);
    auto *gl = new QVBoxLayout(gbGol);
    for (const char *c :
         {"chkearlyFirstConsecutive", "chklastAMfirstPMConsecutive", "chkDailyDuplicateCourse"})
        gl->addWidget(OptionBox(c));
    // Hiding the box does not take it out of the options: currentTicks still reads it, so its
    // stored tick is loaded and saved with the others.
    OptionBox("chkDailyDuplicateCourse")->hide();
    auto *gbMain = new QGroupBox(S("自动排课时，取消限制项目"), box);
    auto *ml = new QGridLayout(gbMain);
    int n = 0;
    // Every cancel box, 预排固排 among them: ticked, the run leaves the
    // hand-fixed lessons out.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Negated) {
            // Six boxes fit in a row: the seventh (n = 6) starts row 1 at column 0. The select-all
            // box then takes the next free cell.
            ml->addWidget(OptionBoxes[i], n / 6, n % 6);
            ++n;
        }
    chkallcancel = new QCheckBox(S("全选"), gbMain);
    ml->addWidget(chkallcancel, n / 6, n % 6);
    gbPeriod = new QGroupBox(S("排课时段范围"), box);
    auto *pl = new QHBoxLayout(gbPeriod);
    for (const char *c : {"chkmorningselfstudy", "chkregular", "chkeveningselfstudy"})
        pl->addWidget(OptionBox(c));
    auto *GroupBox3 = new QGroupBox(S("排课引擎"), box);
    auto *el = new QHBoxLayout(GroupBox3);
    rbFixed = new QRadioButton(S("固定取数"), GroupBox3);
    rbRand = new QRadioButton(S("随机取数"), GroupBox3);
    // Radio buttons with the same parent exclude each other, so one of the two is on from the
    // start. The run reads only rbRand and treats its unticked state as the fixed take.
    rbFixed->setChecked(true);
    el->addWidget(rbFixed);
    el->addWidget(rbRand);
    auto *row = new QHBoxLayout;
    row->addWidget(gbPeriod);
    row->addWidget(GroupBox3);
    row->addStretch();
    l->addWidget(gbGol);
    l->addWidget(gbMain);
    l->addWidget(OptionBox("chkunscheduledlog"));
    l->addWidget(OptionBox("chkretrynuschedule"));
    l->addLayout(row);
    l->addWidget(OptionBox("chkteacherrotation"));
    OptionBox("chkteacherrotation")->hide();

    connect(chkallcancel, &QCheckBox::toggled, this, [this](bool on) {
        if (m_guard)
            return;
        // Without the guard, ticking select-all would undo itself: the first box to change would
        // call syncSelectAll, which would find the others still unticked and clear select-all, and
        // that would in turn untick the boxes.
        m_guard = true;
        for (std::size_t i = 0; i < AutoScheduleOptionCount; ++i)
            if (AutoScheduleOptions()[i].Negated)
                OptionBoxes[i]->setChecked(on);
        m_guard = false;
    });
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Negated)
            connect(OptionBoxes[i], &QCheckBox::toggled, this, [this] { syncSelectAll(); });
    return box;
}

// Gives null for a name the table does not hold. The callers here use the result unchecked, so a
// name passed in must exist in AutoScheduleOptions.
QCheckBox *Tfrmautocourseschedule::OptionBox(const char *control) const
{
    const int i = AutoScheduleOptionIndex(QLatin1String(control));
    return i < 0 ? nullptr : OptionBoxes[std::size_t(i)];
}

// Makes select-all follow the single cancel boxes after one of them changes.
void Tfrmautocourseschedule::syncSelectAll()
{
    if (m_guard)
        return;
    // The guard keeps setChecked from running the select-all handler. If all boxes are ticked and
    // the user clears one, select-all goes off; unguarded, that would clear the remaining boxes
    // too.
    m_guard = true;
    chkallcancel->setChecked(AllCancelBoxesTicked(currentTicks()));
    m_guard = false;
}

// Reads the boxes whether they are visible or not. Whether a tick has any effect is decided
// separately through m_reach.
TAutoScheduleTicks Tfrmautocourseschedule::currentTicks() const
{
    TAutoScheduleTicks t{};
    for (std::size_t i = 0; i < AutoScheduleOptionCount; ++i)
        t[i] = OptionBoxes[i]->isChecked();
    return t;
}

void Tfrmautocourseschedule::setTicks(const TAutoScheduleTicks &ticks)
{
    for (std::size_t i = 0; i < AutoScheduleOptionCount; ++i)
        OptionBoxes[i]->setChecked(ticks[i]);
    // The toggled signal fires only on a change, so when the loaded ticks equal those on screen no
    // handler runs. This last call brings select-all into line in that case as well.
    syncSelectAll();
}

void Tfrmautocourseschedule::LoadOptions()
{
    TSettings::Load();
    setTicks(LoadAutoScheduleTicks());
}

// Writes the ticks through the server connection; StartSchedule gives up the run when this returns
// false.
bool Tfrmautocourseschedule::SaveOptions()
{
    return SaveAutoScheduleTicks(currentTicks(), *DataApi);
}

// Fits the period boxes to the configured morning and evening self-study counts and recomputes
// m_reach. It must run again whenever those settings change, because StartSchedule and
// currentOptions use the stored m_reach.
void Tfrmautocourseschedule::ApplyPeriodRange()
{
    const int m = TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy"));
    const int e = TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy"));
    TAutoScheduleTicks ticks = currentTicks();
    // The stored choice for regular lessons is consulted only where a self-study session exists.
    // With m = 0 and e = 2, chkregular follows the asregular setting, and the regular and evening
    // boxes are shown while the morning box is hidden. With both counts 0, the whole group is
    // hidden.
    if (m > 0 || e > 0)
        ticks[std::size_t(AutoScheduleOptionIndex(QStringLiteral("chkregular")))] =
            TSettings::GetStr(QStringLiteral("asregular")).trimmed() == QLatin1String("1");
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes no arguments.
    m_reach = ::ApplyPeriodRange(ticks, m, e);
    OptionBox("chkregular")
        ->setChecked(ticks[std::size_t(AutoScheduleOptionIndex(QStringLiteral("chkregular")))]);
    OptionBox("chkmorningselfstudy")->setVisible(m > 0);
    OptionBox("chkeveningselfstudy")->setVisible(e > 0);
    OptionBox("chkregular")->setVisible(m > 0 || e > 0);
    gbPeriod->setVisible(m > 0 || e > 0);
}

// Combines the ticks on screen with m_reach, so both a run and a check use the current switches
// even if they have not been saved.
TScheduleOptions Tfrmautocourseschedule::currentOptions() const
{
    TScheduleOptions options;
    CopyAutoScheduleTicksIntoOptions(currentTicks(), m_reach, options);
    return options;
}

// Ticks come from the checked column that the tree is bound to, not from the view. Before the
// first successful load the table is closed and the list is empty.
QStringList Tfrmautocourseschedule::TickedKeys() const
{
    QStringList keys;
    if (!m_tickTable->Active())
        return keys;
    const int fk = m_tickTable->FieldIndex(QStringLiteral("id"));
    const int fc = m_tickTable->FieldIndex(QStringLiteral("checked"));
    for (int r = 0; r < m_tickTable->RecordCount(); ++r)
        if (m_tickTable->RowValue(r, fc).toInt() == 1)
            keys << m_tickTable->RowValue(r, fk).toString();
    return keys;
}

// Goes through the model's check-state role rather than writing to the table directly. A key that
// is not in the tree is ignored.
void Tfrmautocourseschedule::SetTicked(const QString &key, bool on)
{
    const QModelIndex index = m_treeModel->IndexOfKey(key);
    if (index.isValid())
        m_treeModel->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void Tfrmautocourseschedule::rebuildTickTable(const QStringList &keep)
{
    // This copy of the definitions is taken before the checked column is added to the tick table,
    // so defs.size() counts just the class columns. The copy loop relies on that, appending the
    // tick last to match the column order.
    QList<TFieldDef> defs = dscategory->FieldDefs();
    m_tickTable->Close();
    m_tickTable->SetFieldDefs(defs);
    m_tickTable->AddField(QStringLiteral("checked"), ftInteger);
    m_tickTable->Open();
    const int fk = dscategory->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < dscategory->RecordCount(); ++r) {
        QVariantList values;
        for (int f = 0; f < defs.size(); ++f)
            values << dscategory->RowValue(r, f);
        // A node is ticked again if its key was ticked before. Keys that no longer exist drop out,
        // and new nodes start unticked.
        values << (keep.contains(dscategory->RowValue(r, fk).toString()) ? 1 : 0);
        m_tickTable->AppendRecord(values);
    }
    m_tickTable->First();
    m_treeBinder->BindCheckTreeData(m_tickTable.get(), QStringLiteral("name"), QStringLiteral("checked"),
                                    QStringLiteral("img_state"), QStringLiteral("id"),
                                    QStringLiteral("parent_id"), QString());
}

// Remembers the ticks, loads the classes again and restores the ticks by key. False means the load
// failed.
bool Tfrmautocourseschedule::ReloadClassTree()
{
    const QStringList keep = TickedKeys();
    // Loading into a separate table means that a failed load leaves the present tree and its ticks
    // untouched.
    TQMemTable fresh;
    if (!LoadClassTreeExcept(*DataApi, fresh, 0))
        return false;
    dscategory->Assign(fresh);
    rebuildTickTable(keep);
    DBTree->setCurrentIndex(QModelIndex());
    DBTree->expandAll();
    m_treeLoaded = true;
    return true;
}

// Loads the tree each time the window is shown, before measuring it, since the pane width depends
// on the class names.
void Tfrmautocourseschedule::showEvent(QShowEvent *e)
{
    Tfrmbaseeview::showEvent(e);
    ReloadClassTree();
    // The pane shows every class name whole, up to a quarter of the window;
    // what the tab and its layout take beside the tree comes on top.
    const int besideTree = 24;
    // With text 300 pixels wide in a window of 1200, the pane would want 324 but gets the cap of
    // 300; in a window of 1600 it gets the full 324.
    m_treePane->setMinimumWidth(std::min(TreeTextWidth(DBTree) + besideTree, window()->width() / 4));
}

void Tfrmautocourseschedule::RefreshView(int, int)
{
    // A settings dialog may have changed the self-study session counts.
    TSettings::Load();
    // Where a self-study session exists, this also sets the regular box from the stored setting
    // again.
    ApplyPeriodRange();
}

// Selects the first row whose name contains the text, case-sensitively. The search starts at the
// top each time, so pressing Enter again finds the same node. Nodes above the classes can match
// too.
void Tfrmautocourseschedule::LocateClass()
{
    const QString text = edttext->text().trimmed();
    if (text.isEmpty() || !m_tickTable->Active())
        return;
    const int fn = m_tickTable->FieldIndex(QStringLiteral("name"));
    const int fk = m_tickTable->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < m_tickTable->RecordCount(); ++r)
        if (m_tickTable->RowValue(r, fn).toString().contains(text)) {
            const QModelIndex index = m_treeModel->IndexOfKey(m_tickTable->RowValue(r, fk));
            DBTree->setCurrentIndex(index);
            DBTree->scrollTo(index);
            return;
        }
}

// State 1 locks and 0 unlocks. The ticked rows are copied whole from dscategory into a table of
// their own, and SetLockState is told to take the class from its class_id field. With nothing
// ticked, nothing happens.
void Tfrmautocourseschedule::SetTickedClassesLock(int state)
{
    const QStringList keys = TickedKeys();
    if (keys.isEmpty())
        return;
    TQMemTable rows;
    rows.CopyStructure(*dscategory);
    rows.Open();
    const int fk = dscategory->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < dscategory->RecordCount(); ++r)
        if (keys.contains(dscategory->RowValue(r, fk).toString())) {
            QVariantList values;
            for (int f = 0; f < dscategory->FieldCount(); ++f)
                values << dscategory->RowValue(r, f);
            rows.AppendRecord(values);
        }
    if (!SetLockState(*DataApi, rows, state, QStringLiteral("class_id")))
        return;
    // The reload comes before the message, so the tree behind the box already shows the new lock
    // images, with the ticks kept.
    ReloadClassTree();
    ShowMessageBox(S("设置成功"));
}

// Fills the priority list with the non-public courses. The query supplies checked and is_week as
// constant 0, so marks in those columns do not survive a reload.
void Tfrmautocourseschedule::LoadPriorityCourses()
{
    QString msg;
    TQMemTable fresh;
    DBGetData(fresh, QStringLiteral("course.course"),
              QStringLiteral("1=1 and is_public_course = 0 order by sequence "),
              QStringLiteral("id,name,sequence,0 as checked,0 as is_week"), msg);
    if (!msg.isEmpty() && !fresh.Active())
        return;
    // The saved priority order first, then courses it does not name, in
    // their display order.
    const QStringList saved =
        TSettings::GetStr(QStringLiteral("ascoursepriority")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int fi = fresh.FieldIndex(QStringLiteral("id"));
    QList<int> rows;
    for (int r = 0; r < fresh.RecordCount(); ++r)
        rows << r;
    // Courses missing from the saved list share one rank past its end, and the stable sort leaves
    // them in query order. With 7,3 saved and courses 3, 5, 7, 9 in sequence order, the ranks are
    // 1, 2, 0, 2 and the result is 7, 3, 5, 9.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        auto rank = [&](int r) {
            const int at = int(saved.indexOf(fresh.RowValue(r, fi).toString()));
            return at < 0 ? int(saved.size()) : at;
        };
        return rank(a) < rank(b);
    });
    dscourse->CopyStructure(fresh);
    dscourse->Open();
    for (int r : rows) {
        QVariantList values;
        for (int f = 0; f < fresh.FieldCount(); ++f)
            values << fresh.RowValue(r, f);
        dscourse->AppendRecord(values);
    }
    dscourse->First();
}

// Stores the course ids in grid order as one comma-separated setting, the form that
// LoadPriorityCourses splits. The success message and the reload follow only if the server
// accepted the settings.
void Tfrmautocourseschedule::SaveCoursePriorities()
{
    if (ConfirmDeclined(S("是否确认保存【课程】优先级?"), 0))
        return;
    if (!dscourse->Active() || dscourse->IsEmpty())
        return;
    // The grid position is the priority; the courses' own display order
    // (`sequence`) belongs to the course list and stays as it is.
    QStringList order;
    const int fi = dscourse->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < dscourse->RecordCount(); ++r)
        order << dscourse->RowValue(r, fi).toString();
    TSettings::SetStr(QStringLiteral("ascoursepriority"), order.join(QLatin1Char(',')));
    if (!TSettings::Store().SaveToServer(*DataApi))
        return;
    ShowMessageBox(S("保存排序成功"));
    LoadPriorityCourses();
}

// Returns -1 when the start is refused or a preparing step fails, Rejected when the run's result
// does not stand, and otherwise the task's own result.
int Tfrmautocourseschedule::StartSchedule()
{
    const TAutoScheduleTicks ticks = currentTicks();
    // A period counts only if its box is ticked and m_reach allows it, so a tick left on a box
    // that does not reach the run cannot satisfy the check below.
    auto reaches = [&](const char *c) {
        const std::size_t i = std::size_t(AutoScheduleOptionIndex(QLatin1String(c)));
        return ticks[i] && m_reach[i];
    };
    // Refusals are collected first, so a user who picked neither a class nor a period sees both
    // messages at once.
    QString refusal;
    const QStringList keys = TickedKeys();
    if (keys.isEmpty())
        refusal += MakeBulletLine(S("请勾选要排课的班级"));
    if (!reaches("chkmorningselfstudy") && !reaches("chkregular") && !reaches("chkeveningselfstudy"))
        refusal += MakeBulletLine(S("至少选择一个排课时段范围(早读、正课、晚修)"));
    if (!refusal.isEmpty()) {
        ShowDatabaseError(refusal);
        return -1;
    }
    // The class list is taken here, from the tree as the user ticked it. The request that runs is
    // built again after the reload below, so it sees the lock states just fetched.
    const TScheduleRequest ticked = BuildRequest();
    const QList<int> classes(ticked.Classes.begin(), ticked.Classes.end());
    FixedTake = !rbRand->isChecked();
    if (!SaveOptions())
        return -1;

    TCleanupResult cleaned;
    DeleteIncompleteClassHours(*m_ownApi, &cleaned);
    // A file whose plan rows still name a record by its old name heals here,
    // so that the sheets of the run name every lesson as the lists do.
    QString msg;
    // A negative result means failure. By this point the options are saved and the clean-up has
    // run, so stopping here does not take those back.
    if (RebuildClassHoursNames(*m_ownApi, &msg) < 0) {
        ShowDatabaseError(msg);
        return -1;
    }
    ReloadClassTree();
    // The log is cleared before the clean-up count is written; the other way round, that line
    // would be lost.
    m_memo->Clear();
    if (cleaned.Total() > 0)
        m_memo->AppendLine(S("已删除不完整的授课计划 %1 条").arg(cleaned.Total()));

    // A failure is shown by the task itself ("发生错误: " and the text). A
    // week the gate turns back is asked about once the run is over.
    const TWeekRunOutcome run =
        RunAskingWeek(*DataApi, *Job, BuildRequest(), classes, [this] { return Task->Run(); });
    // A result that does not stand is logged with its error, or with a general line saying the
    // timetable is unchanged when there is no error text.
    if (!run.Stands) {
        m_memo->AppendLine(run.Error.isEmpty() ? S("● 排课结果未保存，课表未改动。") : S("● ") + run.Error);
        return QDialog::Rejected;
    }
    const int result = run.Result;
    // Ticking only locked classes passes the earlier check on keys but yields a request without
    // classes. Other views are therefore told to refresh only after an accepted run that had at
    // least one.
    if (result == QDialog::Accepted && !Job->Request().Classes.empty())
        NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, false);
    return result;
}

// Reads the controls and tables without changing them, so it can be called repeatedly;
// StartSchedule does so before and after its reload.
TScheduleRequest Tfrmautocourseschedule::BuildRequest() const
{
    TScheduleRequest request;
    // Locked classes and tree nodes above the classes are left out.
    const int fk = dscategory->FieldIndex(QStringLiteral("id"));
    const int fc = dscategory->FieldIndex(QStringLiteral("class_id"));
    const int fl = dscategory->FieldIndex(QStringLiteral("class_is_locked"));
    for (const QString &key : TickedKeys()) {
        for (int r = 0; r < dscategory->RecordCount(); ++r) {
            if (dscategory->RowValue(r, fk).toString() != key)
                continue;
            // Nodes without a positive class_id are not classes. Ticking a node therefore adds a
            // class only when its own row carries one and is not locked.
            const int classId = dscategory->RowValue(r, fc).toInt();
            if (classId > 0 && dscategory->RowValue(r, fl).toInt() != 1)
                request.AddClass(classId);
            break;
        }
    }
    // A course's priority is its place in the priority list.
    std::vector<TPriorityCourse> courses;
    // The priority is the 1-based row in the whole list, not a count of the checked courses: if
    // only the third row is checked, it gets priority 3.
    if (dscourse->Active()) {
        const int fck = dscourse->FieldIndex(QStringLiteral("checked"));
        const int fid = dscourse->FieldIndex(QStringLiteral("id"));
        const int fweek = dscourse->FieldIndex(QStringLiteral("is_week"));
        for (int r = 0; r < dscourse->RecordCount(); ++r)
            if (dscourse->RowValue(r, fck).toInt() == 1)
                courses.push_back(
                    {dscourse->RowValue(r, fid).toInt(), dscourse->RowValue(r, fweek).toInt() == 1, r + 1});
    }
    AddCoursePriorities(request, courses);
    request.Options = currentOptions();
    request.FixedTake = !rbRand->isChecked();
    return request;
}

// Replaces just the options in the request the job already holds; its classes and priorities stay
// as last set. BuildRequest, by contrast, makes a whole new request for a run.
void Tfrmautocourseschedule::ScheduleCheck()
{
    // The check reads the switches as they stand on screen; nothing is saved.
    TScheduleRequest request = Job->Request();
    request.Options = currentOptions();
    Job->SetRequest(std::move(request));
    Job->CheckBeforeRun();
}

// Registers a factory under the class name, so the registry can create the window by that string.
// The parent passed in becomes the Qt owner of the new window.
void RegisterAutoCourseScheduleView()
{
    RegisterViewClass(QStringLiteral("Tfrmautocourseschedule"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmautocourseschedule(parent); });
}

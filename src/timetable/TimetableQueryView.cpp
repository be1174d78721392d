/*
 * One class drives three timetable pages, told apart by m_kind, which picks the tree loader, the
 * key column, the display options and whether a plan grid exists. The tree table's current record
 * is the shared state: ObjectFilter() turns it into a condition that BuildSheet(), Print() and
 * BatchExport() read afresh along with the tick boxes. LoadView() fills the tree, builds the sheet
 * and then selects the node, with m_loading muting the selection handler meanwhile. Later
 * selections go through nodeChanged(), while SheetClicked() leads from a sheet cell to its lesson
 * in the plan. The widgets come from InitView(), so it has to run before any of this.
 */
#include "timetable/TimetableQueryView.h"

#include "controls/CheckComBo.h"
#include "controls/LocatorEnter.h"
#include "controls/TreeTextWidth.h"
#include "controls/grid/DataGrid.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "coursedata/SchoolTrees.h"
#include "engine/job/SchedulerQueries.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "timetable/DataLaunchers.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetablePrint.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/export/frmbatchexportsetting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Captions here are Chinese literals, so the bytes are decoded as UTF-8; fromLatin1() is kept for
// plain ASCII action names.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Name columns grow to their longest name up to this width.
constexpr int kNameColumnMax = 240;
// The plan's columns before they fit their texts.
constexpr int kPlanNameWidth = 64;
constexpr int kPlanHoursWidth = 44;
// The tree's width at first, and the least width the plan beside the sheet
// takes from a sheet wider than the view.
constexpr int kTreeWidth = 200;
// Added to the measured caption, so a button's least width is its text plus this many pixels.
constexpr int kButtonPadding = 24;
constexpr int kPlanLeast = 240;

} // namespace

// After construction the tables and the sheet exist but the widget pointers are still null, which
// is why LoadView() and BuildSheet() start with EnsureCreated().
TTimetableQueryView::TTimetableQueryView(Kind kind, QWidget *parent)
    : Tfrmbasetview(parent), dscategory(std::make_unique<TQMemTable>()),
      dsTeacherCategory(std::make_unique<TQMemTable>()), dsWeekly(std::make_unique<TQMemTable>()),
      dsSection(std::make_unique<TQMemTable>()), dsCellData(std::make_unique<TQMemTable>()),
      dsClassHoursLine(std::make_unique<TQMemTable>()), dsLower(std::make_unique<TQMemTable>()),
      Sheet(std::make_unique<TTimetableSheet>()), m_kind(kind)
{
    setWindowTitle(SheetName());
}

// m_lower is null on the place page and on a page destroyed before buildControls() ran.
TTimetableQueryView::~TTimetableQueryView()
{
    // The grid goes with its splitter before the helper: a dragged width now.
    if (m_lower)
        m_lower->SavePendingWidths();
}

// The column that identifies this page's objects in lesson data. The object tables themselves use
// plain "id", hence the renaming in ObjectFilter().
QString TTimetableQueryView::KeyField() const
{
    return m_kind == ClassKind     ? QStringLiteral("class_id")
           : m_kind == TeacherKind ? QStringLiteral("teacher_id")
                                   : QStringLiteral("place_id");
}

QString TTimetableQueryView::SheetName() const
{
    // Not the window title: a page takes its menu caption ("班级课表查询").
    return m_kind == ClassKind ? S("班级课程表") : m_kind == TeacherKind ? S("教师课程表") : S("场地课程表");
}

void TTimetableQueryView::InitView()
{
    buildControls();
    addToolButtons();
    // SheetClicked() searches this table by col and row, so it is set up before any sheet is
    // built.
    InitCellDataTable(*dsCellData);
}

void TTimetableQueryView::buildControls()
{
    auto *top = new QHBoxLayout;
    cbbShow = new TCheckComBo(pnlclient);
    cbbShow->setAccessibleName(S("选择显示项目"));
    cbbShow->SetEmptyValue(S("-请选择显示选项-"));
    cbbShow->SetDropDownLines(7);
    // The order is a contract with DisplayFlags(), which reads entries 1 to 3 by position.
    // Changing it here means changing the switch there.
    const QStringList items = m_kind == ClassKind     ? QStringList{S("课程"), S("教师"), S("场地")}
                              : m_kind == TeacherKind ? QStringList{S("课程"), S("班级"), S("场地")}
                                                      : QStringList{S("班级"), S("课程"), S("教师")};
    cbbShow->AddItem(S("全部"), QStringLiteral("0"));
    // Entry 0 is 全部, so item i lands at position i + 1. The flag is true for all three place items
    // but just the first two otherwise: on the class page 课程 and 教师 get true, 场地 gets false.
    for (int i = 0; i < items.size(); ++i)
        cbbShow->AddItem(items[i], QString::number(i + 1), m_kind == PlaceKind || i < 2);
    chkshowtime = new QCheckBox(S("节次显示时间"), pnlclient);
    chkautoheight = new QCheckBox(S("自动适应行高"), pnlclient);
    btnquery = new QPushButton(S("查询"), pnlclient);
    top->addWidget(cbbShow, 1);
    top->addWidget(chkshowtime);
    top->addWidget(chkautoheight);
    top->addWidget(btnquery);
    top->addStretch(2);
    ClientLayout->addLayout(top);

    // A widget created with a splitter as parent becomes its next pane, so creation order is pane
    // order: tree panel then the inner splitter, and inside that the sheet then the plan.
    // sizePanes() relies on this order.
    auto *split = new QSplitter(Qt::Horizontal, pnlclient);
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    btnquerycategory = new QPushButton(S("刷新"), left);
    bar->addWidget(btnquerycategory);
    // The place page has no locking; btnlock and btnunlock stay null there, which the width loop
    // below allows for.
    if (m_kind != PlaceKind) {
        btnlock = new QPushButton(S("锁定"), left);
        btnunlock = new QPushButton(S("解锁"), left);
        bar->addWidget(btnlock);
        bar->addWidget(btnunlock);
        connect(btnlock, &QPushButton::clicked, this, [this] { SetLock(1); });
        connect(btnunlock, &QPushButton::clicked, this, [this] { SetLock(0); });
    }
    // Short captions: the buttons need not widen the tree to their usual width.
    for (QPushButton *b : {btnquerycategory, btnlock, btnunlock})
        if (b)
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + kButtonPadding);
    leftLayout->addLayout(bar);
    // The handler passes its own edit box along, because LocateByName() tells by the box which of
    // the two teacher trees to search.
    auto makeEdit = [this, left](const QString &hint) {
        auto *e = new QLineEdit(left);
        e->setPlaceholderText(hint);
        e->setAccessibleName(hint);
        connect(e, &QLineEdit::returnPressed, this, [this, e] { LocateByName(e); });
        KeepEnterInBox(e);
        return e;
    };
    DBTree = makeTree(dscategory.get(), m_treeModel);
    // The teacher page keeps two trees, each with its own table, model and search box; shownTree()
    // decides which one counts.
    if (m_kind == TeacherKind) {
        pcRgt = new QTabWidget(left);
        auto *page0 = new QWidget;
        auto *l0 = new QVBoxLayout(page0);
        edttext = makeEdit(S("输入名称+回车"));
        l0->addWidget(edttext);
        l0->addWidget(DBTree);
        auto *page1 = new QWidget;
        auto *l1 = new QVBoxLayout(page1);
        edtTeachertext = makeEdit(S("输入名称+回车"));
        DBTreeTeacher = makeTree(dsTeacherCategory.get(), m_teacherTreeModel);
        l1->addWidget(edtTeachertext);
        l1->addWidget(DBTreeTeacher);
        // Tab order matters: shownTree() takes index 1 to be the grade page.
        pcRgt->addTab(page0, S("教研组>教师"));
        pcRgt->addTab(page1, S("年级>教师"));
        leftLayout->addWidget(pcRgt);
        // Connected after both tabs are in, since adding the first tab already emits
        // currentChanged and would start a load while the controls are half built.
        connect(pcRgt, &QTabWidget::currentChanged, this, [this] { LoadView(); });
    } else {
        if (m_kind == ClassKind) {
            edttext = makeEdit(S("班级名称"));
            leftLayout->addWidget(edttext);
        }
        leftLayout->addWidget(DBTree);
    }

    // The plan stands beside the sheet, the whole height long: a class's
    // plan lines show together with its week.
    auto *right = new QSplitter(Qt::Horizontal, split);
    m_left = left;
    m_split = split;
    m_right = right;
    split->installEventFilter(this);
    FGrid = new TTimetableSheetView(Sheet.get(), right);
    connect(FGrid, &TTimetableSheetView::sheetCellClicked, this, [this] { SheetClicked(); });
    // A sheet of another layout is as wide as its own week.
    connect(FGrid->model(), &QAbstractItemModel::modelReset, this, [this] { sizePanes(); });
    // Places have no plan, so lblInfo, LowerGrid and m_lower stay null for them. Code that uses
    // these tests the kind or the pointer first.
    if (m_kind != PlaceKind) {
        auto *lower = new QWidget(right);
        auto *ll = new QVBoxLayout(lower);
        ll->setContentsMargins(0, 0, 0, 0);
        lblInfo = new QLabel(lower);
        LowerGrid = new TDataGrid(lower);
        LowerGrid->setAccessibleName(m_kind == ClassKind ? S("班级课时表") : S("教师课时表"));
        m_lower = new TBaseDBGridEh(this);
        m_lower->SetGrid(LowerGrid);
        // The captions below pair with these fields by position: course and teacher for a class,
        // class and course for a teacher.
        const QStringList names = lowerNameFields();
        const bool cls = m_kind == ClassKind;
        // Narrow at first, the names widen to what they hold.
        m_lower->AddColumn(names.at(0), cls ? S("课程") : S("班级"), kPlanNameWidth, 1, false, false, false,
                           clNone, clNone, QStringLiteral("align_left"));
        m_lower->AddColumn(names.at(1), cls ? S("教师") : S("课程"), kPlanNameWidth, 1, false, false, false,
                           clNone, clNone, QStringLiteral("align_left"));
        m_lower->AddHoursColumn(QStringLiteral("morning_weekly_class_hours"), S("课时|早读"),
                                kPlanHoursWidth);
        m_lower->AddHoursColumn(QStringLiteral("weekly_class_hours"), S("课时|正课"), kPlanHoursWidth);
        m_lower->AddHoursColumn(QStringLiteral("evening_weekly_class_hours"), S("课时|晚修"),
                                kPlanHoursWidth);
        // A separate name per kind keeps the two saved layouts apart. It and UseSavedLayout are
        // set, and the columns added, before LoadLayout() runs.
        m_lower->ModuleNo =
            cls ? QStringLiteral("asclassschedulequeryline") : QStringLiteral("asteacherschedulequeryline");
        m_lower->UseSavedLayout = true;
        m_lower->SetDataSet(dsLower.get());
        m_lower->LoadLayout(24);
        m_lower->SetCheckColumnVisible(false);
        m_lower->ApplyEditMode(false);
        m_lower->KeepDraggedWidths();
        ll->addWidget(lblInfo);
        ll->addWidget(LowerGrid);
        // A wider window widens the plan; the sheet keeps its week's width.
        right->setStretchFactor(0, 0);
        right->setStretchFactor(1, 1);
    }
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // splitterMoved comes from a drag and not from setSizes(), so sizePanes() does not set the
    // flag itself. A drag on either splitter ends the automatic sizing of both.
    for (QSplitter *s : {split, right}) {
        s->setChildrenCollapsible(false);
        connect(s, &QSplitter::splitterMoved, this, [this] { m_panesDragged = true; });
    }
    ClientLayout->addWidget(split, 1);
    connect(btnquery, &QPushButton::clicked, this, [this] { BuildSheet(); });
    connect(btnquerycategory, &QPushButton::clicked, this, [this] { LoadView(); });
}

QTreeView *TTimetableQueryView::makeTree(TQMemTable *table, TMemTreeModel *&model)
{
    // Created without a parent: the caller must add the tree to a layout, which then gives it one.
    auto *tree = new QTreeView;
    tree->setHeaderHidden(true);
    tree->setAccessibleName(m_kind == ClassKind ? S("学部>年级>班级") : S("树"));
    model = new TMemTreeModel(this);
    model->SetTable(table, QStringLiteral("name"), QStringLiteral("img_state"), QStringLiteral("id"),
                    QStringLiteral("parent_id"));
    model->SetDefaultImages(true);
    tree->setModel(model);
    TMemTreeModel *m = model;
    // The selection model exists once setModel() has run, so the connection comes after it.
    // Setting another model later would bring a new selection model and lose this handler.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, m](const QModelIndex &index) {
                if (m_loading)
                    return;
                // Moves the table to the selected node first, because nodeChanged() and
                // ObjectFilter() read the table's current record and not the view.
                m->SetCurrent(index);
                nodeChanged();
            });
    return tree;
}

void TTimetableQueryView::addToolButtons()
{
    AddToolButton(S("导出"), QStringLiteral("asexport"), false, S("导出"), 5);
    AddToolButton(S("批量导出"), QStringLiteral("asbatchexport"), false, S("批量导出"), 5);
    const QString printCaption = m_kind == ClassKind     ? S("打印班级课程表")
                                 : m_kind == TeacherKind ? S("打印教师课程表")
                                                         : S("打印场地课程表");
    // Menu captions and actions pair by position: the first entry prints directly, the second runs
    // asselprint, which asks for a template.
    AddDropDownButton(S("打印"), QStringLiteral("asprint"), true, S("打印"), 7,
                      {printCaption, S("报表选择器")},
                      {QStringLiteral("asprint"), QStringLiteral("asselprint")});
    for (const TDataLauncher &l : DataLaunchers()) {
        AddToolButton(S(l.caption), QString::fromLatin1(l.action), l.separator, S(l.caption), l.image);
        // The function pointer is copied out so that the stored action does not depend on the
        // loop's reference.
        bool (*show)() = l.show;
        RegisterAction(QString::fromLatin1(l.action), [show] { show(); });
    }
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclose"), false, S("关闭"), 10);
    // This refresh rebuilds just the sheet for the current node; the 刷新 button above the tree
    // reloads the tree as well.
    RegisterAction(QStringLiteral("asrefresh"), [this] { BuildSheet(); });
    RegisterAction(QStringLiteral("asexport"), [this] { Export(); });
    RegisterAction(QStringLiteral("asprint"), [this] { Print(false); });
    RegisterAction(QStringLiteral("asselprint"), [this] { Print(true); });
    RegisterAction(QStringLiteral("asbatchexport"), [this] { BatchExport(); });
}

// Hands over the current node's condition and the boxes as they stand now, not the sheet on
// screen, so options ticked since the last query already count.
bool TTimetableQueryView::BatchExport()
{
    TBatchExportRequest request;
    request.KeyField = KeyField();
    request.Filter = ObjectFilter();
    request.Show = DisplayFlags();
    request.ShowTimes = chkshowtime && chkshowtime->isChecked();
    request.AllLessonsInSlot = AllLessonsInSlot();
    return ShowBatchExportDialog(request);
}

// The place tree is reloaded at each show, the others at their first show and afterwards on
// request. m_loadedOnce also tells DataChanged() whether there is a tree to keep its place in.
void TTimetableQueryView::showEvent(QShowEvent *e)
{
    Tfrmbasetview::showEvent(e);
    if (m_kind == PlaceKind || !m_loadedOnce) {
        m_loadedOnce = true;
        LoadView();
    }
    sizePanes();
}

bool TTimetableQueryView::eventFilter(QObject *watched, QEvent *e)
{
    // The panes are sized when their splitter has its new width.
    if (watched == m_split && e->type() == QEvent::Resize)
        sizePanes();
    return Tfrmbasetview::eventFilter(watched, e);
}

void TTimetableQueryView::sizePanes()
{
    // Until the user drags a pane: the tree at its width, the sheet as wide
    // as its week, the plan the rest.
    if (m_panesDragged || !m_right || !isVisible())
        return;
    // The handle takes its own pixels, so it is left out before the width is shared between the
    // panes.
    QSplitter *split = m_split;
    const int width = split ? split->width() - split->handleWidth() : 0;
    // Wide enough for the longest name of either tree, up to a quarter of
    // the view; the tab and its layout take a little beside the tree.
    const int besideTree = 24;
    const int names = std::max(TreeTextWidth(DBTree), TreeTextWidth(DBTreeTeacher)) + besideTree;
    // With a width of 1000 and names needing 300, the quarter limits the tree to 250; names
    // needing 120 leave it at 200. The panel's own minimum wins over both when it is larger.
    const int tree = std::max({kTreeWidth, m_left->minimumSizeHint().width(), std::min(names, width / 4)});
    // When the tree would take half the width or more, the sizes are left as they are.
    if (width <= 2 * tree)
        return;
    split->setSizes({tree, width - tree});
    // A single pane means the place page, whose sheet takes the whole inner splitter.
    if (m_right->count() < 2)
        return;
    const int room = width - tree - m_right->handleWidth();
    // The plan gets what the sheet's content leaves, but at least the smaller of 240 and a third
    // of the room. With room 744 and content 400 the plan gets 344; with content 600 just 144
    // would remain, so it gets 240 and the sheet 504.
    const int plan = std::max(room - FGrid->ContentWidth(), std::min(kPlanLeast, room / 3));
    m_right->setSizes({room - plan, plan});
}

// Both arguments are ignored: whatever the request, the sheet is rebuilt and the tree stays as
// loaded.
void TTimetableQueryView::RefreshView(int, int)
{
    BuildSheet();
}

void TTimetableQueryView::DataChanged()
{
    // Names changed elsewhere reach the tree too; it stays on its node.
    if (!m_loadedOnce) {
        BuildSheet();
        return;
    }
    // The key is taken before the reload replaces the rows. Without a current node the index is
    // invalid and yields an invalid QVariant, so LoadView() goes to the tree's start.
    const QTreeView *view = shownTree() == dsTeacherCategory.get() ? DBTreeTeacher : DBTree;
    LoadView(view->currentIndex().data(TMemTreeModel::KeyRole));
}

// pcRgt exists on the teacher page alone, so the other kinds always get dscategory.
TQMemTable *TTimetableQueryView::shownTree() const
{
    return pcRgt && pcRgt->currentIndex() == 1 ? dsTeacherCategory.get() : dscategory.get();
}

void TTimetableQueryView::LoadView(const QVariant &keepKey)
{
    EnsureCreated();
    // Filling the tree and setting the view's current index can fire the selection handler. Muted,
    // it cannot build the sheet a second time or load a plan halfway through.
    m_loading = true;
    const bool gradePage = shownTree() == dsTeacherCategory.get();
    TQMemTable *tree = shownTree();
    int first = 0;
    bool ok = false;
    if (m_kind == ClassKind)
        ok = LoadClassTree(*DataApi, *tree, first);
    else if (m_kind == TeacherKind)
        ok = gradePage ? LoadGradeTeacherTree(*DataApi, *tree, first)
                       : LoadTeacherTree(*DataApi, *tree, first);
    else
        ok = LoadPlaceTree(*DataApi, *tree, first);
    // When the load fails, the sheet and the plan are not rebuilt; the flag is still cleared at
    // the end so that selections work again.
    if (ok) {
        if (m_kind != PlaceKind)
            MarkLockedRows(*tree, KeyField());
        // The table's record decides what BuildSheet() shows, so it is put on the first row, or on
        // the kept node, before the build.
        tree->First();
        QTreeView *view = gradePage ? DBTreeTeacher : DBTree;
        TMemTreeModel *model = gradePage ? m_teacherTreeModel : m_treeModel;
        if (keepKey.isValid())
            model->SetCurrent(model->IndexOfKey(keepKey));
        BuildSheet();
        // Opens the top level. The selection that follows uses RecNo() less one, as record numbers
        // start at 1 and table rows at 0.
        view->expandToDepth(0);
        // The tree shows the node the sheet was built for, its start or the
        // node kept.
        view->setCurrentIndex(model->IndexOfTableRow(tree->RecNo() - 1));
        if (keepKey.isValid())
            view->scrollTo(view->currentIndex());
        if (m_kind != PlaceKind) {
            // Every lesson line of the plan is read at the first click that
            // needs one, not at every load.
            dsClassHoursLine->Close();
            // The plan follows the node the sheet shows, not one chosen before.
            if (!loadNodePlan())
                clearPlan();
        }
    }
    m_loading = false;
}

// Returns a fragment starting with " and " to append to a condition, or an empty string when the
// node sets no limit. A closed or empty tree also gives no limit.
QString TTimetableQueryView::ObjectFilter() const
{
    TQMemTable *tree = shownTree();
    if (!tree->Active() || tree->RecordCount() == 0)
        return QString();
    // The node filter is written for lesson data, where the key is class_id, while this condition
    // applies to the class table, where it is id. A part such as " and class_id =5" becomes " and
    // id =5".
    if (m_kind == ClassKind) {
        QString filter;
        BuildClassNodeFilter(*tree, filter);
        return filter.replace(QStringLiteral("class_id"), QStringLiteral("id"));
    }
    // Place 7 gives " and id =7"; a node whose id is zero or less stands for all places.
    if (m_kind == PlaceKind) {
        const int id = CurrentIntOf(*tree, "id");
        return id > 0 ? QStringLiteral(" and id =%1").arg(id) : QString();
    }
    // On the group page both parts can apply: group 3 with teacher 12 gives " and teacher_group_id
    // =3 and id =12". A value of zero or less leaves its part out.
    if (tree == dscategory.get()) {
        QString filter;
        const int group = CurrentIntOf(*tree, "teacher_group_id");
        const int teacher = CurrentIntOf(*tree, "teacher_id");
        if (group > 0)
            filter += QStringLiteral(" and teacher_group_id =%1").arg(group);
        if (teacher > 0)
            filter += QStringLiteral(" and id =%1").arg(teacher);
        return filter;
    }
    // On the grade page a teacher row is enough by itself; the grade matters just for rows without
    // a teacher.
    const int teacher = CurrentIntOf(*tree, "teacher_id");
    if (teacher > 0)
        return QStringLiteral(" and id =%1").arg(teacher);
    const int grade = CurrentIntOf(*tree, "grade_id");
    if (grade <= 0)
        return QString();
    // exactly the teachers listed under the grade; none listed: no block
    QStringList ids;
    const int fg = tree->FieldIndex(QStringLiteral("grade_id"));
    const int ft = tree->FieldIndex(QStringLiteral("teacher_id"));
    for (int r = 0; r < tree->RecordCount(); ++r)
        if (tree->RowValue(r, fg).toInt() == grade && tree->RowValue(r, ft).toInt() > 0)
            ids << QString::number(tree->RowValue(r, ft).toInt());
    // A teacher may stand under one grade more than once: rows 4, 9, 4 give " and id in (4,9)".
    // The impossible condition for an empty list keeps a grade without teachers from showing
    // everybody.
    ids.removeDuplicates();
    return ids.isEmpty() ? QStringLiteral(" and 1=0")
                         : QStringLiteral(" and id in (%1)").arg(ids.join(QLatin1Char(',')));
}

TCellShow TTimetableQueryView::DisplayFlags() const
{
    // 全部 overrides the single entries, whatever their own ticks say.
    const bool all = cbbShow->IsChecked(0);
    const bool i1 = all || cbbShow->IsChecked(1);
    const bool i2 = all || cbbShow->IsChecked(2);
    const bool i3 = all || cbbShow->IsChecked(3);
    TCellShow s;
    // The same position means something else on each page: entry 1 is the course for classes and
    // teachers but the class for places.
    switch (m_kind) {
    case ClassKind:
        s.Course = i1, s.Teacher = i2, s.Place = i3;
        break;
    case TeacherKind:
        s.Course = i1, s.Class = i2, s.Place = i3;
        break;
    case PlaceKind:
        s.Class = i1, s.Course = i2, s.Teacher = i3;
        break;
    }
    return s;
}

// Options are read at the moment of the call; nothing here is connected to the tick boxes, so a
// changed tick shows at the next build. The build also works on dsCellData, which later clicks
// search.
void TTimetableQueryView::BuildSheet()
{
    EnsureCreated();
    TTimetableGridOptions o;
    o.Filter = ObjectFilter();
    o.KeyField = KeyField();
    o.Show = DisplayFlags();
    o.ShowTimes = chkshowtime->isChecked();
    o.AllLessonsInSlot = AllLessonsInSlot();
    o.AutoRowHeight = chkautoheight->isChecked();
    BuildTimetableGrid(*Sheet, *DataApi, *dsWeekly, *dsSection, *dsCellData, o);
}

void TTimetableQueryView::nodeChanged()
{
    // A node of many classes or teachers has no one plan: none is shown
    // rather than the plan of the node chosen before.
    if (m_kind != PlaceKind && !loadNodePlan())
        clearPlan();
    // The class sheet waits for 查询.
    if (m_kind != ClassKind)
        BuildSheet();
}

// The id is tested before anything is touched, so on false the old label and plan are still there
// and the caller has to call clearPlan().
bool TTimetableQueryView::loadNodePlan()
{
    TQMemTable *tree = shownTree();
    const bool cls = m_kind == ClassKind;
    const int id = CurrentIntOf(*tree, cls ? "class_id" : "teacher_id");
    if (id <= 0)
        return false;
    lblInfo->setText(
        CurrentTextOf(*tree, cls ? QStringLiteral("class_complete_name") : QStringLiteral("name")));
    // Unlike ObjectFilter(), this condition has no leading "and": class 5 gives " class_id =5 ".
    loadLower(QStringLiteral(" %1 =%2 ").arg(KeyField()).arg(id));
    return true;
}

// Closing the table also makes the next SheetClicked() skip its search in the current plan. Not
// for the place page, which has no label.
void TTimetableQueryView::clearPlan()
{
    lblInfo->clear();
    dsLower->Close();
}

QStringList TTimetableQueryView::lowerNameFields() const
{
    return m_kind == ClassKind
               ? QStringList{QStringLiteral("course_all_name"), QStringLiteral("teacher_all_name")}
               : QStringList{QStringLiteral("class_name"), QStringLiteral("course_name")};
}

// A class gets summary rows and a teacher gets lesson lines. The two tables name the lesson key
// differently, which SheetClicked() has to allow for.
void TTimetableQueryView::loadLower(const QString &condition)
{
    if (m_kind == ClassKind)
        OpenClassHoursSummary(*DataApi, *dsLower, condition);
    else
        OpenClassHoursLines(*DataApi, *dsLower, condition);
    // Refitted after each load, since the names have changed; the name columns stop at 240 pixels.
    m_lower->RefreshColumns(lowerNameFields(), kNameColumnMax);
}

// State 1 locks and 0 unlocks what the current node covers. The reload brings the new marks into
// the tree and, as no key is passed, returns it to its start; a failure shows no message from
// here.
void TTimetableQueryView::SetLock(int state)
{
    TQMemTable *tree = m_kind == TeacherKind ? shownTree() : dscategory.get();
    if (!tree->Active() || !SetLockStateByTreeNode(*DataApi, *tree, state, KeyField()))
        return;
    LoadView();
    ShowMessageBox(S("设置成功"));
}

void TTimetableQueryView::LocateByName(QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return;
    TQMemTable *tree = edit == edtTeachertext ? dsTeacherCategory.get() : dscategory.get();
    QTreeView *view = edit == edtTeachertext ? DBTreeTeacher : DBTree;
    TMemTreeModel *model = edit == edtTeachertext ? m_teacherTreeModel : m_treeModel;
    // A negative index means the table has no such column, so there is nothing to search.
    const int fn = tree->FieldIndex(QStringLiteral("name"));
    const int fi = tree->FieldIndex(QStringLiteral("id"));
    if (fn < 0 || fi < 0)
        return;
    // Takes the first row from the top whose name contains the text, case included, be it a group
    // or a single object; pressing Enter again finds the same row.
    for (int r = 0; r < tree->RecordCount(); ++r)
        if (tree->RowValue(r, fn).toString().contains(text)) {
            const QModelIndex index = model->IndexOfKey(tree->RowValue(r, fi));
            // Selecting through the view fires currentChanged, so the plan, and outside the class
            // page the sheet too, follow the found node.
            view->setCurrentIndex(index);
            view->scrollTo(index);
            return;
        }
}

void TTimetableQueryView::SheetClicked()
{
    if (m_kind == PlaceKind)
        return;
    HighlightLessonCells(*Sheet, *dsCellData);
    // A cell without a lesson has no record under its column and row; the plan then stays as it
    // was.
    if (!dsCellData->Locate(QStringLiteral("col;row"),
                            QVariantList{Sheet->CurrentCol(), Sheet->CurrentRow()}))
        return;
    const int lesson = dsCellData->FieldByName(QStringLiteral("class_hours_id"))->AsInteger();
    // Class summary rows carry the lesson's key as id, a teacher's lesson lines as class_hours_id.
    const QString lowerKey = m_kind == ClassKind ? QStringLiteral("id") : QStringLiteral("class_hours_id");
    // Quick path: when the plan shown already holds the lesson, its row becomes current and
    // nothing is loaded.
    if (dsLower->Active() && dsLower->FindField(lowerKey) && dsLower->Locate(lowerKey, lesson))
        return;
    // Opened at the first click that gets this far and kept for later ones, until LoadView()
    // closes it so that fresh lines are read.
    if (!dsClassHoursLine->Active())
        OpenClassHoursLines(*DataApi, *dsClassHoursLine, QString());
    if (!dsClassHoursLine->Active() || !dsClassHoursLine->Locate(QStringLiteral("class_hours_id"), lesson))
        return;
    // The lesson's own class or teacher decides the plan, not the tree node. With a whole grade
    // selected, a click on a cell thus brings up the plan of the class it belongs to.
    if (m_kind == ClassKind) {
        lblInfo->setText(dsClassHoursLine->FieldByName(QStringLiteral("class_complete_name"))->AsString());
        loadLower(QStringLiteral(" class_id =%1 ")
                      .arg(dsClassHoursLine->FieldByName(QStringLiteral("class_id"))->AsInteger()));
    } else {
        lblInfo->setText(dsClassHoursLine->FieldByName(QStringLiteral("teacher_name"))->AsString());
        loadLower(QStringLiteral(" teacher_id =%1 ")
                      .arg(dsClassHoursLine->FieldByName(QStringLiteral("teacher_id"))->AsInteger()));
    }
    // The newly loaded plan is searched again, because loading it does not by itself select the
    // clicked lesson.
    if (dsLower->FindField(lowerKey))
        dsLower->Locate(lowerKey, lesson);
}

// Printing works from the node's condition and the boxes as they are now, whereas Export() writes
// the sheet as last built.
void TTimetableQueryView::Print(bool chooseTemplate)
{
    TTimetablePrintOptions o;
    o.Filter = ObjectFilter();
    o.KeyField = KeyField();
    o.Category = m_kind == ClassKind     ? QStringLiteral("classtimetable")
                 : m_kind == TeacherKind ? QStringLiteral("teachertimetable")
                                         : QStringLiteral("placetimetable");
    o.ChooseTemplate = chooseTemplate;
    o.Show = DisplayFlags();
    o.ShowTimes = chkshowtime->isChecked();
    o.AllLessonsInSlot = AllLessonsInSlot();
    QString refusal;
    // A false result with an empty text stays silent; a message appears just when a reason was
    // given.
    if (!PrintTimetables(*DataApi, o, &refusal) && !refusal.isEmpty())
        ShowMessageBox(refusal);
}

bool TTimetableQueryView::Export()
{
    return ExportTimetableGrid(SheetName(), *Sheet, *Workbook);
}

// Pages are created by these strings, so renaming a class leaves its key unchanged. Each factory
// passes the parent on, and the Qt parent then owns the page.
void RegisterTimetableQueryViews()
{
    RegisterViewClass(QStringLiteral("Tfrmclassschedulequery"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmclassschedulequery(parent); });
    RegisterViewClass(QStringLiteral("Tfrmteacherschedulequery"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmteacherschedulequery(parent); });
    RegisterViewClass(QStringLiteral("Tfrmplaceschedulequery"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmplaceschedulequery(parent); });
}

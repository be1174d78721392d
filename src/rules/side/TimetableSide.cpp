/*
 * Shows one class or teacher side: a tree of objects, the list of the chosen object's lessons, and
 * the timetable grid, with TSideFollow tying two such sides together. Choosing a tree node loads
 * its lessons and redraws the grid; choosing a lesson, in the list or by a grid cell, updates its
 * remaining hours and marks candidate cells. The current rows of the two memory tables are the
 * selection, and the other methods read the object and lesson from them. FQuiet silences events
 * caused by the code's own row moves, and FReady holds events back while a reload is under way.
 * The core belongs to the caller and may be shared with another side.
 */
#include "rules/side/TimetableSide.h"

#include "controls/FlowLayout.h"
#include "controls/LocatorEnter.h"
#include "controls/TreeTextWidth.h"
#include "controls/grid/DataGrid.h"
#include "core/data/GridSetInfo.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "coursedata/SchoolTrees.h"
#include "engine/base/EngineSets.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/rules/ClassManager.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Name columns grow to their longest name up to this width, so that a
// course or a teacher reads whole without the list taking the page.
constexpr int kNameColumnMax = 160;

// The tree and list panel beside the grid, and the least width at which
// its tree and list still read.
constexpr int kPanelWidth = 260;
constexpr int kPanelLeast = 150;

const char *const kCellHint =
    "友情提醒：鼠标“双击”单元格选择、取消禁排功能，快捷键：空格（SPACE）可自由切换，"
    "拖曳禁排单元格可以移动位置。Ctrl+Z(撤销) Ctrl+Y(恢复)\n"
    "图标：蓝色=合班课，紫色=跨班连堂，红钉=固排课，锁=课表锁定；合计行：绿勾=全部排完，"
    "橙色=还有课时待排，红色三角=待排课时排不下。鼠标停在图标或单元格上可看说明。";

} // namespace

TTimetableSide::TTimetableSide(const TSideLook &look, TScheduleCore &core, TRemoteApi &api, QWidget *parent)
    : QWidget(parent), FLook(look), FCore(core), FApi(api), FTreeRows(std::make_unique<TQMemTable>()),
      FLessons(std::make_unique<TQMemTable>())
{
    // Both tables must exist by now, since BuildControls binds the tree model and the lesson grid
    // to them.
    BuildControls();
}

TTimetableSide::~TTimetableSide()
{
    // The models and grid go with the widgets; nothing may call back into
    // the tables while they are freed.
    FReady = false;
    FQuiet = true;
    // The child widgets are deleted after this body, in no order to rely on. A signal from the
    // undo stack at that point would reach UpdateUndoRedoButtons, whose buttons may already be
    // gone.
    disconnect(&Grid->UndoStack(), nullptr, this, nullptr);
    Grid->OnGetChosenLesson = nullptr;
    Grid->OnTimetableChanged = nullptr;
    Grid->OnCellClick = nullptr;
    Grid->OnLockChanged = nullptr;
    // The tables are members and are freed before QWidget deletes its children, so both models
    // have to let go of them here.
    if (FTreeModel)
        FTreeModel->SetTable(nullptr, QString(), QString(), QString(), QString());
    FListGrid->SavePendingWidths();
    if (FListModel)
        FListModel->SetTable(nullptr);
}

// Names the id column for this kind of side. It is used to find rows in the tree, to filter the
// lesson queries and to set locks, so it must exist in both the tree and the lesson data.
QString TTimetableSide::KeyField() const
{
    return IsClassSide() ? QStringLiteral("class_id") : QStringLiteral("teacher_id");
}

void TTimetableSide::BuildControls()
{
    const bool cls = IsClassSide();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *body = this;
    // With a caption the whole side sits on a tab page of that name; without one the splitter goes
    // straight into this widget's layout.
    if (!FLook.PageCaption.isEmpty()) {
        auto *pages = new QTabWidget(this);
        body = new QWidget(pages);
        pages->addTab(body, FLook.PageCaption);
        outer->addWidget(pages);
    }
    auto *split = new QSplitter(Qt::Horizontal, body);
    Panels = split;
    if (body != this) {
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->addWidget(split);
    } else {
        outer->addWidget(split);
    }

    // Left: tree, locator, lesson list.
    auto *left = new QSplitter(Qt::Vertical, split);
    auto *treeArea = new QWidget(left);
    auto *treeLayout = new QVBoxLayout(treeArea);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeButtons = new QHBoxLayout;
    btnRefresh = new QPushButton(S("刷新"), treeArea);
    TreeButtons->addWidget(btnRefresh);
    TreeButtons->addStretch(1);
    treeLayout->addLayout(TreeButtons);
    auto *locatorRow = new QHBoxLayout;
    LocatorLabel = new QLabel(cls ? S("班级定位") : S("教师定位"), treeArea);
    Locator = new QLineEdit(treeArea);
    Locator->setPlaceholderText(cls ? S("班级名称") : S("教师名称"));
    Locator->setAccessibleName(cls ? S("班级定位") : S("教师定位"));
    KeepEnterInBox(Locator);
    LocatorLabel->setBuddy(Locator);
    locatorRow->addWidget(LocatorLabel);
    locatorRow->addWidget(Locator, 1);
    treeLayout->addLayout(locatorRow);
    TreePage = new QTabWidget(treeArea);
    Tree = new QTreeView(TreePage);
    Tree->setHeaderHidden(true);
    const QString treeCaption = cls ? S("学部/院系/专业>年级>班级") : S("教研组>教师");
    Tree->setAccessibleName(treeCaption);
    TreePage->addTab(Tree, treeCaption);
    treeLayout->addWidget(TreePage, 1);
    FTreeModel = new TMemTreeModel(this);
    FTreeModel->SetTable(FTreeRows.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                         QStringLiteral("id"), QStringLiteral("parent_id"));
    FTreeModel->SetDefaultImages(true);
    Tree->setModel(FTreeModel);
    // setModel gives the view a new selection model, so this connection must come after it. The
    // table is moved to the clicked row first, quietly, because TreeNodeChanged reads the object
    // from that row.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                if (FQuiet)
                    return;
                {
                    const QScopedValueRollback<bool> quiet(FQuiet, true);
                    FTreeModel->SetCurrent(index);
                }
                TreeNodeChanged();
            });

    LessonList = new TDataGrid(left);
    LessonList->setAccessibleName(cls ? S("班级待排课时") : S("教师待排课时"));
    BuildLessonList();
    // Moves made by the code run under FQuiet or with FReady off, so just a row change by the user
    // gets through to ListRowChanged.
    connect(FLessons.get(), &TQMemTable::currentChanged, this, [this] {
        if (!FQuiet && FReady)
            ListRowChanged();
    });
    connect(LessonList, &TDataGrid::cellDoubleClicked, this, [this] {
        if (FReady && OnLessonDoubleClicked && !FLessons->IsEmpty())
            OnLessonDoubleClicked(this);
    });
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 1);

    // Right: button row, grid, hint.
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    GridButtons = new TFlowLayout;
    btnUndo = new QPushButton(S("撤销"), right);
    btnUndo->setToolTip(S("撤回到上一步"));
    btnRedo = new QPushButton(S("恢复"), right);
    btnRedo->setToolTip(S("恢复到上一步"));
    GridButtons->addWidget(btnUndo);
    GridButtons->addWidget(btnRedo);
    rightLayout->addLayout(GridButtons);
    GridHint = new QLabel(S(kCellHint), right);
    GridHint->setWordWrap(true);
    rightLayout->addWidget(GridHint);
    Grid = new TScheduleGrid(right);
    Grid->setAccessibleName(cls ? S("班级课表") : S("教师课表"));
    Grid->SetScheduleCore(&FCore);
    Grid->SetScheduleMode(FLook.Mode);
    Grid->SetShowTotals(true);
    Grid->SetObjectKind(FLook.Kind);
    rightLayout->addWidget(Grid, 1);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setCollapsible(1, false);
    split->setHandleWidth(8);
    // Handle 1 is the one between the two panels; Qt keeps handle 0 hidden.
    split->handle(1)->setToolTip(cls ? S("拖动可显示或隐藏班级列表") : S("拖动可显示或隐藏教师列表"));
    split->handle(1)->setAccessibleName(cls ? S("班级列表边界") : S("教师列表边界"));
    split->setSizes({kPanelWidth, 600});
    // The signal comes from dragging the handle, not from setSizes, so the flag records the user's
    // own choice and FitPanels stops adjusting the widths from then on.
    connect(split, &QSplitter::splitterMoved, this, [this] { FPanelsPlaced = true; });

    // The grid asks for the lesson at the moment it needs it, so the list's current row stays the
    // one source for it.
    Grid->OnGetChosenLesson = [this](TScheduleGrid *, int &lesson) { lesson = CurrentLesson(); };
    // This side redraws before OnGridChanged is raised, so a listener such as TSideFollow finds it
    // up to date.
    Grid->OnTimetableChanged = [this](TScheduleGrid *) {
        UpdateUndoRedoButtons();
        RefreshAfterChange();
        if (OnGridChanged)
            OnGridChanged(this);
    };
    Grid->OnCellClick = [this](TScheduleGrid *) { GridCellClicked(); };
    Grid->OnLockChanged = [this](TScheduleGrid *) {
        if (OnLockToggled)
            OnLockToggled(this);
    };
    connect(btnUndo, &QPushButton::clicked, this, [this] { Grid->UndoRedo(true); });
    connect(btnRedo, &QPushButton::clicked, this, [this] { Grid->UndoRedo(false); });
    // The stack also changes when lessons are placed on the grid, not just through the two
    // buttons, so their state follows its signals.
    connect(&Grid->UndoStack(), &QUndoStack::indexChanged, this, [this] { UpdateUndoRedoButtons(); });
    connect(&Grid->UndoStack(), &QUndoStack::cleanChanged, this, [this] { UpdateUndoRedoButtons(); });
    connect(Locator, &QLineEdit::returnPressed, this, [this] { LocateText(Locator->text()); });
    UpdateUndoRedoButtons();
}

// The two text columns of the lesson list, in display order. BuildLessonList creates the columns
// from these names and LoadLessons widens them by the same names; exactly two are expected.
QStringList TTimetableSide::NameFields() const
{
    return IsClassSide() ? QStringList{QStringLiteral("course_all_name"), QStringLiteral("teacher_all_name")}
                         : QStringList{QStringLiteral("class_complete_name"), QStringLiteral("course_name")};
}

void TTimetableSide::BuildLessonList()
{
    FListGrid = new TBaseDBGridEh(this);
    FListGrid->SetGrid(LessonList);
    const QList<int> &w = FLook.ColumnWidths;
    // A look may give fewer widths than there are columns: with {90, 80} the first two columns
    // take those and the three hour columns get 41 each.
    auto width = [&w](int i) { return i < w.size() ? w.at(i) : 41; };
    const QStringList names = NameFields();
    const bool cls = IsClassSide();
    FListGrid->AddColumn(names.at(0), cls ? S("课程") : S("班级"), width(0), 1, false, false, false, clNone,
                         clNone, QStringLiteral("align_left"));
    FListGrid->AddColumn(names.at(1), cls ? S("教师") : S("课程"), width(1), 1, false, false, false, clNone,
                         clNone, QStringLiteral("align_left"));
    FListGrid->AddHoursColumn(QStringLiteral("morning_weekly_class_hours"), S("待排课时|早读"), width(2));
    FListGrid->AddHoursColumn(QStringLiteral("weekly_class_hours"), S("待排课时|正课"), width(3));
    FListGrid->AddHoursColumn(QStringLiteral("evening_weekly_class_hours"), S("待排课时|晚修"), width(4));
    FListGrid->ModuleNo = FLook.LayoutKey;
    // Without a layout key there is nothing to store a layout under, so saved layouts are turned
    // off.
    FListGrid->UseSavedLayout = !FLook.LayoutKey.isEmpty();
    FListGrid->SetDataSet(FLessons.get());
    FListGrid->LoadLayout(24);
    FListGrid->SetCheckColumnVisible(false);
    FListGrid->ApplyEditMode(false);
    FListGrid->AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    FListModel = FListGrid->Model();
    FListGrid->KeepDraggedWidths();
}

// ---- the current object and lesson -----------------------------------------------

int TTimetableSide::ObjectId() const
{
    return CurrentIntOf(*FTreeRows, IsClassSide() ? "class_id" : "teacher_id");
}

QString TTimetableSide::ObjectName() const
{
    return IsClassSide() ? CurrentTextOf(*FTreeRows, "class_complete_name")
                         : CurrentTextOf(*FTreeRows, "name");
}

bool TTimetableSide::ObjectLocked() const
{
    // The icon state counts as a lock just on a class or teacher node, hence the test of the id as
    // well.
    return ObjectId() > 0 && CurrentIntOf(*FTreeRows, "img_state") == 3;
}

int TTimetableSide::CurrentLesson() const
{
    return CurrentIntOf(*FLessons, "class_hours_id");
}

// Moves the table, the model and the view to the object without raising the tree event. Lessons
// and grid still show the former object until the caller runs LoadLessons. Returns false, with
// nothing selected, when the object is not in the tree.
bool TTimetableSide::SelectObject(int objectId)
{
    if (objectId <= 0 || !FTreeRows->Active())
        return false;
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    if (!FTreeRows->Locate(KeyField(), objectId))
        return false;
    // The model looks nodes up by their tree id, which is a different column from the class or
    // teacher id just located.
    const QModelIndex index = FTreeModel->IndexOfKey(FTreeRows->FieldByName(QStringLiteral("id"))->Value());
    FTreeModel->SetCurrent(index);
    Tree->setCurrentIndex(index);
    Tree->scrollTo(index);
    Tree->expand(index);
    return true;
}

// Quiet as well: ListRowChanged does not run, so the caller has to update hours and candidate
// marks itself.
bool TTimetableSide::SelectLesson(int lesson)
{
    if (lesson <= 0 || !FLessons->Active())
        return false;
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    return FLessons->Locate(QStringLiteral("class_hours_id"), lesson);
}

// ---- loading ------------------------------------------------------------------------

bool TTimetableSide::ReloadCore()
{
    const bool loaded =
        FLook.Mode == ScheduleMode::Fixed ? FCore.LoadFixedTimetable() : FCore.LoadTimetable();
    if (loaded && OnCoreLoaded)
        OnCoreLoaded(this);
    return loaded;
}

void TTimetableSide::Reload(bool withCore, bool withLessons)
{
    // Tree, list and cell events are ignored until the end, because the tables pass through states
    // in which object and lesson do not belong together.
    FReady = false;
    if (withCore)
        ReloadCore();
    Grid->BuildLayout();
    // The tree comes before the lessons, since LoadLessons takes its object from the tree's
    // current row. A caller passing false for the lessons has to load them afterwards, or the list
    // and grid stay behind the tree.
    LoadTree();
    if (withLessons)
        LoadLessons();
    FReady = true;
}

bool TTimetableSide::LoadTree()
{
    // Lesson and object are read before the load replaces the tree rows, as they are what the side
    // returns to.
    const int lesson = CurrentLesson();
    const int object = ObjectId();
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    int firstNode = 0;
    const bool loaded = IsClassSide() ? LoadClassTree(FApi, *FTreeRows, firstNode)
                                      : LoadTeacherTree(FApi, *FTreeRows, firstNode);
    if (!loaded)
        return false;
    // Ids below 1000 are never objects of the project: the first node then.
    bool kept = false;
    if (object >= 1000)
        kept = FTreeRows->Locate(KeyField(), object);
    // Three steps of fallback: the former object, the first node reported by the loader, then the
    // first row.
    if (!kept && !FTreeRows->Locate(QStringLiteral("id"), firstNode))
        FTreeRows->First();
    const QModelIndex index = FTreeModel->IndexOfKey(FTreeRows->FieldByName(QStringLiteral("id"))->Value());
    FTreeModel->SetCurrent(index);
    Tree->setCurrentIndex(index);
    Tree->scrollTo(index);
    Tree->expand(index);
    // A panel narrowed for the grid's words scrolls to a long name rather
    // than cut it: the column is never narrower than the longest name.
    Tree->header()->setMinimumSectionSize(std::max(0, TreeTextWidth(Tree) - 2 * Tree->frameWidth() -
                                                          Tree->verticalScrollBar()->sizeHint().width()));
    // The list returns to the lesson when the object is the same.
    if (!kept)
        FLessons->Close();
    else if (lesson > 0)
        FRememberedLesson = lesson;
    return true;
}

// Reopens the list for the current object, works out each row's remaining hours and redraws the
// grid. On a node without an object the list and the grid stay as they were.
void TTimetableSide::LoadLessons(int returnTo)
{
    const int object = ObjectId();
    if (object > 0) {
        // Chosen before the query replaces the rows. An explicit lesson wins, then the one
        // LoadTree remembered, then the current row: returnTo 0 with 3100 remembered gives 3100.
        // The remembered one is used once and then reset.
        int target = returnTo > 0 ? returnTo : (FRememberedLesson > 0 ? FRememberedLesson : CurrentLesson());
        FRememberedLesson = 0;
        const QScopedValueRollback<bool> quiet(FQuiet, true);
        FLessons->DisableControls();
        const QString where = QStringLiteral(" %1 =%2 ").arg(KeyField()).arg(object);
        if (IsClassSide())
            OpenClassHoursSummary(FApi, *FLessons, where);
        else
            OpenClassHoursLines(FApi, *FLessons, where);
        int targetRow = 0;
        if (FLessons->Active()) {
            // One pass does two jobs: it notes the first row holding the target lesson and has the
            // core fill in the hours of the row it stands on. The walk ends past the last row, so
            // the position is set afterwards, to the first row if the target is no longer listed.
            for (FLessons->First(); !FLessons->Eof(); FLessons->Next()) {
                if (target > 0 && targetRow == 0 && CurrentLesson() == target)
                    targetRow = FLessons->RecNo();
                FCore.UpdateRemainingHours(*FLessons);
            }
            if (targetRow > 0)
                FLessons->SetRecNo(targetRow);
            else
                FLessons->First();
        }
        FLessons->EnableControls();
        FListGrid->RefreshColumns(NameFields(), kNameColumnMax);
    }
    RefreshGrid();
}

// Hands the grid its object id, title and lock state. A class title is a single line when the
// setting is "datecol" and otherwise department, grade and class on three lines; a teacher title
// is group and name on two.
void TTimetableSide::ShowTitle()
{
    const int object = ObjectId();
    if (object <= 0)
        return;
    Grid->ObjectId = object;
    QString title;
    if (IsClassSide()) {
        const bool dateCol = TSettings::GetStr(QStringLiteral("ascoursegrid")) == QLatin1String("datecol");
        title = dateCol ? CurrentTextOf(*FTreeRows, "class_complete_name")
                        : CurrentTextOf(*FTreeRows, "dept_name") + QStringLiteral("\r\n") +
                              CurrentTextOf(*FTreeRows, "grade_name") + QStringLiteral("\r\n") +
                              CurrentTextOf(*FTreeRows, "name");
    } else {
        title = CurrentTextOf(*FTreeRows, "teacher_group_name") + QStringLiteral("\r\n") +
                CurrentTextOf(*FTreeRows, "name");
    }
    Grid->SetTitle(title);
    Grid->SetLocked(ObjectLocked());
}

// Redraws the grid from the core as it stands, without reading the timetable again. Cells are
// loaded before candidates are marked, since the marks apply to those cells, and the panels are
// fitted last because the loaded content may need more width.
void TTimetableSide::RefreshGrid()
{
    const int object = ObjectId();
    if (object <= 0)
        return;
    ShowTitle();
    if (IsClassSide())
        Grid->LoadClassTimetable(object);
    else
        Grid->LoadTeacherTimetable(object);
    UpdateRemainingHours();
    MarkCandidates();
    if (IsClassSide())
        Grid->ShowClassStatus(object);
    else
        Grid->ShowTeacherStatus(object);
    UpdateUndoRedoButtons();
    FitPanels();
}

void TTimetableSide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitPanels();
}

void TTimetableSide::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fitting is skipped while the side is hidden, so it has to be done once it appears.
    FitPanels();
}

void TTimetableSide::FitPanels()
{
    // A side not on the screen has no width of its own yet.
    if (FPanelsPlaced || !isVisible())
        return;
    const int total = Panels->width() - Panels->handleWidth();
    if (total <= 0)
        return;
    // The wanted width can grow but not shrink, so the panel does not jump back and forth as
    // objects with wider and narrower contents are chosen.
    FGridWanted = std::max(FGridWanted, Grid->GetGridUI().ReadableWidth());
    // With 1000 to share, a grid wanting 700 leaves the panel its full 260; one wanting 800 leaves
    // 200. At 870 just 130 remain, below the least width of 150, so the panel closes and the grid
    // takes all 1000.
    int panel = std::min(kPanelWidth, total - FGridWanted);
    // Its buttons and locator need their width: a panel that cannot have
    // it closes.
    if (panel < std::max(kPanelLeast, Panels->widget(0)->minimumSizeHint().width()))
        panel = 0;
    Panels->setSizes({panel, total - panel});
}

void TTimetableSide::RefreshAfterChange()
{
    RefreshGrid();
}

void TTimetableSide::MarkCandidates()
{
    if (ObjectId() > 0)
        Grid->MarkCandidateCells(CurrentLesson());
}

void TTimetableSide::UpdateRemainingHours()
{
    if (!FLessons->Active() || FLessons->IsEmpty())
        return;
    // Writing the hours into the row could raise the list's row event, which would come straight
    // back here through ListRowChanged.
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    FCore.UpdateRemainingHours(*FLessons);
}

// Goes to the first node, from the top, whose name contains the text; case counts. Searching the
// same text again finds the same node. Returns true for a department or group as well, though no
// lessons are loaded for those.
bool TTimetableSide::LocateText(const QString &text)
{
    // Characters below 33 count as blanks at both ends.
    QString t = text;
    while (!t.isEmpty() && t.front().unicode() < 33)
        t.remove(0, 1);
    while (!t.isEmpty() && t.back().unicode() < 33)
        t.chop(1);
    if (t.isEmpty() || !FTreeRows->Active())
        return false;
    const int nameField = FTreeRows->FieldIndex(QStringLiteral("name"));
    const int idField = FTreeRows->FieldIndex(QStringLiteral("id"));
    if (nameField < 0 || idField < 0)
        return false;
    for (int r = 0; r < FTreeRows->RecordCount(); ++r) {
        if (!FTreeRows->RowValue(r, nameField).toString().contains(t))
            continue;
        {
            const QScopedValueRollback<bool> quiet(FQuiet, true);
            // Record numbers start at 1 while r starts at 0: a match at r = 4 is record 5.
            FTreeRows->SetRecNo(r + 1);
            const QModelIndex index = FTreeModel->IndexOfKey(FTreeRows->RowValue(r, idField));
            FTreeModel->SetCurrent(index);
            Tree->setCurrentIndex(index);
            Tree->scrollTo(index);
        }
        // Called by hand because the move above was quiet, and outside the block so that FQuiet is
        // back to its former value.
        TreeNodeChanged();
        return true;
    }
    return false;
}

void TTimetableSide::UpdateUndoRedoButtons()
{
    btnUndo->setEnabled(Grid->UndoStack().canUndo());
    btnRedo->setEnabled(Grid->UndoStack().canRedo());
}

// ---- events -------------------------------------------------------------------------

void TTimetableSide::TreeNodeChanged()
{
    if (!FReady || ObjectId() <= 0)
        return;
    // The list is loaded before the event is raised, because a following side reads the current
    // lesson from it.
    LoadLessons();
    if (OnObjectChosen)
        OnObjectChosen(this);
}

void TTimetableSide::ListRowChanged()
{
    UpdateRemainingHours();
    MarkCandidates();
    if (OnLessonChosen)
        OnLessonChosen(this);
}

void TTimetableSide::GridCellClicked()
{
    int lesson = 0;
    if (!FReady || !Grid->GetCurrentClassHoursId(lesson) || lesson <= 0 || FLessons->IsEmpty())
        return;
    // The list is already on this lesson, so the marks are renewed and no lesson event is raised;
    // the other side has nothing new to follow.
    if (lesson == CurrentLesson()) {
        MarkCandidates();
        return;
    }
    // A lesson that is not in this object's list leaves everything as it is. After the quiet move
    // the steps of ListRowChanged are carried out here.
    if (!SelectLesson(lesson))
        return;
    UpdateRemainingHours();
    MarkCandidates();
    if (OnLessonChosen)
        OnLessonChosen(this);
}

// ---- two sides ------------------------------------------------------------------------

TSideFollow::TSideFollow(TTimetableSide &classSide, TTimetableSide &teacherSide)
    : FClass(classSide), FTeacher(teacherSide)
{
    // The callbacks capture this object, so it must live as long as the sides can raise them. They
    // take the place of handlers set earlier for these three events.
    FClass.OnObjectChosen = [this](TTimetableSide *) { TeacherFollowsClass(); };
    FClass.OnLessonChosen = [this](TTimetableSide *) { TeacherFollowsClass(); };
    FTeacher.OnObjectChosen = [this](TTimetableSide *) { ClassFollowsTeacher(); };
    FTeacher.OnLessonChosen = [this](TTimetableSide *) { ClassFollowsTeacher(); };
    FClass.OnGridChanged = [this](TTimetableSide *side) { GridChanged(side); };
    FTeacher.OnGridChanged = [this](TTimetableSide *side) { GridChanged(side); };
}

// Brings the teacher side to a teacher of the class side's current lesson and to that lesson in
// the list. False means that the teacher side was not loaded, which tells ReloadAll to load it
// itself.
bool TSideFollow::TeacherFollowsClass()
{
    if (FBusy)
        return false;
    // One flag serves both directions and grid changes, so an event raised by the side being moved
    // cannot send the first side moving in turn.
    const QScopedValueRollback<bool> busy(FBusy, true);
    const int lesson = FClass.CurrentLesson();
    const engine::TIntSet *teachers = nullptr;
    if (lesson <= 0 || !FClass.Core().RuleStore().TryGetLessonTeachers(lesson, teachers) || !teachers ||
        teachers->IsEmpty())
        return false;
    // A side already on one of the lesson's teachers stays there.
    const int shown = FTeacher.ObjectId();
    // With teachers 2001 and 2005, a side showing 2005 stays there, while one showing 2010 moves
    // to the first teacher in the set.
    const int teacher = teachers->Contains(shown) ? shown : (*teachers)[0];
    if (teacher != shown && !FTeacher.SelectObject(teacher))
        return false;
    FTeacher.LoadLessons(lesson);
    return true;
}

// The way back is simpler, since a lesson is looked up to a single class. The list is loaded even
// if that class is already shown, so that it moves to the lesson.
void TSideFollow::ClassFollowsTeacher()
{
    if (FBusy)
        return;
    const QScopedValueRollback<bool> busy(FBusy, true);
    const int lesson = FTeacher.CurrentLesson();
    int classId = 0;
    if (lesson <= 0 || !FTeacher.Core().RuleStore().TryGetLessonClass(lesson, classId) || classId <= 0)
        return;
    if (classId != FClass.ObjectId() && !FClass.SelectObject(classId))
        return;
    FClass.LoadLessons(lesson);
}

void TSideFollow::GridChanged(TTimetableSide *side)
{
    if (FBusy)
        return;
    const QScopedValueRollback<bool> busy(FBusy, true);
    TTimetableSide &other = side == &FClass ? FTeacher : FClass;
    // Both sides draw from the same core, which already holds the change, so a redraw is enough;
    // the other side keeps its object and lesson.
    other.RefreshGrid();
}

/*
 * Runs the exclusion view for one kind, either with one slot grid or with two period grids side by
 * side. The constructor creates the buttons and grids of the mode, and InitView then adds the
 * columns and the rule source. When a group is to be shown, ShowGroup loads its objects and points
 * each grid at its marks. Members of the other mode stay null, so code shared by both modes tests
 * them before use. Changes in a grid come back through OnChange and refresh the undo and redo
 * buttons.
 */
#include "rules/mutex/MutexRuleView.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskEvents.h"
#include "grids/kinds/MutexGrid.h"
#include "grids/launch/ToolDialogLaunchers.h"
#include "grids/rules/MutexRules.h"
#include "rules/common/RuleGroupGrids.h"
#include "rules/mutex/MutexRuleEditor.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "rules/mutex/SectionMutexEditor.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
// Captions in this file and in the kind table are UTF-8 literals; class, field and splitter names
// go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kLineModel = QStringLiteral("course.mutex.line");

QPushButton *smallButton(QWidget *parent, QHBoxLayout *bar, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setAccessibleName(caption);
    bar->addWidget(b);
    return b;
}

// The delete command and the period clear call this only after their write has succeeded, so other
// views do not reload for nothing.
void postRulesChanged()
{
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
}
} // namespace

// The order matters: the slot undo and redo buttons must exist before SetUpSlotGrid connects them,
// and the mode must be known before any grid is built. The kind is kept by reference and has to
// outlive the view.
TMutexRuleView::TMutexRuleView(const TMutexRuleKind &kind, QWidget *parent)
    : TRuleGroupView(parent), FKind(kind)
{
    setObjectName(QString::fromLatin1(kind.ViewClass));
    setWindowTitle(GetLangText(S(kind.PageCaption)));
    SetGroupCaption(GetLangText(S(kind.GroupPageCaption)));
    spLeft->setObjectName(QString::fromLatin1(kind.SplitterName));
    dbgrdhmain->setAccessibleName(GetLangText(S(kind.GroupPageCaption)));
    // first() needs at least one object column, which each row of the kind table has.
    dbgrdhline->setAccessibleName(GetLangText(S(kind.ObjectColumns.first().Title)));

    btnCopy = AddSlotButton(QStringLiteral("btnCopy"), S("复制互斥"));
    if (!PeriodMode()) {
        btnUndo = AddSlotButton(QStringLiteral("btnUndo"), S("撤销"), S("撤销到上一步"));
        btnRedo = AddSlotButton(QStringLiteral("btnRedo"), S("恢复"), S("恢复到上一步"));
    }
    btnInfo = AddSlotButton(QString::fromLatin1(kind.InfoButtonName), S(kind.InfoButtonText));
    btnClear = AddSlotButton(QStringLiteral("btnClear"), S("清空当前互斥"));
    btnClearAll = AddSlotButton(QStringLiteral("btnClearAll"), S("清空所选互斥"));
    // These commands act on a group and are tied to there being one. The info button stays out
    // because it opens the object list whatever group is current; undo and redo stay out because
    // UpdateUndoRedoButtons sets their state from the grid history.
    for (QWidget *w : {btnCopy, btnClear, btnClearAll})
        AddGroupDependent(w);
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnInfo, &QPushButton::clicked, this, [this] { btnInfoClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { btnClearAllClick(); });

    if (PeriodMode())
        SetUpPeriodGrids();
    else
        SetUpSlotGrid();
    // Moving the splitter changes the room of the slot page, so the grids lay themselves out
    // again. By slot FGrid2 is null and is skipped.
    connect(spLeft, &QSplitter::splitterMoved, this, [this] {
        for (TMutexGrid *g : {FGrid1, FGrid2})
            if (g)
                g->UpdateLayout();
    });
}

TMutexRuleView::~TMutexRuleView() = default;

bool TMutexRuleView::PeriodMode() const
{
    return FKind.Mode == TMutexRuleMode::Period;
}

// Any index but 2 gives the first grid, including the default 0. By slot, index 2 gives null.
TMutexGrid *TMutexRuleView::Grid(int index) const
{
    return index == 2 ? FGrid2 : FGrid1;
}

TMutexGrid *TMutexRuleView::NewGrid(QWidget *parent)
{
    auto *g = new TMutexGrid(parent);
    g->ResetSize();
    // A new mark or an undo changes what can be undone or redone, so the buttons are refreshed on
    // each change the grid reports.
    g->OnChange = [this](TMutexGrid *) { UpdateUndoRedoButtons(); };
    return g;
}

void TMutexRuleView::SetUpSlotGrid()
{
    FGrid1 = NewGrid(tsMain);
    FGrid1->setObjectName(QStringLiteral("TimeGrid"));
    MainTabLayout->addWidget(FGrid1);
    connect(btnUndo, &QPushButton::clicked, this, [this] { FGrid1->Undo(); });
    connect(btnRedo, &QPushButton::clicked, this, [this] { FGrid1->Redo(); });
}

// Builds the two panels in one loop by writing through the addresses of the member pointers. In
// the second pass i is 1 and n is "2": the panel is pnlmidmid, the buttons are btnClear2, btnUndo2
// and btnRedo2, and the grid is FGrid2, named TimeGrid2. The arrays must therefore list their
// members in the same order.
void TMutexRuleView::SetUpPeriodGrids()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    MainTabLayout->addLayout(row, 1);
    QPushButton **clears[2] = {&btnClear1, &btnClear2};
    QPushButton **undos[2] = {&btnUndo1, &btnUndo2};
    QPushButton **redos[2] = {&btnRedo1, &btnRedo2};
    QWidget **panels[2] = {&pnlmidlft, &pnlmidmid};
    TMutexGrid **grids[2] = {&FGrid1, &FGrid2};
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        auto *panel = new QWidget(tsMain);
        panel->setObjectName(i == 0 ? QStringLiteral("pnlmidlft") : QStringLiteral("pnlmidmid"));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto *bar = new QHBoxLayout;
        *clears[i] = smallButton(panel, bar, QStringLiteral("btnClear") + n, S("清空"));
        *undos[i] = smallButton(panel, bar, QStringLiteral("btnUndo") + n, S("撤销"));
        *redos[i] = smallButton(panel, bar, QStringLiteral("btnRedo") + n, S("恢复"));
        bar->addStretch(1);
        layout->addLayout(bar);
        TMutexGrid *g = NewGrid(panel);
        g->setObjectName(QStringLiteral("TimeGrid") + n);
        g->setAccessibleName(S("互斥时段表") + S("节次组") + n);
        layout->addWidget(g, 1);
        row->addWidget(panel, 1);
        *panels[i] = panel;
        *grids[i] = g;
        AddGroupDependent(*clears[i]);
        // The grid pointer is captured by value because g is local to the loop body; a reference
        // would dangle by the time of the click.
        connect(*clears[i], &QPushButton::clicked, this, [g] { g->ClearAllRules(); });
        connect(*undos[i], &QPushButton::clicked, this, [g] { g->Undo(); });
        connect(*redos[i], &QPushButton::clicked, this, [g] { g->Redo(); });
    }
}

void TMutexRuleView::InitView()
{
    TRuleGroupView::InitView();
    SetUpGroupGrids();
    // Sets which marks the grids read, by model and rule type. The rule and period group are
    // chosen separately, in ShowGroup.
    for (TMutexGrid *g : {FGrid1, FGrid2})
        if (g)
            g->SetRuleSource(kLineModel, FKind.MutexType);
    UpdateButtons();
}

// Gives the group list and the object list their columns. The global and group-to-group ticks
// exist only by slot, which matches CurrentIsGlobal returning 0 for period rules.
void TMutexRuleView::SetUpGroupGrids()
{
    TBaseDBGridEh &g = *MainGridHelper;
    if (PeriodMode()) {
        g.AddColumn(QStringLiteral("name"), S("节次互斥组名"), 150, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
        g.AddCheckColumn(QStringLiteral("active"), S("启用"), 33, 1);
    } else {
        g.AddColumn(QStringLiteral("name"), S("互斥组名"), 130, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
        g.AddCheckColumn(QStringLiteral("is_global"), S("全局"), 39, 1);
        g.AddCheckColumn(QStringLiteral("is_group"), S("组与组"), 39, 1);
        g.AddCheckColumn(QStringLiteral("active"), S("启用"), 39, 1);
    }
    FinishRuleGroupGrid(g, FKind.GroupListKey, dsmain.get(), true);

    // Declared before the first load, so that the grid has its columns.
    dsline->Close();
    dsline->ClearFields();
    // Dataset fields and grid columns come from the same ObjectColumns list, so each column finds
    // a field of its name, even while no rows are loaded.
    for (const TMutexColumn &c : FKind.ObjectColumns)
        dsline->AddField(QString::fromLatin1(c.Field), ftWideString, 32);
    TBaseDBGridEh &l = *DetailGridHelper;
    for (const TMutexColumn &c : FKind.ObjectColumns)
        l.AddColumn(QString::fromLatin1(c.Field), S(c.Title), c.Width, 1, false, false, false, clNone, clNone,
                    QStringLiteral("align_left"));
    FinishRuleGroupGrid(l, FKind.ObjectListKey, dsline.get(), false);
}

bool TMutexRuleView::LoadGroupList()
{
    return LoadMutexRuleList(*DataApi, *dsmain, FKind.MutexType);
}

// Empty both when the list has no rows and when it has no name field, so callers need no check of
// their own.
QString TMutexRuleView::CurrentName() const
{
    if (!HasRecords(dsmain.get()))
        return QString();
    const TField *f = dsmain->FindField(QStringLiteral("name"));
    return f ? f->AsString() : QString();
}

int TMutexRuleView::CurrentIsGlobal() const
{
    // Period rules are never global, whatever a row says.
    if (PeriodMode() || !HasRecords(dsmain.get()))
        return 0;
    const TField *f = dsmain->FindField(QStringLiteral("is_global"));
    // A missing field counts as not global.
    return f ? f->AsInteger() : 0;
}

// Objects are loaded again on every call, even for the same group, since an edit may have changed
// them. By slot only FGrid1 is served, with group index 0; by period FGrid1 gets index 1 and
// FGrid2 index 2.
void TMutexRuleView::ShowGroup(int groupId, bool sameGroup)
{
    LoadMutexObjects(*DataApi, *dsline, groupId, FKind.MutexType);
    DetailGridHelper->BindDataSet(dsline.get(), true);
    // Without a group the current row must not lend its name or global flag to an empty grid.
    const QString name = groupId > 0 ? CurrentName() : QString();
    const int global = groupId > 0 ? CurrentIsGlobal() : 0;
    // By period each grid keeps its period group; by slot the one grid has 0.
    const int groups[2] = {PeriodMode() ? 1 : 0, 2};
    TMutexGrid *grids[2] = {FGrid1, FGrid2};
    for (int i = 0; i < 2; ++i) {
        if (!grids[i])
            continue;
        // The same group keeps its undo history, but gets its name and flag again because the
        // editor may have changed them. Another group is selected afresh, with its own index.
        if (sameGroup)
            grids[i]->ReloadKeepingHistory(name, global);
        else
            grids[i]->SelectGroup(groupId, name, global, groups[i]);
    }
}

int TMutexRuleView::ShownGroupId() const
{
    // ShowGroup gives all grids the same rule, so the first one answers for both modes.
    return FGrid1 ? FGrid1->RuleId() : 0;
}

// Mode 0 opens an empty editor. Other modes fill it from the current row, and only mode 2 turns on
// edit mode; the rest start from the row's values without editing it. The result tells whether
// something was saved and the list needs a refresh.
bool TMutexRuleView::RunEditor(int mode)
{
    std::unique_ptr<TfrmBaseInfoV> dlg;
    if (PeriodMode())
        dlg.reset(CreateForm<TSectionMutexEditor>(FKind, this));
    else
        dlg.reset(CreateForm<TMutexRuleEditor>(FKind, this));
    if (mode != 0) {
        dlg->EditContext->SetEditMode(mode == 2);
        dlg->EditContext->CurrentId = CurrentGroupId();
        dlg->EditContext->LoadValuesFromDataset(dsmain.get(), false);
    }
    const bool ok = dlg->exec() == QDialog::Accepted;
    // Rules saved before "关闭" (with 保存后继续新增) show too.
    return ok || dlg->RecordAdded;
}

void TMutexRuleView::UpdateButtons()
{
    TRuleGroupView::UpdateButtons();
    UpdateUndoRedoButtons();
}

void TMutexRuleView::UpdateUndoRedoButtons()
{
    // One row per possible button pair. By slot only the first row has buttons, by period only the
    // last two, so FGrid1 can stand in two rows without being handled twice.
    const struct {
        QPushButton *Undo, *Redo;
        TMutexGrid *Grid;
    } bars[] = {{btnUndo, btnRedo, FGrid1}, {btnUndo1, btnRedo1, FGrid1}, {btnUndo2, btnRedo2, FGrid2}};
    for (const auto &b : bars) {
        if (!b.Undo || !b.Grid)
            continue;
        b.Undo->setEnabled(b.Grid->CanUndo());
        b.Redo->setEnabled(b.Grid->CanRedo());
    }
}

void TMutexRuleView::ReloadGrids()
{
    for (TMutexGrid *g : {FGrid1, FGrid2})
        if (g)
            g->Reload();
}

void TMutexRuleView::btndeleteClick()
{
    if (!HasRecords(dsmain.get()))
        return;
    if (ConfirmDeclined(DeleteQuestion(dsmain.get()), 0))
        return;
    // FGrid1 exists in both modes and carries out the deletion for either. If it returns false, no
    // other view is told and the list stays as it is.
    if (!FGrid1->DeleteRules(*dsmain))
        return;
    postRulesChanged();
    RefreshGroups();
}

// By period a dialog copies the rule, known by id, type and name; by slot the grid copies the
// marks of the group it shows.
void TMutexRuleView::btnCopyClick()
{
    const int id = CurrentGroupId();
    if (id <= 0)
        return;
    if (PeriodMode())
        ShowCopyMutexGroupDialog(id, FKind.MutexType, CurrentName());
    else
        FGrid1->CopyRulesToGroups();
}

void TMutexRuleView::btnClearClick()
{
    // By slot the grid clears itself, without a question from here. The period branch below
    // removes the lines of the whole rule, so it asks first.
    if (!PeriodMode()) {
        FGrid1->ClearAllRules();
        return;
    }
    const int id = CurrentGroupId();
    if (id <= 0)
        return;
    if (ConfirmDeclined(GetLangText(S("是否确认该【%1】节次互斥?")).arg(CurrentName()), 0))
        return;
    // Group index 0: the rows of both period groups.
    if (!FGrid1->DeleteGroupLines(kLineModel, id, 0))
        return;
    // The lines were deleted by rule id for both period groups at once, so both grids must read
    // their marks again, not just the one that ran the command.
    postRulesChanged();
    ReloadGrids();
}

void TMutexRuleView::btnClearAllClick()
{
    if (!PeriodMode()) {
        FGrid1->ShowClearRulesDialog();
        return;
    }
    // The dialog can clear other rules as well as the shown one; the grids are reloaded only when
    // it returns true.
    if (ShowClearMutexDialog(FKind.MutexType))
        ReloadGrids();
}

void TMutexRuleView::btnInfoClick()
{
    // The launcher is a plain function pointer from the kind table and is tested before the call.
    if (FKind.ShowObjectList)
        FKind.ShowObjectList();
}

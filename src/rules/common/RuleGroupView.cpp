/*
 * Builds the two-sided page for rule groups and keeps the group list, the current row and the
 * shown group in step. The constructor only builds controls and wiring; the first show loads the
 * list. From then on a row change, a refresh or a reload ends in LoadCurrentGroup, which hands the
 * row's id to the kind's ShowGroup. FLoaded is false while the list is being refilled, so that
 * selection signals raised by the refill don't load a group halfway. ShownGroupId is the other
 * half of the state: comparing it with CurrentGroupId tells whether anything has to be loaded.
 */
#include "rules/common/RuleGroupView.h"

#include "controls/FlowLayout.h"
#include "controls/SizePanel.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QPushButton *barButton(QWidget *parent, QLayout *bar, const QString &name, const QString &caption,
                       const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog an auto-default button would take the Enter key, so this is switched off for the
    // whole bar.
    b->setAutoDefault(false);
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setAccessibleName(caption);
    bar->addWidget(b);
    return b;
}
} // namespace

TRuleGroupView::TRuleGroupView(QWidget *parent)
    : Tfrmbaseeview(parent), dsmain(std::make_unique<TQMemTable>()), dsline(std::make_unique<TQMemTable>())
{
    // No group is loaded here: LoadGroupList and ShowGroup are pure virtual, and the derived part
    // of the object doesn't exist yet while this constructor runs.
    BuildLayout();
}

TRuleGroupView::~TRuleGroupView() = default;

void TRuleGroupView::BuildLayout()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    spLeft = new QSplitter(Qt::Horizontal, this);
    spLeft->setObjectName(QStringLiteral("spLeft"));
    outer->addWidget(spLeft);

    pnlLeft = new QWidget(spLeft);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(pnlLeft);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    pcGroup = new QTabWidget(pnlLeft);
    tsgroup = new QWidget(pcGroup);
    tsgroup->setObjectName(QStringLiteral("tsgroup"));
    // The tab has no caption until the kind calls SetGroupCaption, which relies on this page being
    // index 0.
    pcGroup->addTab(tsgroup, QString());
    leftLayout->addWidget(pcGroup);
    auto *groupLayout = new QVBoxLayout(tsgroup);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->setSpacing(2);
    pnllefttop = new QWidget(tsgroup);
    pnllefttop->setObjectName(QStringLiteral("pnllefttop"));
    // Both button rows wrap rather than widen the page.
    auto *groupBar = new TFlowLayout(pnllefttop);
    btnadd = barButton(pnllefttop, groupBar, QStringLiteral("btnadd"), S("新建"), {});
    btndelete = barButton(pnllefttop, groupBar, QStringLiteral("btndelete"), S("删除"), {});
    btnedit = barButton(pnllefttop, groupBar, QStringLiteral("btnedit"), S("编辑"), {});
    btnquery = barButton(pnllefttop, groupBar, QStringLiteral("btnquery"), S("刷新"), {});
    btnCopyNew = barButton(pnllefttop, groupBar, QStringLiteral("btnCopyNew"), S("复制新增"), {});
    groupLayout->addWidget(pnllefttop);
    dbgrdhmain = new TDataGrid(tsgroup);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    groupLayout->addWidget(dbgrdhmain, 1);
    SizePanelMain = new TSizePanel(tsgroup);
    SizePanelMain->setObjectName(QStringLiteral("SizePanelMain"));
    SizePanelMain->SetAlign(alBottom);
    SizePanelMain->SetPanelExtent(220);
    auto *lineLayout = new QVBoxLayout(SizePanelMain);
    lineLayout->setContentsMargins(0, 8, 0, 0);
    dbgrdhline = new TDataGrid(SizePanelMain);
    dbgrdhline->setObjectName(QStringLiteral("dbgrdhline"));
    lineLayout->addWidget(dbgrdhline);
    groupLayout->addWidget(SizePanelMain);

    pnlmainmid = new QWidget(spLeft);
    pnlmainmid->setObjectName(QStringLiteral("pnlmainmid"));
    auto *midLayout = new QVBoxLayout(pnlmainmid);
    midLayout->setContentsMargins(2, 2, 2, 2);
    midLayout->setSpacing(2);
    pnlmainmidtop = new QWidget(pnlmainmid);
    pnlmainmidtop->setObjectName(QStringLiteral("pnlmainmidtop"));
    FSlotBar = new TFlowLayout(pnlmainmidtop);
    midLayout->addWidget(pnlmainmidtop);
    lbgridcellhint =
        new QLabel(S("友情提醒：鼠标“双击”单元格选择、取消禁排功能，快捷键：空格（SPACE）可自由切换，"
                     "拖曳禁排单元格可以移动位置。Ctrl+Z(撤销) Ctrl+Y(恢复)"),
                   pnlmainmid);
    lbgridcellhint->setObjectName(QStringLiteral("lbgridcellhint"));
    lbgridcellhint->setWordWrap(true);
    midLayout->addWidget(lbgridcellhint);
    pcMain = new QTabWidget(pnlmainmid);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsMain = new QWidget(pcMain);
    tsMain->setObjectName(QStringLiteral("tsMain"));
    MainTabLayout = new QVBoxLayout(tsMain);
    MainTabLayout->setContentsMargins(0, 0, 0, 0);
    pcMain->addTab(tsMain, S("课程表"));
    midLayout->addWidget(pcMain, 1);

    spLeft->addWidget(pnlLeft);
    spLeft->addWidget(pnlmainmid);
    // Index 1 is pnlmainmid, so the right side takes the extra width when the window grows and the
    // group list keeps its own.
    spLeft->setStretchFactor(1, 1);
    spLeft->setSizes({330, 800});

    // btnadd and btnquery are left out because both still make sense with an empty list: one
    // creates the first group, the other reads again.
    for (QWidget *w : {static_cast<QWidget *>(btndelete), static_cast<QWidget *>(btnedit),
                       static_cast<QWidget *>(btnCopyNew)})
        AddGroupDependent(w);
    connect(btnadd, &QPushButton::clicked, this, [this] { btnaddClick(); });
    // The lambda makes the virtual call at click time, when the kind's override is in place.
    connect(btndelete, &QPushButton::clicked, this, [this] { btndeleteClick(); });
    connect(btnedit, &QPushButton::clicked, this, [this] { btneditClick(); });
    connect(btnquery, &QPushButton::clicked, this, [this] { btnqueryClick(); });
    connect(btnCopyNew, &QPushButton::clicked, this, [this] { btnCopyNewClick(); });

    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhmain);
    g.OnSelectionChanged = [this](QObject *) { GroupRowChanged(); };
    // The helper above follows the mouse only: a row reached by the arrow
    // keys is the view's group too, unless the tick column has the cursor.
    // Queued: the list's current row follows the grid only after the
    // selection signal.
    connect(
        dbgrdhmain, &TDataGrid::selectionChangedByUser, this,
        [this] {
            const QModelIndex at = dbgrdhmain->currentIndex();
            // With the tick column visible, column 0 holds the ticks, so moving onto it leaves the
            // shown group alone. With it hidden, column 0 is an ordinary column and counts as a
            // row change.
            if (at.isValid() && !(MainGridHelper->CheckColumnVisible() && at.column() == 0))
                GroupRowChanged();
        },
        Qt::QueuedConnection);
    g.OnCellDblClick = [this] { btneditClick(); };
    DetailGridHelper->SetGrid(dbgrdhline);
    RegisterAction(QStringLiteral("asrefresh"), [this] { RefreshGroups(); });
}

void TRuleGroupView::SetGroupCaption(const QString &caption)
{
    pcGroup->setTabText(0, caption);
    dbgrdhmain->setAccessibleName(caption);
    dbgrdhline->setAccessibleName(caption + S("成员"));
}

QPushButton *TRuleGroupView::AddSlotButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, pnlmainmidtop);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setAccessibleName(caption);
    FSlotBar->addWidget(b);
    return b;
}

// Gives 0 for an empty list and also when the list has no id field, so callers can treat any value
// above 0 as a real group.
int TRuleGroupView::CurrentGroupId() const
{
    if (!HasRecords(dsmain.get()))
        return 0;
    const TField *f = dsmain->FindField(QStringLiteral("id"));
    return f ? f->AsInteger() : 0;
}

void TRuleGroupView::UpdateButtons()
{
    const bool any = HasRecords(dsmain.get());
    for (QWidget *w : FGroupDependent)
        w->setEnabled(any);
}

// Always goes to the first row, whichever group was shown before. If that row happens to be the
// shown group, LoadCurrentGroup still passes sameGroup as true and its history stays.
void TRuleGroupView::RefreshGroups()
{
    FLoaded = false;
    LoadGroupList();
    if (HasRecords(dsmain.get()))
        dsmain->First();
    LoadCurrentGroup();
    FLoaded = true;
}

void TRuleGroupView::ReloadFromStore()
{
    // Taken before the list is refilled, from the shown group and not from the list's row. A value
    // of 0 means that nothing was shown, and the search below is skipped.
    const int keep = ShownGroupId();
    FLoaded = false;
    LoadGroupList();
    if (keep > 0)
        LocateId(dsmain.get(), keep);
    LoadCurrentGroup();
    FLoaded = true;
    // The list and the group have just been read, so the stale mark set by DataChanged no longer
    // applies.
    RulesChanged = false;
}

void TRuleGroupView::LoadCurrentGroup()
{
    const int id = CurrentGroupId();
    // The test for id > 0 matters when the list is empty: 0 would equal a ShownGroupId of 0 and
    // pass as the same group. With it the kind gets ShowGroup(0, false) and can clear its grid.
    // Row 7 with 7 shown gives (7, true); row 7 with 3 shown gives (7, false).
    ShowGroup(id, id > 0 && id == ShownGroupId());
    UpdateButtons();
}

void TRuleGroupView::GroupRowChanged()
{
    // Both the helper's callback and the queued grid signal can report the same move. Once the
    // first has shown the group the ids match, so the second does nothing.
    if (FLoaded && CurrentGroupId() != ShownGroupId())
        LoadCurrentGroup();
}

void TRuleGroupView::OpenEditor(int mode)
{
    // Edit and copy need a current group; mode 0 goes through with an empty list.
    if (mode != 0 && CurrentGroupId() <= 0)
        return;
    if (RunEditor(mode))
        RefreshGroups();
}

void TRuleGroupView::DataChanged()
{
    RulesChanged = true;
}

void TRuleGroupView::RefreshView(int code, int param)
{
    Tfrmbaseeview::RefreshView(code, param);
    ReloadFromStore();
}

void TRuleGroupView::showEvent(QShowEvent *e)
{
    Tfrmbaseeview::showEvent(e);
    // Later shows skip this because FLoaded stays true, so hiding and showing the page keeps the
    // current group.
    if (!FLoaded)
        RefreshGroups();
}

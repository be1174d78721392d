/*
 * Runs a dialog in which ticks in a tree decide the rows of a list beside it. LoadRows fills
 * dscategory, which the tree model reads; RebuildSelection walks the ticked nodes and writes
 * dsmain, which the grid shows. A tick only queues that rebuild, so code that reads or edits the
 * list first runs one that is pending. Edits of the list go back through the ticks, which keeps
 * both sides equal.
 */
#include "rules/prefix/TickToolDialog.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SchedulerQueries.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "schooldata/pickers/TickPickerSpec.h"
#include "schooldata/pickers/TickTreeSetup.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseDBTreeFun.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVector>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// Only widgets are made here; FormCreate binds the data. The spec is kept as a reference, so it
// must outlive the dialog.
TTickToolDialog::TTickToolDialog(const TTickPickerSpec &spec, const QString &caption, QWidget *parent)
    : TfrmBaseInfoV(parent), dscategory(std::make_unique<TQMemTable>()),
      dsmain(std::make_unique<TQMemTable>()), m_spec(spec)
{
    setWindowTitle(caption);
    resize(820, 560);
    chkContinue->setVisible(false);

    auto *split = new QSplitter(Qt::Horizontal, pnlclient);
    split->setObjectName(QStringLiteral("pnlmain"));
    split->setChildrenCollapsible(false);
    pnlleft = new QWidget(split);
    pnlleft->setObjectName(QStringLiteral("pnlleft"));
    LeftLayout = new QVBoxLayout(pnlleft);
    LeftLayout->setContentsMargins(0, 0, 0, 0);
    DBTree = new QTreeView(pnlleft);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    DBTree->setAccessibleName(caption);
    LeftLayout->addWidget(DBTree, 1);
    split->addWidget(pnlleft);

    pcMain = new QTabWidget(split);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *page = new QWidget(pcMain);
    page->setObjectName(QString::fromLatin1(spec.PageName));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    dbgrdhmain = new TDataGrid(page);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(GetLangText(S(spec.PageCaption)));
    dbgrdhmain->installEventFilter(this);
    pageLayout->addWidget(dbgrdhmain);
    pcMain->addTab(page, GetLangText(S(spec.PageCaption)));
    split->addWidget(pcMain);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    ClientLayout->addWidget(split, 1);
}

TTickToolDialog::~TTickToolDialog()
{
    // The tree's model reads dscategory: the view goes first.
    if (TMemTreeModel *m = TreeModel())
        m->OnChecking = nullptr;
    // Deleted by hand because the unique_ptr tables are destroyed before the base class deletes
    // its child widgets; left to that, the tree would outlive its data. Deleting a child also
    // takes it off its parent, so it is not deleted twice.
    delete DBTree;
    DBTree = nullptr;
}

TMemTreeModel *TTickToolDialog::TreeModel() const
{
    return TreeHelper ? TreeHelper->CheckTreeModel() : nullptr;
}

// The base call comes first, since TreeHelper and MainGridHelper are used afterwards without a
// test.
void TTickToolDialog::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    ModelName = QStringLiteral("course.timetable");
    TreeHelper->SetCheckTree(DBTree);
    TreeHelper->BindCheckTreeData(dscategory.get(), QStringLiteral("name"), QStringLiteral("checked"),
                                  QStringLiteral("img_state"), QStringLiteral("id"),
                                  QStringLiteral("parent_id"), QString());
    TreeModel()->OnChecking = [this](const QModelIndex &node, Qt::CheckState requested) {
        // A locked object cannot be ticked by itself.
        if (SkipLocked && requested == Qt::Checked && lockedRow(TreeModel()->TableRowOf(node)))
            return false;
        // The callback answers whether the requested state may be set, so the new tick is not in
        // the model yet. Rebuilding at once would read the old state, hence the queue.
        m_rebuild.Queue();
        return true;
    };
    DefineChosenFields(m_spec, *dsmain);
    setUpGrid();
}

void TTickToolDialog::setUpGrid()
{
    TBaseDBGridEh &g = *MainGridHelper;
    SetUpChosenGrid(g, dbgrdhmain, m_spec, dsmain.get());
    g.OnCellDblClick = [this] { RemoveSelectedRow(); };
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadRows(); });
}

// Delete in the grid is consumed here, so the grid does not handle the key as well.
bool TTickToolDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == dbgrdhmain && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        RemoveSelectedRow();
        return true;
    }
    return TfrmBaseInfoV::eventFilter(watched, e);
}

void TTickToolDialog::SetScheduleType(int scheduleType)
{
    if (scheduleType != ScheduleType)
        ModelName = QStringLiteral("course.timetable");
    ScheduleType = scheduleType;
}

void TTickToolDialog::LoadRows()
{
    EnsureCreated();
    TQMemTable rows;
    // A failed load leaves before any table is touched, so the tree, its ticks and the list still
    // belong together.
    if (!m_spec.LoadTree(*EditContext, rows))
        return; // the tree stays as it was
    dscategory->DisableControls();
    FillTickTree(*dscategory, rows);
    // Locks have to be marked before RebuildSelection below, which reads img_state to leave locked
    // rows out.
    if (MarkLocks)
        MarkLockedRows(*dscategory, QString::fromLatin1(m_spec.KeyField), EditContext->ConnectApi);
    dscategory->First();
    dscategory->EnableControls();
    DBTree->expandAll();
    RebuildSelection();
}

// A negative row or a missing img_state column counts as not locked.
bool TTickToolDialog::lockedRow(int treeRow) const
{
    const int col = dscategory->FieldIndex(QStringLiteral("img_state"));
    return treeRow >= 0 && col >= 0 && dscategory->RowValue(treeRow, col).toInt() == 3;
}

void TTickToolDialog::RebuildSelection()
{
    // Clears the queued request first, as this run already covers it.
    m_rebuild.Done();
    TMemTreeModel *model = TreeModel();
    if (!model)
        return;
    dsmain->DisableControls();
    dsmain->EmptyDataSet();
    const TChosenRows rows(m_spec, *dscategory, false);
    // Depth first in child order: the tree's order.
    QVector<QModelIndex> stack;
    // Children are pushed last to first so that the first is popped first. With roots A (a1, a2)
    // and B the stack starts as B, A, and the visits run A, a1, a2, B.
    for (int i = model->rowCount() - 1; i >= 0; --i)
        stack.append(model->index(i, 0));
    while (!stack.isEmpty()) {
        const QModelIndex node = stack.takeLast();
        const int treeRow = model->TableRowOf(node);
        // A partly ticked parent is not Checked and is not listed, but its children are still
        // visited below. Keys that are not positive numbers are dropped. The lock is tested again
        // so that a locked row stays out however it got its tick.
        if (node.data(Qt::CheckStateRole).toInt() == Qt::Checked && rows.IsObject(treeRow) &&
            rows.NodeKey(treeRow).toLongLong() > 0 && !(SkipLocked && lockedRow(treeRow))) {
            QVariantList values = rows.FromTick(treeRow);
            completeRow(treeRow, values);
            dsmain->AppendRecord(values);
        }
        for (int i = model->rowCount(node) - 1; i >= 0; --i)
            stack.append(model->index(i, 0, node));
    }
    dsmain->First();
    dsmain->EnableControls();
}

void TTickToolDialog::RemoveSelectedRow()
{
    // Without this a fresh tick would be lost: with 5 and 7 listed and 9 just ticked, removing 5
    // would make TickKeys tick 7 alone.
    if (m_rebuild.Pending())
        RebuildSelection();
    if (!dsmain->Active() || dsmain->RecordCount() == 0)
        return;
    dsmain->Delete();
    // The ids left in the list become the complete set of ticks, which unticks the removed node.
    // Removing the last row passes an empty set and clears every tick.
    TickKeys(KeysInField(*dsmain, QStringLiteral("id")));
}

void TTickToolDialog::TickKeys(const QSet<QString> &keys)
{
    TreeModel()->SetTickedKeys(keys);
    RebuildSelection();
}

// Values 7, 0, 7, 3 give 7, 3. An unknown field gives an empty list, the same as nothing ticked.
// The pending rebuild runs first so that a tick made just before OK counts.
QList<int> TTickToolDialog::ChosenIds(const QString &field)
{
    if (m_rebuild.Pending())
        RebuildSelection();
    QList<int> ids;
    const int col = dsmain->FieldIndex(field);
    if (col < 0 || !dsmain->Active())
        return ids;
    for (int r = 0; r < dsmain->RecordCount(); ++r) {
        const int id = dsmain->RowValue(r, col).toInt();
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

bool TTickToolDialog::showRefusals(const QStringList &lines)
{
    if (lines.isEmpty())
        return false;
    QString text;
    for (const QString &l : lines)
        text += BulletLine(l);
    ShowTextWindow(text);
    return true;
}

// Notes do not stop the success message, so the result of showRefusals is not used. Closing comes
// last, after both messages.
void TTickToolDialog::finishWrite(const QStringList &notes, const QString &success)
{
    showRefusals(notes);
    ShowMessageBox(success);
    AcceptAndClose();
}

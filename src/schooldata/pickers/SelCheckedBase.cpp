/*
 * Runs a picker in which the ticks of a tree and a list of chosen rows show the same selection.
 * dscategory holds the tree's rows and dsmain the chosen ones. A tick queues a rebuild of dsmain
 * from the tree, while removing a list row sets the ticks anew from dsmain. The specification
 * supplies captions, fields and the loading of the tree, and decides whether the lesson tools
 * appear. LoadTree and CheckFromRows call EnsureCreated first, because they need the model that
 * FormCreate sets up.
 */
#include "schooldata/pickers/SelCheckedBase.h"

#include "controls/LocatorEnter.h"
#include "controls/grid/DataGrid.h"
#include "core/data/ControlsOff.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/util/StrUtils.h"
#include "schooldata/pickers/TickPickerRows.h"
#include "schooldata/pickers/TickPickerSpec.h"
#include "schooldata/pickers/TickTreeSetup.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseDBTreeFun.h"
#include "shell/images/ShellImages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TfrmSelCheckedBase::TfrmSelCheckedBase(const TTickPickerSpec &spec, QWidget *parent)
    : TfrmBaseInfoV(parent), dscategory(std::make_unique<TQMemTable>()),
      dsmain(std::make_unique<TQMemTable>()), m_spec(spec)
{
    setWindowTitle(GetLangText(S(spec.Caption)));
    resize(820, 560);
    chkContinue->setVisible(false);

    auto *split = new QSplitter(Qt::Horizontal, pnlclient);
    split->setObjectName(QStringLiteral("pnlmain"));
    split->setChildrenCollapsible(false);
    // buildTreeSide reads m_spec and sets DBTree, which FormCreate later gives to TreeHelper.
    split->addWidget(buildTreeSide(split));

    pcMain = new QTabWidget(split);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    ChosenPage = new QWidget(pcMain);
    ChosenPage->setObjectName(QString::fromLatin1(spec.PageName));
    auto *pageLayout = new QVBoxLayout(ChosenPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    dbgrdhmain = new TDataGrid(ChosenPage);
    dbgrdhmain->setObjectName(QStringLiteral("dbgrdhmain"));
    dbgrdhmain->setAccessibleName(GetLangText(S(spec.PageCaption)));
    pageLayout->addWidget(dbgrdhmain);
    pcMain->addTab(ChosenPage, GetLangText(S(spec.PageCaption)));
    split->addWidget(pcMain);
    // Extra width is shared 2 to 3: of 100 added pixels the tree side gets about 40 and the list
    // about 60.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    ClientLayout->addWidget(split, 1);
}

// OnChecking holds a lambda that captures this form, so it is cleared before the teardown goes on.
TfrmSelCheckedBase::~TfrmSelCheckedBase()
{
    // The tree's model reads dscategory: the view goes first.
    if (TMemTreeModel *m = TreeModel())
        m->OnChecking = nullptr;
    // Left to its Qt parent, the view would be deleted by the QWidget destructor, which runs after
    // this class's members are gone. Here dscategory still exists.
    delete DBTree;
    DBTree = nullptr;
}

// Returns the widget for the left half: the bare tree, or with LessonTools a tab page that has a
// search strip above the tree. DBTree is set either way, but edttext is created only with the
// tools, which is why SearchTree and TickByCourseNames test it.
QWidget *TfrmSelCheckedBase::buildTreeSide(QWidget *host)
{
    if (!m_spec.LessonTools) {
        DBTree = new QTreeView(host);
        DBTree->setObjectName(QStringLiteral("DBTree"));
        DBTree->setAccessibleName(GetLangText(S(m_spec.Caption)));
        return DBTree;
    }
    {
        pcCourse = new QTabWidget(host);
        pcCourse->setObjectName(QStringLiteral("pcCourse"));
        auto *tsgroup = new QWidget(pcCourse);
        tsgroup->setObjectName(QStringLiteral("tsgroup"));
        auto *treeLayout = new QVBoxLayout(tsgroup);
        treeLayout->setContentsMargins(0, 0, 0, 0);
        auto *pnllfttop = new QWidget(tsgroup);
        pnllfttop->setObjectName(QStringLiteral("pnllfttop"));
        auto *strip = new QHBoxLayout(pnllfttop);
        strip->setContentsMargins(4, 4, 4, 4);
        lblteacher = new QLabel(GetLangText(S("班级课程")), pnllfttop);
        lblteacher->setObjectName(QStringLiteral("lblteacher"));
        edttext = new QLineEdit(pnllfttop);
        edttext->setObjectName(QStringLiteral("edttext"));
        edttext->setPlaceholderText(GetLangText(S("课程名称")));
        edttext->setToolTip(GetLangText(S("课程名称")));
        edttext->setAccessibleName(GetLangText(S("课程名称")));
        lblteacher->setBuddy(edttext);
        btnSelcheck = new QPushButton(GetLangText(S("勾选")), pnllfttop);
        btnSelcheck->setObjectName(QStringLiteral("btnSelcheck"));
        btnSelcheck->setToolTip(GetLangText(S("勾选班级课程")));
        // Inside a dialog a push button is auto-default and could answer Enter, which in this
        // strip is meant to start the search.
        btnSelcheck->setAutoDefault(false);
        strip->addWidget(lblteacher);
        strip->addWidget(edttext, 1);
        strip->addWidget(btnSelcheck);
        treeLayout->addWidget(pnllfttop);
        DBTree = new QTreeView(tsgroup);
        DBTree->setObjectName(QStringLiteral("DBTree"));
        DBTree->setAccessibleName(GetLangText(S(m_spec.Caption)));
        treeLayout->addWidget(DBTree, 1);
        pcCourse->addTab(tsgroup, S(" 年级->班级>班级课程"));
        connect(edttext, &QLineEdit::returnPressed, this, [this] { SearchTree(); });
        KeepEnterInBox(edttext);
        connect(btnSelcheck, &QPushButton::clicked, this, [this] { TickByCourseNames(); });
    }
    return pcCourse;
}

// Null as long as there is no TreeHelper. The destructor and RebuildSelection allow for that; the
// other callers rely on FormCreate having run.
TMemTreeModel *TfrmSelCheckedBase::TreeModel() const
{
    return TreeHelper ? TreeHelper->CheckTreeModel() : nullptr;
}

void TfrmSelCheckedBase::FormCreate()
{
    // The base part goes first, since TreeHelper is used right after it. The tree is then given
    // its view, pictures and data in turn, and OnChecking is set last because it belongs to the
    // model.
    TfrmBaseInfoV::FormCreate();
    ModelName = QString::fromLatin1(m_spec.Model);
    TreeHelper->SetCheckTree(DBTree);
    // The chosen things (courses, teachers, …) show their own kind's picture.
    const int picture = LeafPictureOf(m_spec.Model);
    if (picture > 0) {
        // The size before the append is the index of the new picture: with 5 images present, the
        // new one is number 5. MarkLeaves later receives this index.
        m_leafImage = int(TreeHelper->Images.size());
        TreeHelper->Images << QIcon(ToolImagePath(picture));
    }
    TreeHelper->BindCheckTreeData(dscategory.get(), QStringLiteral("name"), QStringLiteral("checked"),
                                  QStringLiteral("img_state"), QStringLiteral("id"),
                                  QStringLiteral("parent_id"), QString());
    TreeModel()->OnChecking = [this](const QModelIndex &node, Qt::CheckState requested) {
        return treeChecking(node, requested);
    };
    // dsmain gets its fields before setUpGrid ties the grid to it.
    DefineSelectionFields();
    setUpGrid();
    if (m_spec.LessonTools)
        OneLessonPerClass = true;
}

void TfrmSelCheckedBase::setUpGrid()
{
    TBaseDBGridEh &g = *MainGridHelper;
    SetUpChosenGrid(g, dbgrdhmain, m_spec, dsmain.get());
    g.OnCellDblClick = [this] { RemoveSelectedRow(); };
    dbgrdhmain->SetFooterVisible(true);
}

void TfrmSelCheckedBase::DefineSelectionFields()
{
    DefineChosenFields(m_spec, *dsmain);
}

QString TfrmSelCheckedBase::ResultKey() const
{
    return QString::fromLatin1(m_spec.ResultKey);
}

// The same context on which DoSave places the result.
TRemoteApi &TfrmSelCheckedBase::ResultApi()
{
    return *EditContext;
}

void TfrmSelCheckedBase::LoadTree()
{
    EnsureCreated();
    TQMemTable rows;
    if (!LoadTreeRows(rows))
        return; // the tree stays empty; OK is refused while nothing is chosen
    {
        // The block ends the life of TControlsOff before the tree is expanded, so the filling is
        // finished by the time the view is worked on.
        const TControlsOff off(dscategory.get());
        FillTickTree(*dscategory, rows);
        MarkLeaves(*dscategory, m_leafImage);
        dscategory->First();
    }
    DBTree->expandAll();
    // The node with key 0 is looked up as the root. If there is one, it becomes current and is
    // scrolled into view, as expanding alone selects nothing.
    const QModelIndex root = TreeModel()->IndexOfKey(0);
    if (root.isValid()) {
        DBTree->setCurrentIndex(root);
        DBTree->scrollTo(root);
    }
}

bool TfrmSelCheckedBase::LoadTreeRows(TQMemTable &rows)
{
    return m_spec.LoadTree(*EditContext, rows);
}

// Takes over a selection the caller already has. Each row's KeyField value is looked up in the
// tree; a match is added to dsmain and its node key is collected for the ticks. The caller's table
// is changed as well: if it has an id field, matched rows get the node key written there, and
// unmatched rows keep their value. An inactive table leaves the present selection alone.
void TfrmSelCheckedBase::CheckFromRows(TQMemTable &currentRows)
{
    EnsureCreated();
    if (!currentRows.Active())
        return;
    QSet<QString> keys;
    {
        // Declared in this order so dsmain's views hear first, as before.
        const TControlsOff rowsOff(&currentRows);
        const TControlsOff mainOff(dsmain.get());
        dsmain->EmptyDataSet();
        // Created after dsmain is emptied and with the current OneLessonPerClass, so the tree must
        // already be loaded for a key to be found.
        const TChosenRows rows(m_spec, *dscategory, OneLessonPerClass);
        const int keyCol = currentRows.FieldIndex(QString::fromLatin1(m_spec.KeyField));
        const int idCol = currentRows.FieldIndex(QStringLiteral("id"));
        // Writing the ids moves the caller's current record, so its position is noted here and put
        // back after the loop.
        const int keep = currentRows.RecNo();
        if (keyCol >= 0) {
            for (int r = 0; r < currentRows.RecordCount(); ++r) {
                const QVariant key = currentRows.RowValue(r, keyCol);
                const int treeRow = rows.FindObject(key);
                if (treeRow < 0)
                    continue; // not in the tree: neither ticked nor listed
                const QVariant node = rows.NodeKey(treeRow);
                if (idCol >= 0) {
                    // Record numbers count from 1 and r from 0: row 0 is record 1.
                    currentRows.SetRecNo(r + 1);
                    currentRows.Edit();
                    currentRows.Field(idCol)->SetValue(node);
                    currentRows.Post();
                }
                dsmain->AppendRecord(rows.FromCaller(treeRow, key));
                keys.insert(node.toString());
            }
        }
        dsmain->First();
        if (keep > 0)
            currentRows.SetRecNo(keep);
    }
    // The list was filled directly from the caller's rows. The ticks follow in one call, once both
    // tables are released.
    TreeModel()->SetTickedKeys(keys);
}

void TfrmSelCheckedBase::RebuildSelection()
{
    // Done comes before the work, so a direct call, as from DoSave or TickByCourseNames, also
    // settles a rebuild that was still queued.
    m_rebuild.Done();
    if (TMemTreeModel *m = TreeModel())
        RebuildChosenList(m_spec, *m, *dsmain, OneLessonPerClass);
}

// Runs while a tick is being requested, so it only queues the rebuild: the final state of the tree
// is not known yet.
bool TfrmSelCheckedBase::treeChecking(const QModelIndex &node, Qt::CheckState requested)
{
    // Whatever the rule does to other nodes, the list follows once.
    m_rebuild.Queue();
    // Without the one-lesson rule a request is accepted as it stands; with it, OneLessonChecking
    // decides and may affect other nodes too.
    if (!OneLessonPerClass)
        return true;
    return OneLessonChecking(*TreeModel(), node, requested);
}

void TfrmSelCheckedBase::RemoveSelectedRow()
{
    if (!dsmain->Active() || dsmain->RecordCount() == 0)
        return;
    // Here the list leads and the tree follows. With ids 4, 7 and 9 listed and 7 current, the
    // deletion leaves 4 and 9, and these replace the ticked keys.
    dsmain->Delete();
    TreeModel()->SetTickedKeys(KeysInField(*dsmain, QStringLiteral("id")));
}

void TfrmSelCheckedBase::SearchTree()
{
    // The focus moves to the tree only after a hit; otherwise it stays in the box, so the user can
    // go on typing.
    if (edttext && ShowNodeContaining(*DBTree, *TreeModel(), *dscategory, edttext->text()))
        DBTree->setFocus();
}

void TfrmSelCheckedBase::TickByCourseNames()
{
    // Rebuilds at once instead of waiting for the queue, and only when TickNodesNamed returns
    // true.
    if (edttext && TickNodesNamed(*TreeModel(), *dscategory, edttext->text()))
        RebuildSelection();
}

void TfrmSelCheckedBase::DoSave()
{
    // A tick whose rebuild has not run yet still counts.
    if (m_rebuild.Pending())
        RebuildSelection();
    // This test must follow the rebuild above, or a first tick made just before OK would be
    // refused as an empty selection. After a refusal the window stays open.
    if (!dsmain->Active() || dsmain->RecordCount() == 0) {
        ShowTextWindow(BulletLine(GetLangText(S(m_spec.RefusalText))));
        return;
    }
    // The result is stored under ResultKey before the window closes, so it is in place when the
    // caller goes on.
    EditContext->SetResultStream(ResultKey(), dsmain.get());
    AcceptAndClose();
}

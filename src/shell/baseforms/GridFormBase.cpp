/*
 * Lays out the grid form and routes its input. The constructor builds the tool bar panel above a
 * body of optional side panels and the main area, then connects the grid helper's events to the
 * form's hooks. Tool bar clicks and popup commands of both grids end in Actions.Call, so one
 * registered action serves them all. Keys reach the form through an event filter on the main grid,
 * and the tool buttons can follow whether the grid has rows.
 */
#include "shell/baseforms/GridFormBase.h"

#include "controls/SizePanel.h"
#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/ToolBarPanel.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/GridCheckedRows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
TSizePanel *HiddenSizePanel(QWidget *parent, const QString &name, TAlign align, int extent)
{
    auto *p = new TSizePanel(parent);
    p->setObjectName(name);
    p->SetAlign(align);
    p->SetPanelExtent(extent);
    // Hidden panels take no room in the layout, so the main area has all of it until a panel is
    // shown.
    p->setVisible(false);
    return p;
}
} // namespace

TGridFormBase::TGridFormBase(QWidget *parent, bool sidePanels)
    : TBaseForm(parent), MainData(std::make_unique<TQMemTable>()),
      MainGridHelper(std::make_unique<TBaseDBGridEh>()), DetailGridHelper(std::make_unique<TBaseDBGridEh>()),
      ToolBar(std::make_unique<TBaseToolsBar>()), DataApi(std::make_unique<TRemoteApi>())
{
    FormLayout = new QVBoxLayout(this);
    FormLayout->setContentsMargins(0, 0, 0, 0);
    FormLayout->setSpacing(0);
    MakeToolBarPanel(this, pnlOPTools, tlbMain);
    FormLayout->addWidget(pnlOPTools);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // SplitLft and SplitRgt are created only with sidePanels; code that uses them has to fit the
    // value passed here.
    if (sidePanels) {
        SplitLft = HiddenSizePanel(this, QStringLiteral("SplitLft"), alLeft, 250);
        body->addWidget(SplitLft);
    }
    pnlmain = new QWidget(this);
    pnlmain->setObjectName(QStringLiteral("pnlmain"));
    auto *mainLayout = new QVBoxLayout(pnlmain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    pnlmaintop = new QWidget(pnlmain);
    pnlmaintop->setObjectName(QStringLiteral("pnlmaintop"));
    // The strip above the grid has a fixed height and starts hidden, like the side and bottom
    // panels.
    pnlmaintop->setFixedHeight(42);
    pnlmaintop->setVisible(false);
    mainLayout->addWidget(pnlmaintop);
    pnlmainmid = new QWidget(pnlmain);
    pnlmainmid->setObjectName(QStringLiteral("pnlmainmid"));
    MidLayout = new QVBoxLayout(pnlmainmid);
    MidLayout->setContentsMargins(0, 0, 0, 0);
    MidLayout->setSpacing(0);
    MainGrid = new TDataGrid(pnlmainmid);
    MainGrid->setObjectName(QStringLiteral("dbgrdhMain"));
    MainGrid->setAccessibleName(QStringLiteral("dbgrdhMain"));
    // The stretch of 1 gives the grid the height that the bottom panel does not use.
    MidLayout->addWidget(MainGrid, 1);
    SplitBtm = HiddenSizePanel(pnlmainmid, QStringLiteral("SplitBtm"), alBottom, 200);
    MidLayout->addWidget(SplitBtm);
    mainLayout->addWidget(pnlmainmid, 1);
    body->addWidget(pnlmain, 1);
    if (sidePanels) {
        SplitRgt = HiddenSizePanel(this, QStringLiteral("SplitRgt"), alRight, 250);
        body->addWidget(SplitRgt);
    }
    FormLayout->addLayout(body, 1);

    // Read-only rows, several selectable, one footer row.
    MainGrid->SetEditMode(false);
    MainGrid->SetFooterVisible(true);
    // The helper gets its grid before the event hooks are set below, and before EnableWithRows
    // asks it for a model.
    MainGridHelper->SetGrid(MainGrid);
    MainGrid->installEventFilter(this);

    ToolBar->SetToolBar(tlbMain);
    ToolBar->OnButtonClick = [this](const QString &name) { Actions.Call(name); };
    auto toActions = [this](const QString &name) { Actions.Call(name); };
    MainGridHelper->OnPopupCommand = toActions;
    DetailGridHelper->OnPopupCommand = toActions;
    MainGridHelper->OnCellDblClick = [this] { OnGridDoubleClick(); };
    MainGridHelper->OnSelectionChanged = [this](QObject *) { OnGridSelectionChanged(); };
    MainGridHelper->OnGetCellParams = [this](TCellParams &p) { OnCellParams(p); };
    MainGridHelper->OnGetFooterParams = [this](int column, QString &text) { GetFooterParams(column, text); };
    MainGridHelper->OnDrawFooterCell = [this](int column, const QRect &rect) {
        // Styling comes before the form's own DrawFooterCell, so what that draws or sets has the
        // last word.
        if (FooterStyled)
            MainGridHelper->StyleFooter(column, 0, 0);
        DrawFooterCell(column, rect);
    };
    MainGridHelper->OnPopup = [this](QObject *sender) { GridPopup(sender); };
    MainGridHelper->OnCellButtonClick = [this](const QString &text) { CellButtonClick(text); };
    MainGridHelper->OnLinkClick = [this](int column) { CellLinkClick(column); };
    connect(MainGrid, &TDataGrid::cellClicked, this, [this](int, int column) { CellClick(column); });
}

TGridFormBase::~TGridFormBase()
{
    // The helpers let go of the grid before the widgets go.
    MainGridHelper.reset();
    DetailGridHelper.reset();
}

void TGridFormBase::OnCellParams(TCellParams &params)
{
    // Zeros are blanked first, so GetCellParams sees the blanked text and can still replace it.
    TBaseDBGridEh::BlankZeroText(MainGridHelper.get(), params);
    GetCellParams(params);
}

void TGridFormBase::OnKeyRelease(int key, Qt::KeyboardModifiers shift)
{
    // Space is used up by the tick toggle; GridKeyUp gets the other keys only.
    if (key == Qt::Key_Space)
        ToggleCheckedBySelection(MainData.get(), MainGrid);
    else
        GridKeyUp(MainGrid, key, shift);
}

bool TGridFormBase::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == MainGrid) {
        if (e->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(e);
            // A held key sends repeated releases. Without this test a held Space would switch the
            // ticks back and forth.
            if (!k->isAutoRepeat())
                OnKeyRelease(k->key(), k->modifiers());
        } else if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Called before Space is swallowed below, so GridKeyDown sees that key too.
            GridKeyDown(MainGrid, k->key(), k->modifiers());
            // Space belongs to the tick toggle on its release (an open cell
            // editor gets its keys itself); the view's own handling of the
            // press would change ticks or the selection first.
            if (k->key() == Qt::Key_Space)
                return true;
        }
    }
    return TBaseForm::eventFilter(watched, e);
}

void TGridFormBase::AddToolButton(const QString &caption, const QString &actionName, bool separatorAfter,
                                  const QString &hint, int imageIndex)
{
    // The closing 1 is the tag, kept in the button's "Tag" property.
    ToolBar->AddButton(caption, actionName, imageIndex, hint, separatorAfter, 1);
}

void TGridFormBase::EnableWithRows(const QStringList &actionNames)
{
    // The model is read once, and the connections below belong to that object.
    QAbstractItemModel *model = MainGridHelper->Model();
    // The lambda keeps names, not buttons, and looks them up at each change: a name without a
    // button is skipped, and a button added later is found at the next change.
    auto follow = [this, model, actionNames] {
        const bool rows = model->rowCount() > 0;
        for (const QString &name : actionNames)
            if (QToolButton *b = ToolBar->Button(name))
                b->setEnabled(rows);
    };
    // A reload, a re-sort and single inserts or removals are announced by different signals, so
    // the state follows all four.
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::layoutChanged, this, follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
    // Sets the state at once, since no signal comes for the rows, or the lack of them, at this
    // moment.
    follow();
}

void TGridFormBase::EnableRowActions()
{
    // Button() compares names with their case, so these reach only buttons added in exactly this
    // lower-case spelling.
    EnableWithRows({QStringLiteral("ascopy"), QStringLiteral("asedit"), QStringLiteral("asdelete"),
                    QStringLiteral("asexport")});
}

void TGridFormBase::AddDropDownButton(const QString &caption, const QString &actionName, bool separatorAfter,
                                      const QString &hint, int imageIndex, const QStringList &captions,
                                      const QStringList &actionNames)
{
    // The two empty lists are the shortcuts and item pictures, so items made this way have
    // neither.
    ToolBar->AddDropDownButton(caption, actionName, imageIndex, captions, actionNames, {}, {}, hint,
                               separatorAfter);
}

void TGridFormBase::LocateId(qint64 id)
{
    LocateById(MainData.get(), id);
}

qint64 TGridFormBase::CurrentId() const
{
    // 0 is the answer both without a row and without an "id" field, so callers can take it as no
    // record.
    if (!HasRecords(MainData.get()) || !MainData->FindField(QStringLiteral("id")))
        return 0;
    return MainData->FieldByName(QStringLiteral("id"))->AsLargeInt();
}

/*
 * Ties a tool view's controls to named actions and to one background task. Toolbar clicks and grid
 * popup items both arrive as action names and go through Actions, while long work goes through
 * Task, whose three steps call back into the virtual BeforeTask, TaskBody and AfterTask. The
 * constructor lays out the panels and sets the callbacks; FormCreate then lets the derived view
 * add its buttons and content. The Post methods and StopRequested pass straight on to Task.
 */
#include "shell/baseforms/frmbasetview.h"

#include "core/data/DatasetHelpers.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskDebug.h"
#include "core/xls/XLShelper.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/baseforms/ToolBarPanel.h"
#include "shell/baseforms/ViewTask.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseDBTreeFun.h"

#include <QToolBar>
#include <QVBoxLayout>

Tfrmbasetview::Tfrmbasetview(QWidget *parent)
    : TBaseForm(parent), Task(std::make_unique<TViewTask>()), ToolBar(std::make_unique<TBaseToolsBar>()),
      DataApi(std::make_unique<TRemoteApi>()), MainGridHelper(std::make_unique<TBaseDBGridEh>()),
      DetailGridHelper(std::make_unique<TBaseDBGridEh>()), TreeHelper(std::make_unique<TBaseDBTreeFun>()),
      Workbook(std::make_unique<TXLShelper>())
{
    // The action is looked up when the item is clicked, so a derived view may register it after
    // adding the item.
    MainGridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    DetailGridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    setObjectName(QStringLiteral("frmbasetview"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MakeToolBarPanel(this, pnlOPTools, tlbMain);
    outer->addWidget(pnlOPTools);
    pnlclient = new QWidget(this);
    pnlclient->setObjectName(QStringLiteral("pnlclient"));
    ClientLayout = new QVBoxLayout(pnlclient);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlclient, 1);

    ToolBar->SetToolBar(tlbMain);
    ToolBar->OnButtonClick = [this](const QString &name) { Actions.Call(name); };
    // The virtual steps are called from lambdas so that they resolve when the task runs. Called
    // directly in this constructor, they would reach only the empty base versions.
    Task->BeforeStep = [this] { BeforeTask(); };
    Task->WorkStep = [this] { TaskBody(); };
    Task->AfterStep = [this] { AfterTask(); };
}

Tfrmbasetview::~Tfrmbasetview()
{
    // The work may use the view: it ends before anything else goes.
    Task.reset();
}

void Tfrmbasetview::FormCreate()
{
    // The toolbar and both close actions are in place before InitView runs.
    InitToolBar();
    RegisterAction(QStringLiteral("asclosewin"), [this] { close(); });
    RegisterAction(QStringLiteral("asclose"), [this] { CloseAction(); });
    InitView();
    BackStyle = 3;
}

void Tfrmbasetview::CloseAction()
{
    Closing = true;
    CloseForm();
}

void Tfrmbasetview::WMViewCommand(int code, int param)
{
    // Reload refreshes whatever the param; other codes need a positive one. RulesChanged with
    // param 5 therefore refreshes, and reaches DataChanged only with 0 or less.
    if (code == ViewCode::Reload || param > 0)
        RefreshView(code, param);
    else if (code == ViewCode::RulesChanged)
        DataChanged();
}

void Tfrmbasetview::RunTask()
{
    EnsureCreated();
    Task->Run(TaskDebug::IsOn(QStringLiteral("aschkdebug")));
}

void Tfrmbasetview::AddToolButton(const QString &caption, const QString &actionName, bool separatorAfter,
                                  const QString &hint, int imageIndex)
{
    // The toolbar takes image and hint before the separator flag, unlike this method; int and bool
    // convert silently, so keep the order.
    ToolBar->AddButton(caption, actionName, imageIndex, hint, separatorAfter, 1);
}

void Tfrmbasetview::AddDropDownButton(const QString &caption, const QString &actionName, bool separatorAfter,
                                      const QString &hint, int imageIndex, const QStringList &captions,
                                      const QStringList &actionNames)
{
    ToolBar->AddDropDownButton(caption, actionName, imageIndex, captions, actionNames, {}, {}, hint,
                               separatorAfter);
}

void Tfrmbasetview::LocateId(TQMemTable *data, qint64 id)
{
    LocateById(data, id);
}

bool Tfrmbasetview::GetCheckedIds(TQMemTable *data, QString &idWhere, QString &keyWhere,
                                  const QString &keyField)
{
    // The key field moves to second place here, ahead of the two result texts.
    return CheckedIdWheres(data, keyField, idWhere, keyWhere);
}

void Tfrmbasetview::PostStatus(const QString &text)
{
    Task->PostStatus(text);
}

void Tfrmbasetview::PostTextWindow(const QString &text)
{
    Task->PostTextWindow(text);
}

void Tfrmbasetview::PostMessageBox(const QString &text)
{
    Task->PostMessageBox(text);
}

bool Tfrmbasetview::StopRequested() const
{
    return Task->StopRequested();
}

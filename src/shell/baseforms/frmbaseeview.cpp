/*
 * Routes notices and popup items of an editing view to the hooks a derived view overrides.
 * FormCreate prepares the view through InitView, and WMViewCommand then turns each notice into at
 * most one hook call. The static helpers keep no state of their own.
 */
#include "shell/baseforms/frmbaseeview.h"

#include "core/data/DatasetHelpers.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"

Tfrmbaseeview::Tfrmbaseeview(QWidget *parent)
    : TBaseForm(parent), DataApi(std::make_unique<TRemoteApi>()),
      MainGridHelper(std::make_unique<TBaseDBGridEh>()), DetailGridHelper(std::make_unique<TBaseDBGridEh>()),
      Workbook(std::make_unique<TXLShelper>())
{
    MainGridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    DetailGridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    setObjectName(QStringLiteral("frmbaseeview"));
    resize(955, 524);
    BackStyle = 3;
}

Tfrmbaseeview::~Tfrmbaseeview() = default;

void Tfrmbaseeview::FormCreate()
{
    InitView();
    // Cleared after InitView, so a mark set during the setup does not survive it.
    RulesChanged = false;
}

void Tfrmbaseeview::WMViewCommand(int code, int param)
{
    // A positive param wins over the code: DeferredStep with 5 goes to RefreshView, with 0 to
    // DeferredUpdate.
    if (param > 0 || code == ViewCode::Reload)
        RefreshView(code, param);
    else if (code == ViewCode::DeferredStep)
        DeferredUpdate();
    else if (code == ViewCode::RulesChanged)
        DataChanged();
}

void Tfrmbaseeview::LocateId(TQMemTable *data, qint64 id)
{
    LocateById(data, id);
}

bool Tfrmbaseeview::GetCheckedOrderIds(TQMemTable *data, QString &idWhere, QString &orderWhere)
{
    return CheckedIdWheres(data, QStringLiteral("order_id"), idWhere, orderWhere);
}

void Tfrmbaseeview::RunBetween(const std::function<void()> &step, const std::function<void()> &before,
                               const std::function<void()> &after)
{
    // Runs outside the try: when before throws, neither step nor after runs.
    if (before)
        before();
    try {
        if (step)
            step();
    } catch (...) {
        if (after)
            after();
        throw;
    }
    if (after)
        after();
}

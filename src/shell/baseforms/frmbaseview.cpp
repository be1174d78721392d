/*
 * Keeps a tickable list of one model's rows and deletes the ticked ones with their dependants.
 * Refresh lets the derived view set the query in BuildQuery, then loads MainData with an added
 * checked column, which the copy and delete methods work from. DeleteChecked gathers the child and
 * parent deletes into one request, sends it once and refreshes the list when it succeeds. Toolbar
 * actions lead by name to virtual hooks that do nothing until a derived view overrides them.
 */
#include "shell/baseforms/frmbaseview.h"

#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/baseforms/DeleteBatches.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/GridCheckedRows.h"

Tfrmbaseview::Tfrmbaseview(QWidget *parent)
    : TGridFormBase(parent, true), Relations(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmbaseview"));
    resize(1200, 650);
    // The field order is fixed: AddRelation appends its values by position, and DeleteChecked
    // reads them back as columns 0, 1 and 2.
    Relations->AddField(QStringLiteral("filtersql"), ftWideString, 512);
    Relations->AddField(QStringLiteral("modelname"), ftWideString, 32);
    Relations->AddField(QStringLiteral("relatid"), ftWideString, 32);
    Relations->Open();
}

Tfrmbaseview::~Tfrmbaseview() = default;

void Tfrmbaseview::FormCreate()
{
    RegisterActions();
    InitView();
    EnableRowActions();
}

void Tfrmbaseview::RegisterActions()
{
    RegisterAction(QStringLiteral("asnew"), [this] { DoNew(); });
    RegisterAction(QStringLiteral("asedit"), [this] { DoEdit(); });
    RegisterAction(QStringLiteral("asdelete"), [this] { DoDelete(); });
    RegisterAction(QStringLiteral("ascopy"), [this] { DoCopy(); });
    RegisterAction(QStringLiteral("asprint"), [this] { DoPrint(); });
    RegisterAction(QStringLiteral("asselprint"), [this] { DoSelectPrint(); });
    RegisterAction(QStringLiteral("asimport"), [this] { DoImport(); });
    RegisterAction(QStringLiteral("asexport"), [this] { DoExport(); });
    RegisterAction(QStringLiteral("asclose"), [] { CloseActivePage(); });
    RegisterAction(QStringLiteral("asclosewin"), [this] { CloseForm(); });
    RegisterAction(QStringLiteral("asrefresh"), [this] { Refresh(); });
}

void Tfrmbaseview::WMViewCommand(int code, int)
{
    // A reload request refreshes the list like the other list views.
    if (code == ViewCode::Reload)
        Refresh();
}

void Tfrmbaseview::AddRelation(const QString &modelName, const QString &relatId, const QString &filterSql)
{
    Relations->AppendRecord({filterSql, modelName, relatId});
}

void Tfrmbaseview::Refresh()
{
    EnsureCreated();
    MainGridHelper->ClearCheckAllMark();
    // Must come before the test below, since this is where a view can still set its where text and
    // fields.
    BuildQuery();
    if (MainData->Active())
        MainData->EmptyDataSet();
    // With no where text or no fields nothing is queried, so the list stays empty instead of
    // asking for unfiltered rows.
    if (QueryWhere.trimmed().isEmpty() || QueryFields.trimmed().isEmpty()) {
        MainGridHelper->BindDataSet(MainData.get(), true);
        return;
    }
    // The constant gives each fetched row a checked field of 0. QueryFields "id,name" becomes
    // "id,name,0 as checked".
    const QString fields = QueryFields + QStringLiteral(",0 as checked");
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QueryWhere);
    DataApi->AddQueryModel(ModelName);
    DataApi->AddQueryFields(fields);
    MainData->DisableControls();
    QString msg;
    // The exception is shown and not passed on, so EnableControls below still balances
    // DisableControls.
    try {
        DataApi->Query({MainData.get()}, msg, true);
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), QString(), MB::ICONERROR);
    }
    MainData->EnableControls();
    // An empty result is closed by this call, which is why the next Refresh tests Active before
    // emptying the table.
    MainGridHelper->BindDataSet(MainData.get(), true);
}

bool Tfrmbaseview::CopyCheckedRows(TQMemTable *target, const QString &fieldName, const QString &value)
{
    bool currentRowUsed = false;
    return ::CopyCheckedRows(MainData.get(), target, currentRowUsed, fieldName, value);
}

bool Tfrmbaseview::DeleteChecked()
{
    if (ConfirmDeclined(GetLangText(QStringLiteral("确认删除所选记录吗？")), 0))
        return false;
    const QStringList batches = BuildIdBatches(CheckedRowIds(MainData.get()));
    if (batches.isEmpty())
        return false;
    // Reset once, before the loops: the groups then pile up until the single Execute.
    DataApi->ResetRequest();
    // Dependent rows go first, so that the reference check of the parent
    // rows does not refuse them for their own children.
    const int relations = Relations->RecordCount();
    for (int r = 0; r < relations; ++r) {
        const QString filter = Relations->RowValue(r, 0).toString();
        const QString model = Relations->RowValue(r, 1).toString();
        const QString column = Relations->RowValue(r, 2).toString();
        // A relation's own filter replaces the batch texts and is used once. With three batches,
        // an empty filter gives up to three child deletes, a filled one at most one.
        const QStringList wheres = filter.trimmed().isEmpty() ? batches : QStringList{filter};
        for (const QString &where : wheres) {
            const QString childWhere = RewriteIdColumn(where, column);
            // An empty condition is skipped, so no child delete is queued without a where text.
            if (childWhere.trimmed().isEmpty())
                continue;
            DataApi->AddGroup(model);
            DataApi->AddDelete(childWhere, true, column);
        }
    }
    for (const QString &batch : batches) {
        DataApi->AddGroup(ModelName);
        DataApi->AddDelete(batch, true, QStringLiteral("id"));
    }
    QString msg;
    // Zero counts as failure too; the list is then not reloaded.
    if (DataApi->Execute(msg, true, true) <= 0)
        return false;
    Refresh();
    return true;
}

/*
 * Sets up the report service and turns print requests into calls on it. The constructor registers
 * one handler, which passes requests to DoPrintAPI; that reads cmd.apiname and calls the matching
 * printer, detail field, data source, print, export or design operation with arguments from the
 * same request. Some operations prepare others: asAddSlaveFields collects rows that the next
 * master-detail print uses and then clears, and asInitDBSource must reserve an index before
 * asAddDBSource can fill it. SaveDesign likewise depends on ShowReport having opened a design.
 */
#include "reports/ReportService.h"

#include "core/api/ApiRegistry.h"
#include "core/client/DBClient.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/db/ReportSource.h"
#include "core/lang/LangCopy.h"
#include "core/lang/LangText.h"
#include "core/util/Zstd.h"
#include "reports/ReportShowArgs.h"
#include "reports/engine/ReportGridCells.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/MemTableReportSource.h"
#include "reports/service/ReportRows.h"
#include "reports/service/ReportSeeds.h"
#include "reports/service/ReportUi.h"
#include "reports/service/TimetableLayout.h"

#include <QBuffer>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace
{

// The QPointer turns null by itself when the service is destroyed, so the registered handler
// cannot reach a dead object. Being local to the function, it is created on first use.
QPointer<TReportService> &currentService()
{
    static QPointer<TReportService> p;
    return p;
}

} // namespace

using namespace ReportRows;

TReportService::TReportService(QObject *parent)
    : QObject(parent), m_ui(std::make_unique<TWidgetReportUi>()),
      m_slaveFields(std::make_unique<TQMemTable>()), m_gridCells(std::make_unique<TGridCellData>())
{
    // These are the columns that DefineReportFields reads from its extra fields, so a rename must
    // be made in both places.
    m_slaveFields->AddField(QStringLiteral("fieldname"), ftWideString, 32);
    m_slaveFields->AddField(QStringLiteral("displayname"), ftWideString, 32);
    m_slaveFields->AddField(QStringLiteral("fieldtype"), ftWideString, 16);
    m_slaveFields->AddField(QStringLiteral("fieldsize"), ftInteger);
    m_slaveFields->Open();

    // The registry keeps the first handler for the life of the process, so
    // it serves whichever service exists when it is called (none: no answer).
    currentService() = this;
    RegisterApi(QStringLiteral("asPrintAPI"), [](TQMsgPack &rq, TQMsgPack &rs) {
        if (TReportService *s = currentService())
            s->DoPrintAPI(rq, rs);
    });
    // A fresh reportres.db prints at once with the built-in templates.
    QString msg;
    // The message is not looked at: failed seeding does not keep the service from starting.
    SeedReportTemplates(msg);
}

TReportService::~TReportService()
{
    ClearDataSources();
    // If a newer service has taken over, it stays the current one.
    if (currentService() == this)
        currentService() = nullptr;
}

// Takes ownership of the new interface. A null pointer is ignored, so m_ui always has an object
// and the other methods can call it unchecked.
void TReportService::SetUi(std::unique_ptr<TReportUi> ui)
{
    if (ui)
        m_ui = std::move(ui);
}

QString TReportService::NoTemplateText(const QString &category)
{
    return QStringLiteral("未找到【%1】报表模板，请检查打印报表").arg(category);
}

// Gives an empty name for an index outside the list and for a slot that was skipped and is still
// null.
QString TReportService::DataSourceName(int index) const
{
    return index >= 0 && index < DataSourceCount() && m_sources[index] ? m_sources[index]->Name() : QString();
}

QStringList TReportService::DataSourceAliases(int index) const
{
    return index >= 0 && index < DataSourceCount() && m_sources[index] ? m_sources[index]->Aliases()
                                                                       : QStringList();
}

// Operation names are matched without regard to case, and an unknown name leaves the response as
// it was. The PDF operations share their methods with the plain ones: they add an export file name
// and pass no chooser flag and no count SQL.
void TReportService::DoPrintAPI(TQMsgPack &request, TQMsgPack &response)
{
    const QString api = request.AsString(QStringLiteral("cmd.apiname")).trimmed();
    auto is = [&api](const char *name) { return api.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto text = [&request](const char *key) { return request.AsString(QString::fromLatin1(key)); };
    auto flag = [&request](const char *key) { return request.AsBoolean(QString::fromLatin1(key)); };
    auto number = [&request](const char *key) { return request.AsInteger(QString::fromLatin1(key)); };
    auto table = [&request](const char *key) {
        return request.AsObject<TQMemTable>(QString::fromLatin1(key));
    };
    // Tables and alias lists of the two data-source operations come in the
    // request; older callers put them in the response.
    auto handed = [&](const char *key) -> void * {
        // The pointer comes back untyped, so each use below must cast it to the type that the
        // caller stored under that key.
        const QString k = QString::fromLatin1(key);
        if (void *p = request.AsObject<void>(k))
            return p;
        return response.AsObject<void>(k);
    };
    QString refusal;
    // Writes to the response only for a failure that has a reason; a success leaves it untouched.
    auto answer = [&](bool ok) {
        if (!ok && !refusal.isEmpty())
            response.SetResult(false, refusal);
    };

    if (is("asSetPrinters"))
        SetPrinters(request, response);
    else if (is("asGetPrinters"))
        GetPrinters(request, response);
    else if (is("asInitSlaveFields"))
        InitSlaveFields();
    else if (is("asAddSlaveFields"))
        AddSlaveFields(request);
    else if (is("asInitDBSource")) {
        auto *ds = static_cast<TQMemTable *>(handed("cmd.dsMain"));
        auto *aliases = static_cast<QStringList *>(handed("cmd.ListOfAliases"));
        // Takes the aliases when the caller handed in no list, since InitDBSource needs one to
        // append to.
        QStringList own;
        QString error;
        const bool ok = ds && InitDBSource(*ds, number("cmd.form_id"), aliases ? *aliases : own,
                                           number("cmd.nIndex"), nullptr, error);
        if (!error.isEmpty())
            m_ui->Message(error);
        // The response carries just success or failure; the error text has been shown to the user.
        response.SetResult(ok);
    } else if (is("asAddDBSource")) {
        auto *ds = static_cast<TQMemTable *>(handed("cmd.dsData"));
        auto *aliases = static_cast<QStringList *>(handed("cmd.ListOfAliases"));
        // Without a table the request is ignored, and the response does not say so.
        if (ds)
            AddDBSource(*ds, number("cmd.form_id"), aliases ? *aliases : QStringList(), number("cmd.nIndex"));
    } else if (is("asSelPrintTempet"))
        PrintWithSettings(text("cmd.category"), text("cmd.previewtitle"), text("cmd.PrintNumSQL"),
                          flag("cmd.bShow"));
    else if (is("asShowOrDesignReport")) {
        TShowArgs a;
        a.TemplateId = number("cmd.templetid");
        a.Title = text("cmd.previewtitle");
        a.Direct = flag("cmd.is_direct");
        a.Design = flag("cmd.is_design");
        a.SetPrinter = flag("cmd.is_setprinter");
        a.PrinterName = text("cmd.setprintername");
        a.ExportFile = text("cmd.ExportFileName");
        a.PrintNumSQL = text("cmd.PrintNumSQL");
        // A local is enough here, because the reason is read as soon as ShowReport returns.
        a.Refusal = &refusal;
        answer(ShowReport(a));
    } else if (is("asDesignReport"))
        DesignCategoryReport(text("cmd.category"), number("cmd.templetid"));
    else if (is("asPrintData"))
        answer(PrintSingleTable(text("cmd.TemplatCateg"), text("cmd.printtitle"), text("cmd.PrintNumSQL"),
                                flag("cmd.bShow"), text("cmd.MasterIndexFieldNames"), table("cmd.dsOrder"),
                                QString(), refusal));
    else if (is("asPrintMSData"))
        answer(PrepareMasterDetail(text("cmd.TemplatCateg"), text("cmd.printtitle"), QString(),
                                   table("cmd.dsOrder"), table("cmd.dsLine"),
                                   text("cmd.MasterIndexFieldNames"), text("cmd.SlaveIndexFieldNames"),
                                   flag("cmd.bShow"), text("cmd.PrintNumSQL"), refusal));
    else if (is("asPrintMSPDFData"))
        answer(PrepareMasterDetail(text("cmd.TemplatCateg"), text("cmd.printtitle"),
                                   text("cmd.ExportFileName"), table("cmd.dsOrder"), table("cmd.dsLine"),
                                   text("cmd.MasterIndexFieldNames"), text("cmd.SlaveIndexFieldNames"), false,
                                   QString(), refusal));
    else if (is("asPrintPDFData"))
        answer(PrintSingleTable(text("cmd.TemplatCateg"), text("cmd.printtitle"), QString(), false,
                                text("cmd.MasterIndexFieldNames"), table("cmd.dsOrder"),
                                text("cmd.ExportFileName"), refusal));
}

// ---- printers and detail fields ----

void TReportService::SetPrinters(TQMsgPack &request, TQMsgPack &)
{
    const int index = request.AsInteger(QStringLiteral("PrinterIndex"));
    // -1 drops the chosen printer, so ShowReport falls back to the default one.
    if (index == -1) {
        m_currentPrinter.clear();
        return;
    }
    // The index counts in the list as it is now, not in the one GetPrinters kept.
    const QStringList names = m_ui->Printers();
    // An index outside the list keeps the current printer.
    if (index >= 0 && index < names.size())
        m_currentPrinter = names.at(index);
}

// The response is given the address of m_printers, which is why the list is a member and not a
// local. The next call overwrites it.
void TReportService::GetPrinters(TQMsgPack &, TQMsgPack &response)
{
    m_printers = m_ui->Printers();
    response.SetResult(true);
    response.SetObject(QStringLiteral("__result.Printers"), &m_printers);
}

// Removes the rows but keeps the table open with its columns, so AddSlaveFields can go on adding.
void TReportService::InitSlaveFields()
{
    if (m_slaveFields->Active())
        m_slaveFields->EmptyDataSet();
}

// Adds one detail field per call. The type is stored as given; a bad one comes to light in
// DefineReportFields, when the next master-detail print starts.
void TReportService::AddSlaveFields(TQMsgPack &request)
{
    if (!m_slaveFields->Active())
        return;
    m_slaveFields->Append();
    // The caption is translated here, before it becomes an alias; the field name is not.
    m_slaveFields->FieldByName(QStringLiteral("displayname"))
        ->SetAsString(GetLangText(request.AsString(QStringLiteral("cmd.displayname"))));
    m_slaveFields->FieldByName(QStringLiteral("fieldname"))
        ->SetAsString(request.AsString(QStringLiteral("cmd.fieldname")).trimmed());
    m_slaveFields->FieldByName(QStringLiteral("fieldtype"))
        ->SetAsString(request.AsString(QStringLiteral("cmd.fieldType")));
    m_slaveFields->FieldByName(QStringLiteral("fieldsize"))
        ->SetAsInteger(request.AsInteger(QStringLiteral("cmd.fieldsize")));
    m_slaveFields->Post();
}

// Opens the designer on a category's tables. They have their fields and aliases but no rows, which
// is enough to offer the names.
void TReportService::DesignCategoryReport(const QString &category, int templateId)
{
    TQMemTable row;
    if (!readCategory(category, QStringLiteral("id,name,order_id,tablenum "), row))
        return;
    const int tableCount = CurrentIntOf(row, "tablenum");
    if (tableCount < 1) {
        m_ui->Message(GetLangText(S("表单数量必须大于0")));
        return;
    }
    const int formId = CurrentIntOf(row, "order_id");
    // The sources keep the tables' addresses, so each table is allocated on its own and does not
    // move when the vector grows. The guard below is declared later and therefore clears the
    // sources before the tables go.
    std::vector<std::unique_ptr<TQMemTable>> tables;
    const auto cleanup = qScopeGuard([this] { ClearDataSources(); });
    // Counts up from 0 because index 0 empties the list: a tablenum of 3 gives indexes 0, 1 and 2.
    for (int i = 0; i < tableCount; ++i) {
        tables.push_back(std::make_unique<TQMemTable>());
        QStringList aliases;
        QString error;
        if (!InitDBSource(*tables.back(), formId, aliases, i, nullptr, error)) {
            // A table without fields would shift the positions of the rest.
            m_ui->Message(
                error.isEmpty()
                    ? S("报表单据[%1]第%2个表没有字段定义").arg(CurrentTextOf(row, "name")).arg(i + 1)
                    : error);
            return;
        }
        AddDBSource(*tables.back(), formId, aliases, i);
    }
    TShowArgs a;
    a.TemplateId = templateId;
    a.Design = true;
    ShowReport(a);
}

// Null when no service exists, so callers have to check.
TReportService *TReportService::Current()
{
    return currentService();
}

// Works only after ShowReport has opened a design, which sets the condition used here; otherwise
// it returns false and leaves msg unchanged.
bool TReportService::SaveDesign(const TReportTemplate &report, QString &msg)
{
    if (!m_designing || m_designCondition.isEmpty())
        return false;
    QBuffer stream;
    // Packs the template into the stored form that ShowReport later unpacks.
    stream.setData(PackReportTemplate(report));
    stream.open(QIODevice::ReadOnly);
    return ReportSourceSaveDesign(&stream, m_designCondition, msg);
}

#include "reports/ReportService.h"

#include "core/api/ApiRegistry.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"

#include <QPointer>
#include <QPrinterInfo>

namespace
{
QPointer<TReportService> &currentService()
{
    static QPointer<TReportService> p;
    return p;
}

// The operations of the report engine, which this release does not have.
bool isReportOperation(const QString &api)
{
    static const char *const names[] = {"asInitDBSource",       "asAddDBSource",    "asSelPrintTempet",
                                        "asShowOrDesignReport", "asDesignReport",   "asPrintData",
                                        "asPrintMSData",        "asPrintMSPDFData", "asPrintPDFData"};
    for (const char *n : names)
        if (api.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

TReportService::TReportService(QObject *parent)
    : QObject(parent), m_slaveFields(std::make_unique<TQMemTable>())
{
    m_slaveFields->AddField(QStringLiteral("fieldname"), ftString, 64);
    m_slaveFields->AddField(QStringLiteral("displayname"), ftWideString, 128);
    m_slaveFields->AddField(QStringLiteral("fieldtype"), ftString, 32);
    m_slaveFields->AddField(QStringLiteral("fieldsize"), ftInteger);
    m_slaveFields->Open();

    // The registry keeps the first handler for the life of the process, so
    // it serves whichever service exists when it is called (none: no answer).
    currentService() = this;
    RegisterApi(QStringLiteral("asPrintAPI"), [](TQMsgPack &rq, TQMsgPack &rs) {
        if (TReportService *s = currentService())
            s->DoPrintAPI(rq, rs);
    });
}

TReportService::~TReportService()
{
    if (currentService() == this)
        currentService() = nullptr;
}

QString TReportService::NotBuiltText()
{
    return QStringLiteral("打印功能尚未完成，操作被取消");
}

void TReportService::DoPrintAPI(TQMsgPack &request, TQMsgPack &response)
{
    const QString api = request.AsString(QStringLiteral("cmd.apiname")).trimmed();
    auto is = [&api](const char *name) { return api.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("asSetPrinters"))
        SetPrinters(request, response);
    else if (is("asGetPrinters"))
        GetPrinters(request, response);
    else if (is("asInitSlaveFields"))
        InitSlaveFields(request, response);
    else if (is("asAddSlaveFields"))
        AddSlaveFields(request, response);
    else if (isReportOperation(api))
        // No report engine in this release: the caller learns that nothing
        // was printed instead of taking the silence for success.
        response.SetResult(false, NotBuiltText());
}

void TReportService::SetPrinters(TQMsgPack &request, TQMsgPack &)
{
    const int index = request.AsInteger(QStringLiteral("PrinterIndex"));
    if (index == -1) {
        m_currentPrinter.clear();
        return;
    }
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // An index outside the list keeps the current printer.
    if (index >= 0 && index < names.size())
        m_currentPrinter = names.at(index);
}

void TReportService::GetPrinters(TQMsgPack &, TQMsgPack &response)
{
    m_printers = QPrinterInfo::availablePrinterNames();
    response.SetResult(true);
    response.SetObject(QStringLiteral("__result.Printers"), &m_printers);
}

void TReportService::InitSlaveFields(TQMsgPack &, TQMsgPack &)
{
    if (m_slaveFields->Active())
        m_slaveFields->EmptyDataSet();
}

void TReportService::AddSlaveFields(TQMsgPack &request, TQMsgPack &)
{
    if (!m_slaveFields->Active())
        return;
    m_slaveFields->Append();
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

/*
 * Turns plain calls into request documents for the report service and reads its answers. Each
 * routine starts from request, which names the operation, adds that operation's keys and hands the
 * document to CallPrintAPI, either itself or through send or sendReport. Nothing is remembered
 * here between calls: the printer choice and the detail-field definitions live with the service,
 * so the order of calls matters to it.
 */
#include "core/client/PrintClient.h"

#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"

namespace
{
QString key(const char *k)
{
    return QString::fromLatin1(k);
}

// A request naming the operation.
TQMsgPack request(const char *apiName)
{
    TQMsgPack rq;
    rq.SetString(key("cmd.apiname"), QString::fromLatin1(apiName));
    return rq;
}

void send(TQMsgPack &rq)
{
    // The answer is dropped, so callers of these operations are not told about a refusal.
    TQMsgPack rs;
    CallPrintAPI(rq, rs);
}

// An empty answer means the service did the work; only an explicit False
// is a refusal.
bool sendReport(TQMsgPack &rq, QString *refusal)
{
    TQMsgPack rs;
    CallPrintAPI(rq, rs);
    // Exists is asked first because ResultOk is also False when the result is missing. An
    // unregistered service therefore counts as success here.
    if (!rs.Exists(key("__result.result")) || rs.ResultOk())
        return true;
    // The caller's string is written only on a refusal; after a success it still holds its earlier
    // text.
    if (refusal)
        *refusal = rs.ResultMsg();
    return false;
}
} // namespace

void CallPrintAPI(TQMsgPack &request, TQMsgPack &response)
{
    CallApi(QStringLiteral("asPrintAPI"), request, response);
}

void PrintApiSetPrinters(int printerIndex)
{
    TQMsgPack rq = request("asSetPrinters");
    // This key has no "cmd." prefix, unlike the keys of the other operations. The index goes out
    // unchecked, -1 included.
    rq.SetInteger(key("PrinterIndex"), printerIndex);
    send(rq);
}

const QStringList *PrintApiGetPrinters()
{
    TQMsgPack rq = request("asGetPrinters"), rs;
    CallPrintAPI(rq, rs);
    // Unlike in sendReport, an empty answer is a failure here, since there is no list to hand out.
    if (!rs.ResultOk())
        return nullptr;
    // The pointer stays usable after rs is destroyed on return because the service, not the
    // answer, owns the list.
    return rs.AsObject<const QStringList>(key("__result.Printers"));
}

void PrintApiInitSlaveFields()
{
    TQMsgPack rq = request("asInitSlaveFields");
    send(rq);
}

// Definitions add up over calls. Without PrintApiInitSlaveFields before the first one, the fields
// of an earlier report stay in the list.
void PrintApiAddSlaveField(const QString &displayName, const QString &fieldName, const QString &fieldType,
                           int fieldSize)
{
    TQMsgPack rq = request("asAddSlaveFields");
    rq.SetString(key("cmd.displayname"), displayName);
    rq.SetString(key("cmd.fieldname"), fieldName);
    rq.SetString(key("cmd.fieldType"), fieldType);
    rq.SetInteger(key("cmd.fieldsize"), fieldSize);
    send(rq);
}

bool PrintApiDesignReport(const QString &category, int templetId, QString *refusal)
{
    TQMsgPack rq = request("asDesignReport");
    rq.SetString(key("cmd.category"), category);
    rq.SetInteger(key("cmd.templetid"), templetId);
    return sendReport(rq, refusal);
}

bool PrintApiShowOrDesignReport(int templetId, const QString &previewTitle, bool isDirect, bool isDesign,
                                bool isSetPrinter, const QString &setPrinterName, const QString &printNumSQL,
                                QString *refusal)
{
    TQMsgPack rq = request("asShowOrDesignReport");
    rq.SetInteger(key("cmd.templetid"), templetId);
    rq.SetString(key("cmd.previewtitle"), previewTitle);
    rq.SetBoolean(key("cmd.is_direct"), isDirect);
    rq.SetBoolean(key("cmd.is_design"), isDesign);
    rq.SetBoolean(key("cmd.is_setprinter"), isSetPrinter);
    rq.SetString(key("cmd.setprintername"), setPrinterName);
    rq.SetString(key("cmd.PrintNumSQL"), printNumSQL);
    return sendReport(rq, refusal);
}

bool PrintApiPrintMasterDetail(const QString &category, const QString &title, const TQMemTable *master,
                               const TQMemTable *detail, const QString &slaveIndexFieldNames,
                               const QString &masterIndexFieldNames, bool show, const QString &printNumSQL,
                               QString *refusal)
{
    TQMsgPack rq = request("asPrintMSData");
    rq.SetString(key("cmd.TemplatCateg"), category);
    rq.SetString(key("cmd.printtitle"), title);
    rq.SetObject(key("cmd.dsOrder"), master);
    rq.SetObject(key("cmd.dsLine"), detail);
    // The parameters come slave first, but the keys are set master first. Both are plain strings,
    // so swapping them would still compile.
    rq.SetString(key("cmd.MasterIndexFieldNames"), masterIndexFieldNames);
    rq.SetString(key("cmd.SlaveIndexFieldNames"), slaveIndexFieldNames);
    rq.SetBoolean(key("cmd.bShow"), show);
    rq.SetString(key("cmd.PrintNumSQL"), printNumSQL);
    return sendReport(rq, refusal);
}

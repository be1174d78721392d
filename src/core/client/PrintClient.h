#pragma once
#include <QString>
#include <QStringList>

class TQMsgPack;
class TQMemTable;

// The client routines of the report service's named API "asPrintAPI": each
// builds its own request with "cmd.apiname" and the operation's keys, calls
// the service and frees both documents. The service shows its own messages;
// with no service registered nothing happens. The report routines answer
// False only when the service refused the operation (its "__result.result"
// False), giving the service's text through refusal for the caller to show.
// Tables travel as handles; they stay the caller's and must outlive the call.

// Calls "asPrintAPI" (an unregistered name does nothing).
void CallPrintAPI(TQMsgPack &request, TQMsgPack &response);

// Makes entry index of the system's printer list current (-1: the default).
void PrintApiSetPrinters(int printerIndex);
// The service's list of printer names (owned by the service), or nullptr
// when its answer holds no "__result.result" or False.
const QStringList *PrintApiGetPrinters();
// Empties the service's detail-field definitions.
void PrintApiInitSlaveFields();
// Adds one detail-field definition.
void PrintApiAddSlaveField(const QString &displayName, const QString &fieldName, const QString &fieldType,
                           int fieldSize);
// Opens the report designer for a template of a category.
bool PrintApiDesignReport(const QString &category, int templetId, QString *refusal = nullptr);
// Previews, prints or designs a template.
bool PrintApiShowOrDesignReport(int templetId, const QString &previewTitle, bool isDirect, bool isDesign,
                                bool isSetPrinter, const QString &setPrinterName, const QString &printNumSQL,
                                QString *refusal = nullptr);
// Prints master and detail tables with the category's template. Call
// PrintApiInitSlaveFields and PrintApiAddSlaveField for each detail column first.
bool PrintApiPrintMasterDetail(const QString &category, const QString &title, const TQMemTable *master,
                               const TQMemTable *detail, const QString &slaveIndexFieldNames,
                               const QString &masterIndexFieldNames, bool show, const QString &printNumSQL,
                               QString *refusal = nullptr);

#pragma once
#include "core/api/QMsgPack.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TQMemTable;

// The report service: created second at start-up (after the data centre,
// before the main window) and destroyed after the main window. Everything
// reaches it through the named API "asPrintAPI", the operation chosen by
// "cmd.apiname".
class TReportService : public QObject
{
    Q_OBJECT
public:
    explicit TReportService(QObject *parent = nullptr);
    ~TReportService() override;

    // The handler of "asPrintAPI". The printer and detail-field operations
    // are served; the report operations (preview, print, export, design,
    // data sources) answer result False with NotBuiltText(); any other name
    // leaves the response empty.
    void DoPrintAPI(TQMsgPack &request, TQMsgPack &response);
    static QString NotBuiltText();

    // The printer the next print goes to; empty: the system's default.
    QString CurrentPrinterName() const { return m_currentPrinter; }
    // Detail-field definitions (fieldname, displayname, fieldtype, fieldsize)
    // of the next master-detail print.
    TQMemTable *SlaveFields() const { return m_slaveFields.get(); }
    // The list answered by "asGetPrinters" (owned here).
    const QStringList &Printers() const { return m_printers; }

private:
    void SetPrinters(TQMsgPack &request, TQMsgPack &response);
    void GetPrinters(TQMsgPack &request, TQMsgPack &response);
    void InitSlaveFields(TQMsgPack &request, TQMsgPack &response);
    void AddSlaveFields(TQMsgPack &request, TQMsgPack &response);

    std::unique_ptr<TQMemTable> m_slaveFields;
    QStringList m_printers;
    QString m_currentPrinter;
};

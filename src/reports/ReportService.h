#pragma once
#include "core/api/QMsgPack.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TGridCellData;
class TQMemTable;
class TReportUi;
class TMemTableReportSource;
struct TReportData;
struct TReportTemplate;

// The report service: created second at start-up (after the data centre,
// before the main window) and destroyed after the main window. Everything
// reaches it through the named API "asPrintAPI", the operation chosen by
// "cmd.apiname": data sources of a category's report form, the choice of
// the category's template, preview, print, export, the template chooser and
// the designer. What it shows goes through its TReportUi.
class TReportService : public QObject
{
    Q_OBJECT
public:
    explicit TReportService(QObject *parent = nullptr);
    ~TReportService() override;

    // The handler of "asPrintAPI"; a name that matches no operation leaves
    // the response empty.
    void DoPrintAPI(TQMsgPack &request, TQMsgPack &response);

    // Replaces the windows and devices (tests put a recorder here).
    void SetUi(std::unique_ptr<TReportUi> ui);
    TReportUi &Ui() const { return *m_ui; }

    // Stores a template edited in the designer into the row it was opened
    // on (nothing when no template was opened for design).
    bool SaveDesign(const TReportTemplate &report, QString &msg);
    // The running service (nullptr before start-up and after the end).
    static TReportService *Current();
    // What a print of the registered data sources reads: sources,
    // variables and functions (the designer's preview and field tree).
    void DesignData(TReportData &data) const { FillReportData(data); }

    // The printer the next print goes to; empty: the system's default.
    QString CurrentPrinterName() const { return m_currentPrinter; }
    // Detail-field definitions (fieldname, displayname, fieldtype, fieldsize)
    // of the next master-detail print.
    TQMemTable *SlaveFields() const { return m_slaveFields.get(); }
    // The list answered by "asGetPrinters" (owned here).
    const QStringList &Printers() const { return m_printers; }
    // The template last loaded and the one a save from the designer writes.
    int CurrentTemplateId() const { return m_currentTemplateId; }
    QString DesignCondition() const { return m_designCondition; }
    // The data sources registered for the print under way, by position.
    int DataSourceCount() const { return int(m_sources.size()); }
    QString DataSourceName(int index) const;
    QStringList DataSourceAliases(int index) const;

    // The cell store every grid object of a report prints (empty at start).
    TGridCellData &GridCellData() const { return *m_gridCells; }

    // "未找到【%s】报表模板，请检查打印报表"
    static QString NoTemplateText(const QString &category);

private:
    struct TShowArgs;
    void SetPrinters(TQMsgPack &request, TQMsgPack &response);
    void GetPrinters(TQMsgPack &request, TQMsgPack &response);
    void InitSlaveFields();
    void AddSlaveFields(TQMsgPack &request);

    bool DefineReportFields(TQMemTable &table, int formId, QStringList &aliases, int tableIndex,
                            TQMemTable *extraFields, QString &error);
    bool InitDBSource(TQMemTable &table, int formId, QStringList &aliases, int tableIndex,
                      TQMemTable *extraFields, QString &error);
    void AddDBSource(TQMemTable &table, int formId, const QStringList &aliases, int tableIndex);
    QString GetDataSourceAlias(int formId, int index) const;
    void ClearDataSources();

    bool PrepareMasterDetail(const QString &category, const QString &title, const QString &exportFile,
                             TQMemTable *master, TQMemTable *detail, const QString &masterIndex,
                             const QString &detailIndex, bool show, const QString &printNumSQL,
                             QString &refusal);
    bool PrintSingleTable(const QString &category, const QString &title, const QString &printNumSQL,
                          bool show, const QString &masterIndex, TQMemTable *source,
                          const QString &exportFile, QString &refusal);
    void PrintWithSettings(const QString &category, const QString &title, const QString &printNumSQL,
                           bool show);
    QString GetCategoryName(const QString &category) const;
    int FindDefaultTemplate(const QString &category, bool onlyDefault) const;
    bool ExportWithDefaultTemplate(const QString &category, const QString &title, const QString &exportFile,
                                   QString &refusal);
    bool ShowReport(const TShowArgs &args);
    void DesignCategoryReport(const QString &category, int templateId);
    bool UpdatePrintNum();
    bool RunPrintNumSQL(const QStringList &lines);
    void FillReportData(TReportData &data) const;

    std::unique_ptr<TReportUi> m_ui;
    std::unique_ptr<TQMemTable> m_slaveFields;
    std::unique_ptr<TGridCellData> m_gridCells;
    std::vector<std::unique_ptr<TMemTableReportSource>> m_sources;
    QStringList m_printers;
    QString m_currentPrinter;
    QString m_printNumSQL;
    int m_currentTemplateId = 0;
    bool m_designing = false;
    QString m_designCondition;
};

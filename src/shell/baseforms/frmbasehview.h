#pragma once
// Base of the statistics and record-query views: one result table computed
// by a query (ExecuteQuery, on the task runner behind the loading window
// unless "aschkdebug" is on or RunInUiThread is set), shown in a grid with
// totals in the footer, exported and printed by the derived views.
#include "shell/baseforms/GridFormBase.h"

#include <QHash>

#include <memory>

class TBaseDBTreeFun;
class TViewTask;
class TXLShelper;

class Tfrmbasehview : public TGridFormBase
{
    Q_OBJECT
public:
    explicit Tfrmbasehview(QWidget *parent = nullptr);
    ~Tfrmbasehview() override;

    QHash<QString, int> Names;
    bool EditOnType = false;
    std::unique_ptr<TQMemTable> ResultData; // filled by ExecuteQuery
    bool RunInUiThread = false;
    bool DebugMode = false; // "aschkdebug" at creation
    std::unique_ptr<TViewTask> Task;
    qint64 RememberedId = 0;
    std::unique_ptr<TBaseDBTreeFun> TreeHelper;
    std::unique_ptr<TXLShelper> Workbook;

    // Prepare, query, bind; a second call while the query runs does nothing.
    void Refresh();
    // For AfterQuery: ResultData into MainData, back to the remembered row.
    void BindData();
    // For ExecuteQuery: a text (a failed query's error) for the text window;
    // nothing in debug mode.
    void ReportProgress(const QString &text);
    bool StopRequested() const;

protected:
    virtual void FooterCellParams(int column, QString &text) {}
    virtual void GetCellText(TCellParams &params) {}
    virtual void ColExit() {}
    virtual void GridKeyPress(QObject *sender, const QString &text) {}
    virtual void GridMouseWheel(int delta) {}
    virtual void GridMouseDown(Qt::KeyboardModifiers shift, int x, int y) {}
    virtual void DataAfterOpen() {}
    virtual void InitView() {}
    virtual void DoExport() {}
    virtual void DoImport() {}
    virtual void DoNew() {}
    virtual void DoEdit() {}
    virtual void DoDelete() {}
    virtual void DoCopy() {}
    virtual void DoPrint() {}
    virtual void DoSelectPrint() {}
    virtual void RowChanged() {}
    virtual void OpenCurrent() {}
    virtual void DeferredUpdate() {}
    virtual void RefreshView(int code, int param) {}
    virtual void BeforeQuery() {}
    virtual void AfterQuery() {}
    virtual void ExecuteQuery() {}

    void FormCreate() override;
    void WMViewCommand(int code, int param) override;
    void OnGridDoubleClick() override;
    void OnGridSelectionChanged() override { RowChanged(); }
    void OnCellParams(TCellParams &params) override { GetCellText(params); }
    void GetFooterParams(int column, QString &text) override { FooterCellParams(column, text); }
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void RegisterActions();
};

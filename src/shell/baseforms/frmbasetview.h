#pragma once
// Base of the tool views that run one longer piece of work on request
// (teaching plan, timetable views, report catalogue, SQL tool): a tool bar
// and the three-step task RunTask (BeforeTask and AfterTask on the GUI
// thread, TaskBody on the task runner behind the loading window, or all
// inline with "aschkdebug").
#include "shell/baseforms/BaseForm.h"

#include <QStringList>

#include <memory>

class QToolBar;
class QVBoxLayout;
class TBaseToolsBar;
class TQMemTable;
class TBaseDBGridEh;
class TBaseDBTreeFun;
class TRemoteApi;
class TXLShelper;
class TViewTask;

class Tfrmbasetview : public TBaseForm
{
    Q_OBJECT
public:
    explicit Tfrmbasetview(QWidget *parent = nullptr);
    ~Tfrmbasetview() override;

    QWidget *pnlOPTools;
    QToolBar *tlbMain;
    QWidget *pnlclient; // the derived view's controls go here
    QVBoxLayout *ClientLayout;

    std::unique_ptr<TViewTask> Task;
    bool Closing = false;
    std::unique_ptr<TBaseToolsBar> ToolBar;
    std::unique_ptr<TRemoteApi> DataApi;
    // Not bound: the derived view gives them its grids and tree; popup
    // items run the action of their name.
    std::unique_ptr<TBaseDBGridEh> MainGridHelper;
    std::unique_ptr<TBaseDBGridEh> DetailGridHelper;
    std::unique_ptr<TBaseDBTreeFun> TreeHelper;
    std::unique_ptr<TXLShelper> Workbook;

    void RunTask();
    // Tool buttons: image numbers count from 1 in the shared tool images.
    void AddToolButton(const QString &caption, const QString &actionName, bool separatorAfter = false,
                       const QString &hint = QString(), int imageIndex = 0);
    void AddDropDownButton(const QString &caption, const QString &actionName, bool separatorAfter,
                           const QString &hint, int imageIndex, const QStringList &captions,
                           const QStringList &actionNames);

    static void LocateId(TQMemTable *data, qint64 id);
    static bool GetCheckedIds(TQMemTable *data, QString &idWhere, QString &keyWhere, const QString &keyField);

    // For TaskBody: texts for the loading window (1), the text window (12)
    // and a message box (10).
    void PostStatus(const QString &text);
    void PostTextWindow(const QString &text);
    void PostMessageBox(const QString &text);
    // The stop flag the work looks at between its steps.
    bool StopRequested() const;

protected:
    virtual void InitView() {}
    virtual void RefreshView(int code, int param) {}
    virtual void DataChanged() {}
    virtual void InitToolBar() {}
    virtual void AfterTask() {}
    virtual void TaskBody() {}
    virtual void BeforeTask() {}

    void FormCreate() override;
    void WMViewCommand(int code, int param) override;

private:
    void CloseAction();
};

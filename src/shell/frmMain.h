#pragma once
#include "core/api/QMsgPack.h"
#include "core/task/QwThread.h"
#include "core/xls/XLWorkbook.h"
#include "engine/ui/TaskDialog.h"
#include "shell/mainwindow/frmbasemview.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class TQMemTable;
class TQPages;

// The one main window of the program, created third at start-up (after the
// data centre and the report service). It registers the shell's named
// handlers, hosts the pages, keeps caption and status bar in step with the
// open project, runs the one-key import and answers a later start's request
// to come to the front.
class TfrmMain : public Tfrmbasemview
{
    Q_OBJECT
public:
    // The caption until a project is opened; a later start looks for it.
    static QString InitialCaption() { return QStringLiteral("Lumetra排课"); }
    static QString VersionText() { return QStringLiteral("V 1.4"); }
    // The pixels per inch that sizes in code are designed for.
    static constexpr int DesignTimePPI = 96;
    // Modal result of the import dialog when the import failed.
    static constexpr int ImportAbort = 3;

    // (uiId, Index): Index 1 opens the view as a page, 2 modally, 3 runs a
    // menu command.
    using TGlimsUIDispatcher = std::function<void(int uiId, int index)>;
    static void SetGlimsUIDispatcher(TGlimsUIDispatcher dispatcher);
    static void SetExceptLocalMenuFilter(std::function<QString()> filter);
    // Plugs the view registry in: pages and modal views by id, commands
    // through `commands`, and the local menu's exclusion filter.
    static void InstallViewRegistry(std::function<void(int uiId)> commands);

    // What the one-key import and the status panels call on; the defaults
    // are the real workbook reader, plan import, class-hours check and
    // school settings dialog.
    struct TImportHooks {
        std::function<bool()> ShowSchoolSettings;
        // The workbook to import (GUI thread); empty when cancelled.
        std::function<QString()> ChooseWorkbook;
        // Reads it on the worker, watched for progress and cancel; false
        // with `msg` when it was refused.
        std::function<bool(const QString &fileName, TQMemTable &data, int &kind, QString &msg,
                           const TXLReadWatch &watch)>
            ReadWorkbook;
        // Runs on the worker; answers an error text, empty on success.
        std::function<QString(TfrmMain &main, TQMemTable &data, int kind, TQwthread *task)> Import;
        std::function<bool(TfrmMain &main)> CheckClassHours;
    };
    TImportHooks ImportHooks;
    // F4, the lock panel and the tray's 注销 (LogOff of the session when unset).
    std::function<void()> OnLogOff;

    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The named handlers.
    void DoGlimsUI(TQMsgPack &request, TQMsgPack &response);
    void GetExceptLocalMenuCodeSQL(TQMsgPack &request, TQMsgPack &response);
    void GetDesignTimePPI(TQMsgPack &request, TQMsgPack &response);

    TQPages *Pages() const { return FPages; }
    QLabel *StatusPanel(int index) const;
    QSystemTrayIcon *TrayIcon() const { return trycnMain; }

    void AfterProjectOpened();
    void UpdateCaption(const QString &path);
    void UpdateProjectPanel();
    void UpdateLayoutPanel();
    void EnableProjectCommands(bool enabled);
    void OpenNavigationPage();
    void NotifyViews(int message, int code, bool includeActive);
    QWidget *ActiveView() const;

    // The one-key import; answers the progress dialog's modal result (-1
    // when no import ran).
    int RunOneKeyImport();
    TfrmTaskDialog *TaskDialog() const { return FTaskDialog; }
    TQwthread *ImportTask() const;
    bool ClassHoursChecked() const { return FClassHoursChecked; }

    // Restores a minimised or hidden window, centres it on its screen and
    // brings it to the front.
    void RestoreFromTray();
    // The tray's 退出: asks before closing.
    void mniCloseClick();
    bool ExitConfirmRequested = false;

    // Sends the restore request synchronously to every top-level window
    // whose caption is exactly InitialCaption(); answers how many got it.
    static int SendRestoreToMainWindows();

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildStatusPanels();
    void StatusPanelClick(int index);
    void ImportTaskExecute();
    void ImportTaskMessage(int code, const QVariant &data);
    void ImportTaskFinish();
    void WMTaskNotify(int code, const QString &text);
    void WMPageCommand(int code);
    void LogOff();
    void RebuildRecentMenu();

    TQPages *FPages = nullptr;
    QList<QLabel *> FPanels;
    QSystemTrayIcon *trycnMain = nullptr;
    QMenu *pmUser = nullptr;
    std::unique_ptr<TQMemTable> dsImportData;
    int FImportKind = 0;
    QPointer<TfrmTaskDialog> FTaskDialog;
    class TImportTask;
    std::unique_ptr<TImportTask> FImportTask;
    QString FImportFile;
    QString FImportError;
    QString FReadError; // the workbook was refused
    bool FClassHoursChecked = false;
};

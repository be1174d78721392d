#pragma once
#include "core/api/QMsgPack.h"
#include "shell/mainwindow/frmbasemview.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class TQPages;

// The status bar's panels, left to right (StatusPanel's index).
namespace MainPanel
{
inline constexpr int Project = 0; // 课表位置: a click opens the project's folder
inline constexpr int School = 1;  // 学校信息: a click opens the school settings
inline constexpr int Layout = 2;  // 排位: the days and periods; a click as School
inline constexpr int Lock = 3;    // 锁屏(F4)
} // namespace MainPanel

// The one main window of the program, created third at start-up (after the
// data centre and the report service). It registers the shell's named
// handlers, hosts the pages, keeps caption and status bar in step with the
// open project and answers a later start's request to come to the front.
class TfrmMain : public Tfrmbasemview
{
    Q_OBJECT
public:
    // The caption until a project is opened; a later start looks for it.
    static QString InitialCaption() { return QStringLiteral("Lumetra排课"); }
    static QString VersionText() { return QStringLiteral("V 1.4"); }
    // The pixels per inch that sizes in code are designed for.
    static constexpr int DesignTimePPI = 96;

    // (uiId, Index): Index 1 opens the view as a page, 2 modally, 3 runs a
    // menu command.
    using TGlimsUIDispatcher = std::function<void(int uiId, int index)>;
    static void SetGlimsUIDispatcher(TGlimsUIDispatcher dispatcher);
    static void SetExceptLocalMenuFilter(std::function<QString()> filter);
    // Plugs the view registry in: pages and modal views by id, commands
    // through `commands`, and the local menu's exclusion filter.
    static void InstallViewRegistry(std::function<void(int uiId)> commands);

    // The school settings dialog the status panels open (the real one when
    // unset); true when it closed with OK.
    std::function<bool()> ShowSchoolSettingsHook;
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

    // Shows the window where the user left it, else filling the screen.
    void ShowAtStart();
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
    void WMPageCommand(int code);
    void LogOff();
    void RebuildRecentMenu();

    TQPages *FPages = nullptr;
    QList<QLabel *> FPanels;
    QSystemTrayIcon *trycnMain = nullptr;
    QMenu *pmUser = nullptr;
};

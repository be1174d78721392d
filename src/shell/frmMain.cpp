/*
 * Runs the main window and keeps its caption, menus, status bar and pages in step with the open
 * project. Outside code reaches it by three routes: named API handlers, session callbacks that
 * look the window up through one shared pointer, and posted messages sorted out in event(). A
 * successful login or project switch ends in AfterProjectOpened, which loads the settings first
 * and then rebuilds everything that reads them. The dispatcher and the menu filter are
 * process-wide and consulted at call time, so they can be installed before or after the window
 * exists.
 */
#include "shell/frmMain.h"

#include "core/api/ApiRegistry.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "engine/job/SchedulerQueries.h"
#include "shell/StartupProject.h"
#include "shell/images/ShellImages.h"
#include "shell/mainwindow/WindowPlacement.h"
#include "shell/menu/MenuApi.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/RecentFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace
{
// Created on first use and handed out by reference, so the setter and the handler work on one
// object whatever the start-up order, even with no window yet.
TfrmMain::TGlimsUIDispatcher &glimsDispatcher()
{
    static TfrmMain::TGlimsUIDispatcher d;
    return d;
}
std::function<QString()> &exceptFilter()
{
    static std::function<QString()> f;
    return f;
}
// The window the handlers answer for: the registry keeps the first
// registration for the life of the process, so it goes through this pointer
// and a window that is gone answers nothing.
QPointer<TfrmMain> &currentMain()
{
    static QPointer<TfrmMain> p;
    return p;
}
} // namespace

void TfrmMain::SetGlimsUIDispatcher(TGlimsUIDispatcher dispatcher)
{
    glimsDispatcher() = std::move(dispatcher);
}

void TfrmMain::SetExceptLocalMenuFilter(std::function<QString()> filter)
{
    exceptFilter() = std::move(filter);
}

void TfrmMain::InstallViewRegistry(std::function<void(int uiId)> commands)
{
    RegisterViews();
    // The closure owns the moved `commands` and lives in the static dispatcher until another one
    // replaces it. An empty `commands` is allowed: a command request then does nothing, while
    // pages and modal views still open.
    SetGlimsUIDispatcher([commands = std::move(commands)](int uiId, int index) {
        if (index == MenuShow::Page)
            OpenViewPage(uiId, 0, false, QString(), false);
        else if (index == MenuShow::Modal)
            ShowViewModal(uiId);
        else if (index == MenuShow::Command && commands)
            commands(uiId);
    });
    SetExceptLocalMenuFilter(&BuildExceptLocalMenuFilter);
}

TfrmMain::TfrmMain(QWidget *parent) : Tfrmbasemview(parent)
{
    setWindowTitle(InitialCaption());
    resize(1024, 700);
    menuBar()->setObjectName(QStringLiteral("mmMain"));
    // Set before any callback below is registered. If a second window is built, the pointer moves
    // to it and the handlers answer for the newer one.
    currentMain() = this;
    SetMainForm(this); // the target of page commands posted by views
    // A project switch ends in the same steps as the first login.
    SetAfterProjectOpened([] {
        if (TfrmMain *w = currentMain()) {
            w->UpdateCaption(CurrentProjectFile());
            w->AfterProjectOpened();
        }
    });
    // Menu command 100089 closes the window without asking.
    SetMainWindowCloser([] {
        if (TfrmMain *w = currentMain())
            w->close();
    });

    // The icon is created here but not shown; changeEvent shows it when the window goes to the
    // tray, and RestoreFromTray hides it again.
    trycnMain = new QSystemTrayIcon(this);
    trycnMain->setIcon(ShellGlyph(QStringLiteral("LOGO")));
    trycnMain->setToolTip(QStringLiteral("Quillon"));
    pmUser = new QMenu(this);
    pmUser->addAction(QStringLiteral("注销"), this, [this] { LogOff(); })
        ->setObjectName(QStringLiteral("MenuItem3"));
    pmUser->addAction(QStringLiteral("退出"), this, [this] { mniCloseClick(); })
        ->setObjectName(QStringLiteral("mniClose"));
    // setContextMenu takes no ownership, so the menu lives and dies with the window that is its
    // parent.
    trycnMain->setContextMenu(pmUser);
    connect(trycnMain, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });

    pnlOPTools->hide();
    // Must run before UpdateLayoutPanel or UpdateProjectPanel is called: both index FPanels with
    // at(), which needs the labels to be there.
    BuildStatusPanels();
    SetCurrentProjectFile(QString());

    // Turns a member function into a handler that holds only the member pointer, not the window.
    // The window is looked up at each call, and without one the response is left as it came.
    auto forward = [](void (TfrmMain::*method)(TQMsgPack &, TQMsgPack &)) {
        return [method](TQMsgPack &rq, TQMsgPack &rs) {
            if (TfrmMain *w = currentMain())
                (w->*method)(rq, rs);
        };
    };
    RegisterApi(QStringLiteral("asDoGlimsUI"), forward(&TfrmMain::DoGlimsUI));
    RegisterApi(QStringLiteral("asGetExceptLocalMenuCodeSQL"), forward(&TfrmMain::GetExceptLocalMenuCodeSQL));
    RegisterApi(QStringLiteral("asGetDesignTimePPI"), forward(&TfrmMain::GetDesignTimePPI));

    // The pages stay hidden and outside the grid layout until OpenNavigationPage places them.
    FPages = new TQPages(pnlmainmid);
    FPages->setObjectName(QStringLiteral("aPages"));
    FPages->hide();
    // When the pages report a change, whichever view is active at that moment is asked to reload.
    connect(FPages, &TQPages::changed, this,
            [this] { PostToView(QPointer<QObject>(ActiveView()), ViewCode::Reload); });
    SetViewPageHost(FPages);
}

TfrmMain::~TfrmMain()
{
    MenuApi().SaveLanguage();
    // Cleared only while it is still this window's own, so that destroying an old window does not
    // take the page host away from a newer one.
    if (ViewPageHost() == FPages)
        SetViewPageHost(nullptr);
    // A QPointer turns null by itself only in the QObject destructor, later than this body.
    // Clearing it here keeps the handlers from reaching a half-destroyed window.
    if (currentMain() == this) {
        currentMain() = nullptr;
        // Exit falls back to closing whatever main form is set next.
        SetMainWindowCloser(nullptr);
    }
}

// Hands a menu request on to the installed dispatcher and leaves the response unwritten. For
// example ui_id 1001 with Index 1 arrives as (1001, 1), while Index 0 or 4 is dropped, and so is
// everything when no dispatcher is set.
void TfrmMain::DoGlimsUI(TQMsgPack &request, TQMsgPack &)
{
    const int uiId = request.AsInteger(QStringLiteral("ui_id"));
    const int index = request.AsInteger(QStringLiteral("Index"));
    if (uiId == 100006) // the recent-files submenu: its items act themselves
        return;
    if (index < 1 || index > 3)
        return;
    if (const auto &d = glimsDispatcher())
        d(uiId, index);
}

void TfrmMain::GetExceptLocalMenuCodeSQL(TQMsgPack &, TQMsgPack &response)
{
    // Without a filter not even the result flag is written, which a caller can tell apart from a
    // filter that answered with an empty string. The filter runs afresh on every request.
    const auto &f = exceptFilter();
    if (!f)
        return;
    response.SetResult(true);
    response.SetString(QStringLiteral("__result.ExceptLocalMenuCodeSQL"), f());
}

void TfrmMain::GetDesignTimePPI(TQMsgPack &, TQMsgPack &response)
{
    response.SetResult(true);
    response.SetInteger(QStringLiteral("__result.DesignTimePPI"), DesignTimePPI);
}

// ---- status bar ----

void TfrmMain::BuildStatusPanels()
{
    // The order of the entries is the meaning of the index: entry i becomes FPanels[i] and must
    // agree with the MainPanel constants, as clicks and text updates go by that number.
    struct Def {
        int width;
        const char *text;
        Qt::Alignment align;
        const char *name;
    };
    // Widths of the 120-ppi design at 96 ppi.
    const Def defs[] = {{480, "", Qt::AlignLeft, "课表位置"},
                        {80, "学校信息", Qt::AlignCenter, "学校信息"},
                        {176, "", Qt::AlignCenter, "排位"},
                        {80, " 锁屏(F4)", Qt::AlignLeft, "锁屏"}};
    // The bound repeats the number of entries above; a new panel needs both changed, plus a
    // MainPanel constant.
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(QString::fromUtf8(defs[i].text), sbMain);
        l->setAlignment(defs[i].align | Qt::AlignVCenter);
        // Panel 0 takes what the others leave, so a narrow window still fits.
        if (i > 0)
            l->setMinimumWidth(defs[i].width);
        l->setAccessibleName(QString::fromUtf8(defs[i].name));
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so the window watches the label's mouse events and
        // eventFilter turns a release into a panel index.
        l->installEventFilter(this);
        FPanels << l;
        // The first label gets all the stretch. The others are permanent widgets, which sit at the
        // right and are not covered by temporary status messages.
        if (i == 0)
            sbMain->addWidget(l, 1);
        else
            sbMain->addPermanentWidget(l);
    }
}

QLabel *TfrmMain::StatusPanel(int index) const
{
    // Answers null outside the range, so -1 or 4 is harmless here, unlike the direct at() calls
    // elsewhere in this class.
    return index >= 0 && index < FPanels.size() ? FPanels.at(index) : nullptr;
}

void TfrmMain::StatusPanelClick(int index)
{
    switch (index) {
    case MainPanel::Project:
        OpenProjectFolder();
        break;
    case MainPanel::School:
    case MainPanel::Layout:
        // Both panels open the same settings. The hook replaces the real dialog when set, and the
        // layout text is worked out again only when the answer is true.
        if (ShowSchoolSettingsHook ? ShowSchoolSettingsHook() : ShowSchoolSettings())
            UpdateLayoutPanel();
        break;
    case MainPanel::Lock:
        LogOff();
        break;
    default:
        break;
    }
}

void TfrmMain::LogOff()
{
    // The member hides the session's function of the same name; without the leading :: the
    // fallback would call itself forever.
    if (OnLogOff)
        OnLogOff();
    else
        ::LogOff();
}

void TfrmMain::RebuildRecentMenu()
{
    // There is no such item until the main menu has been built, and then there is nothing to fill.
    QAction *item = MenuApi().FindMenuItem(100006);
    if (!item)
        return;
    QMenu *sub = item->menu();
    // The submenu is made once and hung on the item; later calls find it there and pass the same
    // menu to BuildRecentMenu.
    if (!sub) {
        sub = new QMenu(item->text(), qobject_cast<QWidget *>(item->parent()));
        item->setMenu(sub);
    }
    BuildRecentMenu(sub, false, [this](QAction *a) {
        if (IsRecentManagementItem(a)) {
            if (ShowRecentFiles())
                UpdateProjectPanel();
            return;
        }
        // An entry without a path, or whose file has since gone, is ignored, so the user is not
        // logged off for a project that cannot be opened.
        const QString path = RecentMenuPath(a);
        if (!path.isEmpty() && QFileInfo::exists(path))
            LogOffAndLogin(path);
    });
}

// The order counts. UpdateLayoutPanel reads the settings, so they load first; UpdateProjectPanel
// looks up menu items by code to fill the recent list and to enable commands, so the menu must be
// built before it.
void TfrmMain::AfterProjectOpened()
{
    // Start-up and every switch end here once the login succeeded: an empty
    // demo project gets its school before the settings and views load.
    FillDemoProjectAfterLogin();
    TSettings::Load();
    UpdateLayoutPanel();
    MenuApi().InitLanguage();
    BuildMainMenu(menuBar());
    UpdateProjectPanel();
    OpenNavigationPage();
}

void TfrmMain::UpdateCaption(const QString &path)
{
    // With project name X and an untranslated title this gives "Lumetra排课V 1.4 >> 课表文件 [X]"; with
    // an empty path it stops after the version.
    QString caption = GetLangText(InitialCaption()) + VersionText();
    if (!path.isEmpty())
        caption += QStringLiteral(" >> 课表文件 [%1]").arg(ProjectDisplayName(path));
    setWindowTitle(caption);
}

void TfrmMain::UpdateLayoutPanel()
{
    QString text = QStringLiteral("排位：");
    const QString week = TSettings::GetStr(QStringLiteral("asweektype"));
    // Only these two week types add a word; with another value the text goes straight on to the
    // grid size.
    if (week == QLatin1String("weekly"))
        text += QStringLiteral("星期，");
    if (week == QLatin1String("weekend"))
        text += QStringLiteral("大周，");
    // The settings give a first estimate that stays if no project is open or the queries fail.
    // Session counts of 1, 4, 4, 0 and 2 add up to 11 periods.
    int periods = 0;
    for (const char *key :
         {"asmorningsessioncountselfstudy", "asmorningsessioncount", "asafternoonsessioncount",
          "aseveningsessioncount", "aseveningsessioncountselfstudy"})
        periods += TSettings::GetInt(QString::fromLatin1(key));
    int days = TSettings::GetInt(QStringLiteral("asdaysperweekselfstudy"));
    // The grid the scheduler fills: the school's active weekdays of its week
    // type, and no more periods a day than the school has period rows for.
    TQMemTable periodRows, weekdayRows;
    QString msg;
    QString pw, pf, ww, wf;
    BuildPeriodQuery(pw, pf);
    BuildWeekdayQuery(ww, wf);
    // ProjectOpen is tested first, so no query runs without a project. Queries and result tables
    // pair up by position, so both lists must keep the same order.
    if (ProjectOpen() && RunSchedulerQueries(DataApi(),
                                             {{QStringLiteral("school.section.period"), pw, pf},
                                              {QStringLiteral("school.section.weekly"), ww, wf}},
                                             {&periodRows, &weekdayRows}, msg, false)) {
        // The days are replaced outright, the periods only capped: 11 periods by the settings with
        // 9 period rows and 6 weekday rows show as 【6×9】, while 12 period rows would leave 11.
        days = weekdayRows.RecordCount();
        periods = std::min(periods, periodRows.RecordCount());
    }
    text += QStringLiteral("【%1×%2】").arg(days).arg(periods);
    FPanels.at(MainPanel::Layout)->setText(text);
}

void TfrmMain::EnableProjectCommands(bool enabled)
{
    // The menu codes of the workbook that need an open project.
    for (int id : {1001, 1003, 1006, 1011, 1021, 100003, 100009})
        MenuApi().SetMenuItemEnabled(id, enabled);
}

void TfrmMain::UpdateProjectPanel()
{
    RebuildRecentMenu();
    const QString path = CurrentProjectFile();
    // An empty path means no project: the commands are switched off and the panel text is cleared,
    // but its tooltip stays.
    EnableProjectCommands(!path.isEmpty());
    FPanels.at(MainPanel::Project)
        ->setText(path.isEmpty() ? QString() : QStringLiteral("课表位置：%1").arg(DisplayProjectPath(path)));
    FPanels.at(MainPanel::Project)->setToolTip(QStringLiteral("课表位置"));
}

void TfrmMain::OpenNavigationPage()
{
    FPages->setVisible(true);
    FPages->setWindowTitle(GetLangText(QStringLiteral("业务导航")));
    // This runs again at every project switch, so the pages are added to the grid only if they are
    // not in it yet; the style below is guarded in the same way.
    if (auto *grid = qobject_cast<QGridLayout *>(pnlmainmid->layout()); grid && grid->indexOf(FPages) < 0)
        grid->addWidget(FPages, 0, 1);
    if (!FPages->MainStyleApplied())
        FPages->ApplyMainStyle();
    const QString cls = QStringLiteral("Tfrmnav");
    // The factory captures the class name by value, so it does not depend on this call's locals.
    // It titles the form only when the form brought no title of its own.
    FPages->OpenPage(
        cls,
        [cls](QWidget *parent) {
            QWidget *w = CreateViewForm(cls, 0, parent);
            if (w && w->windowTitle().isEmpty())
                w->setWindowTitle(QStringLiteral("业务导航"));
            return w;
        },
        QStringLiteral("业务导航"));
}

void TfrmMain::NotifyViews(int message, int code, bool includeActive)
{
    FPages->BroadcastToPages(message, code, includeActive);
}

QWidget *TfrmMain::ActiveView() const
{
    // FPages is null until the constructor has created it.
    return FPages ? FPages->ActiveForm() : nullptr;
}

void TfrmMain::WMPageCommand(int code)
{
    // Every code from CloseActive upwards closes the active page, so the second test only sees
    // codes below it.
    if (code >= PageCommand::CloseActive)
        FPages->CloseActivePage();
    else if (code == PageCommand::CloseAllButFirst)
        FPages->CloseAllButFirst();
}

// ---- window ----

void TfrmMain::RestoreFromTray()
{
    if (trycnMain)
        trycnMain->hide();
    // Clears just the minimised bit, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (scr) {
        // Centres by the frame, title bar included, on the full screen area. A 1040×740 frame on a
        // 1920×1080 screen at (0, 0) moves to (440, 170); adding the area's origin keeps this
        // right on a second screen.
        const QRect area = scr->geometry();
        const QSize sz = frameGeometry().size();
        move(area.x() + (area.width() - sz.width()) / 2, area.y() + (area.height() - sz.height()) / 2);
    }
    show();
    raise();
    activateWindow();
}

void TfrmMain::mniCloseClick()
{
    // closeEvent reads this flag and asks the user. Closing by any route that leaves it unset goes
    // ahead without the question.
    ExitConfirmRequested = true;
    close();
}

int TfrmMain::SendRestoreToMainWindows()
{
    int count = 0;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w->windowTitle() != InitialCaption())
            continue;
        // sendEvent delivers before it returns and does not take ownership, so the message can
        // live on the stack.
        TPostedMessage msg(WinMsg::RestoreRequest, 0);
        QCoreApplication::sendEvent(w, &msg);
        ++count;
    }
    return count;
}

void TfrmMain::changeEvent(QEvent *e)
{
    Tfrmbasemview::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // The tray is checked as well as the setting, because a hidden window without a tray icon
    // would leave the user no visible way back.
    if (TLocalSettings::GetBool(QStringLiteral("aschktaskmin")) && QSystemTrayIcon::isSystemTrayAvailable()) {
        hide();
        // Dropped while hidden, so the window does not return minimised. The state change this may
        // raise ends at the check above, since isMinimized() is false by then.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        trycnMain->show();
    }
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    if (ExitConfirmRequested) {
        // Reset before asking, so that after a "no" the next ordinary close does not ask again.
        ExitConfirmRequested = false;
        if (QMessageBox::question(this, QStringLiteral("退出系统"), QStringLiteral("是否要退出系统？"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            e->ignore();
            return;
        }
    }
    Tfrmbasemview::closeEvent(e);
    // The placement is kept only when the close really goes ahead and the window is on screen, not
    // while it is hidden in the tray.
    if (e->isAccepted() && isVisible())
        KeepWindowPlacement(this);
}

void TfrmMain::ShowAtStart()
{
    ShowWindowAsLeft(this);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // A watched object that is no label casts to null, which is not in the list and gives -1,
        // so its event passes to the base class. The release of any mouse button counts as a
        // click.
        const int i = FPanels.indexOf(qobject_cast<QLabel *>(watched));
        if (i >= 0) {
            StatusPanelClick(i);
            return true;
        }
    }
    return Tfrmbasemview::eventFilter(watched, event);
}

bool TfrmMain::event(QEvent *e)
{
    if (AsPostedMessage(e, WinMsg::RestoreRequest)) {
        RestoreFromTray();
        return true;
    }
    // Every view notice refreshes the caption and the layout panel; the recent menu, command
    // states and project panel follow only when the project itself changed.
    if (const TPostedMessage *m = AsPostedMessage(e, WinMsg::ViewNotice)) {
        if (m->Value2 == MainNotice::ProjectChanged)
            UpdateProjectPanel();
        UpdateCaption(CurrentProjectFile());
        UpdateLayoutPanel(); // the school's days or periods may have changed
        return true;
    }
    if (const TPostedMessage *m = AsPostedMessage(e, WinMsg::MainFormCommand)) {
        WMPageCommand(int(m->Value2));
        return true;
    }
    // Only the key press acts, so the ShortcutOverride that may precede it does not log off a
    // second time. Any modifier rules it out, which leaves Alt+F4 alone.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        // F4 locks the screen from anywhere in the window; the key goes on.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F4 &&
            static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier)
            LogOff();
    }
    return Tfrmbasemview::event(e);
}

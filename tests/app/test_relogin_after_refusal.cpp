// A long session replayed in the program's own objects: several projects
// opened from the menu, a scheduling run, a file that is no project refused
// by the login dialog, then the previous project picked from the dialog's
// recent list. Run under the sanitizers this is where memory faults show.
#include "app/ProgramViews.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "core/ui/TaskDialog.h"
#include "engine/ui/ScheduleTask.h"
#include "reports/ReportService.h"
#include "shell/StartupProject.h"
#include "shell/frmMain.h"
#include "shell/menu/MenuApi.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/LoginDialog.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/RecentFiles.h"
#include "support/Screenshot.h"
#include "timetable/frmAutoCourseSchedule.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Acts on the login dialog as a user would, one step each time the dialog
// is on screen and idle (no login running).
class LoginDriver
{
public:
    LoginDriver()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void Then(std::function<void(Tfrmlogin &)> step) { m_steps.push_back(std::move(step)); }
    bool Done() const { return m_steps.empty(); }

private:
    void tick()
    {
        Tfrmlogin *d = ActiveLoginDialog();
        if (m_steps.empty() || !d || !d->isVisible() || d->LoginRunning() || !d->btnok->isEnabled())
            return;
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step(*d);
    }
    QTimer m_timer;
    std::deque<std::function<void(Tfrmlogin &)>> m_steps;
};

void pressLogin(Tfrmlogin &d)
{
    QTest::mouseClick(d.btnok, Qt::LeftButton);
}

// The recent-list entry of a file in the dialog's drop-down.
QAction *recentEntry(Tfrmlogin &d, const QString &file)
{
    for (QAction *a : d.pmMain->actions())
        if (RecentMenuPath(a) == DisplayProjectPath(file))
            return a;
    return nullptr;
}
} // namespace

TEST(LongSession, ARefusedFileThenThePreviousProjectFromTheRecentListLogsInCleanly)
{
    QTemporaryDir dir;
    QStringList shown;
    TMessageWindows windows;
    windows.MessageBox = [&shown](const QString &text, const QString &, int) {
        shown << text;
        return ID::OK;
    };
    windows.TextWindow = [&shown](const QString &text, const QString &) { shown << text; };
    SetMessageWindows(windows);

    // The program body's objects, in its order.
    auto dbControl = std::make_unique<TDBControl>();
    InstallMainClientParsers(*dbControl);
    RegisterProgramViews();
    TfrmMain::InstallViewRegistry([](int id) { RunMenuCommand(id); });
    auto reportService = std::make_unique<TReportService>();
    auto mainForm = std::make_unique<TfrmMain>();
    TfrmMain &main = *mainForm;
    SetAfterProjectOpened([&main] {
        main.UpdateCaption(CurrentProjectFile());
        main.AfterProjectOpened();
    });

    // The demo project (filled with its school at the first login) and two
    // new ones.
    QString msg;
    const QString demo = DemoProjectPath();
    QFile::remove(demo);
    ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();
    const QString second = dir.filePath(S("二.qvx")), third = dir.filePath(S("三.qvx"));
    for (const QString &p : {second, third})
        ASSERT_TRUE(CreateProjectFromTemplate(p, msg)) << msg.toStdString();
    const QString notes = dir.filePath(S("说明.qvx"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是课表文件。").repeated(10));
    }

    LoginDriver driver;
    driver.Then(pressLogin);
    ASSERT_TRUE(LoginAtStartup(main, demo));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // Open from the menu: 打开课表 with the open dialog answering `file`.
    auto openFromMenu = [&main](const QString &file) {
        SetProjectFileDialogs({{}, [file](const QString &) { return file; }});
        QAction *open = main.MenuApi().FindMenuItem(100002);
        ASSERT_NE(open, nullptr);
        // Clicked in its open menu, as the user does: the login and the new
        // session's menu are built while that click is still being handled.
        auto *menu = qobject_cast<QMenu *>(open->parent());
        ASSERT_NE(menu, nullptr);
        menu->popup(main.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QPoint at = menu->actionGeometry(open).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    for (const QString &p : {second, third, demo}) {
        driver.Then(pressLogin);
        openFromMenu(p);
        ASSERT_TRUE(driver.Done());
        ASSERT_EQ(CurrentProjectFile(), p);
    }

    // A scheduling run on the demo school.
    auto *window = qobject_cast<Tfrmautocourseschedule *>(OpenViewPage(100691));
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    const QModelIndexList all = window->DBTree->model()->match(
        window->DBTree->model()->index(0, 0), Qt::DisplayRole, S("全部"), 1, Qt::MatchRecursive);
    ASSERT_FALSE(all.isEmpty());
    window->SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
    EXPECT_EQ(window->StartSchedule(), int(QDialog::Accepted)) << shown.join(S("\n")).toStdString();
    ASSERT_GT(main.Pages()->PageCount(), 1);

    // The file that is no project is refused; the previous project is then
    // picked from the recent list and logged into.
    shown.clear();
    driver.Then(pressLogin);
    driver.Then([demo](Tfrmlogin &d) {
        QAction *entry = recentEntry(d, demo);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EXPECT_EQ(d.edttimetable->text(), ProjectDisplayName(demo));
        pressLogin(d);
    });
    openFromMenu(notes);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(shown, QStringList{S("非法的课表文件，操作被取消")});
    EXPECT_EQ(CurrentProjectFile(), demo);
    EXPECT_TRUE(ProjectOpen());
    QTest::qWait(50);
    EXPECT_EQ(main.Pages()->PageCount(), 1); // the views of the old session went
    EXPECT_EQ(main.windowTitle(), S("Lumetra排课V 1.4 >> 课表文件 [演示课表]"));
    EXPECT_EQ(QFile(notes).size(), qint64(QByteArray("这不是课表文件。").size() * 10));
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(&main, S("app_relogin_after_refusal"))));

    // The exit closes the project cleanly: a backup and no journal left.
    mainForm.reset();
    QDir backups(BackupFolderPath());
    for (const QString &old : backups.entryList({S("演示课表-*.qvx.bak")}, QDir::Files))
        backups.remove(old);
    AutoBackupProject();
    EXPECT_EQ(backups.entryList({S("演示课表-*.qvx.bak")}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(demo + S("-journal")));
    reportService.reset();
    dbControl.reset();
    SetAfterProjectOpened({});
    SetProjectFileDialogs({});
    SetMessageWindows({});
    SetCurrentProjectFile(QString());
}

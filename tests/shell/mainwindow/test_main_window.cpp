// The main window on a real project: page commands, task results, the
// caption, the status panels and a picture.
#include "core/notice/Messages.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "shell/frmMain.h"
#include "shell/menu/MenuApi.h"
#include "shell/menu/MenuPainter.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/ProjectFiles.h"
#include "support/ProjectFixture.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace
{
// Opens the main window on the base fixture's project in two steps: the window is built while no
// project is set, then the project file is named and AfterProjectOpened() runs. Log-offs are
// counted instead of carried out.
struct MainWindowFixture : ProjectFixture {
    void SetUp() override
    {
        ProjectFixture::SetUp();
        TfrmMain::InstallViewRegistry({});
        main = std::make_unique<TfrmMain>(); // starts with no project
        SetCurrentProjectFile(path);         // as the login leaves it
        main->OnLogOff = [this] { ++logOffs; };
        main->AfterProjectOpened();
    }
    void TearDown() override
    {
        // The window goes first, while the project and the hooks are still there. The hooks are
        // static and the project file is set by a free function, so both would otherwise carry
        // over into the next test.
        main.reset();
        TfrmMain::SetGlimsUIDispatcher({});
        TfrmMain::SetExceptLocalMenuFilter({});
        SetCurrentProjectFile(QString());
        ProjectFixture::TearDown();
    }
    // Sends a notice through the event queue and then delivers what is queued for the window, so
    // its effect can be checked as soon as this returns. Qt deletes the event after delivery. The
    // code is passed twice, as second and as last argument.
    void Post(int msg, int code, const QString &text = {})
    {
        QCoreApplication::postEvent(main.get(), new TPostedMessage(msg, code, text, 0, code));
        QCoreApplication::sendPostedEvents(main.get());
    }
    // Five pages: the navigation page and four views.
    void OpenFourViews()
    {
        // A failed ASSERT leaves only this helper and not the test that called it, so callers that
        // rely on the pages check the count themselves.
        for (int id : {100301, 100302, 100303, 100304})
            ASSERT_NE(OpenViewPage(id), nullptr);
    }
    std::unique_ptr<TfrmMain> main;
    int logOffs = 0;
};

} // namespace

TEST_F(MainWindowFixture, PageCommandsByCode)
{
    OpenFourViews();
    TQPages *pages = main->Pages();
    ASSERT_EQ(pages->PageCount(), 5);
    // The cases run in order on one window, each starting from the pages the previous one left: 0
    // and -2 keep all five, 7 and 5 close one page each, -1 takes three down to one, and 3 then
    // leaves that last page alone.
    const struct {
        int code;
        int pagesAfter;
    } cases[] = {{0, 5}, {-2, 5}, {7, 4}, {5, 3}, {-1, 1}, {3, 1}};
    for (const auto &c : cases) {
        Post(WinMsg::MainFormCommand, c.code);
        EXPECT_EQ(pages->PageCount(), c.pagesAfter) << "code " << c.code;
    }
    EXPECT_EQ(pages->SelectedIndex(), 0);
    // The page that remains is the navigation page, which does not count as an active view.
    EXPECT_EQ(main->ActiveView(), nullptr);
}

TEST_F(MainWindowFixture, TaskResultWithoutAnImportIsIgnored)
{
    const QString caption = main->windowTitle();
    // Each code is sent with a text that would show up if it reached the caption.
    for (int code : {0, 1, 2, 3})
        Post(WinMsg::TaskNotify, code, QStringLiteral("x"));
    EXPECT_EQ(main->windowTitle(), caption);
}

TEST_F(MainWindowFixture, CaptionAndProjectPanel)
{
    // Opening the project in SetUp() leaves the short caption; version and file name appear only
    // once a ViewNotice arrives.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Lumetra排课"));
    Post(WinMsg::ViewNotice, 0);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Lumetra排课V 1.4 >> 课表文件 [课表]"));
    EXPECT_TRUE(main->StatusPanel(0)->text().startsWith(QStringLiteral("课表位置：")));
    EXPECT_EQ(main->StatusPanel(1)->text(), QStringLiteral("学校信息"));
    EXPECT_EQ(main->StatusPanel(3)->text(), QStringLiteral(" 锁屏(F4)"));
    // No project: the commands that need one go grey and panel 0 empties.
    SetCurrentProjectFile(QString());
    // The path is cleared before the notice, since the notice is what makes the window look at the
    // project again.
    Post(WinMsg::ViewNotice, -1);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Lumetra排课V 1.4"));
    EXPECT_TRUE(main->StatusPanel(0)->text().isEmpty());
    for (int id : {1001, 1003, 1006, 100003, 100009})
        EXPECT_FALSE(main->MenuApi().FindMenuItem(id)->isEnabled()) << id;
    // The file entry stays enabled without a project.
    EXPECT_TRUE(main->MenuApi().FindMenuItem(1000)->isEnabled());
}

// Once the project is open the caption names it as open, not as being
// opened.
TEST_F(MainWindowFixture, CaptionNamesTheOpenProject)
{
    main->UpdateCaption(path);
    EXPECT_FALSE(main->windowTitle().contains(QStringLiteral("正在打开")));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Lumetra排课V 1.4 >> 课表文件 [课表]"));
}

// The panel shows the grid the scheduler fills: the active weekdays of the
// week type and the periods a day that have period rows, whatever the stored
// day count says.
TEST_F(MainWindowFixture, LayoutPanelShowsTheSchoolsDaysAndPeriods)
{
    const struct {
        const char *week;
        const char *sql; // on the template's 5 weekdays, 4 + 3 periods
        int evening;     // evening periods in the settings
        const char *expected;
    } cases[] = {
        {"weekly", "", 0, "排位：星期，【5×7】"},
        {"weekly", "update school_section_weekly set active=1 where id in (6,7);", 0, "排位：星期，【7×7】"},
        {"weekend", "", 0, "排位：大周，【10×7】"},
        {"weekly", "update school_section_period set active=1 where id=401;", 1, "排位：星期，【5×8】"},
        {"weekly", "", 1, "排位：星期，【5×7】"}, // no row for the evening period
        {"weekly", "update school_section_weekly set active=0 where id=5;", 0, "排位：星期，【4×7】"},
    };
    for (const auto &c : cases) {
        // Puts the rows back before each case, so none inherits the changes of the last. Weekday
        // ids 1 to 5 give the 5 days of "weekly" and ids 8 to 17 the 10 days of "weekend". Period
        // ids 201 to 204 and 301 to 303 make 4 + 3 = 7; 200 and 300 are active too but add nothing
        // to that count.
        exec(QStringLiteral(
            "update school_section_weekly set active = (id between 1 and 5 or id between 8 and 17);"
            "update school_section_period set active = (id between 201 and 204 or "
            "id between 301 and 303 or id in (200, 300));"));
        // Tests the first character, so an empty string runs no statement.
        if (*c.sql)
            exec(QString::fromUtf8(c.sql));
        TSettings::SetStr(QStringLiteral("asweektype"), QString::fromLatin1(c.week));
        // Stays at 5 in all cases, also where 4, 7 or 10 days are expected, so a panel that read
        // this setting would fail.
        TSettings::SetInt(QStringLiteral("asdaysperweekselfstudy"), 5);
        TSettings::SetInt(QStringLiteral("asmorningsessioncountselfstudy"), 0);
        TSettings::SetInt(QStringLiteral("asmorningsessioncount"), 4);
        TSettings::SetInt(QStringLiteral("asafternoonsessioncount"), 3);
        // An evening period counts only if this is 1 and row 401 is active: both together give
        // 5×8, the setting alone still 5×7.
        TSettings::SetInt(QStringLiteral("aseveningsessioncount"), c.evening);
        TSettings::SetInt(QStringLiteral("aseveningsessioncountselfstudy"), 0);
        main->UpdateLayoutPanel();
        EXPECT_EQ(main->StatusPanel(2)->text(), QString::fromUtf8(c.expected)) << c.week << " " << c.sql;
    }
    // A change of the school's week reaches the panel with the next notice.
    exec(QStringLiteral("update school_section_weekly set active=1 where id between 1 and 7;"));
    TSettings::SetStr(QStringLiteral("asweektype"), QStringLiteral("weekly"));
    // Seven active weekdays and the 4 + 3 periods left from the last case give 7×7, this time
    // through the notice and not by a direct call.
    Post(WinMsg::ViewNotice, 0);
    EXPECT_EQ(main->StatusPanel(2)->text(), QStringLiteral("排位：星期，【7×7】"));
}

TEST_F(MainWindowFixture, LockPanelAndF4LogOff)
{
    // The click and the key both end in OnLogOff. The fixture only counts it, so the window is
    // still there for the second one.
    QTest::mouseClick(main->StatusPanel(3), Qt::LeftButton);
    QTest::keyClick(main.get(), Qt::Key_F4);
    EXPECT_EQ(logOffs, 2);
}

TEST_F(MainWindowFixture, MainWindowPictureWithTheRulesMenuOpen)
{
    InstallMenuStyle();
    main->resize(1000, 640);
    main->show();
    QWidget *page = OpenViewPage(100301);
    ASSERT_NE(page, nullptr);
    // Runs the pending layout work, so that the page has its final size when it is compared with
    // its host.
    QApplication::processEvents();
    EXPECT_EQ(page->size(), main->Pages()->Stack()->size()); // the page fills the host
    QAction *rules = main->MenuApi().FindMenuItem(1003);
    ASSERT_NE(rules, nullptr);
    main->menuBar()->setActiveAction(rules);
    QApplication::processEvents();
    const QImage img = Screenshot::save(main.get(), QStringLiteral("mainwindow"));
    const QRect bar = main->menuBar()->geometry();
    EXPECT_TRUE(Screenshot::notBlank(img, bar));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // The menu opens with its separator line.
    QMenu *rulesMenu = rules->menu();
    // QMenu can collapse a leading separator, which then takes no room. A height above 0 shows
    // that the line is really laid out.
    EXPECT_GT(rulesMenu->actionGeometry(rulesMenu->actions().first()).height(), 0);
    // The menu's own picture is taken only if it did pop up, so the test doesn't depend on that.
    if (QMenu *menu = rules->menu(); menu && menu->isVisible()) {
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(menu, QStringLiteral("mainwindow_rules_menu"))));
    }
    // Closes the menu again before TearDown() destroys the window it belongs to.
    main->menuBar()->setActiveAction(nullptr);
}

TEST_F(MainWindowFixture, FitsOnASmallScreen)
{
    // 800 x 600 is the smallest screen a school still has.
    EXPECT_LE(main->minimumSizeHint().width(), 800);
    EXPECT_LE(main->minimumSizeHint().height(), 600);
}

TEST_F(MainWindowFixture, MenuRequestsOpenPagesAndModalViews)
{
    // Builds the same request that a menu click sends: the view id and an index, handed to
    // "asDoGlimsUI".
    TQMsgPack rq, rs;
    rq.SetInteger(QStringLiteral("ui_id"), 100691);
    rq.SetInteger(QStringLiteral("Index"), 1);
    CallApi(QStringLiteral("asDoGlimsUI"), rq, rs);
    // The navigation page and the new one.
    ASSERT_EQ(main->Pages()->PageCount(), 2);
    EXPECT_EQ(main->Pages()->Tabs()->tabText(1), QStringLiteral("全校自动排课"));
    EXPECT_EQ(ViewTag(main->ActiveView()), 100691);
    // The navigation page is page 0 and is opened once only.
    main->OpenNavigationPage();
    EXPECT_EQ(main->Pages()->PageCount(), 2);
    EXPECT_EQ(main->Pages()->Tabs()->tabText(0), QStringLiteral("业务导航"));
}

TEST_F(MainWindowFixture, OnlyTheTrayExitAsks)
{
    main->show();
    int asked = 0;
    // mniCloseClick() blocks while the box is open, so the answer has to be queued beforehand; the
    // timer fires inside the box's own event loop. It fires once only, so nothing would answer a
    // second question.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++asked;
            EXPECT_EQ(box->text(), QStringLiteral("是否要退出系统？"));
            box->button(QMessageBox::No)->click();
        }
    });
    main->mniCloseClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(main->isVisible()); // No keeps the program running
    main->close();                  // the window's own close never asks
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindowFixture, MinimisingStaysInTheTaskBarWithoutATray)
{
    TLocalSettings::SetStr(QStringLiteral("aschktaskmin"), QStringLiteral("1"));
    main->show();
    main->showMinimized();
    QApplication::processEvents();
    // Whether there is a tray depends on the machine. With one, these two checks are skipped and
    // only the way back is tested.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->TrayIcon()->isVisible());
    }
    main->RestoreFromTray();
    EXPECT_FALSE(main->isMinimized());
    EXPECT_FALSE(main->TrayIcon()->isVisible());
}

TEST_F(MainWindowFixture, NamedActionsOfTheBase)
{
    main->show();
    main->ToolBarClick(QStringLiteral("asnothing")); // unregistered: nothing
    EXPECT_TRUE(main->isVisible());
    // No answer is queued here, so this close has to go through without a question as well.
    main->ToolBarClick(QStringLiteral("asclose"));
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindowFixture, BackgroundIsDrawnOncePerSize)
{
    main->resize(900, 600);
    main->show();
    main->grab();
    // Taken as the base for the comparisons below, because showing the window may already have
    // painted it before the grab.
    const int first = main->BackgroundDraws();
    main->repaint();
    main->grab();
    EXPECT_EQ(main->BackgroundDraws(), first);
    // A new size makes the kept background useless, and it is drawn again exactly once.
    main->resize(910, 610);
    main->grab();
    EXPECT_EQ(main->BackgroundDraws(), first + 1);
}

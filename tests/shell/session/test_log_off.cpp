// Log-off from the main window: the project closes, every page but the
// navigation page goes, and the login dialog comes back.
#include "SessionFixture.h"

#include "core/data/QMemTable.h"
#include "shell/baseforms/frmbaseeview.h"
#include "shell/frmMain.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/frmAbout.h"
#include "support/Screenshot.h"

#include <QPushButton>

#include <QTest>

// Checks commands of the running session: log-off by F4, the weekday and period editors, the
// reload after a launcher, and the about box. A runner takes the place of the login dialog and
// records its call, and message texts are collected in `shown`, so no test waits for a user.
class LogOffTest : public SessionFixture
{
};

TEST_F(LogOffTest, F4ClosesTheProjectAndEveryPageButTheFirstAndShowsTheLogin)
{
    int logins = 0;
    // A start value that is not empty, so that the empty preset checked below can only come from
    // the runner.
    QString preset = QStringLiteral("unset");
    SetLoginRunner([&](const QString &file) {
        ++logins;
        preset = file;
        EXPECT_FALSE(dc->ProjectConnection(1)->Connected()); // closed before the dialog shows
        return false;
    });
    {
        TfrmMain main;
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        TQPages *pages = main.Pages();
        // Tops the window up to three pages, so that log-off has pages to close besides the first.
        while (pages->PageCount() < 3)
            pages->AddPage(-1, new QWidget, QStringLiteral("视图"), true);
        QTest::keyClick(&main, Qt::Key_F4);
        // The pages may go only after the key event has returned, so the test lets events run for
        // up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages->PageCount() == 1; }, 5000));
        EXPECT_EQ(logins, 1);
        EXPECT_TRUE(preset.isEmpty());
    }
    // The runner holds references to locals of this test and must be removed before they go out of
    // scope.
    SetLoginRunner({});
}

TEST_F(LogOffTest, EditWeekdayOnAnEmptyDatasetAnswersFalseAndShowsNothing)
{
    TQMemTable empty;
    // An empty table and a null pointer are both treated as nothing to edit: false, and no
    // message.
    EXPECT_FALSE(EditWeekday(1, &empty));
    EXPECT_FALSE(EditSectionPeriod(1, nullptr));
    EXPECT_TRUE(shown.isEmpty());
}

namespace
{
class RefreshProbe : public Tfrmbaseeview
{
public:
    QList<int> codes;

protected:
    void RefreshView(int code, int) override { codes << code; }
};
} // namespace

TEST_F(LogOffTest, ALauncherReloadsTheActiveViewEvenWhenNothingWasShown)
{
    TQPages pages;
    SetViewPageHost(&pages);
    // Takes index 0 as the navigation page, so that the probe added after it can be the active
    // view.
    pages.AddPage(-1, new QWidget, QStringLiteral("导航"), false);
    auto *probe = CreateForm<RefreshProbe>();
    probe->EmbedIn(&pages);
    pages.AddPage(-1, probe, QStringLiteral("视图"), true);
    // No form class has this name, so the launcher reports failure, yet the reload must still
    // follow.
    EXPECT_FALSE(ShowClassModal("TNoSuchFormClass", true));
    EXPECT_EQ(shown.value(0), QStringLiteral("该功能尚未完成"));
    // The reload arrives through the event loop; exactly one call with code 99 is expected after
    // it.
    QTest::qWait(20);
    EXPECT_EQ(probe->codes, QList<int>{99});
    // `pages` is a local object, so the registry must drop its pointer before the test returns.
    SetViewPageHost(nullptr);
}

TEST_F(LogOffTest, AboutBoxShowsOurTexts)
{
    Tfrmabout about;
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于排课系统"));
    EXPECT_EQ(about.btncancel->text(), QStringLiteral("关闭"));
    Screenshot::save(&about, QStringLiteral("session_about"));
    EXPECT_TRUE(Screenshot::notBlank(about.grab().toImage()));
}

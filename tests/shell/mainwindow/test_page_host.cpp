// The page host driven as the user drives it.
#include "core/task/TaskEvents.h"
#include "shell/pages/QPages.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Drives a TQPages host with mouse clicks and direct calls and checks which pages remain, which
// one is selected and which ones receive a broadcast. HostWith opens numbered pages through
// factories from Make, and each form is a Page label that counts the ViewNotice messages reaching
// it. Index 0 is the navigation page, which closing and broadcasting pass over. Posted messages
// and deferred deletions take effect only when a test flushes the event queue.
class Page : public QLabel
{
public:
    explicit Page(QWidget *parent) : QLabel(parent) {}
    int Received = 0;

protected:
    bool event(QEvent *e) override
    {
        // The notice is counted and ends here; other events must still reach QLabel or the page
        // would not behave as a widget.
        if (AsPostedMessage(e, WinMsg::ViewNotice)) {
            ++Received;
            return true;
        }
        return QLabel::event(e);
    }
};

TQPages::TFactory Make(const QString &title)
{
    // The title is captured by value because the factory outlives the temporary string passed to
    // Make.
    return [title](QWidget *parent) {
        auto *p = new Page(parent);
        p->setWindowTitle(title);
        p->setText(title);
        return p;
    };
}

// Host with n pages of classes C0..Cn-1, shown.
std::unique_ptr<TQPages> HostWith(int n)
{
    auto host = std::make_unique<TQPages>();
    host->resize(600, 400);
    host->ApplyMainStyle();
    // isVisible() is true only when the ancestors are shown too, so the checks on forms and close
    // buttons need a visible host.
    host->show();
    for (int i = 0; i < n; ++i)
        host->OpenPage(QStringLiteral("C%1").arg(i), Make(QStringLiteral("页%1").arg(i)), QString());
    return host;
}

bool CloseButtonVisible(TQPages &host, int i)
{
    // The style decides on which side QTabBar puts its close button, so both are tried; a tab
    // without a button counts as not visible.
    QWidget *b = host.Tabs()->tabButton(i, QTabBar::RightSide);
    if (!b)
        b = host.Tabs()->tabButton(i, QTabBar::LeftSide);
    return b && b->isVisible();
}
} // namespace

TEST(PageHost, FirstTabNeverCloses)
{
    auto host = HostWith(3);
    host->SelectPage(0);
    EXPECT_FALSE(CloseButtonVisible(*host, 0));
    EXPECT_FALSE(host->TabCloseQuery(0));
    // Neither the middle click nor the double click may remove tab 0, so the count stays 3.
    QTest::mouseClick(host->Tabs(), Qt::MiddleButton, {}, host->Tabs()->tabRect(0).center());
    QTest::mouseDClick(host->Tabs(), Qt::LeftButton, {}, host->Tabs()->tabRect(0).center());
    EXPECT_EQ(host->PageCount(), 3);
    host->CloseActivePage();
    EXPECT_EQ(host->PageCount(), 3);
    // While the navigation page is selected the host reports no active form, although page 0 has
    // one.
    EXPECT_EQ(host->ActiveForm(), nullptr);
    // A click on another tab shows its close button, and only its.
    QTest::mouseClick(host->Tabs(), Qt::LeftButton, {}, host->Tabs()->tabRect(1).center());
    EXPECT_EQ(host->SelectedIndex(), 1);
    EXPECT_TRUE(CloseButtonVisible(*host, 1));
    EXPECT_FALSE(CloseButtonVisible(*host, 2));
    // A middle click closes any other tab.
    QTest::mouseClick(host->Tabs(), Qt::MiddleButton, {}, host->Tabs()->tabRect(2).center());
    EXPECT_EQ(host->PageCount(), 2);
}

TEST(PageHost, ClosingPageThreeOfFiveSelectsTheNewLastPage)
{
    auto host = HostWith(5);
    host->SelectPage(3);
    // A QPointer turns null once its widget is destroyed, which makes the deletion observable.
    QPointer<QWidget> closed = host->FormAt(3);
    // The pages are 页0 to 页4; removing index 3 moves 页4 down from index 4 to 3, so the selected
    // index stays the same while the page behind it changes.
    host->CloseActivePage();
    EXPECT_EQ(host->PageCount(), 4);
    EXPECT_EQ(host->SelectedIndex(), 3);
    EXPECT_EQ(host->Tabs()->tabText(3), QStringLiteral("页4"));
    // No event loop runs here, so a deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // Exactly one page form shows.
    int visible = 0;
    for (int i = 0; i < host->PageCount(); ++i)
        visible += host->FormAt(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(host->FormAt(3)->isVisible());
}

TEST(PageHost, CloseAllButFirstKeepsTheNavigationPage)
{
    auto host = HostWith(4);
    QWidget *nav = host->FormAt(0);
    host->CloseAllButFirst();
    EXPECT_EQ(host->PageCount(), 1);
    EXPECT_EQ(host->SelectedIndex(), 0);
    // The same pointer proves that the page was kept and not built again.
    EXPECT_EQ(host->FormAt(0), nav);
    host->CloseAllButFirst(); // one tab: nothing
    EXPECT_EQ(host->PageCount(), 1);
}

TEST(PageHost, BroadcastSkipsTheNavigationPageAndTheActivePage)
{
    auto only = HostWith(1);
    // With only the navigation page there is nobody to notify, so the result is false even when
    // the active page is included.
    EXPECT_FALSE(only->BroadcastToPages(WinMsg::ViewNotice, 99, true));

    auto host = HostWith(4);
    host->SelectPage(2);
    EXPECT_TRUE(host->BroadcastToPages(WinMsg::ViewNotice, 99, false));
    // The messages are posted, not sent, so the counters move only after this flush.
    QCoreApplication::sendPostedEvents();
    // The casts hold because the forms in this host come from Make, which builds Page objects.
    const QList<int> got{
        static_cast<Page *>(host->FormAt(0))->Received, static_cast<Page *>(host->FormAt(1))->Received,
        static_cast<Page *>(host->FormAt(2))->Received, static_cast<Page *>(host->FormAt(3))->Received};
    // Page 0 is the navigation page and page 2 the active one, left out by the false argument.
    EXPECT_EQ(got, (QList<int>{0, 1, 0, 1}));
    host->BroadcastToPages(WinMsg::ViewNotice, 99, true);
    QCoreApplication::sendPostedEvents();
    // Passing true includes the active page, so its counter goes from 0 to 1.
    EXPECT_EQ(static_cast<Page *>(host->FormAt(2))->Received, 1);
}

TEST(PageHost, ChangeIsRaisedForTheShownPage)
{
    auto host = HostWith(3);
    int changes = 0;
    // Connected after HostWith has opened its pages, so only the two selections below are counted.
    QObject::connect(host.get(), &TQPages::changed, [&] { ++changes; });
    host->SelectPage(1);
    host->SelectPage(1); // selecting the selected tab still counts as a click
    EXPECT_EQ(changes, 2);
}

TEST(PageHost, ScaleIsARoundedMultiplyDivide)
{
    EXPECT_EQ(TQPages::Scale96(25, 96), 25);
    // 25 * 144 / 96 = 37.5 rounds up to 38, and 25 * 120 / 96 = 31.25 rounds down to 31.
    EXPECT_EQ(TQPages::Scale96(25, 144), 38);
    EXPECT_EQ(TQPages::Scale96(25, 120), 31);
}

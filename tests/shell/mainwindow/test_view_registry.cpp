// View ids, captions, the placeholder page and the local menu's filter.
#include "core/task/TaskEvents.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/registry/frmPendingView.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// A built view that keeps the notices it receives.
class RecordingView : public QWidget
{
public:
    explicit RecordingView(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("frmcourseexamtype"));
    }
    QList<std::pair<qint64, qint64>> Notices; // (wParam, lParam)

protected:
    bool event(QEvent *e) override
    {
        // AsPostedMessage gives null for anything but this notice, and such events go on to
        // QWidget.
        if (const TPostedMessage *m = AsPostedMessage(e, WinMsg::ViewNotice)) {
            Notices.append({m->Value1, m->Value2});
            return true;
        }
        return QWidget::event(e);
    }
};

// Gives each test registered views and an empty page host of its own, through which OpenViewPage
// adds its pages.
struct RegistryFixture : ::testing::Test {
    void SetUp() override
    {
        // May run before each test because registering the same views again changes nothing.
        RegisterViews();
        host = std::make_unique<TQPages>();
        SetViewPageHost(host.get());
    }
    // The host itself is freed with the fixture, after TearDown, so the registry lets go of the
    // pointer while it is still valid.
    void TearDown() override { SetViewPageHost(nullptr); }
    std::unique_ptr<TQPages> host;
};
} // namespace

TEST_F(RegistryFixture, CaptionsAndTheFirstRegistrationWins)
{
    EXPECT_EQ(RegisteredViewIds().size(), 54);
    EXPECT_EQ(GetViewCaption(100691), QStringLiteral("全校自动排课"));
    EXPECT_EQ(GetViewCaption(999999), QString());
    // 100103 is already taken by RegisterViews, so this class and caption are ignored.
    RegisterView(100103, QStringLiteral("Tother"), QStringLiteral("别的"));
    EXPECT_EQ(GetViewCaption(100103), QStringLiteral("课程设置"));
    RegisterViews(); // again: nothing changes
    EXPECT_EQ(RegisteredViewIds().size(), 54);
}

TEST_F(RegistryFixture, CommandsAndUnknownIdsOpenNothing)
{
    for (int id : {100055, 100112, 999999}) {
        // Both ways of opening must refuse: the modal one with false, the page one with a null
        // pointer and no page added.
        EXPECT_FALSE(ShowViewModal(id)) << id;
        EXPECT_EQ(OpenViewPage(id), nullptr) << id;
    }
    EXPECT_EQ(host->PageCount(), 0);
}

TEST_F(RegistryFixture, OpeningAViewTwiceReselectsItsPage)
{
    QWidget *first = OpenViewPage(100103);
    ASSERT_NE(first, nullptr);
    // A second page takes the selection, so that reopening the first one has to move it back to
    // index 0.
    OpenViewPage(100104);
    EXPECT_EQ(host->SelectedIndex(), 1);
    QWidget *again = OpenViewPage(100103);
    EXPECT_EQ(again, first);
    EXPECT_EQ(host->PageCount(), 2);
    EXPECT_EQ(host->SelectedIndex(), 0);
    EXPECT_EQ(host->Tabs()->tabText(0), QStringLiteral("课程设置"));
    EXPECT_EQ(ViewTag(first), 100103);
    // The last argument asks for a new instance, so the open page is not reused and the count goes
    // from 2 to 3.
    QWidget *second = OpenViewPage(100103, 0, false, QString(), true);
    EXPECT_NE(second, first);
    EXPECT_EQ(host->PageCount(), 3);
}

TEST_F(RegistryFixture, EveryUnbuiltClassOpensThePlaceholder)
{
    for (int id : RegisteredViewIds()) {
        const TUIData *data = FindViewData(id);
        // Skips entries without a form and classes that have a builder. The list of builders is
        // asked at run time, so a class registered by another test does not break this one.
        if (data->FormClass.isEmpty() || HasViewClass(data->FormClass))
            continue;
        // The form is created outside the page host, so the test owns it and frees it at the end
        // of each round.
        std::unique_ptr<QWidget> form(CreateViewForm(data->FormClass, id));
        auto *pending = qobject_cast<TfrmPendingView *>(form.get());
        ASSERT_NE(pending, nullptr) << id;
        EXPECT_EQ(pending->lblCaption->text(), data->Caption);
        EXPECT_EQ(pending->lblNotice->text(), QStringLiteral("该功能尚未完成"));
        // The name is the class name without its first letter plus a number: Tfrmcourse would give
        // frmcourse1.
        EXPECT_EQ(pending->objectName(), data->FormClass.mid(1) + QLatin1Char('1'));
        EXPECT_EQ(ViewTag(pending), id);
    }
}

TEST(ComponentNames, UniqueNamesDropTheLeadingT)
{
    EXPECT_EQ(MakeUniqueComponentName(nullptr, QStringLiteral("Tfrmcourse")), QStringLiteral("frmcourse1"));
    // A lone T is kept, since dropping it would leave nothing before the number.
    EXPECT_EQ(MakeUniqueComponentName(nullptr, QStringLiteral("T")), QStringLiteral("T1"));
    QObject owner;
    auto *a = new QObject(&owner);
    a->setObjectName(QStringLiteral("frm1"));
    auto *b = new QObject(&owner);
    b->setObjectName(QStringLiteral("frm2"));
    // frm1 and frm2 are taken among the owner's children, so 3 is the first free number.
    EXPECT_EQ(MakeUniqueComponentName(&owner, QStringLiteral("Tfrm")), QStringLiteral("frm3"));
}

TEST_F(RegistryFixture, ARegisteredClassIsBuiltAndGetsTheParameterNotice)
{
    // With a builder registered, OpenViewPage creates a RecordingView for this class instead of
    // the placeholder.
    RegisterViewClass(QStringLiteral("Tfrmcourseexamtype"),
                      [](QWidget *parent) { return new RecordingView(parent); });
    const struct {
        // The two flags together select the code: flagA gives 10 for a new instance and 11
        // otherwise, while without flagA a new instance gives 12 and a reused one 0.
        bool flagA, newInstance;
        int code;
    } cases[] = {{true, true, 10}, {true, false, 11}, {false, true, 12}, {false, false, 0}};
    for (const auto &c : cases) {
        auto *view =
            dynamic_cast<RecordingView *>(OpenViewPage(103105, 7, c.flagA, QString(), c.newInstance));
        ASSERT_NE(view, nullptr);
        // The notice is posted while the page opens, so it has to be delivered before it can be
        // read.
        QCoreApplication::sendPostedEvents(view);
        ASSERT_FALSE(view->Notices.isEmpty());
        // Only the last notice counts, because a reused view still holds those of earlier rounds.
        // The parameter 7 arrives as the first value and the code as the second.
        EXPECT_EQ(view->Notices.last(), (std::pair<qint64, qint64>{7, c.code}));
    }
    // Without a parameter nothing is posted.
    auto *plain = dynamic_cast<RecordingView *>(OpenViewPage(103105));
    // This call reuses an open view that already has notices, so the test compares counts instead
    // of expecting an empty list.
    const auto before = plain->Notices.size();
    QCoreApplication::sendPostedEvents(plain);
    EXPECT_EQ(plain->Notices.size(), before);
}

TEST_F(RegistryFixture, AModalViewIsFreedAfterItsRun)
{
    QPointer<QWidget> shown;
    QString caption;
    // Queued beforehand because ShowViewModal blocks until the view closes; the timer fires inside
    // that modal run and closes it. The caption is copied there, as the widget no longer exists
    // afterwards.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        if (shown) {
            caption = shown->windowTitle();
            shown->close();
        }
    });
    EXPECT_TRUE(ShowViewModal(100321));
    EXPECT_EQ(caption, QStringLiteral("教师特殊设置"));
    EXPECT_TRUE(shown.isNull()); // freed as soon as the modal run ended
}

TEST(LocalMenuFilter, TwentyFiveComparisons)
{
    const QString f = BuildExceptLocalMenuFilter();
    EXPECT_TRUE(f.startsWith(QStringLiteral(" ui_view_id <> 1095 ")));
    // The first comparison has no leading "and", so 25 ids give 24 joined ones.
    EXPECT_EQ(f.count(QStringLiteral(" and  ui_view_id <> ")), 24);
    EXPECT_EQ(ExceptLocalMenuIds().size(), 25);
}

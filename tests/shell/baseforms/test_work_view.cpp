/*
 * Checks the base of the work views: which method a notice code reaches, how a changed-data notice
 * delays a reload to the next refresh, and how ticked rows become SQL filters. A recording
 * subclass lists its calls in order, beginning with "init" from its creation. Sent notices act at
 * once, while posted ones wait for the event loop. The last test opens the view both inside a host
 * and as a modal window.
 */
#include "BaseFormsTestSupport.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "shell/baseforms/frmbaseeview.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"

#include "support/Screenshot.h"
#include <QAction>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

class TTestWork : public Tfrmbaseeview
{
public:
    QStringList Calls;
    int RuleReloads = 0;
    QPushButton *btnSave = nullptr;

protected:
    void InitView() override
    {
        Tfrmbaseeview::InitView();
        Calls << QStringLiteral("init");
        RulesChanged = true; // cleared by the base once InitView has run
        auto *l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("班级禁排设置"), this));
        btnSave = new QPushButton(QStringLiteral("保存"), this);
        btnSave->setObjectName(QStringLiteral("assave"));
        l->addWidget(btnSave);
        // The button's object name serves as the action name and is read at click time, so it has
        // to match the name registered below.
        connect(btnSave, &QPushButton::clicked, this, [this] { Actions.Call(btnSave->objectName()); });
        RegisterAction(QStringLiteral("assave"), [this] { Calls << QStringLiteral("save"); });
    }
    void DeferredUpdate() override { Calls << QStringLiteral("deferred"); }
    void RefreshView(int code, int param) override
    {
        Calls << QStringLiteral("refresh %1/%2").arg(code).arg(param);
        // The reload is lazy: DataChanged just raises the flag, and the next refresh does the work
        // once and clears it. Several changes in a row thus cost one reload.
        if (RulesChanged) {
            ++RuleReloads;
            RulesChanged = false;
        }
    }
    void DataChanged() override
    {
        Calls << QStringLiteral("changed");
        RulesChanged = true;
    }
};

// Builds an open table from id/checked pairs and leaves it on its first row. Tests that depend on
// the current row move it themselves.
std::unique_ptr<TQMemTable> Rows(const QList<std::pair<int, int>> &idChecked)
{
    auto t = std::make_unique<TQMemTable>();
    t->AddField(QStringLiteral("id"), ftInteger);
    t->AddField(QStringLiteral("checked"), ftInteger);
    t->Open();
    for (const auto &r : idChecked)
        t->AppendRecord({r.first, r.second});
    t->First();
    return t;
}

} // namespace

TEST(WorkView, ViewNoticeDispatch)
{
    struct Case {
        int code, param;
        const char *call;
    };
    // Differs from the tool view in two codes: 2 reaches DeferredUpdate and 0 is a refresh. An
    // empty call means that the notice is ignored.
    const Case cases[] = {{99, 0, "refresh 99/0"},
                          {98, 0, "changed"},
                          {98, 3, "refresh 98/3"},
                          {2, 0, "deferred"},
                          {10, 12, "refresh 10/12"},
                          {0, 4, "refresh 0/4"},
                          {11, 0, ""},
                          {1, 0, ""},
                          {-1, 0, ""}};
    for (const Case &c : cases) {
        std::unique_ptr<TTestWork> view(CreateForm<TTestWork>());
        SendViewNotice(view.get(), c.code, c.param);
        // "init" heads both lists because InitView has already run by the time CreateForm returns.
        const QStringList want = QString::fromUtf8(c.call).isEmpty()
                                     ? QStringList{QStringLiteral("init")}
                                     : QStringList{QStringLiteral("init"), QString::fromUtf8(c.call)};
        EXPECT_EQ(view->Calls, want) << c.code << "/" << c.param;
    }
}

TEST(WorkView, RulesChangedReloadsOnceOnTheNextRefresh)
{
    std::unique_ptr<TTestWork> view(CreateForm<TTestWork>());
    // InitView set the flag to true, so false here shows that the base cleared it afterwards and a
    // new view does not start with a reload.
    EXPECT_FALSE(view->RulesChanged);
    // The order matters: 98 raises the flag, the first 99 reloads and clears it, and the second 99
    // finds nothing to do.
    PostToView(view.get(), 98);
    PostToView(view.get(), 99);
    PostToView(view.get(), 99);
    EXPECT_EQ(view->RuleReloads, 0); // posted, not called
    QCoreApplication::processEvents();
    EXPECT_EQ(view->RuleReloads, 1);
    // "init", "changed" and two refreshes.
    EXPECT_EQ(view->Calls.size(), 4);
}

TEST(WorkView, CheckedOrderIds)
{
    QString ids, orders;
    auto none = Rows({{7, 0}, {9, 0}});
    // Nothing is ticked, so the current row stands in. Moving to the last row makes that id 9
    // rather than 7.
    none->Last();
    ASSERT_TRUE(Tfrmbaseeview::GetCheckedOrderIds(none.get(), ids, orders));
    EXPECT_EQ(ids, QStringLiteral("id IN (9)"));
    EXPECT_EQ(orders, QStringLiteral("order_id IN (9)"));

    // Id 7 is ticked twice: the id filter keeps both, the order filter names it once. Row 8 is not
    // ticked and appears in neither.
    auto ticked = Rows({{7, 1}, {7, 1}, {8, 0}, {9, 1}});
    ASSERT_TRUE(Tfrmbaseeview::GetCheckedOrderIds(ticked.get(), ids, orders));
    EXPECT_EQ(ids, QStringLiteral("id IN (7,7,9)"));
    EXPECT_EQ(orders, QStringLiteral("order_id IN (7,9)"));

    auto empty = Rows({});
    // An empty table has no current row to fall back on, so the answer is False. ids still held
    // the previous filter, so its being empty shows that it was cleared.
    EXPECT_FALSE(Tfrmbaseeview::GetCheckedOrderIds(empty.get(), ids, orders));
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_FALSE(Tfrmbaseeview::GetCheckedOrderIds(nullptr, ids, orders));

    auto located = Rows({{7, 0}, {8, 0}, {9, 0}});
    Tfrmbaseeview::LocateId(located.get(), 8);
    // Record numbers count from 1, so id 8 in the second row gives 2.
    EXPECT_EQ(located->RecNo(), 2);
    Tfrmbaseeview::LocateId(located.get(), 42); // not there: stays
    EXPECT_EQ(located->RecNo(), 2);
}

TEST(WorkView, RunBetweenAlwaysRunsTheAfterStep)
{
    QStringList order;
    auto before = [&] { order << QStringLiteral("before"); };
    auto after = [&] { order << QStringLiteral("after"); };
    Tfrmbaseeview::RunBetween([&] { order << QStringLiteral("step"); }, before, after);
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("before"), QStringLiteral("step"), QStringLiteral("after")}));
    order.clear();
    // The exception reaches the caller, but the after step runs first; "step" is missing because
    // the throwing lambda notes nothing.
    EXPECT_THROW(Tfrmbaseeview::RunBetween([] { throw std::runtime_error("x"); }, before, after),
                 std::runtime_error);
    EXPECT_EQ(order, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    order.clear();
    // An empty step and an empty before are skipped rather than called, which would throw
    // std::bad_function_call.
    Tfrmbaseeview::RunBetween({}, {}, after);
    EXPECT_EQ(order, QStringList{QStringLiteral("after")});
}

TEST(WorkView, OpensAsPageAndAsWindow)
{
    QWidget host;
    host.resize(955, 524);
    TTestWork *page = CreateForm<TTestWork>();
    page->EmbedIn(&host);
    page->resize(host.size());
    host.show();
    EXPECT_TRUE(page->IsPage());
    QTest::mouseClick(page->btnSave, Qt::LeftButton);
    EXPECT_EQ(page->Calls.last(), QStringLiteral("save"));
    page->Calls.clear();
    // Written "asSave" here but registered as "assave": the action is found regardless of case,
    // while the menu's own table keeps the spelling it was given.
    page->DetailGridHelper->AddPopupItem(QStringLiteral("保存"), QStringLiteral("asSave"));
    page->DetailGridHelper->Menu()->Items().value(QStringLiteral("asSave"))->trigger();
    EXPECT_EQ(page->Calls, QStringList{QStringLiteral("save")});
    // Esc on a page neither hides it nor ends anything.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
    QCoreApplication::processEvents();
    const QImage img = Screenshot::save(&host, QStringLiteral("baseforms_work_view"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // The painted background: the upper half's gradient.
    EXPECT_EQ(page->BackBitmap().toImage().pixelColor(0, 0), QColor(0xDE, 0xE6, 0xF5));

    std::unique_ptr<TTestWork> window(CreateForm<TTestWork>());
    AnswerNextModal([&](QWidget *w) {
        ASSERT_EQ(w, window.get());
        QTest::mouseClick(window->btnSave, Qt::LeftButton);
        // Saving does not close the window, so the answer must reject it or exec would not return.
        window->reject();
    });
    EXPECT_EQ(window->exec(), QDialog::Rejected);
    EXPECT_EQ(window->Calls.last(), QStringLiteral("save"));
}

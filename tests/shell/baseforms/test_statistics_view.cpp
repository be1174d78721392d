/*
 * Exercises a statistics form whose query runs inline or on a worker thread behind a progress
 * window. TCourseCount fills in the steps: BeforeQuery, then ExecuteQuery into ResultData, then
 * AfterQuery, which binds the result for the grid; it records the steps, the query's thread and
 * whether the window was up. Debug mode or RunInUiThread keeps the query on the GUI thread.
 * Otherwise the worker runs it, which is why the flags it shares with the tests are atomic.
 */
#include "BaseFormsTestSupport.h"
#include "controls/grid/DataGrid.h"
#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/task/TaskDebug.h"
#include "core/ui/TaskDialog.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/ViewTask.h"
#include "shell/baseforms/frmbasehview.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"

#include "support/ProjectFixture.h"
#include "support/Screenshot.h"
#include <QAction>
#include <QToolButton>

#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace
{

// Course counts as a statistics view: one query into ResultData.
class TCourseCount : public Tfrmbasehview
{
public:
    QStringList Steps;
    std::atomic<bool> QueryOnGui{false};
    std::atomic<bool> QueryEnded{false};
    // Runs on whichever thread executes the query, so work put here must not touch widgets unless
    // the view runs inline.
    std::function<void()> Extra; // more work inside the query
    QList<std::pair<int, int>> Refreshes;
    int Deferred = 0;
    int Opened = 0;

protected:
    void InitView() override
    {
        Tfrmbasehview::InitView();
        // Toolbar button, popup item and Actions.Call all reach this one callable by its name. The
        // name asclosewin, used below, is not registered in this class.
        RegisterAction(QStringLiteral("asrefresh"), [this] { Refresh(); });
        AddToolButton(QStringLiteral("刷新"), QStringLiteral("asrefresh"), true);
        AddToolButton(QStringLiteral("关闭"), QStringLiteral("asclosewin"));
        MainGridHelper->AddPopupItem(QStringLiteral("刷新"), QStringLiteral("asrefresh"));
        TBaseDBGridEh &g = *MainGridHelper;
        g.ModuleNo = QStringLiteral("ascoursecount");
        g.AddColumn(QStringLiteral("name"), QStringLiteral("课程"), 160, 1);
        g.AddColumnEx(QStringLiteral("sequence"), QStringLiteral("课时"), 80, 1, 0, 1);
        g.SetDataSet(MainData.get());
        g.LoadLayout(24);
    }
    void BeforeQuery() override { Steps << QStringLiteral("before"); }
    void ExecuteQuery() override
    {
        // Noted before the query itself, so it is known even when the query goes wrong.
        QueryOnGui = QThread::currentThread() == qApp->thread();
        QString msg;
        // The ordering travels inside the condition text. "0 as checked" gives each row a checked
        // column that starts at 0.
        DBGetData(*ResultData, QStringLiteral("course.course"), QStringLiteral(" 1=1 order by id"),
                  QStringLiteral("id,name,sequence,0 as checked"), msg, false);
        ReportProgress(msg);
        if (Extra)
            Extra();
        // Set last, after Extra, so true means that the whole query is over. The Esc test relies
        // on this.
        QueryEnded = true;
    }
    void AfterQuery() override
    {
        // Notes whether the progress window is still up: "after+window" means the result is bound
        // before the window closes.
        Steps << (CurrentTaskDialog() ? QStringLiteral("after+window") : QStringLiteral("after"));
        // The query filled ResultData while the grid shows MainData; this is the step between the
        // two.
        BindData();
    }
    void RefreshView(int code, int param) override { Refreshes << std::make_pair(code, param); }
    void DeferredUpdate() override { ++Deferred; }
    void OpenCurrent() override { ++Opened; }
};

// Switches debug mode for one scope. The destructor sets it to off rather than to its former
// value, so an inner scope would end the debug mode of an outer one.
struct DebugSwitch {
    explicit DebugSwitch(bool on) { TaskDebug::SetSwitch(QStringLiteral("aschkdebug"), on); }
    ~DebugSwitch() { TaskDebug::SetSwitch(QStringLiteral("aschkdebug"), false); }
};

class StatisticsView : public ProjectFixture
{
protected:
    // The base fixture goes first, since the insert relies on what it sets up. The sequence values
    // add up to 6 + 5 + 4 = 15.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        exec(QStringLiteral("insert into course_course(id,name,sequence) values(101,'语文',6),(102,'数学',5),"
                            "(103,'英语',4);"));
    }
    TMessageRecorder messages;
};

} // namespace

TEST_F(StatisticsView, StepsInlineWithDebugAndOnTheWorkerWithout)
{
    struct Case {
        bool debug;
        bool uiThread;
        bool onGui;
        const char *after;
    };
    // Either switch alone keeps the query on the GUI thread without a window. Only with both off
    // does the worker run it, with the window still open in the last step.
    const Case cases[] = {
        {true, false, true, "after"}, {false, true, true, "after"}, {false, false, false, "after+window"}};
    for (const Case &c : cases) {
        // Set before the form is created, because DebugMode is checked straight after creation.
        DebugSwitch sw(c.debug);
        std::unique_ptr<TCourseCount> view(CreateForm<TCourseCount>());
        EXPECT_EQ(view->DebugMode, c.debug);
        view->RunInUiThread = c.uiThread;
        // Returns only when all steps are done, also in the worker case, so the checks below need
        // no waiting.
        view->Refresh();
        EXPECT_EQ(view->Steps, (QStringList{QStringLiteral("before"), QString::fromUtf8(c.after)}))
            << c.debug;
        EXPECT_EQ(view->QueryOnGui.load(), c.onGui);
        EXPECT_EQ(view->MainData->RecordCount(), 3);
        EXPECT_TRUE(CurrentTaskDialog().isNull());
    }
}

TEST_F(StatisticsView, RefreshKeepsTheCurrentRowAndFootsTheSums)
{
    QWidget host;
    host.resize(1200, 650);
    TCourseCount *view = CreateForm<TCourseCount>();
    view->EmbedIn(&host);
    view->resize(host.size());
    host.show();
    view->Refresh();
    view->LocateId(102);
    // Id 100 sorts first and moves 102 from row 1 to row 2. A view that kept the row number
    // instead of the id would end up on 101.
    exec(QStringLiteral("insert into course_course(id,name,sequence) values(100,'物理',2);"));
    view->Actions.Call(QStringLiteral("asrefresh"));
    EXPECT_EQ(view->MainData->RecordCount(), 4);
    EXPECT_EQ(view->CurrentId(), 102);
    view->MainGrid->RecomputeFooters();
    // The footer has to include the new row: 6 + 5 + 4 + 2 = 17.
    EXPECT_EQ(view->MainGrid->FooterText(view->MainGridHelper->FindColumn(QStringLiteral("sequence"))),
              QStringLiteral("17"));
    QCoreApplication::processEvents();
    const QImage img = Screenshot::save(&host, QStringLiteral("baseforms_statistics_view"));
    EXPECT_TRUE(Screenshot::notBlank(img));

    // A double click on a row opens it.
    const QModelIndex cell = view->MainGrid->model()->index(1, 2);
    QTest::mouseDClick(view->MainGrid->viewport(), Qt::LeftButton, {},
                       view->MainGrid->visualRect(cell).center());
    EXPECT_EQ(view->Opened, 1);
}

TEST_F(StatisticsView, EscClosesAfterTheQueryEndedThenSaysForcedClose)
{
    std::unique_ptr<TCourseCount> view(CreateForm<TCourseCount>());
    std::atomic<bool> stopSeen{false};
    // The query ends only when the test lets it, so the checks below see
    // the window still open however slow the machine is.
    std::atomic<bool> mayEnd{false};
    // Esc before the worker began would rightly skip the query: wait for it.
    std::atomic<bool> began{false};
    // Waits twice: first until Esc is noticed, then until the test allows the end. The second wait
    // holds the query open after the stop request, which gives the handler time to look at the
    // window.
    view->Extra = [&] {
        began = true;
        // mayEnd also ends the wait, so a missed stop fails the test rather
        // than hanging it.
        while (!view->StopRequested() && !mayEnd)
            QThread::msleep(2);
        stopSeen = view->StopRequested();
        while (!mayEnd)
            QThread::msleep(2);
    };
    bool openAfterEsc = false;
    bool endedWhenClosed = false;
    // Starts at -1, so the check for 1 fails if the handler never ran.
    int secondSteps = -1;
    AnswerNext<TfrmTaskDialog>([&](TfrmTaskDialog *loading) {
        // Samples the flag at the moment the window closes: true shows that it waited for the
        // query to end.
        QObject::connect(loading, &QDialog::finished, [&] { endedWhenClosed = view->QueryEnded.load(); });
        WaitUntil([&] { return began.load(); });
        QTest::keyClick(loading, Qt::Key_Escape);
        WaitUntil([&] { return stopSeen.load(); });
        openAfterEsc = loading->isVisible();
        EXPECT_TRUE(messages.Boxes.isEmpty())
            << messages.Boxes.join(QLatin1Char('|')).toStdString(); // not before the window closed
        // Called while the first query is still running. Had it started another, a second "before"
        // would make the step count 2 instead of 1.
        view->Refresh();                                            // nothing while the query runs
        secondSteps = view->Steps.size();
        mayEnd = true;
    });
    // Should the window never come up, the query still ends.
    QTimer::singleShot(20000, view.get(), [&] { mayEnd = true; });
    view->Refresh();
    EXPECT_TRUE(openAfterEsc);
    EXPECT_TRUE(endedWhenClosed);
    EXPECT_EQ(secondSteps, 1);
    // One "before" and one "after": a stopped query still gets its last step, and the refresh in
    // between added nothing.
    EXPECT_EQ(view->Steps.size(), 2);
    EXPECT_EQ(messages.Boxes, QStringList{QStringLiteral("强制关闭")});
}

TEST_F(StatisticsView, QueryErrorsGoToTheTextWindowOffTheDebugMode)
{
    std::unique_ptr<TCourseCount> view(CreateForm<TCourseCount>());
    view->Extra = [&] { view->ReportProgress(QStringLiteral("查询失败: no such column")); };
    view->Refresh();
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("查询失败: no such column")});
    // Switched on before the second view is created. Its text must not reach the text window, so
    // the count stays at the one from the first view.
    DebugSwitch sw(true);
    std::unique_ptr<TCourseCount> debug(CreateForm<TCourseCount>());
    debug->Extra = [&] { debug->ReportProgress(QStringLiteral("x")); };
    debug->Refresh();
    EXPECT_EQ(messages.Texts.size(), 1);
}

TEST(StatisticsViewBase, ViewNoticeDispatch)
{
    struct Case {
        int code, param;
        int refreshes, deferred;
    };
    // Code 2 shows that the parameter matters: with 0 it asks for a deferred update, with 5 for a
    // refresh. Codes 98 and 1 with 0 do neither.
    const Case cases[] = {{99, 0, 1, 0}, {2, 0, 0, 1},  {2, 5, 1, 0},
                          {98, 0, 0, 0}, {12, 3, 1, 0}, {1, 0, 0, 0}};
    for (const Case &c : cases) {
        // A fresh view for each case, so the counters start at zero.
        std::unique_ptr<TCourseCount> view(CreateForm<TCourseCount>());
        SendViewNotice(view.get(), c.code, c.param);
        EXPECT_EQ(view->Refreshes.size(), c.refreshes) << c.code << "/" << c.param;
        EXPECT_EQ(view->Deferred, c.deferred) << c.code << "/" << c.param;
    }
}

TEST_F(StatisticsView, OpensModallyAndRunsActionsFromButtonAndPopupItem)
{
    std::unique_ptr<TCourseCount> view(CreateForm<TCourseCount>());
    AnswerNext<TCourseCount>([&](TCourseCount *w) {
        QTest::mouseClick(w->ToolBar->Button(QStringLiteral("asrefresh")), Qt::LeftButton);
        EXPECT_EQ(w->MainData->RecordCount(), 3);
        w->MainGridHelper->Menu()->Items().value(QStringLiteral("asrefresh"))->trigger();
        // Two steps for each of the two refreshes. Four in all also means that opening the form
        // ran no query by itself.
        EXPECT_EQ(w->Steps.size(), 4);
        // Closes the form from inside the handler; without it exec() below would not return.
        QTest::mouseClick(w->ToolBar->Button(QStringLiteral("asclosewin")), Qt::LeftButton);
    });
    view->exec();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(StatisticsView, TypingInAGridOfEditOnTypeStartsEditing)
{
    std::unique_ptr<TCourseCount> view(CreateForm<TCourseCount>());
    view->EditOnType = true;
    view->show();
    view->Refresh();
    // Looked up after the refresh, when the model has its three rows. Down then moves from row 1
    // to row 2, the last one.
    const QModelIndex cell = view->MainGrid->model()->index(1, 2);
    QTest::mouseClick(view->MainGrid->viewport(), Qt::LeftButton, {},
                      view->MainGrid->visualRect(cell).center());
    view->MainGrid->setFocus();
    QTest::keyClick(view->MainGrid, Qt::Key_Down); // arrows still move
    EXPECT_EQ(view->MainGrid->currentIndex().row(), 2);
    // A digit, unlike an arrow key, opens an editor, which takes the focus away from the grid.
    QTest::keyClick(view->MainGrid, Qt::Key_7);
    EXPECT_NE(QApplication::focusWidget(), view->MainGrid); // an editor has the keys now
}

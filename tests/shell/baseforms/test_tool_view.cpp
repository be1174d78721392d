/*
 * Runs a small recording tool view through its whole life: creation, a task run, notices, and
 * opening as a page or as a window. RunTask calls BeforeTask, TaskBody and AfterTask in that order
 * and returns when all are done, so a test sets Body first and reads the recorded steps
 * afterwards. The work runs inline on the GUI thread when the debug switch is on, and otherwise on
 * a worker while a loading window is open. Anything that must happen during a run therefore has to
 * be arranged before RunTask is called, as a timer, a modal answer or the Body itself.
 */
#include "BaseFormsTestSupport.h"
#include "core/task/TaskDebug.h"
#include "core/ui/LoadingSpinner.h"
#include "core/ui/TaskDialog.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/baseforms/ViewTask.h"
#include "shell/baseforms/frmbasetview.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseMenu.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QLabel>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace
{

// A tool view that writes down what ran, and on which thread.
class TTestTool : public Tfrmbasetview
{
public:
    // Filled through Note from both threads. The tests read it without the lock, which holds
    // because they do so after RunTask has returned and the worker no longer writes.
    QStringList Steps; // GUI-thread steps and the work's "body"
    QMutex StepsLock;
    std::atomic<bool> BodyOnGui{false};
    // Set after Body returns, so a Body that throws leaves it false. It is not reset between runs.
    std::atomic<bool> WorkEnded{false};
    std::function<void()> Body; // the work; default: nothing
    int Refreshes = 0, Changes = 0;
    QList<std::pair<int, int>> RefreshArgs;

    // The lock is needed because TaskBody calls this from the worker in a normal run, while the
    // other steps call it from the GUI thread.
    void Note(const QString &s)
    {
        QMutexLocker l(&StepsLock);
        Steps << s;
    }

protected:
    void InitToolBar() override
    {
        Tfrmbasetview::InitToolBar();
        // The second text is the action name, which must match a RegisterAction call in InitView.
        // "asclose" has no action registered in this class, yet its button works, so the base
        // answers for it.
        AddToolButton(QStringLiteral("刷新"), QStringLiteral("asrefresh"), true, QStringLiteral("刷新"), 1);
        AddToolButton(QStringLiteral("关闭"), QStringLiteral("asclose"));
        AddDropDownButton(QStringLiteral("导出"), QStringLiteral("asexport"), false, QString(), 0,
                          {QStringLiteral("导出课表")}, {QStringLiteral("asexporttable")});
    }
    void InitView() override
    {
        Tfrmbasetview::InitView();
        RegisterAction(QStringLiteral("asrefresh"), [this] { RunTask(); });
        RegisterAction(QStringLiteral("asexporttable"), [this] { Note(QStringLiteral("export")); });
        auto *label = new QLabel(QStringLiteral("教学授课计划"), pnlclient);
        ClientLayout->addWidget(label);
    }
    void BeforeTask() override { Note(QStringLiteral("before")); }
    void TaskBody() override
    {
        BodyOnGui = QThread::currentThread() == qApp->thread();
        // Records whether a loading window existed while the work ran. That tells an inline run
        // ("body") from a worker run ("body+window") in the step list itself.
        Note(CurrentTaskDialog() ? QStringLiteral("body+window") : QStringLiteral("body"));
        if (Body)
            Body();
        WorkEnded = true;
    }
    void AfterTask() override { Note(QStringLiteral("after")); }
    void RefreshView(int code, int param) override
    {
        // The arguments are kept besides the count, so a test can check that code and param arrive
        // unchanged.
        ++Refreshes;
        RefreshArgs << std::make_pair(code, param);
    }
    void DataChanged() override { ++Changes; }
};

struct DebugSwitch {
    // Holds the switch for one scope. The destructor turns it off rather than restoring an earlier
    // value, so two of these must not be nested.
    explicit DebugSwitch(bool on) { TaskDebug::SetSwitch(QStringLiteral("aschkdebug"), on); }
    ~DebugSwitch() { TaskDebug::SetSwitch(QStringLiteral("aschkdebug"), false); }
};

} // namespace

TEST(ToolView, StepsRunInOrderInlineOrOnTheWorker)
{
    struct Case {
        bool debug;
        bool bodyOnGui;
        const char *bodyStep;
    };
    // With the switch on, the work shares the GUI thread and has no window; with it off, it has
    // both a thread of its own and a window.
    const Case cases[] = {{true, true, "body"}, {false, false, "body+window"}};
    for (const Case &c : cases) {
        DebugSwitch debug(c.debug);
        std::unique_ptr<TTestTool> view(CreateForm<TTestTool>());
        view->RunTask();
        EXPECT_EQ(view->Steps, (QStringList{QStringLiteral("before"), QString::fromUtf8(c.bodyStep),
                                            QStringLiteral("after")}))
            << "debug " << c.debug;
        EXPECT_EQ(view->BodyOnGui.load(), c.bodyOnGui);
        // RunTask has returned, so the window must be gone and the task free for another run.
        EXPECT_TRUE(CurrentTaskDialog().isNull());
        EXPECT_FALSE(view->Task->Busy());
    }
}

TEST(ToolView, StatusTextsAndMessagesFromTheWork)
{
    TMessageRecorder messages;
    std::unique_ptr<TTestTool> view(CreateForm<TTestTool>());
    QString seenStatus;
    std::atomic<bool> statusSeen{false};
    // This must run on the worker: inline, the wait loop below would block the event loop, the
    // poll timer would not fire and the test would hang. Capturing locals by reference works
    // because RunTask does not return before the work has ended.
    view->Body = [&] {
        view->PostStatus(QStringLiteral("正在读取课表..."));
        // Holds the work until the timer has seen the status text; otherwise the window could
        // close before anyone read it.
        while (!statusSeen)
            QThread::msleep(2);
        view->PostTextWindow(QStringLiteral("第一行"));
        view->PostMessageBox(QStringLiteral("完成"));
    };
    QTimer poll;
    poll.setInterval(2);
    // Fires on the GUI thread from the event loop that runs inside RunTask, which is where the
    // window's label may be read.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CurrentTaskDialog() &&
            CurrentTaskDialog()->lblInfo->text() == QStringLiteral("正在读取课表...")) {
            seenStatus = CurrentTaskDialog()->lblInfo->text();
            Screenshot::save(CurrentTaskDialog(), QStringLiteral("baseforms_loading_window"));
            statusSeen = true;
            poll.stop();
        }
    });
    poll.start();
    view->RunTask();
    EXPECT_EQ(seenStatus, QStringLiteral("正在读取课表..."));
    // A text window and a message box are posted from the worker but land in separate lists of the
    // recorder.
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("第一行")});
    EXPECT_EQ(messages.Boxes, QStringList{QStringLiteral("完成")});
}

TEST(ToolView, EscAsksToStopButTheWindowClosesOnlyWhenTheWorkHasEnded)
{
    std::unique_ptr<TTestTool> view(CreateForm<TTestTool>());
    std::atomic<bool> stopSeen{false};
    // Esc before the worker began would rightly skip the work: wait for it.
    std::atomic<bool> began{false};
    view->Body = [&] {
        began = true;
        // Stopping is cooperative: Esc raises a request, and the work has to ask for it and return
        // by itself.
        while (!view->StopRequested())
            QThread::msleep(2);
        stopSeen = true;
        // The pause also leaves the GUI side time to read the window's visibility and label
        // between stopSeen and the end of the work.
        QThread::msleep(120); // the work tidies up before it ends
    };
    bool stillOpenAfterEsc = false;
    QString statusAfterEsc;
    bool workEndedWhenClosed = false;
    // Must be set up before RunTask, which blocks until the window closes. An ASSERT in here
    // leaves just this lambda, not the whole test.
    AnswerNextModal([&](QWidget *w) {
        auto *loading = qobject_cast<TfrmTaskDialog *>(w);
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading, CurrentTaskDialog().data());
        EXPECT_EQ(loading->size(), QSize(650, 100));
        EXPECT_TRUE(loading->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(loading->imgLoading->Animating());
        // Samples WorkEnded at the moment the window closes. True means that the window outlasted
        // the work, including its 120 ms of tidying up.
        QObject::connect(loading, &QDialog::finished, [&] { workEndedWhenClosed = view->WorkEnded.load(); });
        WaitUntil([&] { return began.load(); });
        QTest::keyClick(loading, Qt::Key_Escape);
        WaitUntil([&] { return stopSeen.load(); });
        stillOpenAfterEsc = loading->isVisible();
        statusAfterEsc = loading->lblInfo->text();
        view->RunTask(); // a second run while the task runs does nothing
    });
    view->RunTask();
    EXPECT_TRUE(stillOpenAfterEsc);
    EXPECT_EQ(statusAfterEsc, QStringLiteral("正在关闭任务..."));
    EXPECT_TRUE(workEndedWhenClosed);
    // Three steps, not six: the second RunTask made from inside the modal answer added nothing.
    EXPECT_EQ(view->Steps, (QStringList{QStringLiteral("before"), QStringLiteral("body+window"),
                                        QStringLiteral("after")}));
    EXPECT_TRUE(CurrentTaskDialog().isNull());
}

TEST(ToolView, AFailingWorkStillRunsTheAfterStepAndShowsItsText)
{
    // Both modes must catch the exception, whether it is thrown on the GUI thread or on the
    // worker.
    for (bool debug : {false, true}) {
        DebugSwitch sw(debug);
        TMessageRecorder messages;
        std::unique_ptr<TTestTool> view(CreateForm<TTestTool>());
        view->Body = [] { throw std::runtime_error("磁盘已满"); };
        view->RunTask();
        EXPECT_EQ(view->Steps.last(), QStringLiteral("after"));
        ASSERT_EQ(messages.Boxes.size(), 1) << "debug " << debug;
        EXPECT_TRUE(messages.Boxes[0].contains(QStringLiteral("磁盘已满")))
            << messages.Boxes[0].toStdString();
        EXPECT_FALSE(view->Task->Busy());
        // It runs again afterwards.
        view->Body = {};
        view->RunTask();
        // Two runs of three steps. The failing run counts in full because "body" is noted before
        // Body throws.
        EXPECT_EQ(view->Steps.size(), 6);
    }
}

TEST(ToolView, ViewNoticeDispatch)
{
    struct Case {
        int code, param;
        int refreshes, changes;
    };
    // Code 98 depends on its param: with 0 it means changed data, with 5 it becomes a refresh that
    // carries 98/5. Codes 0, 1 and 2 reach neither method in a tool view.
    const Case cases[] = {{99, 0, 1, 0}, {98, 0, 0, 1}, {98, 5, 1, 0}, {2, 0, 0, 0},
                          {10, 7, 1, 0}, {0, 0, 0, 0},  {1, 0, 0, 0}};
    for (const Case &c : cases) {
        std::unique_ptr<TTestTool> view(CreateForm<TTestTool>());
        // Delivered at once, so the counters can be read without processing events first.
        SendViewNotice(view.get(), c.code, c.param);
        EXPECT_EQ(view->Refreshes, c.refreshes) << c.code << "/" << c.param;
        EXPECT_EQ(view->Changes, c.changes) << c.code << "/" << c.param;
        if (c.refreshes) {
            EXPECT_EQ(view->RefreshArgs.first(), std::make_pair(c.code, c.param));
        }
    }
}

TEST(ToolView, OpensAsPageAndAsWindowAndRunsActionsFromButtonsAndItems)
{
    QWidget host;
    host.resize(900, 500);
    // A raw pointer, because the host frees the embedded page. The separate window further down is
    // held by a unique_ptr instead.
    TTestTool *page = CreateForm<TTestTool>();
    page->EmbedIn(&host);
    page->resize(900, 500);
    host.show();
    EXPECT_TRUE(page->IsPage());
    EXPECT_TRUE(page->isVisible());
    ASSERT_NE(page->ToolBar->Button(QStringLiteral("asrefresh")), nullptr);
    EXPECT_TRUE(page->pnlOPTools->isVisible());
    QTest::mouseClick(page->ToolBar->Button(QStringLiteral("asrefresh")), Qt::LeftButton);
    // The click returns after the whole task has ended, so all three steps are already there.
    EXPECT_EQ(page->Steps.size(), 3);
    page->ToolBar->Item(QStringLiteral("asexporttable"))->trigger();
    EXPECT_EQ(page->Steps.last(), QStringLiteral("export"));
    page->MainGridHelper->AddPopupItem(QStringLiteral("导出课表"), QStringLiteral("asexporttable"));
    page->MainGridHelper->Menu()->Items().value(QStringLiteral("asexporttable"))->trigger();
    // Three task steps, one "export" from the drop-down item and one from the grid's popup item.
    // Both items reach the same registered action by its name.
    EXPECT_EQ(page->Steps.size(), 5);
    QCoreApplication::processEvents();
    const QImage img = Screenshot::save(&host, QStringLiteral("baseforms_tool_view"));
    EXPECT_TRUE(Screenshot::notBlank(img));
    // "asclose" on a page asks the main window; the page stays until its host frees it.
    QTest::mouseClick(page->ToolBar->Button(QStringLiteral("asclose")), Qt::LeftButton);
    EXPECT_TRUE(page->Closing);
    EXPECT_TRUE(page->isVisible());

    std::unique_ptr<TTestTool> window(CreateForm<TTestTool>());
    EXPECT_FALSE(window->IsPage());
    // exec blocks, so the click that closes the window has to be queued before it.
    AnswerNextModal([&](QWidget *w) {
        ASSERT_EQ(w, window.get());
        QTest::mouseClick(window->ToolBar->Button(QStringLiteral("asclose")), Qt::LeftButton);
    });
    window->exec();
    EXPECT_TRUE(window->Closing);
    EXPECT_FALSE(window->isVisible());
}

TEST(LoadingWindow, CodeThreeWithoutAWindowAndEscWithoutATask)
{
    // The end of a task when no loading window is open changes nothing.
    TViewTask task;
    int after = 0;
    task.AfterStep = [&] { ++after; };
    EXPECT_TRUE(task.Run(true));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(CurrentTaskDialog().isNull());

    // Built directly, with no task behind it, so nothing will end it after Esc. Esc changes the
    // text and disables the button, and Finish is what closes the window.
    TfrmTaskDialog loading(nullptr, TfrmTaskDialog::Compact);
    loading.show();
    QTest::keyClick(&loading, Qt::Key_Escape);
    EXPECT_TRUE(loading.isVisible()); // no task: it still waits for its end
    EXPECT_EQ(loading.lblInfo->text(), QStringLiteral("正在关闭任务..."));
    EXPECT_FALSE(loading.btnCancel->isEnabled());
    EXPECT_FALSE(loading.btnCancel->accessibleName().isEmpty());
    loading.Finish(QDialog::Accepted);
    EXPECT_FALSE(loading.isVisible());
}

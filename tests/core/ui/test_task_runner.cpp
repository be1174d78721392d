// The task runner behind its progress dialog: reports of the work, stop,
// failure, the inline mode and the end result.
#include "core/notice/Messages.h"
#include "core/startup/QuitOnSignal.h"
#include "core/task/TaskDebug.h"
#include "core/ui/LoadingSpinner.h"
#include "core/ui/TaskDialog.h"
#include "core/ui/TaskRunner.h"
#include "support/AddressSpace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace
{

// Calls `step` on the first poll where `ready` holds for the open dialog.
void WhenDialog(std::function<bool(TfrmTaskDialog *)> ready, std::function<void(TfrmTaskDialog *)> step)
{
    auto *poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, [poll, ready, step] {
        TfrmTaskDialog *d = CurrentTaskDialog();
        if (!d || !d->isVisible() || !ready(d))
            return;
        poll->stop();
        poll->deleteLater();
        step(d);
    });
    poll->start();
}

struct MessageLog {
    QStringList Boxes, Texts;
    MessageLog()
    {
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            Boxes << text;
            return 0;
        };
        w.TextWindow = [this](const QString &text, const QString &) { Texts << text; };
        SetMessageWindows(w);
    }
    ~MessageLog() { SetMessageWindows({}); }
};

} // namespace

TEST(TaskRunner, StatusAndProgressReachTheDialogAndTheWorkEndsDone)
{
    TTaskRunner runner;
    runner.Caption = QStringLiteral("读取工作簿");
    std::atomic<bool> seen{false};
    QString info, title;
    int max = 0, value = 0;
    WhenDialog([](TfrmTaskDialog *d) { return d->ProgressBar->value() == 2; },
               [&](TfrmTaskDialog *d) {
                   info = d->lblInfo->text();
                   title = d->windowTitle();
                   max = d->ProgressBar->maximum();
                   value = d->ProgressBar->value();
                   seen = true;
               });
    bool onGui = true;
    std::vector<TTaskResult> ended;
    runner.OnEnded = [&](TTaskResult r) {
        ended.push_back(r);
        EXPECT_NE(runner.Dialog(), nullptr); // still up while the owner tidies
    };
    const TTaskResult result = runner.Run([&] {
        onGui = QThread::currentThread() == qApp->thread();
        runner.PostStatus(QStringLiteral("正在读取课表..."));
        runner.PostProgress(5, 2);
        while (!seen)
            QThread::msleep(2);
    });
    EXPECT_EQ(result, TTaskResult::Done);
    EXPECT_FALSE(onGui);
    EXPECT_EQ(info, QStringLiteral("正在读取课表..."));
    EXPECT_EQ(title, QStringLiteral("读取工作簿"));
    EXPECT_EQ(max, 5);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(ended, std::vector<TTaskResult>{TTaskResult::Done});
    EXPECT_EQ(runner.Dialog(), nullptr);
    EXPECT_TRUE(CurrentTaskDialog().isNull());
    EXPECT_FALSE(runner.Running());
}

// Either look: the stop control asks once, the dialog stays until the work
// has ended, and the run counts as cancelled.
TEST(TaskRunner, StopAskedInTheDialogEndsTheRunCancelled)
{
    for (const auto look : {TfrmTaskDialog::Bar, TfrmTaskDialog::Compact}) {
        TTaskRunner runner;
        runner.Look = look;
        int cancels = 0;
        runner.OnCancelAsked = [&] { ++cancels; };
        std::atomic<bool> workStarted{false}, workEnded{false};
        bool openWhileStopping = false, endedWhenClosed = false;
        // A stop asked before the worker starts skips the work: ask it once the work runs.
        WhenDialog([&](TfrmTaskDialog *) { return workStarted.load(); },
                   [&](TfrmTaskDialog *d) {
                       QObject::connect(d, &QDialog::finished, [&] { endedWhenClosed = workEnded.load(); });
                       QTest::mouseClick(d->btnCancel, Qt::LeftButton);
                       QTest::mouseClick(d->btnCancel, Qt::LeftButton);
                       d->close();
                       openWhileStopping = d->isVisible();
                   });
        const TTaskResult result = runner.Run([&] {
            workStarted = true;
            while (!runner.StopRequested())
                QThread::msleep(2);
            QThread::msleep(50); // the work tidies up before it ends
            workEnded = true;
        });
        EXPECT_EQ(result, TTaskResult::Cancelled) << look;
        EXPECT_EQ(cancels, 1) << look;
        EXPECT_TRUE(runner.CancelAsked()) << look;
        EXPECT_TRUE(openWhileStopping) << look;
        EXPECT_TRUE(endedWhenClosed) << look;
    }
}

// A termination signal (a session ending) ends every event loop, the
// dialog's too: the work is stopped as 取消 stops it, its end is taken at
// once, and nothing it reports afterwards waits for a loop.
TEST(TaskRunner, ATerminationSignalStopsTheWorkAsCancelDoes)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            QuitOnTerminationSignals();
            TTaskRunner runner;
            int cancels = 0;
            runner.OnCancelAsked = [&] { ++cancels; };
            std::optional<TTaskResult> ended;
            runner.OnEnded = [&](TTaskResult r) { ended = r; };
            std::atomic<bool> stopSeen{false};
            WhenDialog([](TfrmTaskDialog *) { return true; }, [](TfrmTaskDialog *) { std::raise(SIGTERM); });
            const TTaskResult result = runner.Run([&] {
                // Without the stop it would run on for ten seconds.
                for (int i = 0; i < 5000 && !runner.StopRequested(); ++i)
                    QThread::msleep(2);
                stopSeen = runner.StopRequested();
            });
            const bool ok = TerminationRequested() && result == TTaskResult::Cancelled && cancels == 1 &&
                            stopSeen && ended == TTaskResult::Cancelled && !runner.Running() &&
                            runner.Dialog() == nullptr;
            std::fprintf(stderr, "result %d, cancels %d, stop seen %d, ended %d\n", int(result), cancels,
                         int(stopSeen.load()), ended ? int(*ended) : -1);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TaskRunner, ARaiseEndsTheRunFailedWithItsText)
{
    struct Case {
        const char *name;
        bool inlineRun;
        std::function<void()> work;
        const char *text;
    };
    const Case cases[] = {
        {"worker, std::exception", false, [] { throw std::runtime_error("磁盘已满"); }, "磁盘已满"},
        {"worker, anything else", false, [] { throw 7; }, ""},
        {"inline, std::exception", true, [] { throw std::runtime_error("磁盘已满"); }, "磁盘已满"},
        {"inline, anything else", true, [] { throw 7; }, ""},
    };
    for (const Case &c : cases) {
        TTaskRunner runner;
        TTaskResult ended = TTaskResult::Done;
        runner.OnEnded = [&](TTaskResult r) { ended = r; };
        EXPECT_EQ(runner.Run(c.work, c.inlineRun), TTaskResult::Failed) << c.name;
        EXPECT_EQ(ended, TTaskResult::Failed) << c.name;
        EXPECT_EQ(runner.ErrorText(), QString::fromUtf8(c.text)) << c.name;
        // The next run starts clean.
        EXPECT_EQ(runner.Run([] {}, c.inlineRun), TTaskResult::Done) << c.name;
        EXPECT_TRUE(runner.ErrorText().isEmpty()) << c.name;
    }
}

TEST(TaskRunner, TheDebugSettingRunsTheWorkHereWithoutADialog)
{
    TTaskRunner runner;
    runner.DebugSetting = QStringLiteral("asscheduledebug");
    struct Case {
        bool on;
        bool onGui;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        TaskDebug::SetSwitch(QStringLiteral("asscheduledebug"), c.on);
        bool onGui = !c.onGui, dialog = false;
        EXPECT_EQ(runner.Run([&] {
            onGui = QThread::currentThread() == qApp->thread();
            dialog = !CurrentTaskDialog().isNull();
        }),
                  TTaskResult::Done);
        EXPECT_EQ(onGui, c.onGui) << c.on;
        EXPECT_EQ(dialog, !c.onGui) << c.on;
    }
    TaskDebug::SetSwitch(QStringLiteral("asscheduledebug"), false);
}

// The compact look of the base views: status texts are interface texts, and
// the work's texts go to a message box and the text window.
TEST(TaskRunner, WindowTextsGoToTheirWindowsInOrder)
{
    MessageLog log;
    TTaskRunner runner;
    runner.Look = TfrmTaskDialog::Compact;
    runner.Texts = TTaskRunner::WindowTexts;
    std::atomic<bool> seen{false};
    bool compact = false;
    WhenDialog([](TfrmTaskDialog *d) { return d->lblInfo->text() == QStringLiteral("正在统计..."); },
               [&](TfrmTaskDialog *d) {
                   compact = d->Look() == TfrmTaskDialog::Compact && d->ProgressBar == nullptr &&
                             d->imgLoading != nullptr;
                   seen = true;
               });
    EXPECT_EQ(runner.Run([&] {
        runner.PostStatus(QStringLiteral("正在统计..."));
        while (!seen)
            QThread::msleep(2);
        runner.PostTextWindow(QStringLiteral("第一行"));
        runner.PostMessageBox(QStringLiteral("完成"));
        runner.PostTextWindow(QString()); // nothing to show
    }),
              TTaskResult::Done);
    EXPECT_TRUE(compact);
    EXPECT_EQ(log.Texts, QStringList{QStringLiteral("第一行")});
    EXPECT_EQ(log.Boxes, QStringList{QStringLiteral("完成")});
}

// Status texts (the default): the work's texts are the dialog's status line.
TEST(TaskRunner, StatusTextsStayInTheDialog)
{
    MessageLog log;
    TTaskRunner runner;
    QString line;
    std::atomic<int> others{0};
    // Reports arrive in posting order: the text is on the line by now.
    runner.OnOtherMessage = [&](int code, const QVariant &data) {
        EXPECT_EQ(code, 42);
        EXPECT_EQ(data.toInt(), 9);
        line = runner.Dialog() ? runner.Dialog()->lblInfo->text() : QString();
        ++others;
    };
    EXPECT_EQ(runner.Run([&] {
        runner.PostMessageBox(QStringLiteral("排课开始"));
        runner.Task().PostMessage(42, 9);
        while (others.load() == 0)
            QThread::msleep(2);
    }),
              TTaskResult::Done);
    EXPECT_TRUE(log.Boxes.isEmpty());
    EXPECT_EQ(line, QStringLiteral("排课开始"));
}

TEST(TaskRunner, ASecondRunWhileOneRunsDoesNothing)
{
    TTaskRunner runner;
    int inner = 0;
    TTaskResult second = TTaskResult::Done;
    std::atomic<bool> tried{false};
    WhenDialog([](TfrmTaskDialog *) { return true; },
               [&](TfrmTaskDialog *) {
                   second = runner.Run([&] { ++inner; });
                   tried = true;
               });
    EXPECT_EQ(runner.Run([&] {
        while (!tried)
            QThread::msleep(2);
    }),
              TTaskResult::Done);
    EXPECT_EQ(second, TTaskResult::Cancelled);
    EXPECT_EQ(inner, 0);
}

// A runner freed while its dialog shows stops the work, waits for it and
// closes the dialog; the run returns without touching the runner.
TEST(TaskRunner, FreedWhileRunningStopsAndCloses)
{
    auto *runner = new TTaskRunner;
    std::atomic<bool> started{false}, stopped{false};
    WhenDialog([&](TfrmTaskDialog *) { return started.load(); }, [&](TfrmTaskDialog *) { delete runner; });
    EXPECT_EQ(runner->Run([&, r = runner] {
        started = true;
        while (!r->StopRequested())
            QThread::msleep(2);
        stopped = true;
    }),
              TTaskResult::Cancelled);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(CurrentTaskDialog().isNull());
}

// Under an address-space cap that leaves no room for a thread's stack the
// worker thread cannot be made: the runner says so and ends at once, as a
// failed run, instead of waiting for a work that never starts.
TEST(TaskRunner, AWorkerThatCannotStartEndsTheRunFailedAndSaysWhy)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            alarm(30); // the old runner waited for ever
            testmem::KeepFreedHeap();
            // What the dialog needs (its fonts above all) is loaded before the cap.
            {
                TfrmTaskDialog warm(nullptr, TfrmTaskDialog::Bar);
                warm.SetInfo(QStringLiteral("正在读取工作簿...."));
                warm.show();
                warm.grab();
            }
            QCoreApplication::processEvents();
            const bool capped = testmem::CapAddressSpace();

            TQwthread task;
            bool ran = false;
            task.OnExecute = [&] { ran = true; };
            const bool started = task.Start();
            const bool taskIdle = !task.IsRunning();

            TTaskRunner runner;
            runner.Purpose = QStringLiteral("读取工作簿");
            std::vector<TTaskResult> ended;
            runner.OnEnded = [&](TTaskResult r) { ended.push_back(r); };
            const TTaskResult result = runner.Run([&] { ran = true; });
            QCoreApplication::processEvents();

            const bool ok = capped && !started && taskIdle && result == TTaskResult::Failed && !ran &&
                            runner.ErrorText() == QStringLiteral("内存不足，无法读取工作簿") &&
                            ended == std::vector<TTaskResult>{TTaskResult::Failed} && !runner.Running() &&
                            runner.Dialog() == nullptr && CurrentTaskDialog().isNull();
            std::fprintf(stderr, "capped %d, started %d, result %d, ran %d, error %s\n", int(capped),
                         int(started), int(result), int(ran), qUtf8Printable(runner.ErrorText()));
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The dialog is titled by the task: its caption, else what the work does
// (the scheduling run names no caption); the compact look keeps its own.
TEST(TaskRunner, TheDialogIsTitledByItsTask)
{
    const struct {
        TfrmTaskDialog::TLook Look;
        const char *Caption;
        const char *Title;
    } cases[] = {{TfrmTaskDialog::Bar, "", "开始排课"},
                 {TfrmTaskDialog::Bar, "读取工作簿", "读取工作簿"},
                 {TfrmTaskDialog::Compact, "", "正在处理"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        TTaskRunner runner;
        runner.Look = c.Look;
        runner.Caption = QString::fromUtf8(c.Caption);
        runner.Purpose = QStringLiteral("开始排课");
        std::atomic<bool> seen{false};
        QString title;
        WhenDialog([](TfrmTaskDialog *) { return true; },
                   [&](TfrmTaskDialog *d) {
                       title = d->windowTitle();
                       seen = true;
                   });
        EXPECT_EQ(runner.Run([&] {
            while (!seen)
                QThread::msleep(2);
        }),
                  TTaskResult::Done);
        EXPECT_EQ(title, QString::fromUtf8(c.Title));
    }
}

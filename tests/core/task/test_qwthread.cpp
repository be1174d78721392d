/*
 * Runs small pieces of work through TQwthread and checks which reports come back, in what order
 * and on which thread. The test's own thread plays the GUI thread: OnExecute runs on the worker,
 * and what it posts reaches OnMessage and OnFinish once the test processes events. A test
 * therefore starts the work, waits through Recorder or qWait, and then reads what was recorded.
 * Where timing matters, semaphores hold the work at a known point while the test changes the stop
 * flag or destroys an owner.
 */
#include "core/task/QwThread.h"
#include "core/task/TaskDebug.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

struct Report {
    int code;
    QVariant data;
};

// Collects what reaches the GUI thread, in order, until the work's end.
struct Recorder {
    QList<Report> reports;
    int finished = 0;
    // The handlers keep this recorder's address, so it must not move or go away while reports can
    // still arrive. Assigning OnMessage or OnFinish afterwards replaces the recording.
    void Bind(TQwthread &t)
    {
        t.OnMessage = [this](quint16 code, const QVariant &data) { reports.append({code, data}); };
        t.OnFinish = [this](quint16, const QVariant &) { ++finished; };
    }
    // count is the total since the recorder was made, not the number of new finishes, so a second
    // run is awaited with 2. Waiting processes events, which is what lets queued reports in; after
    // 10 seconds it gives up and returns false.
    bool WaitFinished(int count = 1)
    {
        return QTest::qWaitFor([&] { return finished >= count; }, 10000);
    }
};

// Holds the worker at its start until released, so a test can act in
// between Start and the work's first step.
class GatedRunner : public TQwthread
{
public:
    using TQwthread::TQwthread;
    // The worker may still be inside BeforeExecute, which uses Gate. It is let through and awaited
    // here, because Gate and this class's override are gone by the time the base destructor runs.
    ~GatedRunner()
    {
        Gate.release(100);
        WaitFor();
    }
    QSemaphore Gate;

protected:
    // Takes one permit, so a single Gate.release() lets one run proceed.
    void BeforeExecute() override { Gate.acquire(); }
};

} // namespace

TEST(QwThread, ReportsArriveInOrderOnTheGuiThread)
{
    TQwthread t;
    Recorder r;
    r.Bind(t);
    Qt::HANDLE worker = nullptr;
    t.OnExecute = [&] {
        worker = QThread::currentThreadId();
        t.PostText(QStringLiteral("开始"), 0);
        t.PostText(QString(), 0);           // empty: nothing
        t.PostText(QStringLiteral("x"), 7); // unknown kind: nothing
        for (int i = 1; i <= 3; ++i)
            t.PostProgress(10, i);
        t.PostText(QStringLiteral("完成"), 1);
        t.PostMessage(4, 42);
    };
    Qt::HANDLE gui = QThread::currentThreadId();
    Qt::HANDLE handlerThread = nullptr;
    // Replaces the handler set by Bind, so it has to raise the count itself; otherwise
    // WaitFinished would time out.
    t.OnFinish = [&](quint16, const QVariant &) {
        handlerThread = QThread::currentThreadId();
        ++r.finished;
    };
    t.Start();
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_NE(worker, gui);
    EXPECT_EQ(handlerThread, gui);
    // One opening text, three progress reports, one closing text and one plain message make 6. The
    // empty text and the kind 7 add nothing.
    ASSERT_EQ(r.reports.size(), 6);
    EXPECT_EQ(r.reports[0].code, 10);
    EXPECT_EQ(r.reports[0].data.toString(), QStringLiteral("开始"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(r.reports[i].code, 11);
        // Both numbers of PostProgress travel as one list, so i = 2 gives {10, 2} at index 2,
        // after the opening text at index 0.
        EXPECT_EQ(r.reports[i].data.toList(), (QVariantList{10, i}));
    }
    EXPECT_EQ(r.reports[4].code, 12);
    EXPECT_EQ(r.reports[4].data.toString(), QStringLiteral("完成"));
    EXPECT_EQ(r.reports[5].code, 4);
    EXPECT_EQ(r.reports[5].data.toInt(), 42);
    EXPECT_FALSE(t.IsRunning());
}

TEST(QwThread, ExceptionBecomesCode5AndTheTaskEndsNormally)
{
    TQwthread t;
    Recorder r;
    r.Bind(t);
    t.OnExecute = [&] {
        t.PostText(QStringLiteral("a"), 0);
        throw std::runtime_error("boom");
    };
    t.Start();
    ASSERT_TRUE(r.WaitFinished());
    ASSERT_EQ(r.reports.size(), 2);
    EXPECT_EQ(r.reports[1].code, 5);
    // The exception's own text, "boom", is not passed on.
    EXPECT_EQ(r.reports[1].data.toString(), QString());
    // It can run again afterwards.
    t.OnExecute = [&] { t.PostText(QStringLiteral("b"), 0); };
    t.Start();
    ASSERT_TRUE(r.WaitFinished(2));
    EXPECT_EQ(r.reports.last().data.toString(), QStringLiteral("b"));
}

TEST(QwThread, StopBeforeTheWorkBeginsGives6AndNoRun)
{
    GatedRunner t;
    Recorder r;
    r.Bind(t);
    bool ran = false;
    t.OnExecute = [&] { ran = true; };
    t.Start();
    // The worker is still held at the gate, so the flag is up before the work could begin.
    // Releasing first would make the outcome a race.
    t.SetStop(true);
    t.Gate.release();
    // A run that is stopped early still reports its finish.
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_FALSE(ran);
    ASSERT_EQ(r.reports.size(), 1);
    EXPECT_EQ(r.reports[0].code, 6);
}

TEST(QwThread, OneTaskAtATimeAndASecondStartKeepsTheStopFlag)
{
    GatedRunner t;
    Recorder r;
    r.Bind(t);
    std::atomic<int> runs{0};
    t.OnExecute = [&] {
        ++runs;
        while (!t.Stop())
            QThread::msleep(1);
    };
    t.Start();
    // The task counts as running from Start on, even while the worker waits at the gate.
    EXPECT_TRUE(t.IsRunning());
    t.SetStop(true);
    t.Start();             // ignored: running
    EXPECT_TRUE(t.Stop()); // and the flag was not cleared
    // The flag has to be down before the gate opens, or the work would be skipped and runs would
    // stay 0.
    t.SetStop(false);
    t.Gate.release();
    // Gives the work time to enter its loop, which ends when the flag goes up again.
    QThread::msleep(20);
    EXPECT_TRUE(t.IsRunning());
    t.SetStop(true);
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(r.finished, 1);
}

TEST(QwThread, NothingIsPostedBeforeTheWorkFirstStarted)
{
    TQwthread t;
    Recorder r;
    r.Bind(t);
    t.PostText(QStringLiteral("early"), 0);
    t.PostProgress(1, 1);
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(r.reports.isEmpty());
}

TEST(QwThread, OwnerDestroyedMidRunDoesNotCrash)
{
    // The runner belongs to the owner: destroying the owner stops the work and
    // waits for it; reports still queued are dropped.
    struct Owner : QObject {
        // Passing the owner ties the reports to its lifetime. As a member, the runner is destroyed
        // before the QObject part of Owner.
        TQwthread task{this};
        int seen = 0;
    };
    auto *owner = new Owner;
    std::atomic<bool> started{false};
    owner->task.OnMessage = [owner](quint16, const QVariant &) { ++owner->seen; };
    owner->task.OnExecute = [&, owner] {
        started = true;
        for (int i = 0; !owner->task.Stop(); ++i) {
            owner->task.PostProgress(1000, i);
            QThread::msleep(1);
        }
    };
    owner->task.Start();
    // Makes sure that the delete below hits a loop already under way and not a worker that has yet
    // to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    delete owner;
    // Processes events after the delete: a report that was still delivered would touch the freed
    // owner->seen.
    QTest::qWait(30);

    // A runner that outlives its owner drops reports meant for the gone owner.
    auto *owner2 = new QObject;
    TQwthread t(owner2);
    Recorder r;
    r.Bind(t);
    QSemaphore release;
    t.OnExecute = [&] {
        // Holds the post back until owner2 has been deleted.
        release.acquire();
        t.PostText(QStringLiteral("late"), 0);
    };
    t.Start();
    delete owner2;
    release.release();
    // WaitFinished would not do here, because the finish report is dropped along with the text.
    t.WaitFor();
    QTest::qWait(30);
    EXPECT_TRUE(r.reports.isEmpty());
    EXPECT_EQ(r.finished, 0);
}

TEST(QwThread, RunnerDestroyedFromItsOwnHandler)
{
    auto *t = new TQwthread;
    bool done = false;
    t->OnExecute = [t] {
        t->PostText(QStringLiteral("a"), 0);
        t->PostText(QStringLiteral("b"), 0);
    };
    // The handler deletes the runner that holds this very lambda, so done is set first and no
    // capture is touched after the delete.
    t->OnMessage = [&, t](quint16, const QVariant &) {
        done = true;
        delete t;
    };
    t->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // "b" and the finish may still be queued at this point. Delivering "b" would run the handler
    // again and delete t twice.
    QTest::qWait(20);
}

TEST(QwThread, DebugSettingRunsOnTheCallingThread)
{
    TaskDebug::SetSwitch(QStringLiteral("asscheduledebug"), true);
    TQwthread t;
    Recorder r;
    r.Bind(t);
    Qt::HANDLE ranOn = nullptr;
    t.OnExecute = [&] {
        ranOn = QThread::currentThreadId();
        t.PostProgress(6, 1);
    };
    // With the switch on, the work has ended by the time this returns, so ranOn can be checked
    // without waiting.
    t.StartOrRunHere(QStringLiteral("asscheduledebug"));
    EXPECT_EQ(ranOn, QThread::currentThreadId());
    EXPECT_FALSE(t.IsRunning());
    ASSERT_TRUE(r.WaitFinished());
    ASSERT_EQ(r.reports.size(), 1);
    EXPECT_EQ(r.reports[0].code, 11);
    TaskDebug::SetSwitch(QStringLiteral("asscheduledebug"), false);

    // With the switch off, the same call uses a worker. ranOn keeps its old value until that run
    // writes it, hence the wait for a total of 2 before the comparison.
    t.StartOrRunHere(QStringLiteral("asscheduledebug"));
    ASSERT_TRUE(r.WaitFinished(2));
    EXPECT_NE(ranOn, QThread::currentThreadId());
}

TEST(QwThread, TheWorkSeesItsOwnStopFlagFromDeepInside)
{
    TQwthread t;
    Recorder r;
    r.Bind(t);
    QSemaphore started, stopped;
    // Both start with the opposite of the expected value, so a run that never wrote them would
    // fail the test.
    bool seenBefore = true, seenAfter = false;
    t.OnExecute = [&] {
        seenBefore = TQwthread::StopRequestedHere();
        started.release();
        stopped.acquire();
        seenAfter = TQwthread::StopRequestedHere();
    };
    t.Start();
    // Blocks without processing events, which works because the worker releases the semaphore
    // directly.
    started.acquire();
    // Another thread, the GUI thread here, runs no work.
    EXPECT_FALSE(TQwthread::StopRequestedHere());
    t.SetStop(true);
    // The answer depends on the calling thread and not on t, whose flag is up by now.
    EXPECT_FALSE(TQwthread::StopRequestedHere());
    stopped.release();
    ASSERT_TRUE(r.WaitFinished());
    EXPECT_FALSE(seenBefore);
    EXPECT_TRUE(seenAfter);
}

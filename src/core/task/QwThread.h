#pragma once
// Runs one piece of work of its owner on a worker thread and carries the
// work's reports back to the thread that made the runner (the GUI thread),
// where the owner's handlers run. The work touches no widget: it reports
// through PostMessage / PostProgress / PostText alone.
#include "core/task/TaskEvents.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// "内存不足，无法" and what could not be done: the text for a worker thread
// that could not be made.
QString ThreadStartFailedText(const QString &what);

class TQwthread
{
public:
    using TExecuteEvent = std::function<void()>;
    using TFinishEvent = std::function<void(quint16 code, const QVariant &value)>;
    using TMessageEvent = std::function<void(quint16 code, const QVariant &data)>;

    // owner: the object the reports are for; once it is gone, reports are
    // dropped instead of reaching handlers that belong to it.
    explicit TQwthread(QObject *owner = nullptr);
    // Asks the work to stop and waits for it: the work may use its owner.
    virtual ~TQwthread();

    TQwthread(const TQwthread &) = delete;
    TQwthread &operator=(const TQwthread &) = delete;

    TExecuteEvent OnExecute; // runs on the worker thread
    TFinishEvent OnFinish;   // GUI thread, after the work ended
    TMessageEvent OnMessage; // GUI thread, every report in posting order

    bool IsRunning() const { return FRunning.load(); }
    // Not running: clears the stop flag and starts the work. Running: ignored.
    // False when the system could not make the worker thread (no memory
    // left for its stack): nothing runs and no report follows.
    bool Start();
    // The debug form of Start: the same steps on the calling thread; the
    // reports still arrive through the event loop afterwards.
    void RunHere();
    // RunHere when the named debug setting is on, else Start (and its answer).
    bool StartOrRunHere(const QString &debugSetting);

    bool Stop() const { return FStop.load(); }
    void SetStop(bool value) { FStop.store(value); }
    // True when the calling thread runs a work whose stop flag is set: code
    // deep inside the work (a long statement) can end early without being
    // handed its runner.
    static bool StopRequestedHere();
    QMutex &Lock() { return FLock; } // for the owner; the runner never takes it

    // Callable from the work. Nothing is posted before the work first started.
    void PostMessage(quint16 code, const QVariant &data);
    void PostProgress(int total, int position);
    void PostText(const QString &text, int kind);

    // Blocks until the current work has ended (not its reports delivered).
    void WaitFor();
    // Delivers the reports posted so far at once, for when no event loop
    // will run them (the program is ending).
    void DeliverPosted();

protected:
    // Runs on the worker thread just before the work's steps; a test seam
    // for "stopped after Start but before the worker began".
    virtual void BeforeExecute() {}

private:
    class TRelay;
    void TaskExecute();
    void Post(TPostedMessage *message);
    void Deliver(const TPostedMessage &message);
    void JoinThread();

    std::atomic<bool> FStop{false};
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FStartedOnce{false};
    QMutex FLock;
    QPointer<QObject> FOwner;
    bool FHasOwner;
    std::unique_ptr<TRelay> FRelay;
    QThread *FThread = nullptr;
};

#include "core/task/QwThread.h"
#include "core/task/TaskDebug.h"

#include <QCoreApplication>
#include <QThread>

namespace
{
// Internal report: the work ended (OnFinish). Never a window message number.
constexpr int FinishMarker = -1;

// The stop flag of the work the thread runs, if any.
thread_local const std::atomic<bool> *t_stop = nullptr;

class TStopHere
{
public:
    explicit TStopHere(const std::atomic<bool> &stop) : m_outer(t_stop) { t_stop = &stop; }
    ~TStopHere() { t_stop = m_outer; }
    TStopHere(const TStopHere &) = delete;
    TStopHere &operator=(const TStopHere &) = delete;

private:
    const std::atomic<bool> *m_outer;
};
} // namespace

QString ThreadStartFailedText(const QString &what)
{
    return QStringLiteral("内存不足，无法") + what;
}

bool TQwthread::StopRequestedHere()
{
    return t_stop && t_stop->load();
}

// Lives on the thread that made the runner and receives the work's reports
// there. It may outlive the runner by one turn of the event loop (when the
// runner is destroyed from inside one of its own handlers); it then drops
// whatever still arrives.
class TQwthread::TRelay : public QObject
{
public:
    explicit TRelay(TQwthread *runner) : Runner(runner) {}
    TQwthread *Runner;

    bool event(QEvent *e) override
    {
        if (e->type() != TPostedMessage::EventType())
            return QObject::event(e);
        if (Runner)
            Runner->Deliver(*static_cast<TPostedMessage *>(e));
        return true;
    }
};

TQwthread::TQwthread(QObject *owner)
    : FOwner(owner), FHasOwner(owner != nullptr), FRelay(std::make_unique<TRelay>(this))
{
}

TQwthread::~TQwthread()
{
    FStop.store(true);
    JoinThread();
    FRelay->Runner = nullptr;
    FRelay.release()->deleteLater();
}

void TQwthread::JoinThread()
{
    if (!FThread)
        return;
    FThread->wait();
    delete FThread;
    FThread = nullptr;
}

void TQwthread::WaitFor()
{
    if (FThread)
        FThread->wait();
}

void TQwthread::DeliverPosted()
{
    QCoreApplication::sendPostedEvents(FRelay.get(), TPostedMessage::EventType());
}

bool TQwthread::Start()
{
    if (FRunning.load())
        return true;
    JoinThread();
    FStop.store(false);
    FRunning.store(true);
    auto began = std::make_shared<std::atomic<bool>>(false);
    FThread = QThread::create([this, began] {
        began->store(true);
        BeforeExecute();
        TaskExecute();
    });
    FThread->start(QThread::NormalPriority);
    // Qt only warns when it cannot make the thread. A thread that runs, or
    // ran (and so began), was made.
    if (!FThread->isRunning() && !began->load()) {
        delete FThread;
        FThread = nullptr;
        FRunning.store(false);
        return false;
    }
    return true;
}

void TQwthread::RunHere()
{
    if (FRunning.load())
        return;
    FStop.store(false);
    FRunning.store(true);
    TaskExecute();
}

bool TQwthread::StartOrRunHere(const QString &debugSetting)
{
    if (!TaskDebug::IsOn(debugSetting))
        return Start();
    RunHere();
    return true;
}

void TQwthread::TaskExecute()
{
    FStartedOnce.store(true);
    if (FStop.load()) {
        PostMessage(TaskCode::Stopped, QString());
    } else {
        try {
            const TStopHere here(FStop);
            if (OnExecute)
                OnExecute();
        } catch (...) {
            // The exception itself is not passed on: the owner shows its own text.
            PostMessage(TaskCode::Raised, QString());
        }
    }
    // The end is queued before the flag drops, so a restart's reports follow it.
    Post(new TPostedMessage(FinishMarker, 0));
    FRunning.store(false);
}

void TQwthread::Post(TPostedMessage *message)
{
    QCoreApplication::postEvent(FRelay.get(), message);
}

void TQwthread::PostMessage(quint16 code, const QVariant &data)
{
    if (!FStartedOnce.load())
        return;
    const QString text = data.typeId() == QMetaType::QString ? data.toString() : QString();
    Post(new TPostedMessage(WinMsg::TaskMessage, code, text, 0, 0, data));
}

void TQwthread::PostProgress(int total, int position)
{
    if (!FStartedOnce.load())
        return;
    Post(new TPostedMessage(WinMsg::TaskMessage, TaskCode::Progress, QString(), total, position,
                            QVariantList{total, position}));
}

void TQwthread::PostText(const QString &text, int kind)
{
    if (text.isEmpty())
        return;
    if (kind == 0)
        PostMessage(TaskCode::Text, text);
    else if (kind == 1)
        PostMessage(TaskCode::Text2, text);
}

void TQwthread::Deliver(const TPostedMessage &message)
{
    if (FHasOwner && FOwner.isNull())
        return;
    if (message.Msg == FinishMarker) {
        if (OnFinish)
            OnFinish(static_cast<quint16>(message.Code), QVariant());
    } else if (OnMessage) {
        OnMessage(static_cast<quint16>(message.Code), message.Data);
    }
}

#pragma once
// The program's own window messages, carried as posted Qt events that keep
// their message numbers and codes. Posting never waits, so any thread may post.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QVariant>

namespace WinMsg
{
inline constexpr int WM_USER = 0x0400;
inline constexpr int ViewNotice = WM_USER + 3;      // 1027: to a view, code 99/98/2/0/10/11/12
inline constexpr int MainFormCommand = WM_USER + 5; // 1029: to the main window, page command
inline constexpr int TaskNotify =
    WM_USER + 100; // 1124: task result 0 done, 1 cancelled, 2 error, 3 cancel asked
inline constexpr int RestoreRequest = WM_USER + 200; // 1224: a second start asks to come to the front
inline constexpr int TaskMessage = WM_USER + 276;    // 1300: background task report
} // namespace WinMsg

// Task report codes (message 1300): the runner's own and the work's.
namespace TaskCode
{
inline constexpr int Status = 1;    // a status line for the progress dialog
inline constexpr int Raised = 5;    // the work raised; empty text
inline constexpr int Stopped = 6;   // stop flag set before the work started
inline constexpr int Text = 10;     // PostText kind 0
inline constexpr int Progress = 11; // PostProgress: Value1 total, Value2 position
inline constexpr int Text2 = 12;    // PostText kind 1
} // namespace TaskCode

// Codes of message 1124: how a task ended, or its dialog asks it to stop.
namespace TaskNotice
{
inline constexpr int Done = 0;
inline constexpr int Cancelled = 1;
inline constexpr int Failed = 2;
inline constexpr int CancelAsked = 3;
} // namespace TaskNotice

// One posted window message: its number, a code (the wParam or lParam that
// the message is about), an optional text, two integers and any other value.
class TPostedMessage : public QEvent
{
public:
    static QEvent::Type EventType()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }

    TPostedMessage(int msg, int code, const QString &text = {}, qint64 value1 = 0, qint64 value2 = 0,
                   const QVariant &data = {})
        : QEvent(EventType()), Msg(msg), Code(code), Text(text), Value1(value1), Value2(value2), Data(data)
    {
    }

    int Msg;
    int Code;
    QString Text;
    qint64 Value1;
    qint64 Value2;
    QVariant Data;
};

// The event as a TPostedMessage of that message number, or nullptr.
inline const TPostedMessage *AsPostedMessage(const QEvent *event, int msg)
{
    if (!event || event->type() != TPostedMessage::EventType())
        return nullptr;
    const auto *m = static_cast<const TPostedMessage *>(event);
    return m->Msg == msg ? m : nullptr;
}

// Posts to target unless it is gone; answers whether it was posted. From a
// thread other than the application's, the liveness check and the posting
// are made on the application's thread, so a target deleted meanwhile there
// is never posted to.
inline bool PostMessageTo(const QPointer<QObject> &target, TPostedMessage *message)
{
    if (target.isNull() || !QCoreApplication::instance()) {
        delete message;
        return false;
    }
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QCoreApplication::postEvent(target.data(), message);
        return true;
    }
    QPointer<QObject> guard = target;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, message]() {
            if (guard)
                QCoreApplication::postEvent(guard.data(), message);
            else
                delete message;
        },
        Qt::QueuedConnection);
    return true;
}

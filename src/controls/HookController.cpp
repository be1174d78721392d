/*
 * Routes application events to plain functions kept in one list per kind. AddHookSubscriber and
 * RemoveHookSubscriber change the lists and then call UpdateInstallation, which puts the single
 * filter on the application or takes it off. For an incoming event KindsOf yields a bit mask of
 * kinds, and Dispatch runs the list of each set bit. Lists and flags are shared without a lock, so
 * calls belong on the GUI thread.
 */
#include "controls/HookController.h"

#include "core/ui/GuardedApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <vector>

namespace
{

// Must match the number of THookKind values, which serve as list index and as bit position.
constexpr int kKinds = 5;

class THookFilter : public QObject
{
public:
    std::vector<THookSubscriber> subscribers[kKinds];

    bool AnySubscriber() const
    {
        for (const auto &list : subscribers)
            if (!list.empty())
                return true;
        return false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const int kinds = KindsOf(watched, event);
        if (!kinds)
            return false;
        bool consume = false;
        // Dispatch stands before the || so that an override from one kind cannot keep the next
        // kind from running.
        for (int k = 0; k < kKinds; ++k)
            if (kinds & (1 << k))
                consume = Dispatch(k, watched, event) || consume;
        return consume;
    }

private:
    // A press propagating to parent widgets passes the filter again; it is
    // the same input, so it is dispatched only on its first receiver.
    struct Seen {
        int type = 0;
        quint64 timestamp = 0;
        const void *event = nullptr;
        QPointF global;
    } m_lastMouse, m_lastKey;

    // A real timestamp identifies an input even when it comes again in another event object. With
    // timestamp 0 the object's address must match too, otherwise separate events made in code
    // could count as one.
    static bool Same(const Seen &a, const Seen &b)
    {
        return a.type == b.type && a.timestamp == b.timestamp && a.global == b.global &&
               (a.event == b.event || a.timestamp != 0);
    }

    // Remembers the input it classifies, so asking again about the same one yields 0.
    int KindsOf(QObject *watched, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick: {
            // The window object gets the input before its widgets do and must not count as the
            // first receiver.
            if (!watched->isWidgetType())
                return 0;
            auto *me = static_cast<QMouseEvent *>(event);
            const Seen s{int(event->type()), me->timestamp(), event, me->globalPosition()};
            if (Same(s, m_lastMouse))
                return 0;
            m_lastMouse = s;
            return 1 << hkMouse;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (!watched->isWidgetType())
                return 0;
            auto *ke = static_cast<QKeyEvent *>(event);
            // Type and key share one number, which keeps apart different keys with the same
            // timestamp: pressing A gives 6 * 1000003 + 65 = 6000083, releasing it 7000086.
            const Seen s{int(event->type()) * 1000003 + ke->key(), ke->timestamp(), event, QPointF()};
            if (Same(s, m_lastKey))
                return 0;
            m_lastKey = s;
            return event->type() == QEvent::KeyPress ? (1 << hkKeyboard) | (1 << hkMessage) : 1 << hkKeyboard;
        }
        case QEvent::Move:
        case QEvent::Resize:
            return IsTopLevel(watched) ? 1 << hkWindowPos : 0;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
            return IsTopLevel(watched) ? 1 << hkWindowLife : 0;
        default:
            return 0;
        }
    }

    static bool IsTopLevel(QObject *o) { return o->isWidgetType() && static_cast<QWidget *>(o)->isWindow(); }

    bool Dispatch(int kind, QObject *watched, QEvent *event)
    {
        int result = 0;
        // The walk is over the subscribers present when it began.
        const std::vector<THookSubscriber> list = subscribers[kind];
        // Walking a copy lets a subscriber add or remove entries meanwhile; one removed during the
        // walk is still called this time.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            try {
                (*it)(watched, event, result);
            } catch (const std::exception &e) {
                TGuardedApplication::ReportException(QString::fromUtf8(e.what()));
            } catch (...) {
                TGuardedApplication::ReportException(QStringLiteral("未知错误"));
            }
        }
        return result != 0;
    }
};

THookFilter *g_filter = nullptr;
bool g_installed[kKinds] = {};

THookFilter &Filter()
{
    if (!g_filter)
        g_filter = new THookFilter;
    return *g_filter;
}

void UpdateInstallation()
{
    THookFilter &f = Filter();
    const bool wanted = f.AnySubscriber();
    static bool onApp = false;
    // Without an application object the subscribers are only stored; a later add or remove
    // installs the filter.
    if (wanted && !onApp && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(&f);
        onApp = true;
    } else if (!wanted && onApp) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(&f);
        onApp = false;
    }
    for (int k = 0; k < kKinds; ++k)
        g_installed[k] = onApp && !f.subscribers[k].empty();
}

} // namespace

void AddHookSubscriber(THookKind kind, THookSubscriber subscriber)
{
    // Duplicates are accepted: a function added twice is called twice per event.
    if (int(kind) < 0 || int(kind) >= kKinds || !subscriber)
        return;
    Filter().subscribers[kind].push_back(subscriber);
    UpdateInstallation();
}

void RemoveHookSubscriber(THookSubscriber subscriber)
{
    THookFilter &f = Filter();
    for (auto &list : f.subscribers) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == subscriber) {
                // Erasing invalidates the iterator, so the loop must stop here; a function added
                // twice keeps its later entry.
                list.erase(it);
                break;
            }
    }
    UpdateInstallation();
}

bool HookInstalled(THookKind kind)
{
    return int(kind) >= 0 && int(kind) < kKinds && g_installed[kind];
}

int HookSubscriberCount(THookKind kind)
{
    return int(kind) >= 0 && int(kind) < kKinds ? int(Filter().subscribers[kind].size()) : 0;
}

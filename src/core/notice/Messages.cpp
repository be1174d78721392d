/*
 * Shows texts and questions through two window functions that are installed at run time, and logs
 * the text when the needed one is missing. Each call works on a copy of the installed functions,
 * taken under a lock. On the GUI thread the window opens directly; from another thread it is
 * queued there, and the caller goes on at once with a preset answer.
 */
#include "core/notice/Messages.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QtGlobal>

#include <cstdlib>

namespace
{

QMutex &Lock()
{
    static QMutex m;
    return m;
}
TMessageWindows &Windows()
{
    static TMessageWindows w;
    return w;
}

TMessageWindows CurrentWindows()
{
    // The lock covers only the copying. A box may stay open for long and lead to further boxes, so
    // the functions are called after its release.
    QMutexLocker lock(&Lock());
    return Windows();
}

bool OnGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int FirstButton(int flags)
{
    // The low four bits select the buttons; icon and default-button bits are masked off. MB::YESNO
    // | MB::ICONQUESTION is 0x24, which leaves 4 and answers ID::YES.
    switch (flags & 0x0F) {
    case MB::ABORTRETRYIGNORE:
        return ID::ABORT;
    case MB::YESNOCANCEL:
    case MB::YESNO:
        return ID::YES;
    case MB::RETRYCANCEL:
        return ID::RETRY;
    default:
        return ID::OK;
    }
}

} // namespace

void SetMessageWindows(TMessageWindows windows)
{
    QMutexLocker lock(&Lock());
    Windows() = std::move(windows);
}

QString BulletLine(const QString &text)
{
    return text.isEmpty() ? QString() : QStringLiteral("● ") + text + QStringLiteral("\r\n");
}

QString MakeBulletLine(const QString &text)
{
    return BulletLine(text);
}

QString DatabaseErrorText(const QString &text)
{
    QString t = text;
    if (t.contains(QLatin1String("database disk image is malformed")))
        t = QStringLiteral("磁盘空间不足,还有就是写入数据过程中突然掉电等");
    if (t.contains(QLatin1String("database or disk is full")))
        t = QStringLiteral("数据库或磁盘已满");
    return t;
}

int ShowMessageBox(const QString &text, const QString &caption, int flags)
{
    const QString cap = caption.isEmpty() ? QStringLiteral("提示") : caption;
    const int f = flags == 0 ? MB::ICONINFORMATION : flags;
    const TMessageWindows w = CurrentWindows();
    if (!w.MessageBox) {
        qWarning("%s: %s", qUtf8Printable(cap), qUtf8Printable(text));
        return FirstButton(f);
    }
    if (OnGuiThread())
        return w.MessageBox(text, cap, f);
    // A window cannot be shown from a worker thread, and the worker must not
    // wait for the GUI thread: the box is shown there later, and the worker
    // gets the box's first button.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [w, text, cap, f] { w.MessageBox(text, cap, f); },
        Qt::QueuedConnection);
    return FirstButton(f);
}

bool ConfirmDeclined(const QString &text, int kind)
{
    int flags;
    int declined;
    if (kind == 0) {
        flags = MB::OKCANCEL | MB::ICONQUESTION;
        declined = ID::CANCEL;
    } else if (kind == 1) {
        flags = MB::YESNO | MB::ICONQUESTION;
        declined = ID::NO;
    } else {
        return false;
    }
    // Nobody can answer a question asked from a worker thread: declined.
    if (!OnGuiThread())
        return true;
    // The thread test has to come first: from a worker, ShowMessageBox answers the first button,
    // which would count as consent. With no box installed, the GUI thread gets that first button
    // too, so the result is false and the action goes ahead.
    return ShowMessageBox(text, QString(), flags) == declined;
}

void ShowTextWindow(const QString &text, const QString &caption)
{
    const TMessageWindows w = CurrentWindows();
    if (!w.TextWindow) {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return;
    }
    if (OnGuiThread())
        w.TextWindow(text, caption);
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [w, text, caption] { w.TextWindow(text, caption); },
            Qt::QueuedConnection);
}

void ShowDatabaseError(const QString &text, const QString &caption)
{
    ShowTextWindow(DatabaseErrorText(text), caption);
}

void SleepBriefly()
{
    QThread::msleep(5);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const long long ap = std::llabs(p), ac = std::llabs(static_cast<long long>(c));
    // Adding half the divisor to the magnitudes rounds halves away from zero: 7 * 5 / 2 gives (35
    // + 1) / 2 = 18, and -7 * 5 / 2 gives -18.
    const long long q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

/*
 * Wraps Qt's event delivery in a try block: notify sends each event through CallGuarded, which
 * turns an escaped exception into a ReportException call and the answer false.
 */
#include "core/ui/GuardedApplication.h"

#include <QMessageBox>

#include <exception>

namespace
{
std::function<void(const QString &)> &reporter()
{
    static std::function<void(const QString &)> r;
    return r;
}
} // namespace

TGuardedApplication::TGuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void TGuardedApplication::SetExceptionReporter(std::function<void(const QString &)> r)
{
    // An empty function brings the message box back.
    reporter() = std::move(r);
}

void TGuardedApplication::ReportException(const QString &message)
{
    if (reporter()) {
        reporter()(message);
        return;
    }
    QMessageBox::critical(activeWindow(), QString(), message);
}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return CallGuarded([&] { return QApplication::notify(receiver, event); });
}

bool TGuardedApplication::CallGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        // The text is decoded as UTF-8, so code that throws must encode its message that way.
        ReportException(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportException(QStringLiteral("未知错误"));
    }
    return false;
}

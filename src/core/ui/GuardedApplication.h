#pragma once
#include <QApplication>
#include <QString>

#include <functional>

// The application object of the program: an exception that escapes an event
// handler is not allowed to cross Qt's event loop (that would end the
// process); it is caught here and its message shown, and the loop goes on.
class TGuardedApplication : public QApplication
{
    Q_OBJECT
public:
    TGuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // What is done with the message of a caught exception; by default a
    // message box. Tests record it instead.
    static void SetExceptionReporter(std::function<void(const QString &message)> reporter);
    static void ReportException(const QString &message);
    // Runs deliver; an exception it raises is reported and answers False.
    static bool CallGuarded(const std::function<bool()> &deliver);
};

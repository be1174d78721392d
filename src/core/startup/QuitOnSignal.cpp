#include "core/startup/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A signal handler may only write to a descriptor; the notifier reads the
// other end on the GUI thread and quits the loop there.
int g_pipe[2] = {-1, -1};
// Set by the handler itself, so that a signal that arrives before any event
// loop runs (or while none can read the pipe) is still seen.
volatile sig_atomic_t g_requested = 0;
// A GUI thread that does not take the signal within this many seconds is
// stuck (waiting on a thread that never started, say): the signal then
// ends the program as if it had no handler.
constexpr unsigned kAnswerSeconds = 3;

void onSignal(int signal)
{
    if (g_requested == 0)
        ::alarm(kAnswerSeconds);
    g_requested = signal;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_pipe[0], &c, 1);
}

void onNoAnswer(int)
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(g_requested, &sa, nullptr);
    ::raise(g_requested);
    ::_exit(128 + g_requested); // not reached: the signal ends the process
}
} // namespace

void QuitOnTerminationSignals()
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_pipe[1], &c, 1);
        ::alarm(0); // answered: the shut-down runs in order, however long
        // exit(), not quit(): quit() does nothing before exec() has started
        // (a start-up message box runs its own loop then), and exit() ends
        // every loop of the thread, a modal dialog's included.
        QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    struct sigaction late = {};
    late.sa_handler = onNoAnswer;
    sigemptyset(&late.sa_mask);
    sigaction(SIGALRM, &late, nullptr);
}

bool TerminationRequested()
{
    // Seen on the GUI thread, the signal is taken: the shut-down follows.
    const QCoreApplication *app = QCoreApplication::instance();
    if (g_requested != 0 && app && QThread::currentThread() == app->thread())
        ::alarm(0);
    return g_requested != 0;
}

// A termination signal ends the program in order when the GUI thread takes
// it, however long that order takes, and at once when that thread is stuck
// (waiting on a thread that never started, say) and does not take it within
// a few seconds. Each case runs in a child of its own.
#include "core/startup/QuitOnSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace
{

// Waits, taking no events (bounded).
void StuckFor(int ms)
{
    QSemaphore never;
    never.tryAcquire(1, ms);
}

} // namespace

TEST(QuitOnSignal, EndsAStuckGuiThreadAndLeavesOneThatTookIt)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            QuitOnTerminationSignals();
            std::raise(SIGTERM);
            StuckFor(30000);
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            QuitOnTerminationSignals();
            std::raise(SIGTERM);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 500)
                QCoreApplication::processEvents(); // takes it
            // A long, orderly shut-down is not cut off.
            StuckFor(6000);
            std::_Exit(TerminationRequested() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

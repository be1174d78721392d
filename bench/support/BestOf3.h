#pragma once
// The benchmarks' clock: the best of three runs in milliseconds, so that a
// stray pause of the machine does not count. prepare, when given, runs
// before each run, off the clock.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

inline double BestOf3(const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 1e12;
    for (int i = 0; i < 3; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

inline double BestOf3(const std::function<void()> &run)
{
    return BestOf3({}, run);
}

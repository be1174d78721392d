#include "SlowMachine.h"

#include <mutex>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace
{

// The clock the program reads: real time from `base` on runs `factor` times
// as fast, after `offset` it had gained until then.
struct TClockState {
    std::mutex Lock;
    long long Factor = 1;
    long long Base = 0;
    long long Offset = 0;
};

TClockState &State()
{
    static TClockState state;
    return state;
}

long long RealNs()
{
    timespec ts{};
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long long SeenNs(TClockState &s, long long real)
{
    return s.Base + s.Offset + (real - s.Base) * s.Factor;
}

void SetFactor(long long factor)
{
    TClockState &s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    const long long real = RealNs();
    s.Offset = SeenNs(s, real) - real;
    s.Base = real;
    s.Factor = factor;
}

} // namespace

// Stands in for the C library's own: std::chrono::steady_clock reads it.
extern "C" int clock_gettime(clockid_t id, struct timespec *ts)
{
    const long result = syscall(SYS_clock_gettime, id, ts);
    if (result != 0 || id != CLOCK_MONOTONIC)
        return int(result);
    TClockState &s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    const long long seen = SeenNs(s, ts->tv_sec * 1000000000LL + ts->tv_nsec);
    ts->tv_sec = time_t(seen / 1000000000LL);
    ts->tv_nsec = long(seen % 1000000000LL);
    return 0;
}

TSlowMachine::TSlowMachine(int factor)
{
    SetFactor(factor);
}

TSlowMachine::~TSlowMachine()
{
    SetFactor(1);
}

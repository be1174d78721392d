#include "core/startup/DrawingThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// How many threads of the default stack size can exist at once, up to `most`.
int ThreadsThatFit(int most)
{
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::vector<std::thread> threads;
    threads.reserve(size_t(most));
    for (int i = 0; i < most; ++i) {
        try {
            threads.emplace_back([&] {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return done; });
            });
        } catch (const std::system_error &) {
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_all();
    for (std::thread &t : threads)
        t.join();
    return int(threads.size());
}

} // namespace

bool StartDrawingThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int wanted = std::max(1, pool->maxThreadCount());
    const int fit = ThreadsThatFit(2 * wanted);
    if (fit == 0)
        return false;
    const int count = std::min(wanted, std::max(1, fit / 2));
    pool->setMaxThreadCount(count);
    pool->setExpiryTimeout(-1);
    // Every thread busy at once, so that the pool makes all of them now.
    // The semaphores outlive this call: a part that starts late still finds
    // them.
    auto started = std::make_shared<QSemaphore>();
    auto gate = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool->start([started, gate] {
            started->release();
            gate->acquire();
        });
    // The threads fit a moment ago; one that still could not be made (taken
    // by another thread meanwhile) never starts its part.
    const bool all = started->tryAcquire(count, 10000);
    gate->release(count);
    return all;
}

const char *DrawingThreadsFailedText()
{
    return "内存不足，程序无法启动";
}

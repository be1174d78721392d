/*
 * Runs one job on every pool thread at once and holds the caller until the last has finished.
 * RunOnAll publishes the job, the busy count and a new round number under the mutex; each Loop
 * wakes, runs the job unlocked and counts itself off. There is one slot for the job, so calls must
 * not overlap.
 */
#include "engine/search/WorkerPool.h"

#include <algorithm>

#include "engine/base/ThreadHeap.h"
#include "engine/base/ThreadStart.h"

namespace engine
{

TWorkerPool::TWorkerPool(int threads) : asked_(std::max(threads, 1))
{
    StartThreads(threads_, asked_, [this] { Loop(); });
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void TWorkerPool::RunOnAll(const std::function<void()> &work)
{
    if (threads_.empty()) {
        work();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        work_ = &work;
        busy_ = Size();
        ++round_;
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting here also keeps the caller's function alive while workers use its pointer.
    done_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
}

void TWorkerPool::Loop()
{
    AdviseThreadHeapPages();
    uint64_t seen = 0;
    for (;;) {
        const std::function<void()> *work = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing rounds stops a worker from running the same job twice, and lets one that
            // was not yet waiting still notice the new round.
            wake_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_)
                return;
            seen = round_;
            work = work_;
        }
        (*work)();
        std::lock_guard<std::mutex> guard(mutex_);
        if (--busy_ == 0)
            done_.notify_all();
    }
}

} // namespace engine

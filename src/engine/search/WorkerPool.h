#pragma once
// Threads kept for a whole search: every generation's children are made on
// the same threads, so what a thread keeps from one repair to the next
// (notes of the rules, buffers, saved copies) lasts the run rather than
// being made again by fresh threads each generation.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine
{

class TWorkerPool
{
public:
    // Starts as many of `threads` as the system lets it (at least one is
    // asked for); Size() tells how many did.
    explicit TWorkerPool(int threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    int Size() const { return static_cast<int>(threads_.size()); }
    // The threads asked for when the pool was made.
    int Asked() const { return asked_; }
    // Runs `work` once on every thread of the pool (on the calling thread
    // when none started); returns when all are done. `work` must not throw.
    void RunOnAll(const std::function<void()> &work);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()> *work_ = nullptr;
    uint64_t round_ = 0;
    int busy_ = 0;
    bool stop_ = false;
    int asked_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace engine

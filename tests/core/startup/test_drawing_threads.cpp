// The global thread pool, which Qt's raster engine hands parts of a large
// fill to and then waits for, gets its threads at start and keeps them: a
// part handed to it runs even when no further thread could be made. Each
// case runs in a child of its own, with its own address-space limit.
#include "core/startup/DrawingThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace
{

// The address space mapped now (VmSize).
rlim_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Caps the address space at what is mapped now plus `room`.
void CapAddressSpace(rlim_t room)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = MappedBytes() + room;
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace

TEST(DrawingThreads, PartsRunWhenNoFurtherThreadCanBeMade)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            if (!StartDrawingThreads())
                std::_Exit(2);
            QThreadPool *pool = QThreadPool::globalInstance();
            // From here a thread the pool made would need more address
            // space than is left.
            pool->setStackSize(1u << 30);
            CapAddressSpace(256u << 20);
            // As the raster engine does: parts to the pool, then a wait
            // for all of them (bounded here).
            auto done = std::make_shared<QSemaphore>();
            const int parts = 4 * pool->maxThreadCount();
            for (int i = 0; i < parts; ++i)
                pool->start([done] { done->release(); }, 1);
            std::_Exit(done->tryAcquire(parts, 20000) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DrawingThreads, NotOneThreadIsRefused)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            // Less room than one thread's stack.
            CapAddressSpace(1u << 20);
            std::_Exit(StartDrawingThreads() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

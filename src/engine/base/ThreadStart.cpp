/*
 * Caps a wanted thread count by the address space left under RLIMIT_AS, dividing three quarters of
 * it by one thread's default stack plus heap reservation; with no limit or no readable VmSize the
 * count passes unchanged.
 */
#include "engine/base/ThreadStart.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include <pthread.h>
#include <sys/resource.h>

#include "engine/base/EngineFormat.h"

namespace engine
{

namespace
{

// glibc's reservation for a thread's heap (64-bit)
constexpr uint64_t kThreadHeap = 64ull * 1024 * 1024;

// The address space mapped now (VmSize); 0 when unknown.
uint64_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

uint64_t ThreadStackBytes()
{
    pthread_attr_t attr;
    // Stands when the default attributes cannot be read.
    size_t size = 8u << 20;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

} // namespace

int ThreadsWithRoom(int count)
{
    rlimit limit{};
    if (count <= 0 || getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return count;
    const uint64_t used = MappedBytes();
    if (used == 0)
        return count;
    // With a 4 GB limit, 1 GB mapped and 8 MB stacks, room is 2304 MB, and at 72 MB each 32
    // threads fit; a limit already reached gives 0.
    const uint64_t room = limit.rlim_cur > used ? (limit.rlim_cur - used) / 4 * 3 : 0;
    return int(std::min<uint64_t>(uint64_t(count), room / (ThreadStackBytes() + kThreadHeap)));
}

std::string ThreadsShortText(int wanted, int started)
{
    return StrFormat("内存不足，无法启动%d个排课线程，已改用%d个线程继续排课", wanted, std::max(started, 1));
}

} // namespace engine

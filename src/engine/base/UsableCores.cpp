/*
 * Counts the cores in the calling thread's affinity mask, falling back to the hardware count.
 */
#include "engine/base/UsableCores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine
{

int UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#endif
    // hardware_concurrency may answer 0, so 1 is the floor.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace engine

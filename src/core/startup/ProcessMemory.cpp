#include "core/startup/ProcessMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

constexpr uintptr_t kHugePage = 2 * 1024 * 1024;
// The heap's room, taken in one step: address space only, a page counts
// once it is touched.
constexpr int kHeapRoom = 512 * 1024 * 1024;
// glibc's reservation for each further heap (one per thread, up to eight
// per core), address space only as well (64-bit).
constexpr rlim_t kArenaRoom = 64 * 1024 * 1024;

// The address space the process may map; RLIM_INFINITY when unbounded.
rlim_t AddressLimit()
{
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

} // namespace

void TuneProcessMemory()
{
    // Blocks up to the most glibc allows come from the heap, and freed
    // ones stay there for the next request instead of going back.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // Under a limit on the address space, rooms reserved ahead must leave
    // the rest of it to the libraries and to the threads' stacks: a thread
    // that cannot be made can stop the program (a drawing waits for one).
    // The main heap gets an eighth of the limit, the threads' heaps a
    // fourth together.
    const rlim_t limit = AddressLimit();
    int room = kHeapRoom;
    if (limit != RLIM_INFINITY) {
        room = int(std::min<rlim_t>(rlim_t(kHeapRoom), limit / 8));
        mallopt(M_ARENA_MAX, int(std::max<rlim_t>(1, limit / 4 / kArenaRoom)));
    }
    // Grow the heap once by its whole room and ask for huge pages on it.
    mallopt(M_TOP_PAD, room);
    const uintptr_t start = reinterpret_cast<uintptr_t>(sbrk(0));
    void *volatile grow = malloc(kHugePage);
    free(grow);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 * 1024); // glibc's own
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1), to = end & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

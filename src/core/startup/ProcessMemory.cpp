#include "core/startup/ProcessMemory.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr uintptr_t kHugePage = 2 * 1024 * 1024;
// The heap's room, taken in one step: address space only, a page counts
// once it is touched.
constexpr int kHeapRoom = 512 * 1024 * 1024;

} // namespace

void TuneProcessMemory()
{
    // Blocks up to the most glibc allows come from the heap, and freed
    // ones stay there for the next request instead of going back.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // Grow the heap once by its whole room and ask for huge pages on it.
    mallopt(M_TOP_PAD, kHeapRoom);
    const uintptr_t start = reinterpret_cast<uintptr_t>(sbrk(0));
    void *volatile grow = malloc(kHugePage);
    free(grow);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 * 1024); // glibc's own
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1), to = end & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

#include "engine/base/ThreadHeap.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace engine
{

namespace
{

// glibc's reservation for a thread's heap, and its alignment (64-bit)
constexpr uintptr_t kThreadHeap = 64 * 1024 * 1024;

} // namespace

void AdviseThreadHeapPages()
{
    void *volatile probe = std::malloc(1);
    const auto at = reinterpret_cast<uintptr_t>(probe);
    std::free(probe);
    // a block below the program break is the main heap's
    if (at == 0 || at < reinterpret_cast<uintptr_t>(sbrk(0)))
        return;
    madvise(reinterpret_cast<void *>(at & ~(kThreadHeap - 1)), kThreadHeap, MADV_HUGEPAGE);
}

} // namespace engine

#pragma once
// Caps this process's address space a little above what it maps now: room
// for a few megabytes of heap but not for a thread's stack (8 MB), so that
// the system cannot make a thread, as under "ulimit -v". For a death test's
// child only: the cap cannot be raised again.

#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace testmem
{

// VmSize of /proc/self/status, in bytes; 0 when unknown.
inline uint64_t AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// From here on freed heap is kept rather than given back, so that what ran
// once before the cap can run again under it.
inline void KeepFreedHeap()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the most glibc takes
}

inline bool CapAddressSpace(uint64_t headroom = 4u << 20)
{
    const uint64_t now = AddressSpaceBytes();
    if (now == 0)
        return false;
    const rlimit cap{rlim_t(now + headroom), rlim_t(now + headroom)};
    return setrlimit(RLIMIT_AS, &cap) == 0;
}

} // namespace testmem

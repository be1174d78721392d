#pragma once
// What /proc/self/smaps says of the mapping that holds an address, for the
// tests of where the heaps live and how they are paged.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace testmem
{

struct TMapping {
    bool Found = false;
    std::string Name;
    bool HugePages = false; // the kernel may back it with huge pages
};

inline TMapping MappingOf(const void *p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    TMapping m;
    for (std::string line; std::getline(smaps, line);) {
        // a mapping's first line: from-to perms offset device inode [name]
        std::istringstream head(line);
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::string perms, offset, device, inode;
        if (head >> std::hex >> from >> dash >> to >> perms >> offset >> device >> inode && dash == '-') {
            if (m.Found)
                break;
            if (at >= from && at < to) {
                m.Found = true;
                std::getline(head >> std::ws, m.Name);
            }
        } else if (m.Found && line.rfind("THPeligible:", 0) == 0) {
            m.HugePages = line.find('1') != std::string::npos;
        }
    }
    return m;
}

// Huge pages switched off for the whole machine: no advice can get them.
inline bool HugePagesOff()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(f, mode);
    return mode.empty() || mode.find("[never]") != std::string::npos;
}

} // namespace testmem

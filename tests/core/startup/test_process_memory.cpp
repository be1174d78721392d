#include "core/startup/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{

// The mapping of /proc/self/smaps that holds the address: its name and
// whether the kernel may back it with huge pages.
struct TMapping {
    bool Found = false;
    std::string Name;
    bool HugePages = false;
};

TMapping MappingOf(const void *p)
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

bool HugePagesOffOnThisMachine()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(f, mode);
    return mode.empty() || mode.find("[never]") != std::string::npos;
}

} // namespace

// Big blocks and those of other threads come from the one heap, on huge
// pages, and a freed block leaves the heap as large as it was.
TEST(ProcessMemory, EveryBlockComesFromTheOneHeapOnHugePages)
{
    TuneProcessMemory();
    const void *top = sbrk(0);
    void *volatile big = std::malloc(16 * 1024 * 1024);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 16 * 1024 * 1024);
    void *volatile threads = nullptr;
    std::thread([&threads]() { threads = std::malloc(64 * 1024); }).join();
    ASSERT_NE(threads, nullptr);

    // the big block's middle: its start may lie in the heap's part from before
    for (const void *block : {static_cast<const void *>(static_cast<char *>(big) + 8 * 1024 * 1024),
                              static_cast<const void *>(threads)}) {
        const TMapping m = MappingOf(block);
        ASSERT_TRUE(m.Found);
        EXPECT_EQ(m.Name, "[heap]");
        if (!HugePagesOffOnThisMachine()) {
            EXPECT_TRUE(m.HugePages);
        }
    }
    std::free(big);
    std::free(threads);
    EXPECT_EQ(sbrk(0), top);
}

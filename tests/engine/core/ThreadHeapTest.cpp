#include "engine/base/ThreadHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/MemoryMappings.h"

// A worker's blocks come from its own heap, and once it has asked, that
// heap may be backed by huge pages.
TEST(ThreadHeap, AWorkersOwnHeapIsAdvisedHugePages)
{
    testmem::TMapping m;
    std::thread([&m] {
        engine::AdviseThreadHeapPages();
        // blocks small enough for the heap, not a mapping of their own
        std::vector<void *> blocks;
        for (int i = 0; i < 64; ++i) {
            blocks.push_back(std::malloc(100 * 1024));
            std::memset(blocks.back(), 1, 100 * 1024);
        }
        m = testmem::MappingOf(blocks[32]);
        for (void *b : blocks)
            std::free(b);
    }).join();
    ASSERT_TRUE(m.Found);
    EXPECT_NE(m.Name, "[heap]");
    if (!testmem::HugePagesOff()) {
        EXPECT_TRUE(m.HugePages);
    }
}

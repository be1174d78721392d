#include "core/startup/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "support/MemoryMappings.h"

// A big block comes from the main heap, on huge pages, and freeing it
// leaves the heap as large as it was.
TEST(ProcessMemory, BigBlocksComeFromTheHeapOnHugePagesAndStayThere)
{
    TuneProcessMemory();
    const void *top = sbrk(0);
    constexpr size_t kBig = 16 * 1024 * 1024;
    void *volatile big = std::malloc(kBig);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, kBig);
    // its middle: its start may lie in the heap's part from before
    const testmem::TMapping m = testmem::MappingOf(static_cast<char *>(big) + kBig / 2);
    ASSERT_TRUE(m.Found);
    EXPECT_EQ(m.Name, "[heap]");
    if (!testmem::HugePagesOff()) {
        EXPECT_TRUE(m.HugePages);
    }
    std::free(big);
    EXPECT_EQ(sbrk(0), top);
}

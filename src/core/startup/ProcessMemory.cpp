#include "core/startup/ProcessMemory.h"

#include <malloc.h>

void TuneProcessMemory()
{
    // A fixed threshold also ends glibc's own adjustment, which raises it
    // only after the first such block was mapped and dropped.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
}

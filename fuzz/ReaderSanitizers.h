#pragma once
// Sanitizer settings of the workbook reader targets. Include in one file per
// target; without the sanitizers (the corpus replay) nothing reads them.

// A small quarantine for freed memory: with the default 256 MB every small
// input's allocations land on memory that is out of the caches and often
// unmapped, which costs more than reading the input. A use after free within
// one input is still caught: no small input frees anywhere near 16 MB.
//
// The system .xls library's own faults are suppressed by the file named here
// (fuzz/freexl.supp).
extern "C" const char *__asan_default_options()
{
#ifdef CS_FUZZ_SOURCE_DIR
    return "quarantine_size_mb=16:suppressions=" CS_FUZZ_SOURCE_DIR "/freexl.supp";
#else
    return "quarantine_size_mb=16";
#endif
}

// Leaks inside the system's .xls library (FreeXL) on damaged files: it cannot
// be mended here, and the program reads .xls in a short-lived process of its
// own, so what it leaks goes with that process. Leaks of this code are still
// reported.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfreexl.so\n";
}

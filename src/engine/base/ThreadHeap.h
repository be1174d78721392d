#pragma once

namespace engine
{

// Asks for huge pages on the heap the calling thread allocates from, when
// it is a thread's own: glibc gives each thread a heap of its own, a 64 MB
// aligned reservation grown as needed, on 4 KB pages. In a virtual machine
// every page first touched costs a fault, and a run builds and drops tens of
// megabytes. The main thread's heap is the program's start-up's business.
// Only a hint to the kernel: where THP is off it changes nothing.
void AdviseThreadHeapPages();

} // namespace engine

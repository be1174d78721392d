#pragma once

// The main thread's heap is made once, large, on huge pages, and freed
// blocks stay in it for the next request. In a virtual machine every page
// first touched costs a fault, and a scheduling run builds and drops tens of
// megabytes: on 4 KB pages the faults alone took a third of a small school's
// run. Under a limit on the address space (ulimit -v) the heaps reserve
// less, so that threads can still be made. Call once, first thing in main().
void TuneProcessMemory();

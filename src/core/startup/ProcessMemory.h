#pragma once

// Blocks up to 4 MB come from the heap and are used again once freed,
// instead of being mapped for each request and unmapped at its release:
// in a virtual machine every page first touched costs a fault, and opening
// a project alone builds and drops a 150 KB statement program (the
// integrity check). Call once, first thing in main().
void TuneProcessMemory();

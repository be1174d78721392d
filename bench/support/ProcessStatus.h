#pragma once
// Figures of this process from /proc/self/status, for the benches that
// report memory.
#include <QtGlobal>

// The value of a "VmRSS:"-like field, in kB; 0 when it cannot be read.
qint64 StatusKb(const char *field);

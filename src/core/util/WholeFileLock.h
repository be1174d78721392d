#pragma once
// A record lock over the whole of a file, from its start to beyond its end,
// as fcntl takes it or asks who holds one in its way.
#include <fcntl.h>

inline struct flock WholeFileLock(short type)
{
    struct flock lock {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end and beyond
    lock.l_pid = 0;
    return lock;
}

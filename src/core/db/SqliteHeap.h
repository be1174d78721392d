#pragma once
// What SQLite allocates is counted per thread while a bound is in place, so
// that one statement can be held to a budget without the bound reaching the
// program's other connections: SQLite's own heap limit is one for the whole
// program, and a statement sitting at it made other reads fail for want of
// memory.
#include <QtGlobal>

// Installs the counting allocator; call before SQLite starts (the first
// connection). False when SQLite had already started: the bounds then fall
// back on SQLite's own heap limit.
bool InstallSqliteHeapAccounting();

// While it lives, SQLite's allocations on this thread beyond `bytes` more
// than it held at the start fail as out of memory (SQLITE_NOMEM).
class TSqliteThreadHeapBound
{
public:
    explicit TSqliteThreadHeapBound(qint64 bytes);
    ~TSqliteThreadHeapBound();
    TSqliteThreadHeapBound(const TSqliteThreadHeapBound &) = delete;
    TSqliteThreadHeapBound &operator=(const TSqliteThreadHeapBound &) = delete;

    struct TCount {
        qint64 Used = 0;
        qint64 Limit = 0;
    };

private:
    TCount m_count;
    TCount *m_outer = nullptr;
    bool m_programWide = false; // SQLite's own limit stands in
};

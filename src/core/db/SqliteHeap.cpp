#include "core/db/SqliteHeap.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace
{
sqlite3_mem_methods g_base{};
std::atomic<bool> g_installed{false};
// The bound of the statement running on this thread, if any.
thread_local TSqliteThreadHeapBound::TCount *t_count = nullptr;

int sizeOf(void *p)
{
    return p ? g_base.xSize(p) : 0;
}

void *countedMalloc(int n)
{
    TSqliteThreadHeapBound::TCount *c = t_count;
    if (c && c->Used + n > c->Limit)
        return nullptr;
    void *p = g_base.xMalloc(n);
    if (c && p)
        c->Used += sizeOf(p);
    return p;
}

void countedFree(void *p)
{
    if (TSqliteThreadHeapBound::TCount *c = t_count)
        c->Used -= sizeOf(p);
    g_base.xFree(p);
}

void *countedRealloc(void *p, int n)
{
    TSqliteThreadHeapBound::TCount *c = t_count;
    const int old = sizeOf(p);
    if (c && n > old && c->Used + (n - old) > c->Limit)
        return nullptr;
    void *q = g_base.xRealloc(p, n);
    if (c && q)
        c->Used += sizeOf(q) - old;
    return q;
}

int baseSize(void *p)
{
    return g_base.xSize(p);
}

int baseRoundup(int n)
{
    return g_base.xRoundup(n);
}

int baseInit(void *appData)
{
    return g_base.xInit(appData);
}

void baseShutdown(void *appData)
{
    g_base.xShutdown(appData);
}

// SQLite's heap limit is one for the whole program: the fallback sets it only
// while one bounded statement runs, as what SQLite holds then and a bound
// above it, and puts the limits before it back when the last one ends.
struct TProgramLimit {
    std::mutex Mutex;
    int Users = 0;
    qint64 Hard = 0;
    qint64 Soft = 0;
};

TProgramLimit &programLimit()
{
    static TProgramLimit l;
    return l;
}
} // namespace

bool InstallSqliteHeapAccounting()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Both fail once SQLite has started.
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_base) != SQLITE_OK || !g_base.xMalloc)
            return;
        sqlite3_mem_methods counted = g_base;
        counted.xMalloc = countedMalloc;
        counted.xFree = countedFree;
        counted.xRealloc = countedRealloc;
        counted.xSize = baseSize;
        counted.xRoundup = baseRoundup;
        counted.xInit = baseInit;
        counted.xShutdown = baseShutdown;
        g_installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
    });
    return g_installed;
}

TSqliteThreadHeapBound::TSqliteThreadHeapBound(qint64 bytes)
{
    if (g_installed) {
        m_count.Limit = bytes;
        m_outer = t_count;
        t_count = &m_count;
        return;
    }
    m_programWide = true;
    TProgramLimit &l = programLimit();
    std::lock_guard lock(l.Mutex);
    if (l.Users++ > 0)
        return; // the bound set first holds for both
    l.Hard = sqlite3_hard_heap_limit64(-1);
    l.Soft = sqlite3_soft_heap_limit64(-1);
    qint64 limit = sqlite3_memory_used() + bytes;
    if (l.Hard > 0 && l.Hard < limit)
        limit = l.Hard;
    sqlite3_hard_heap_limit64(limit);
}

TSqliteThreadHeapBound::~TSqliteThreadHeapBound()
{
    if (!m_programWide) {
        t_count = m_outer;
        return;
    }
    TProgramLimit &l = programLimit();
    std::lock_guard lock(l.Mutex);
    if (--l.Users > 0)
        return;
    sqlite3_hard_heap_limit64(l.Hard);
    sqlite3_soft_heap_limit64(l.Soft);
}

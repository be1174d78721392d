/*
 * Polls a stop callback through SQLite's progress handler and latches its first true answer, so
 * later progress calls interrupt too until Release.
 */
#include "core/db/StatementStop.h"

#include <sqlite3.h>

TStatementStop::TStatementStop(sqlite3 *db, std::function<bool()> stop) : m_db(db), m_stop(std::move(stop))
{
    if (m_db)
        sqlite3_progress_handler(m_db, 100, &TStatementStop::Progress, this);
}

void TStatementStop::Release()
{
    if (m_db)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    // Makes a repeated Release, such as the destructor's, do nothing.
    m_db = nullptr;
}

int TStatementStop::Progress(void *self)
{
    auto *s = static_cast<TStatementStop *>(self);
    if (!s->m_stopped && s->m_stop && s->m_stop())
        s->m_stopped = true;
    return s->m_stopped ? 1 : 0;
}

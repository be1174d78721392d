#pragma once
// Ends a connection's statements early once a stop is asked: while it
// lives, `stop` is asked every hundred steps of a statement (pages, for an
// integrity check), and a true answer ends the statement with
// SQLITE_INTERRUPT; a transaction it was in is rolled back by its owner.
#include <functional>

struct sqlite3;

class TStatementStop
{
public:
    TStatementStop(sqlite3 *db, std::function<bool()> stop);
    ~TStatementStop() { Release(); }
    TStatementStop(const TStatementStop &) = delete;
    TStatementStop &operator=(const TStatementStop &) = delete;

    // Takes the handler off the connection (before the connection closes).
    void Release();
    // True once a statement was ended by the stop.
    bool Stopped() const { return m_stopped; }

private:
    static int Progress(void *self);

    sqlite3 *m_db;
    std::function<bool()> m_stop;
    bool m_stopped = false;
};

#pragma once
// A test's starting data written as into a file opened by hand: while this
// lives, the connection's week gate steps aside (outside a transaction
// only; inside one, the writes are the test's own and judged at its
// commit). A stored week may be meant to hold what the gate would refuse.
#include "core/db/UniConnection.h"

class TNoWeekGate
{
public:
    explicit TNoWeekGate(TUniConnection &connection)
        : m_connection(connection),
          m_hook(connection.InTransaction() ? nullptr : connection.TransactionHook())
    {
        if (m_hook)
            m_connection.SetTransactionHook(nullptr);
    }
    ~TNoWeekGate()
    {
        if (m_hook)
            m_connection.SetTransactionHook(m_hook);
    }
    TNoWeekGate(const TNoWeekGate &) = delete;
    TNoWeekGate &operator=(const TNoWeekGate &) = delete;

private:
    TUniConnection &m_connection;
    TTransactionHook *m_hook;
};

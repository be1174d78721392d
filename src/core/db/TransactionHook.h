#pragma once
// The watcher of one connection's transactions (the week gate on a project
// connection): told when the handle opens and closes, asked before every
// commit. The connection calls it under its own lock, on the thread that
// holds the transaction.
#include <QString>

struct sqlite3;
class TUniConnection;

class TTransactionHook
{
public:
    virtual ~TTransactionHook() = default;

    // The handle is open (also when the watcher is set on an open one, then
    // perhaps inside a transaction), or about to close.
    virtual void Opened(TUniConnection &connection, sqlite3 *db) = 0;
    virtual void Closing(sqlite3 *db) = 0;
    // Just before the COMMIT of a transaction begun by StartTransaction.
    // False with the reason: the connection rolls the transaction back and
    // the commit fails with that text.
    virtual bool Judge(TUniConnection &connection, QString &why) = 0;
    // A commit Judge has not passed (a COMMIT or RELEASE in a statement's
    // text, a write made on the handle itself): true lets it through, false
    // with the reason turns it into a rollback. Asked from SQLite's commit
    // hook: it runs no statement.
    virtual bool LetUnjudgedCommit(QString &why) = 0;
    // The connection is out of any transaction again: what was written
    // since the last time is committed or gone.
    virtual void Settled() = 0;
};

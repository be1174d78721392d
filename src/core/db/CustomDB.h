#pragma once
#include "core/db/UniConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <mutex>

class TQMemTable;

// The SQL wrapper that the command processor, the record-id allocator and the
// model catalogue run their statements through. It holds a connection it does
// not own and turns every database failure into a false answer with a message
// (the database's text followed by the failing statement in square brackets),
// so callers never see an exception from a statement.
//
// Thread use: every call takes the connection's own lock, and an explicit
// transaction (StartTransaction ... Commit/Rollback) holds it for the calling
// thread until it ends, so another thread's statements wait instead of
// landing inside it.
class TCustomDB
{
public:
    TCustomDB() = default;
    // The interface-text lookup the statement list passes the database's
    // failure text through; registered by the data centre (plain text until then).
    static void SetMessageTranslator(std::function<QString(const QString &)> translate);
    explicit TCustomDB(TUniConnection *connection) { SetConnection(connection); }

    QString Dialect; // provider name in lower case ("sqlite")

    TUniConnection *GetConnection() const { return m_connection; }
    void SetConnection(TUniConnection *connection);

    // "select count(*) as countnum from %s where %s;" -> countnum; 0 when no row or failure.
    int GetCount(const QString &table, const QString &condition, QString &msg);
    // First row matching the condition (an empty condition is refused with
    // "WhereSQL为空：%s"). True when the row exists and has the integer column.
    bool GetFirstRowValues(const QString &table, const QString &condition, QString &msg, int &intValue,
                           QString &textValue, const QString &intColumn, const QString &textColumn);
    bool GetFirstRowInt(const QString &table, const QString &condition, const QString &intColumn, int &value,
                        QString &msg);

    // SELECT copied, rows and fields, into the table.
    bool OpenSQL(TQMemTable &table, const QString &sql, QString &msg, const TSqlParams &params = {});
    // SELECT saved as the bytes of an in-memory table; true when the bytes are not empty.
    bool OpenSQLToStream(const QString &sql, QByteArray &stream, QString &msg);
    // Value of a column of the first row; true when the SELECT returned a row.
    bool GetFieldValue(const QString &sql, QString &msg, const QString &column, QVariant &value);

    // One statement; true when it changed at least one row (an UPDATE that
    // matches nothing answers false with an empty message).
    bool ExecSQL(const QString &sql, QString &msg, const TSqlParams &params = {});
    // One statement per list entry; inTransaction: all or nothing.
    bool ExecSQLList(const QStringList &list, QString &msg, bool inTransaction);
    // One statement run once per row of bound integers (TUniConnection::ExecRows);
    // inTransaction: all or nothing.
    bool ExecRows(const QString &sql, int columns, const QByteArray &values, QString &msg,
                  bool inTransaction);
    // Several statements in one text.
    bool ExecScript(const QString &script, QString &msg, bool inTransaction);

    // Blob column of one row, stored as one zstd frame (level 6).
    bool SaveBlobFromStream(int id, const QByteArray &stream, const QString &table, const QString &column);
    // Attachment row: mode 1 appends, mode 2 rewrites the row with the id.
    bool SaveAttachment(int mode, int id, int orderId, const QString &table, const QString &name,
                        const QString &ext, const QByteArray &stream, QString &msg, const QString &formType);

    // Light forms for hot paths.
    bool Query(const QString &sql, const TSqlRowFn &onRow, QString &msg, const TSqlParams &params = {});
    bool QueryRows(const QString &sql, TSqlRows &rows, QString &msg, const TSqlParams &params = {});
    bool Exec(const QString &sql, QString &msg, const TSqlParams &params = {}, int *changes = nullptr);

    // Explicit transaction held by the calling thread across calls.
    bool StartTransaction(QString &msg);
    bool Commit(QString &msg);
    bool Rollback(QString &msg);
    bool InTransaction() const;

    QString LastError() const
    {
        std::lock_guard lock(m_errorLock);
        return m_lastError;
    }

private:
    // A connection is set and connected (connecting it when needed).
    bool ready(QString &msg);
    // Runs body, inside a transaction (a savepoint when one is open) when asked:
    // all or nothing, with body's message on failure.
    bool allOrNothing(bool transaction, QString &msg, const std::function<bool(QString &)> &body);
    bool fail(const QString &text, QString &msg);
    bool done(bool ok, const QString &text, QString &msg); // ok, or fail with the text

    TUniConnection *m_connection = nullptr;
    // The wrapper of a slot serves the GUI thread and task threads at once.
    mutable std::mutex m_errorLock;
    QString m_lastError;
};

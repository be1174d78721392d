/*
 * Sorts SQLite result codes into the program's storage failures and picks the text for a failed
 * statement. A recognised storage failure returns the user's wording and logs the details; any
 * other code returns SQLite's text with the statement.
 */
#include "core/db/SqliteFailure.h"

#include <sqlite3.h>

TStorageFailure StorageFailureOfSqlite(int code, int sysErrno)
{
    const TStorageFailure bySystem = StorageFailureOfErrno(sysErrno);
    // The low byte is the primary code, so extended codes land in the same case:
    // SQLITE_IOERR_WRITE is 778, and 778 & 0xFF is 10, SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return TStorageFailure::DiskFull;
    case SQLITE_READONLY:
        return TStorageFailure::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return TStorageFailure::Denied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TStorageFailure::InUse;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TStorageFailure::Damaged;
    case SQLITE_CANTOPEN:
        // The system's error number is the more exact answer; Missing is only the fallback when it
        // names no failure.
        return bySystem != TStorageFailure::None ? bySystem : TStorageFailure::Missing;
    case SQLITE_IOERR:
        return bySystem != TStorageFailure::None ? bySystem : TStorageFailure::DiskError;
    default:
        return TStorageFailure::None;
    }
}

QString StatementFailureText(int code, int sysErrno, const QString &dbText, const QString &sql)
{
    const TStorageFailure failure = StorageFailureOfSqlite(code, sysErrno);
    if (failure == TStorageFailure::None)
        return QStringLiteral("%1[%2]").arg(dbText, sql);
    const QString told = StorageFailureText(failure);
    LogStorageFailure(told, QStringLiteral("%1[%2]").arg(dbText, sql));
    return told;
}

#pragma once
// SQLite's failures of the disk or the file, said in the program's words
// (StorageWords): a full disk, a read-only or locked file, a damaged one.
// SQLite's English text and the statement go to the developers' log only.
#include "core/util/StorageWords.h"

#include <QString>

// The failure a SQLite result code (primary or extended) names; for an I/O
// error or a file that cannot be opened, the system's error number
// (`sysErrno`, 0 when unknown) says more.
TStorageFailure StorageFailureOfSqlite(int code, int sysErrno = 0);

// The text of a failed statement: a failure of the disk or the file in the
// user's words; any other failure (a statement the database refuses) as
// SQLite's text followed by the statement in brackets.
QString StatementFailureText(int code, int sysErrno, const QString &dbText, const QString &sql);

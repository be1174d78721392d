#pragma once
// What the administrator's SQL window may run on the open project, and how:
// every statement is prepared alone behind an authorizer, so that nothing
// can attach another file, end our transaction, or touch the key, the cipher
// or the schema; statements that write need the caller's consent and then
// run together in one transaction.
#include "core/db/UniConnection.h"

#include <QString>
#include <QStringList>

struct TSqlToolResult {
    bool Ok = false;
    QString Message;           // refusal or error text, naming the statement
    bool NeedsConsent = false; // writing statements found, not run
    QStringList Writes;        // the writing statements, as typed
    bool HasRows = false;      // a statement with result columns ran
    bool Truncated = false;    // more rows than MaxRows came back
    qint64 Changes = 0;        // rows inserted, updated or deleted
    bool Wrote = false;        // writes were committed
    TSqlRows Rows;             // the last statement with result columns
};

class TSqlToolRunner
{
public:
    static constexpr int MaxRows = 100000;
    static constexpr int MaxTextLength = 1000000;

    explicit TSqlToolRunner(TUniConnection &connection) : m_con(connection) {}

    // Checks every statement first; refused or broken text runs nothing.
    // Writing statements run only with allowWrites, else the answer lists
    // them with NeedsConsent.
    TSqlToolResult Run(const QString &text, bool allowWrites);

    // True for a PRAGMA name that reaches the key, the cipher or the schema.
    static bool IsGuardedPragma(const QString &name);
    // The first keyword of a statement, after blanks and comments, in lower case.
    static QString FirstKeyword(const QString &statement);

private:
    TUniConnection &m_con;
};

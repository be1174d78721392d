#pragma once
// What the administrator's SQL window may run on the open project, and how:
// the text is cut into statements without the database; each is then
// checked alone behind an authorizer that lets no PRAGMA take effect while
// checking, so that nothing can attach another file, end our transaction,
// touch the key, the cipher or the schema, or change how the file is held;
// statements that write or set need the caller's consent and then run
// together in one transaction. No temporary object may take the name of one
// of the project's: it would stand in for it until the project is closed,
// nor may a temporary trigger stand on one of the project's tables. While a
// statement of the user's runs, what SQLite allocates for it (on its
// thread) is bounded; the program's other connections are not. A running
// statement ends when its task is asked to stop or the program is asked to
// end. The writes pass the week gate at their commit like any other.
#include "core/audit/WeekAudit.h"
#include "core/db/UniConnection.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TSqlToolResult {
    bool Ok = false;
    QString Message;            // refusal or error text, naming the statement
    bool NeedsConsent = false;  // writing statements found, not run
    QStringList Writes;         // the writing statements, without comments
    bool HasRows = false;       // a statement with result columns ran
    bool Truncated = false;     // more rows than MaxRows or MaxValueBytes came back
    bool Cancelled = false;     // stopped on request; nothing was kept
    qint64 Changes = 0;         // rows inserted, updated or deleted
    bool Wrote = false;         // writes were committed
    TWeekFindings WeekFindings; // what the week gate found when it turned the writes back
    TSqlRows Rows;              // the last statement with result columns
};

class TSqlToolRunner
{
public:
    static constexpr int MaxRows = 100000;
    // About the memory the kept values take (their bytes and a cell's own cost).
    static constexpr qint64 MaxValueBytes = 64LL * 1024 * 1024;
    static constexpr int MaxTextLength = 1000000;
    // What SQLite may take beyond what it holds when a statement starts (its
    // sorts and temporary tables stay in memory); more is refused.
    static constexpr qint64 MaxHeapBytes = 256LL * 1024 * 1024;

    explicit TSqlToolRunner(TUniConnection &connection);

    // Asked while a statement runs; true interrupts it. By default: the
    // calling task was asked to stop, or the program to end.
    std::function<bool()> StopRequested;
    // What SQLite may take beyond what it holds when a statement starts.
    qint64 HeapBytes = MaxHeapBytes;
    // The findings of the week the user approved for the writes.
    QStringList WeekApproved;

    // Checks every statement first; refused or broken text runs nothing.
    // Writing statements run only with allowWrites, else the answer lists
    // them with NeedsConsent.
    TSqlToolResult Run(const QString &text, bool allowWrites);

private:
    TUniConnection &m_con;
};

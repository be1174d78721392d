#pragma once
// The week gate: on a project connection, a transaction that changed a table
// of the week is judged just before its COMMIT. The audit of the part of the
// week it touched is taken in the file as it stood before the transaction
// and as it stands now; what is new and nobody approved turns the commit
// back, with the list. A session records what the transaction changed; the
// file as it stood before is its inverse, applied inside a savepoint that is
// rolled back at once.
#include "core/audit/WeekAudit.h"
#include "core/db/TransactionHook.h"

#include <QByteArray>
#include <QSet>

#include <functional>

struct sqlite3_session;

// What the gate judges with: the tables of the week, the scope of the rows a
// transaction changed, and the audit of a scope.
struct TWeekAuditor {
    QStringList Tables;
    std::function<bool(TUniConnection &, const TChangedRows &, TWeekScope &, QString &)> AddRows;
    std::function<bool(TUniConnection &, const TWeekScope &, TWeekFindings &, QString &)> Audit;

    // WeekTables(), AddRowsToScope() and AuditWeek(): the program's.
    static TWeekAuditor Program();
};

class TWeekGate final : public TTransactionHook
{
public:
    explicit TWeekGate(TWeekAuditor auditor = TWeekAuditor::Program());
    ~TWeekGate() override;
    TWeekGate(const TWeekGate &) = delete;
    TWeekGate &operator=(const TWeekGate &) = delete;

    // The gate watching the connection, or nullptr.
    static TWeekGate *Of(TUniConnection &connection);
    // How many commits ran the audit: one that changed no row the week
    // reads runs none.
    qint64 AuditedCommits() const { return m_audited; }

    void Opened(TUniConnection &connection, sqlite3 *db) override;
    void Closing(sqlite3 *db) override;
    bool Judge(TUniConnection &connection, QString &why) override;
    bool LetUnjudgedCommit(QString &why) override;
    void Settled() override;

private:
    void startSession();
    void dropSession();
    static int tableFilter(void *self, const char *table);
    bool judge(TUniConnection &connection, const QByteArray &changeset, QString &why);
    // Reads the file as it stood before the transaction: widens `scope` by
    // the rows as they stood (when given) and audits it (when `before` is).
    bool readBefore(TUniConnection &connection, const QByteArray &changeset, const TChangedRows *rows,
                    TWeekScope &scope, TWeekFindings *before, QString &why);

    TWeekAuditor m_auditor;
    QSet<QByteArray> m_tables;
    sqlite3 *m_db = nullptr;
    sqlite3_session *m_session = nullptr;
    bool m_partial = false; // set inside a transaction: that one began before the gate stood here
    qint64 m_audited = 0;
};

// The say of a caller over the commits made on its thread while it lives:
// the keys of the findings it approves (with those of the callers around
// it), and the findings of the last commit the gate turned back (told to
// every caller around it too).
class TWeekApproval
{
public:
    explicit TWeekApproval(const QStringList &approved = {});
    ~TWeekApproval();
    TWeekApproval(const TWeekApproval &) = delete;
    TWeekApproval &operator=(const TWeekApproval &) = delete;

    // Empty when no commit was turned back.
    const TWeekFindings &Refused() const { return m_refused; }

    // What the gate asks and tells on this thread.
    static QSet<QString> ApprovedHere();
    static void NoteRefusedHere(const TWeekFindings &findings);

private:
    QSet<QString> m_approved;
    TWeekFindings m_refused;
    TWeekApproval *m_outer = nullptr;
};

QStringList WeekFindingKeys(const TWeekFindings &findings);
// One "● text" line per finding; past `limit` lines, one that says how many
// more there are.
QString WeekFindingLines(const TWeekFindings &findings, int limit = 30);

#pragma once
// One transaction of a long piece of work on the project connection, for
// work that writes in several steps (a scheduling run in each of its passes,
// an import in batches): opened at the first write, committed once at the
// end, so a cancel, a failed write or a raise leaves the project as it was.
// The commands sent meanwhile run inside it (each in a savepoint of its own),
// so the week gate judges the whole work once, at its commit.
#include "core/audit/WeekAudit.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TUniConnection;

class TProjectTransaction
{
public:
    TProjectTransaction() = default;
    // Rolls back what is still open (a raise on the way out).
    ~TProjectTransaction();
    TProjectTransaction(const TProjectTransaction &) = delete;
    TProjectTransaction &operator=(const TProjectTransaction &) = delete;

    // Opens it unless open already. True without a project open (a job fed
    // by hand): there is nothing to guard then.
    bool Begin(QString *msg);
    // The findings of the week the user approved: they do not turn the
    // commit back.
    void Approve(const QStringList &keys) { FApproved = keys; }
    // Commits what was opened; a failed commit is rolled back. True when
    // nothing was open. When the week gate turned it back, WeekFindings()
    // lists what it found (the message names them too).
    bool Commit(QString *msg);
    void Rollback();
    const TWeekFindings &WeekFindings() const { return FRefused; }

private:
    TUniConnection *FConnection = nullptr; // set while open
    // The id counters as they stood at the start: a rollback puts them back,
    // so that the same work sent again (after 是) gets the same new ids.
    QHash<QString, int> FCounters;
    QStringList FApproved;
    TWeekFindings FRefused;
};

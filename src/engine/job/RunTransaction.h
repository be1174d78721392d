#pragma once
// The one transaction of a scheduling run on the project connection. A run
// may write in each of its passes (a retry pass reads what the first one
// wrote): opened at the first write, committed once at the end, so a
// cancel, a failed write or a raise leaves the timetable as it was.
#include <QString>

class TUniConnection;

class TRunTransaction
{
public:
    TRunTransaction() = default;
    // Rolls back what is still open (a raise on the way out).
    ~TRunTransaction();
    TRunTransaction(const TRunTransaction &) = delete;
    TRunTransaction &operator=(const TRunTransaction &) = delete;

    // Opens it unless open already. True without a project open (a job fed
    // by hand): there is nothing to guard then.
    bool Begin(QString *msg);
    // Commits what was opened; a failed commit is rolled back. True when
    // nothing was open.
    bool Commit(QString *msg);
    void Rollback();

private:
    TUniConnection *FConnection = nullptr; // set while open
};

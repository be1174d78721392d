/*
 * Holds one transaction on the project connection together with a snapshot of the id counters of
 * slot 1. FConnection is set only once the transaction has started, and it decides whether Commit
 * and Rollback do anything.
 */
#include "core/service/ProjectTransaction.h"

#include "core/audit/WeekGate.h"
#include "core/db/UniConnection.h"
#include "core/model/SysID.h"
#include "core/service/DBControl.h"

TProjectTransaction::~TProjectTransaction()
{
    Rollback();
}

bool TProjectTransaction::Begin(QString *msg)
{
    if (FConnection)
        return true;
    TDBControl *dc = TDBControl::Current();
    TUniConnection *con = dc ? dc->ProjectConnection(1) : nullptr;
    if (!con)
        return true;
    if (!con->StartTransaction(msg))
        return false;
    FConnection = con;
    FCounters = SysID().SlotIds(1);
    return true;
}

bool TProjectTransaction::Commit(QString *msg)
{
    if (!FConnection)
        return true;
    TUniConnection *con = FConnection;
    // Cleared before the commit, so that whatever its outcome a later Rollback, or the destructor,
    // finds nothing open and does not roll back again.
    FConnection = nullptr;
    const TWeekApproval approval(FApproved);
    const bool ok = con->Commit(msg);
    FRefused = approval.Refused();
    if (ok)
        return true;
    // A commit the gate turned back is rolled back already.
    if (con->InTransaction())
        con->Rollback();
    SysID().RestoreSlot(1, FCounters);
    return false;
}

void TProjectTransaction::Rollback()
{
    if (!FConnection)
        return;
    FConnection->Rollback();
    FConnection = nullptr;
    SysID().RestoreSlot(1, FCounters);
}

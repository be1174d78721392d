#pragma once
// A scheduling run of some classes against the swaps and substitutions of
// days to come. The classes' week is read before the run; on the job's
// thread, just before the run's write is committed, the week written is
// compared with it, and when a lesson put in runs into an order the write
// is rolled back and the week kept. After the run the orders are named and
// the user asked: a yes writes the kept week, a no leaves the timetable as
// it was before the run.
#include "coursedata/DatedOrders.h"
#include "engine/job/TimetableWriter.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TAutoScheduler;
class TRemoteApi;
struct TScheduleRequest;

class TRunOrdersCheck
{
public:
    // Reads the classes' week and hooks the job's commit; the orders in
    // `named` were asked about before the run and are not named again.
    // False when the read failed (the data layer showed why).
    bool Prepare(TRemoteApi &api, TAutoScheduler &job, const QList<int> &classes, const TDatedOrders &named);
    // After the run: true when the run's week stands (written by the run,
    // or kept and accepted and now written), false when nothing was written.
    bool Settle(TRemoteApi &api);
    // The run's week was kept back for the question.
    bool Held() const { return FHeld; }
    // Why the run's week was not kept when no order stood in its way (the
    // check's own reads failed); empty otherwise.
    const QString &Error() const { return FError; }

private:
    // On the job's thread, inside its transaction: true lets it commit.
    bool CheckWritten();

    QList<int> FClasses;
    TWeekCells FBefore;
    TDatedOrders FNamed;
    TOrdersInWay FFound;
    std::vector<TTimetableRow> FRows;
    bool FHeld = false;
    QString FError;
};

// What a run of the job against the orders came to.
struct TOrdersRunOutcome {
    // False when the classes' week could not be read first: nothing ran.
    bool Ran = false;
    // What `run` answered.
    int Result = 0;
    // False when the run's week was not kept: the question about the orders
    // in its way was declined, or Error says why.
    bool Stands = false;
    QString Error;
};

// A run of `request` on `job` that keeps the orders: the classes' week read,
// the job's commit hooked, `run` (which runs the job and answers its
// result), the hook taken off and the outcome settled as above.
TOrdersRunOutcome RunKeepingOrders(TRemoteApi &api, TAutoScheduler &job, const TScheduleRequest &request,
                                   const QList<int> &classes, const TDatedOrders &named,
                                   const std::function<int()> &run);

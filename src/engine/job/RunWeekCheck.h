#pragma once
// A scheduling run of some classes started from a view. The run approves
// what its log names as the user's own decision (periods fixed by hand kept
// against a rule); when the week gate turns the rest of its week back, the
// week the run made is held (read inside the run's transaction just before
// its commit) and, once the run is over, sent again on the GUI thread: the
// gate's question names what it would add, 是 stores it approving exactly
// that list, 否 leaves the timetable as it was before the run.
#include <QList>
#include <QString>

#include <functional>

class TAutoScheduler;
class TRemoteApi;
struct TScheduleRequest;

struct TWeekRunOutcome {
    // What `run` answered.
    int Result = 0;
    // False when the run's week was turned back and is not stored: the
    // question was declined, or Error says why.
    bool Stands = false;
    QString Error;
};

// Runs `request` on `job` through `run` (which runs the job and answers its
// result), then settles a week the gate turned back as above.
TWeekRunOutcome RunAskingWeek(TRemoteApi &api, TAutoScheduler &job, const TScheduleRequest &request,
                              const QList<int> &classes, const std::function<int()> &run);

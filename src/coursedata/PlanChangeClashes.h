#pragma once
// What a change of teaching-plan lines does to lessons already in the
// weekly timetable: a teacher a lesson gains teaches it at every period it
// stands, a place it gains holds it there, and hours cut below the periods
// it stands in leave periods beyond the plan. The clashes with the stored
// week and with the swaps and substitutions of days to come are found here
// (nothing is written); the editors and imports ask before they save.
#include "coursedata/DatedOrders.h"

#include <QList>
#include <QString>
#include <QStringList>

class TRemoteApi;

// One lesson (course.class.hours id) as the change leaves it.
struct TPlanLessonChange {
    int Lesson = 0;
    QList<int> Teachers; // the teachers of its lines
    QList<int> Places;   // the places of its lines
    // The weekly periods of 早读, 正课 and 晚修 (the plan's three hour
    // fields); -1 when the change leaves them.
    int Hours[3] = {-1, -1, -1};
    // A line's teacher and place (0: none), each listed once.
    void AddLine(int teacher, int place)
    {
        if (teacher > 0 && !Teachers.contains(teacher))
            Teachers << teacher;
        if (place > 0 && !Places.contains(place))
            Places << place;
    }
};

struct TPlanClashes {
    // One text per clash with the stored week.
    QStringList Week;
    // The order lines of days to come that the change runs into.
    TDatedOrders Orders;
    bool IsEmpty() const { return Week.isEmpty() && Orders.IsEmpty(); }
};

// The clashes the changes bring that were not there before: a teacher a
// lesson gains who teaches another class at one of its periods (the
// classes of one merged lesson count once), a place it gains that is full
// there, hours cut below the periods it stands in, and the orders from
// today on that book a teacher it gains at one of its periods. False when
// a read failed (msg says why).
bool FindPlanChangeClashes(TRemoteApi &api, const QList<TPlanLessonChange> &changes, TPlanClashes &found,
                           QString &msg);

// A merged class (course.class.merge) as its editor would leave it.
struct TMergeChange {
    int MergeId = 0;
    QList<int> Lessons; // its member lessons
    bool Active = true;
};

// The teachers the change puts into two classes at once: members of the
// stored merged class standing at one period with a shared teacher that
// are no longer taught together. False when a read failed (msg says why).
bool FindMergeChangeClashes(TRemoteApi &api, const QList<TMergeChange> &changes, TPlanClashes &found,
                            QString &msg);
inline bool FindMergeChangeClashes(TRemoteApi &api, const TMergeChange &change, TPlanClashes &found,
                                   QString &msg)
{
    return FindMergeChangeClashes(api, QList<TMergeChange>{change}, found, msg);
}

// The question naming each clash, answered 是 to save all the same.
QString PlanClashQuestion(const TPlanClashes &found);

#pragma once
// Placing chosen class courses as fixed lessons at one slot, apart from the
// dialog: each lesson is checked against the rules, the fixed lessons and
// the lessons placed before it in the same pass; the allowed ones are
// written in one batch (schedule type 1).
#include "rules/prefix/ToolOutcome.h"

#include <QList>
#include <QString>

class TRemoteApi;
class TScheduleCore;

struct TChosenLesson {
    int ClassHoursId = 0;
    int ClassId = 0;
    QString ClassName; // complete name
    QString CourseName;
    QString TeacherName;
};

// The refusals of the choice itself, in the order they are shown.
QStringList BatchPlacementChecks(int weeklyId, int periodId, bool anyTicked);

// Loads the core with the fixed lessons afresh, places the lessons in list
// order and writes the placed ones. Count: lessons placed. Refusals: one
// line per refused lesson ("请<class> <teacher> <course>【reason】…").
TToolOutcome PlaceLessonsAtSlot(TScheduleCore &core, TRemoteApi &api, const QList<TChosenLesson> &lessons,
                                int periodId, int weeklyId);

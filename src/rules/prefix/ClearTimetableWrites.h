#pragma once
// The writes of the timetable-clearing tools, apart from their dialogs:
// the scheduled rows (schedule type 2) of classes or of teachers' lessons
// in the chosen kinds of periods are deleted in one batch, and every open
// view is told. Swaps or substitutions of days to come that lose their
// lessons are the week gate's question; a "no" writes nothing (no refusal,
// nothing written).
#include "rules/prefix/ToolOutcome.h"

#include <QList>

class TRemoteApi;

// The chosen kinds of periods: 早读 (type 1), 正课 (2 to 4), 晚修 (5).
struct TPeriodKinds {
    bool Morning = true;
    bool Regular = true;
    bool Evening = true;
    bool Any() const { return Morning || Regular || Evening; }
};

// Ids of the teaching periods of the chosen kinds (all when all three are
// chosen, none when none is); false when the read failed.
bool ChosenPeriodIds(TRemoteApi &api, const TPeriodKinds &kinds, QList<int> &periodIds);

// Deletes the classes' scheduled rows in the chosen periods.
TToolOutcome ClearClassTimetableRows(TRemoteApi &api, const QList<int> &classIds, const TPeriodKinds &kinds);
// Deletes the scheduled rows of the teachers' lessons in the chosen periods
// (for every teacher who shares a lesson). Lessons of locked classes stay
// and their classes are named.
TToolOutcome ClearTeacherTimetableRows(TRemoteApi &api, const QList<int> &teacherIds,
                                       const TPeriodKinds &kinds);

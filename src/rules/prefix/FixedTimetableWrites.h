#pragma once
// The writes of the fixed-timetable tools, apart from their dialogs: moving
// rows between fixed lessons (schedule type 1) and the scheduled timetable
// (type 2) for classes or teachers. Each runs one batch (one transaction)
// and, when it ran, tells every open view that the timetable changed.
#include "rules/prefix/ToolOutcome.h"

#include <QHash>
#include <QList>

class TRemoteApi;

// Deletes the rows of the schedule type of the classes.
TToolOutcome ClearClassFixedRows(TRemoteApi &api, int scheduleType, const QList<int> &classIds);
// Deletes the rows of the schedule type of the teachers' lessons (a lesson
// shared with another teacher goes for both).
TToolOutcome ClearTeacherFixedRows(TRemoteApi &api, int scheduleType, const QList<int> &teacherIds);
// Writes the classes' fixed lessons into the scheduled timetable. A lesson's
// scheduled count does not grow: per fixed cell written where the lesson
// was not, one of its other scheduled cells (the last by weekday and period)
// is emptied. Rows of locked classes are left out and named.
TToolOutcome MakeClassFixedTimetable(TRemoteApi &api, const QList<int> &classIds);
// The same for the fixed lessons of the teachers' lessons.
TToolOutcome MakeTeacherFixedTimetable(TRemoteApi &api, const QList<int> &teacherIds);
// Writes the classes' scheduled lessons as fixed lessons; with clearFirst
// the classes' fixed lessons are deleted first.
TToolOutcome MakeClassFixedRows(TRemoteApi &api, const QList<int> &classIds, bool clearFirst);

// " schedule_type =%d  and class_id=%d  and section_period_id=%d  and weekly_id=%d ".
QString TimetableMatch(int scheduleType, int classId, int periodId, int weeklyId);
// "<field> in(1,2)"; empty for no ids.
QString IdInList(const QString &field, const QList<int> &ids);
// The locked ones among the classes, with their complete names; false when
// the read failed (the data layer has shown why).
bool LockedClassNames(TRemoteApi &api, const QList<int> &classIds, QHash<int, QString> &locked);
// Runs the batch built in api; on success posts the timetable change to
// every open view.
bool RunTimetableBatch(TRemoteApi &api, TToolOutcome &outcome);

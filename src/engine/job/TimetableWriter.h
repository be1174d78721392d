#pragma once
// Writes the best timetable of a scheduling pass as course.timetable rows
// (schedule_type 2) and removes the pass's stale scheduled rows, in one
// command batch that runs as one transaction.
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class TRemoteApi;

namespace engine
{
class TClassManager;
class TIndividual;
} // namespace engine

struct TTimetableRow {
    int32_t ClassId = 0;
    int32_t SectionPeriodId = 0;
    int32_t WeeklyId = 0;
    int32_t ClassHoursId = 0; // lesson id, 0 free, -1 school-wide forbidden, -2 forbidden to the class
};

// Every cell of the rule store's run classes in the enabled period types.
// False when the rule store's cancel flag is set (nothing is written) or the
// batch fails.
bool SaveIndividualTimetable(TRemoteApi &api, const engine::TIndividual &individual,
                             engine::TClassManager &store, int scheduleType, QString *msg = nullptr);

// Collects the cells; false (rows undefined) once the cancel flag is seen.
bool CollectTimetableRows(const engine::TIndividual &individual, engine::TClassManager &store,
                          std::vector<TTimetableRow> &rows);

// The database time types (1 morning reading, 2-4 regular, 5 evening study)
// of the period types the rule store's run schedules.
QList<int> ScheduledTimeTypes(const engine::TClassManager &store);

// Writes the rows and removes the stale scheduled rows of the same classes
// in the given time types (every cell the rows do not cover); rows of other
// classes and other period types stay. Unchanged cells cost nothing; the
// existing rows are read once. No row: nothing is sent, False.
bool SaveTimetableRows(TRemoteApi &api, const std::vector<TTimetableRow> &rows, int scheduleType,
                       const QList<int> &timeTypes, QString *msg = nullptr,
                       const engine::TClassManager *cancelSource = nullptr);

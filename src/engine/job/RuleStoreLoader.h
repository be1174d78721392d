#pragma once
// Fills the rule store of one scheduling pass from the project: the time
// grid, classes, teachers, places (with the classes each holds at once) and
// lessons, the teacher self-exclusion groups, the timetable rows the pass
// must respect, merged-class and cross-class groups, forbidden slots, mutual
// exclusions and limits.
#include <QString>

class TQMemTable;
struct TScheduleTables;

namespace engine
{
class TClassManager;
}

// Periods per day of each part of the day, from the project settings.
struct TSessionSettings {
    int MorningSelfStudy = 0; // "asmorningsessioncountselfstudy"
    int Morning = 0;          // "asmorningsessioncount"
    int Afternoon = 0;        // "asafternoonsessioncount"
    int Evening = 0;          // "aseveningsessioncount"
    int EveningSelfStudy = 0; // "aseveningsessioncountselfstudy"

    // Reloads the project settings and reads the five counts.
    static TSessionSettings Load();
};

// Fetches the twenty-one tables in one batch (the four filters are SQL
// conditions) and refills the rule store from them. False when the fetch
// fails; the rule store is then left as it was.
bool LoadScheduleData(engine::TClassManager &store, const QString &disableFilter, const QString &mutexFilter,
                      const QString &limitFilter, const QString &timetableFilter);

// Empties the rule store and refills it from tables fetched already.
void LoadScheduleTables(engine::TClassManager &store, TScheduleTables &tables,
                        const TSessionSettings &sessions);

// The classes of the run from the job's class table (field "class_id").
bool LoadRunClasses(engine::TClassManager &store, TQMemTable &table);
// Lesson priorities from the job's table ("class_hours_id", "priority").
bool LoadLessonPriorities(engine::TClassManager &store, TQMemTable &table);

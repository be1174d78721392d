#pragma once
// One timetable held in memory while lessons are placed, moved and removed
// by hand: the rule store with the school data and every rule, one
// candidate timetable, and the writes of whole timetables and clears.
// Checks are the engine's; this class decides what is loaded, in which
// order lessons are put in, and what is written back.
#include <QList>
#include <QString>

#include <memory>

class TQMemTable;
class TRemoteApi;

namespace engine
{
class TClassManager;
class TIndividual;
} // namespace engine

// A stored timetable row the load left out, with the refusal of the engine.
struct TDroppedRow {
    int ScheduleType = 0;
    int ClassId = 0;
    int ClassHoursId = 0;
    int SectionPeriodId = 0;
    int WeeklyId = 0;
    QString Reason;
    bool operator==(const TDroppedRow &) const = default;
};

class TScheduleCore
{
public:
    TScheduleCore();
    ~TScheduleCore();
    TScheduleCore(const TScheduleCore &) = delete;
    TScheduleCore &operator=(const TScheduleCore &) = delete;

    TRemoteApi &DataApi() const { return *m_api; }
    engine::TClassManager &RuleStore() const { return *m_store; }
    engine::TIndividual &Individual() const { return *m_individual; }

    // Rules, school data and the fixed rows (schedule_type 1); the fixed
    // lessons are placed.
    bool LoadFixedTimetable();
    // The same with the scheduled rows too (schedule_type 1 and 2); the
    // scheduled lessons are placed.
    bool LoadTimetable();
    // The shared step: the rule store from the project with the timetable
    // rows matching the filter, a fresh candidate timetable and its forbidden
    // cells. False (nothing changed) when the fetch fails.
    bool LoadData(const QString &timetableFilter);
    // Rows of the last load that could not be placed, with the reason.
    const QList<TDroppedRow> &DroppedRows() const { return m_dropped; }
    // Rows of the last load the engine refuses at their slot (a teacher in
    // two classes, a full place, a limit) put in all the same: the week
    // holds them, so the grid shows and counts them. With the refusal.
    const QList<TDroppedRow> &ClashRows() const { return m_clashes; }
    // The refusal when the lesson stands at the slot as one of those rows,
    // or shares a teacher with one standing there (empty: no clash).
    QString ClashAt(int lessonId, int sectionPeriodId, int weeklyId) const;
    // The lesson's rows of the last load left out in periods of the type:
    // they stand in the week all the same and count as placed.
    int LeftOutCount(int lessonId, int type) const;

    // Writes the whole candidate timetable as schedule_type 2 rows in one
    // batch; False (nothing sent) when there is no class.
    bool SaveTimetable(QString *msg = nullptr);
    // Checks and places one lesson in its class at the slot; on refusal the
    // engine's reason (empty when the lesson or the slot is unknown).
    bool PlaceLesson(int lessonId, int sectionPeriodId, int weeklyId, QString &refusal);
    // Writes any value (lesson, 0, -1, -2) without checks; False when the
    // slot or the class is unknown.
    bool SetCellValue(int classId, int sectionPeriodId, int weeklyId, int value);
    // The lesson's unplaced counts into the current row (morning, regular,
    // evening); the row's table only, nothing reaches the database.
    void UpdateRemainingHours(TQMemTable &dataset);
    // Ask, then delete the class's rows of the schedule type (one batch).
    bool ClearClassTimetable(TQMemTable &dataset, int scheduleType, bool checkLock);
    // Ask, then delete every row of the schedule type of the teacher's lessons.
    bool ClearTeacherTimetable(TQMemTable &dataset, int scheduleType, bool checkLock);

private:
    void MarkForbiddenGenes();
    void PlaceStoredLessons(int scheduleType);
    // Notes a row the engine refuses at its slot: put in when its cell is
    // free (a clash), else left out.
    void Drop(int scheduleType, int classId, int lessonId, int day, int period, const std::string &reason);

    std::unique_ptr<TRemoteApi> m_api;
    std::unique_ptr<engine::TClassManager> m_store;
    std::unique_ptr<engine::TIndividual> m_individual;
    QList<TDroppedRow> m_dropped;
    QList<TDroppedRow> m_clashes;
};

#pragma once
// One cell of a slot-rule grid and the loaders of the period, weekday and
// course rows the slot-rule grids are built from.
#include <QString>

class TQMemTable;
class TRemoteApi;

// Kind codes of the slot-rule grids (the cell store's kind).
namespace CourseGridKind
{
constexpr int SchoolPlan = 11;   // school-wide day plan
constexpr int DisableFixed = 12; // forbidden and fixed slots of one object
constexpr int Mutex = 13;        // mutual-exclusion group
} // namespace CourseGridKind

// Mark type codes inside the slot-rule grids; other rule kind codes
// (1002, 1004..1008, 2001..2003, 2201, 2202) mark slots of other rules.
namespace CourseMark
{
constexpr int Own = 99;       // the edited object's forbidden or fixed mark
constexpr int OwnMutex = 100; // the edited group's exclusion mark
constexpr int School = 1001;  // school-wide mark
} // namespace CourseMark

// is_schedule: 0 none, 1 forbidden, above 1 a course id (fixed course of an
// object, public course of the school day plan).
struct TCourseGridData {
    int section_period_id = 0;
    int time_type = 0;
    int weekly_id = 0;
    QString disable_name;
    int disable_type = 0;
    int is_schedule = 0;
    QString mutex_name;
    int mutex_type = 0;
    int is_mutex = 0;

    bool operator==(const TCourseGridData &) const = default;
};

// True when is_schedule names a course rather than "forbidden".
inline bool IsCourseMark(int isSchedule)
{
    return isSchedule > 1;
}

// Ids 0, names empty, types and values 0; the time type stays.
void InitCellRecord(TCourseGridData &rec);
// Init the target, then ids (when asked), names, types and values; the
// target's time type stays.
void CopyCellRecord(const TCourseGridData &source, TCourseGridData &target, bool withIds);
// Exchanges names, types and values; ids and time types stay.
void SwapCellRecords(TCourseGridData &a, TCourseGridData &b);
// "<section_period_id>-<weekly_id>"
QString CellKey(int sectionPeriodId, int weeklyId);

// Loaders: one query each into the target table (closed first); the answer
// is the query's success. The where texts are built by this program's own
// code, never from user input.
bool LoadPeriodRows(TRemoteApi &api, TQMemTable &table, const QString &where);
// Active lesson periods and the breaks between parts of the day.
bool LoadCoursePeriods(TRemoteApi &api, TQMemTable &table);
bool LoadWeekdayRows(TRemoteApi &api, TQMemTable &table, const QString &where);
// Days 1 to 7, or the "大周" days (ids above 7) when weekend.
bool LoadWeekdays(TRemoteApi &api, TQMemTable &table, bool weekend);
bool LoadCourseList(TRemoteApi &api, TQMemTable &table, const QString &where);

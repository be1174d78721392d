#pragma once
// The timetable of a calendar day as that day's notices give it: the stored
// weekly timetable with the swaps of the orders spanning the day and the
// substitutions of the day put on it. Who teaches at a slot on a day is read
// here, by the substitute picker and by the saving of substitutions and of
// swaps, so that a teacher a swap frees is free and one a swap or a
// substitution books is busy.
#include "coursedata/DatedOrders.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class TRemoteApi;

// One teacher taking a class at a slot on the day.
struct TDayBooking {
    int TeacherId = 0;
    int ClassId = 0; // 0 when a substitute covers a lesson the day does not hold there
    int Lesson = 0;
    bool ByOrder = false; // put there by an order, not by the weekly timetable
    int Cover = -1;       // the substitution that books the substitute, else -1
};

class TDayTimetable
{
public:
    TDayTimetable();

    // One weekly row per teacher of the lesson (a lesson without teacher: 0).
    void AddWeekly(int classId, int periodId, int weeklyId, int lesson, int teacherId);
    void SetLessonName(int lesson, const QString &name);
    void SetTeacherName(int teacherId, const QString &name);

    // The class's lesson at the slot that day; 0 when free.
    int LessonAt(int classId, int periodId, int weeklyId) const;
    // Lesson A is given in B's slot and B in A's, in their class.
    void ApplySwap(const TOrderSwap &swap);
    // The substitute teaches the lesson at the slot in place of the replaced
    // teacher; answers the substitution's index.
    int ApplyCover(const TOrderCover &cover);
    const QList<TOrderCover> &Covers() const { return FCovers; }

    QList<TDayBooking> BookingsAt(int periodId, int weeklyId) const;
    // Who teaches at the slot; a substitute booked there only in place of
    // `replaced` (the other classes of a merged lesson) is left out.
    QSet<int> TeachersAt(int periodId, int weeklyId, int replaced = 0) const;
    // The booking is a substitution in place of the teacher.
    bool CoversFor(const TDayBooking &booking, int replaced) const;
    // The lesson's teachers as the weekly timetable has them.
    QList<int> LessonTeachers(int lesson) const;
    // "初一1班物理" / "教师1"; empty when unknown.
    QString LessonName(int lesson) const;
    QString TeacherName(int teacherId) const;

private:
    static quint64 SlotKey(int periodId, int weeklyId);

    struct TNames {
        QHash<int, QList<int>> Teachers; // lesson -> teachers
        QHash<int, QString> Lessons;
        QHash<int, QString> TeacherNames;
    };
    // Slot -> class -> lesson; the cells an order changed.
    QHash<quint64, QHash<int, int>> FCells;
    QSet<QPair<quint64, int>> FMoved;
    QList<TOrderCover> FCovers;
    // Shared by the days made from one load.
    std::shared_ptr<TNames> FNames;
};

// The day of the week (1 Monday … 7 Sunday) a weekday row stands for: ids
// 1-7 the ordinary week, the "大周" days after them seven by seven.
int DayOfWeekOf(int weeklyId);
// "星期一" … "星期日" for 1 … 7.
QString DayOfWeekName(int dayOfWeek);
// Monday of the calendar week of the day.
QDate MondayOf(const QDate &day);

// A class's cell on a calendar day of a week.
struct TDatedCell {
    int ClassId = 0;
    int PeriodId = 0;
    int WeeklyId = 0;
    int Lesson = 0; // 0: free that day
    bool operator==(const TDatedCell &) const = default;
};

// The weekly timetable and the orders with a day in a span, and from them
// the timetable of each day.
class TDatedTimetables
{
public:
    // An invalid `from` loads no order. False when a query failed (the data
    // layer showed why).
    bool Load(TRemoteApi &api, const QDate &from, const QDate &to);
    const TDatedOrders &Orders() const { return FOrders; }
    // The weekly timetable with the swaps and substitutions of the day.
    TDayTimetable Day(const QDate &day) const;
    // Days of the span on which a stored order applies.
    QList<QDate> OrderDays(const QDate &from, const QDate &to) const;

private:
    TDayTimetable FWeekly;
    TDatedOrders FOrders;
};

// The cells the swaps change in the calendar week (Monday to Sunday) of
// the day, each weekday column read on its own date: what the week of that
// day holds where it differs from the weekly timetable. The swaps of that
// week (LoadDatedSwaps) are all it needs: a cell a swap of the day names
// holds what the last such swap put there.
QList<TDatedCell> SwappedCellsInWeek(const TDatedOrders &orders, const QDate &day);

// Teachers who teach at the slot on the day, with the substitutions given
// (not stored yet) put on it, but not those there only in place of
// `replaced`; an invalid day reads the weekly timetable alone. False when
// a query failed (the data layer showed why).
bool TeachersOnDay(TRemoteApi &api, const QDate &day, int periodId, int weeklyId,
                   const QList<TOrderCover> &listed, int replaced, QSet<int> &teachers);

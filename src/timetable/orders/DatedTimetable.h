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
    QSet<int> TeachersAt(int periodId, int weeklyId) const;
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

// Teachers who teach at the slot on the day, with the substitutions given
// (not stored yet) put on it; an invalid day reads the weekly timetable
// alone. False when a query failed (the data layer showed why).
bool TeachersOnDay(TRemoteApi &api, const QDate &day, int periodId, int weeklyId,
                   const QList<TOrderCover> &listed, QSet<int> &teachers);

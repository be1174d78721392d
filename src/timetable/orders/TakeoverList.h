#pragma once
// The substitution list being composed (lessons of one day, each with the
// teacher replaced and the substitute chosen), its checks and its storing
// as one order with one line per lesson. Nothing here touches a widget.
#include "timetable/orders/DatedTimetable.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TQMemTable;
class TRemoteApi;
class TScheduleCore;

// One covered lesson before it is put into the list.
struct TTakeoverLesson {
    int SectionPeriodId = 0;
    int WeeklyId = 0;
    int ClassHoursId = 0;
    QString SlotCaption;
};

// Fields of the in-memory list (closed and empty until the first lesson).
void DefineTakeoverList(TQMemTable &list);

// The teacher a covered lesson replaces: the shown teacher when the lesson
// is theirs, else its first teacher. False when the lesson, its class or
// its teachers are unknown to the rule store.
bool ReplacedTeacher(const TScheduleCore &core, int lesson, int shownTeacher, int &teacherId, QString &name);

// Appends the lesson; false with the refusal (empty when the lesson is
// unknown, which adds nothing silently). A lesson already listed, or whose
// replaced teacher a stored substitution of the day covers there, is
// refused.
bool AddTakeoverLesson(const TScheduleCore &core, TQMemTable &list, const TTakeoverLesson &lesson,
                       int shownTeacher, QString &refusal, const QList<TOrderCover> &stored = {});

// The refusal of a lesson at a weekday row on the day, when the day does
// not fall on that weekday; empty when it does.
QString TakeoverWeekdayRefusal(const QDate &day, int weeklyId);
// The stored substitution of the day that already replaces the teacher in
// the lesson at the slot, named; empty when there is none.
QString StoredCoverRefusal(const QList<TOrderCover> &stored, int lesson, int periodId, int weeklyId,
                           int srcTeacher);

// Refusals of a substitute for the current row: the replaced teacher, or a
// teacher who teaches in that slot. Empty when the choice stands.
QString SubstituteRefusal(int teacherId, const QString &teacherName, int replacedTeacher, bool busyInSlot);

// Puts the substitute on the current row.
void SetSubstitute(TQMemTable &list, int teacherId, const QString &teacherName);

// Bullet lines of every reason the list cannot be stored (empty list, rows
// without a substitute); empty when it can.
QString TakeoverSaveRefusals(const TQMemTable &list);

// The rows with a substitute as substitutions of the day, each but the row
// given (-1: none left out); `rows` receives the row of each.
QList<TOrderCover> ListedCovers(const TQMemTable &list, const QDate &day, int leaveOut = -1,
                                QList<int> *rows = nullptr);

// Bullet lines of the rows not on the day's weekday, of those a stored
// substitution of the day already covers, and of those whose substitute
// teaches at the slot on the day (the day's timetable with the other rows
// put on it); empty when none.
QString TakeoverDayRefusals(const QDate &date, const TDayTimetable &day, const TQMemTable &list);

// One batch: the order and one line per row, in list order. The new
// order's id, 0 when nothing was written (the data layer showed why).
qint64 SaveTakeoverOrder(TRemoteApi &api, const QDate &day, const QString &reason, const QString &remark,
                         const TQMemTable &list);

// Rows whose lesson no longer stands in its class at its slot in the
// working timetable leave the list; answers their captions.
QStringList DropStaleTakeoverRows(const TScheduleCore &core, TQMemTable &list);

// Removes the ticked rows; an emptied list is closed.
void DeleteCheckedTakeoverRows(TQMemTable &list);

// Name of a period type (1 早读, 2 上午, 3 下午, 4 晚上, 5 晚修).
QString PeriodTypeName(int timeType);
// "上午3,晚上1": period type and count per part, in the order given.
QString TeacherLoadText(const QList<QPair<int, int>> &typeCounts);

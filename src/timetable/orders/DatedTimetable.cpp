/*
 * Builds the timetable of one calendar day by laying swaps and substitutions over the weekly
 * timetable, and tells from it who teaches at a slot. Load comes first: it fills the weekly cells,
 * the names and the orders of a span, and Day then works on a copy of the weekly part, so the
 * loaded data stays as it was for the next day asked for. Swaps rewrite cells, while substitutions
 * are only kept in a list and worked in when BookingsAt reads a slot. SwappedCellsInWeek needs no
 * Load; it works from the swaps it is given.
 */
#include "timetable/orders/DatedTimetable.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

#include <set>
#include <tuple>

TDayTimetable::TDayTimetable() : FNames(std::make_shared<TNames>()) {}

quint64 TDayTimetable::SlotKey(int periodId, int weeklyId)
{
    // The period fills the high 32 bits and the weekday id the low ones, so period 3 with weekday
    // 2 gives 3 * 2^32 + 2. The inner cast to quint32 keeps a negative id from spilling into the
    // other half.
    return (quint64(quint32(periodId)) << 32) | quint32(weeklyId);
}

void TDayTimetable::AddWeekly(int classId, int periodId, int weeklyId, int lesson, int teacherId)
{
    // A lesson with two teachers comes as two rows: the second writes the same cell again and only
    // adds its teacher to the list.
    FCells[SlotKey(periodId, weeklyId)][classId] = lesson;
    QList<int> &teachers = FNames->Teachers[lesson];
    if (!teachers.contains(teacherId))
        teachers << teacherId;
}

void TDayTimetable::SetLessonName(int lesson, const QString &name)
{
    FNames->Lessons.insert(lesson, name);
}

void TDayTimetable::SetTeacherName(int teacherId, const QString &name)
{
    FNames->TeacherNames.insert(teacherId, name);
}

int TDayTimetable::LessonAt(int classId, int periodId, int weeklyId) const
{
    // Both lookups fall back to a default, so an unknown slot or class reads as 0 and no entry is
    // created.
    return FCells.value(SlotKey(periodId, weeklyId)).value(classId);
}

void TDayTimetable::ApplySwap(const TOrderSwap &swap)
{
    const quint64 a = SlotKey(swap.SrcPeriodId, swap.SrcWeeklyId);
    const quint64 b = SlotKey(swap.DestPeriodId, swap.DestWeeklyId);
    // The cells are overwritten without looking at what they hold, so of several swaps on one cell
    // the last applied wins. Teachers need no change here, as they hang on the lesson and not on
    // the slot.
    FCells[a][swap.ClassId] = swap.DestLesson;
    FCells[b][swap.ClassId] = swap.SrcLesson;
    FMoved.insert({a, swap.ClassId});
    FMoved.insert({b, swap.ClassId});
}

int TDayTimetable::ApplyCover(const TOrderCover &cover)
{
    FCovers << cover;
    // This index ends up in TDayBooking::Cover, where CoversFor uses it to find the substitution
    // again; entries must therefore keep their positions.
    return int(FCovers.size()) - 1;
}

// Works in two passes: first the teachers of the lessons in the cells, less those replaced, then
// the substitutes. With lesson 50 taught by 7 and 8, and 9 covering for 7, the first pass books 8
// and the second books 9.
QList<TDayBooking> TDayTimetable::BookingsAt(int periodId, int weeklyId) const
{
    const quint64 key = SlotKey(periodId, weeklyId);
    QList<TDayBooking> out;
    const QHash<int, int> cells = FCells.value(key);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const int classId = it.key(), lesson = it.value();
        if (lesson <= 0)
            continue;
        QList<int> teachers = FNames->Teachers.value(lesson);
        // A substitute takes the replaced teacher's place in the lesson.
        for (const TOrderCover &c : FCovers)
            if (c.Lesson == lesson && c.PeriodId == periodId && c.WeeklyId == weeklyId && c.DestTeacherId > 0)
                teachers.removeAll(c.SrcTeacherId);
        const bool moved = FMoved.contains({key, classId});
        for (int t : teachers)
            if (t > 0)
                out << TDayBooking{t, classId, lesson, moved, -1};
    }
    for (int i = 0; i < FCovers.size(); ++i) {
        const TOrderCover &c = FCovers.at(i);
        // A substitution without a substitute books nobody; the first pass likewise leaves the
        // replaced teacher in place for it.
        if (c.PeriodId != periodId || c.WeeklyId != weeklyId || c.DestTeacherId <= 0)
            continue;
        int classId = 0;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            if (it.value() == c.Lesson)
                classId = it.key();
        out << TDayBooking{c.DestTeacherId, classId, c.Lesson, true, i};
    }
    return out;
}

QSet<int> TDayTimetable::TeachersAt(int periodId, int weeklyId, int replaced) const
{
    QSet<int> out;
    for (const TDayBooking &b : BookingsAt(periodId, weeklyId))
        if (!CoversFor(b, replaced))
            out.insert(b.TeacherId);
    return out;
}

bool TDayTimetable::CoversFor(const TDayBooking &booking, int replaced) const
{
    // A `replaced` of 0 matches no booking, so TeachersAt then leaves nobody out. Ordinary
    // bookings carry -1 and fail the index test before FCovers is read.
    return replaced > 0 && booking.Cover >= 0 && booking.Cover < FCovers.size() &&
           FCovers.at(booking.Cover).SrcTeacherId == replaced;
}

QList<int> TDayTimetable::LessonTeachers(int lesson) const
{
    return FNames->Teachers.value(lesson);
}

QString TDayTimetable::LessonName(int lesson) const
{
    return FNames->Lessons.value(lesson);
}

QString TDayTimetable::TeacherName(int teacherId) const
{
    return FNames->TeacherNames.value(teacherId);
}

bool TDatedTimetables::Load(TRemoteApi &api, const QDate &from, const QDate &to)
{
    // Both parts are reset before the query, so a failed one leaves no rows of an earlier load
    // behind.
    FWeekly = TDayTimetable();
    FOrders = TDatedOrders();
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" schedule_type = 2 and class_hours_id > 0 "));
    api.AddQueryModel(QStringLiteral("course.timetable.1"));
    api.AddQueryFields(QStringLiteral("class_id,section_period_id,weekly_id,class_hours_id,teacher_id"
                                      ",teacher_name,class_complete_name,course_all_name"));
    TQMemTable rows;
    QString msg;
    if (!api.Query({&rows}, msg, true))
        return false;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int lesson = IntAt(rows, r, QStringLiteral("class_hours_id"));
        const int teacher = IntAt(rows, r, QStringLiteral("teacher_id"));
        FWeekly.AddWeekly(IntAt(rows, r, QStringLiteral("class_id")),
                          IntAt(rows, r, QStringLiteral("section_period_id")),
                          IntAt(rows, r, QStringLiteral("weekly_id")), lesson, teacher);
        FWeekly.SetLessonName(lesson, TextAt(rows, r, QStringLiteral("class_complete_name")) +
                                          TextAt(rows, r, QStringLiteral("course_all_name")));
        FWeekly.SetTeacherName(teacher, TextAt(rows, r, QStringLiteral("teacher_name")));
    }
    if (!from.isValid())
        return true;
    return LoadDatedOrders(api, from, to, {}, FOrders);
}

TDayTimetable TDatedTimetables::Day(const QDate &day) const
{
    // Changing the copy's cells leaves FWeekly alone, but the names stay shared through the
    // pointer: setting a name or adding a weekly row on a day would show in the others too.
    TDayTimetable out = FWeekly;
    for (const TOrderSwap &s : FOrders.Swaps)
        if (s.AppliesOn(day))
            out.ApplySwap(s);
    for (const TOrderCover &c : FOrders.Covers)
        if (c.Day == day)
            out.ApplyCover(c);
    return out;
}

QList<QDate> TDatedTimetables::OrderDays(const QDate &from, const QDate &to) const
{
    QList<QDate> days;
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        bool applies = false;
        for (const TOrderSwap &s : FOrders.Swaps)
            applies = applies || s.AppliesOn(d);
        for (const TOrderCover &c : FOrders.Covers)
            applies = applies || c.Day == d;
        if (applies)
            days << d;
    }
    return days;
}

QList<TDatedCell> SwappedCellsInWeek(const TDatedOrders &orders, const QDate &day)
{
    QList<TDatedCell> out;
    std::set<std::tuple<int, int, int>> listed; // class, period, weekday
    // The loop below tests each slot on its own date. For a swap between Monday and Wednesday
    // whose span starts on Tuesday, only the Wednesday cell is listed.
    const QDate monday = MondayOf(day);
    // The swaps of each day of the week, made when first needed.
    QHash<int, TDayTimetable> days;
    auto put = [&](int classId, int periodId, int weeklyId) {
        const int dow = DayOfWeekOf(weeklyId);
        if (dow < 1)
            return;
        if (!listed.insert({classId, periodId, weeklyId}).second)
            return;
        if (!days.contains(dow)) {
            const QDate date = monday.addDays(dow - 1);
            // Starting from an empty day is enough: a cell is asked for only when a swap applying
            // on that date names it, so it has been written.
            TDayTimetable swapped;
            for (const TOrderSwap &s : orders.Swaps)
                if (s.AppliesOn(date))
                    swapped.ApplySwap(s);
            days.insert(dow, swapped);
        }
        out << TDatedCell{classId, periodId, weeklyId, days[dow].LessonAt(classId, periodId, weeklyId)};
    };
    for (const TOrderSwap &s : orders.Swaps) {
        // A slot of the swap counts on its own weekday of the week only.
        if (s.AppliesOn(monday.addDays(DayOfWeekOf(s.SrcWeeklyId) - 1)))
            put(s.ClassId, s.SrcPeriodId, s.SrcWeeklyId);
        if (s.AppliesOn(monday.addDays(DayOfWeekOf(s.DestWeeklyId) - 1)))
            put(s.ClassId, s.DestPeriodId, s.DestWeeklyId);
    }
    return out;
}

int DayOfWeekOf(int weeklyId)
{
    // Ids 1 to 7 map to themselves, 8 gives 1 and 14 gives 7; an id of 0 or below gives 0, which
    // SwappedCellsInWeek skips.
    return weeklyId > 0 ? (weeklyId - 1) % 7 + 1 : 0;
}

QString DayOfWeekName(int dayOfWeek)
{
    static const char *const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(names[dayOfWeek - 1]) : QString();
}

QDate MondayOf(const QDate &day)
{
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : QDate();
}

bool TeachersOnDay(TRemoteApi &api, const QDate &day, int periodId, int weeklyId,
                   const QList<TOrderCover> &listed, int replaced, QSet<int> &teachers)
{
    teachers.clear();
    TDatedTimetables all;
    if (!all.Load(api, day, day))
        return false;
    // The unsaved substitutions go on after the stored ones, and also onto the plain weekly
    // timetable when the day is invalid.
    TDayTimetable on = all.Day(day);
    for (const TOrderCover &c : listed)
        on.ApplyCover(c);
    teachers = on.TeachersAt(periodId, weeklyId, replaced);
    return true;
}

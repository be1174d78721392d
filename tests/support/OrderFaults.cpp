/*
 * Rebuilds the timetable of each day an order names in memory and collects the days that do not
 * add up. The rows are read first, and one failed query ends the run with Read still false. The
 * weekly rows become a map from cell to lesson, copied afresh for each day, so one day's swaps do
 * not reach another. Swaps go in before substitutions, because a substitution is looked up where
 * the swaps have left its lesson.
 */
#include "support/OrderFaults.h"

#include "core/db/UniConnection.h"

#include <QDate>
#include <QHash>

#include <map>
#include <tuple>

namespace
{

using TCell = std::tuple<int, int, int>; // class, period, weekday

bool query(TUniConnection &con, const QString &sql, QList<QVariantList> &out)
{
    TSqlRows r;
    if (!con.QueryRows(sql, r))
        return false;
    out = r.Rows;
    return true;
}

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TOrderFaults FindOrderFaults(TUniConnection &con)
{
    TOrderFaults out;
    // Dates are compared as yyyy-MM-dd text, in the SQL and below, which works because that form
    // sorts in date order.
    const QString today = dayText(QDate::currentDate());
    QList<QVariantList> weekRows, teacherRows, classRows, mergeRows, swaps, covers;
    if (!query(con,
               QStringLiteral("select class_id,section_period_id,weekly_id,class_hours_id from "
                              "course_timetable where schedule_type=2 and class_hours_id>0"),
               weekRows) ||
        !query(con,
               QStringLiteral("select order_id,teacher_id from course_class_hours_line where teacher_id>0"),
               teacherRows) ||
        !query(con, QStringLiteral("select id,class_id from course_class_hours"), classRows) ||
        !query(con,
               QStringLiteral("select class_hours_id,min(order_id) from course_class_merge_line group by "
                              "class_hours_id"),
               mergeRows) ||
        !query(con,
               QStringLiteral("select substr(o.from_time,1,10),substr(o.to_time,1,10),l.src_class_id,"
                              "l.src_section_period_id,l.src_weekly_id,l.src_class_hours_id,"
                              "l.dest_section_period_id,l.dest_weekly_id,l.dest_class_hours_id "
                              "from course_timetable_adjust_line l join course_timetable_adjust_order o "
                              "on o.id=l.order_id where substr(o.to_time,1,10)>='%1'")
                   .arg(today),
               swaps) ||
        !query(con,
               QStringLiteral("select substr(o.takeover_time,1,10),l.section_period_id,l.weekly_id,"
                              "l.class_hours_id,l.src_teacher_id,l.dest_teacher_id "
                              "from course_timetable_takeover_line l join course_timetable_takeover_order o "
                              "on o.id=l.order_id where substr(o.takeover_time,1,10)>='%1'")
                   .arg(today),
               covers))
        return out;
    out.Read = true;

    std::map<TCell, int> weekly;
    for (const QVariantList &r : weekRows)
        weekly[{r[0].toInt(), r[1].toInt(), r[2].toInt()}] = r[3].toInt();
    QHash<int, QList<int>> teachersOf;
    for (const QVariantList &r : teacherRows)
        teachersOf[r[0].toInt()] << r[1].toInt();
    QHash<int, int> classOf, mergeOf;
    for (const QVariantList &r : classRows)
        classOf.insert(r[0].toInt(), r[1].toInt());
    for (const QVariantList &r : mergeRows)
        mergeOf.insert(r[0].toInt(), r[1].toInt());
    // One key per lesson given at a slot: the merged lessons share theirs.
    auto given = [&mergeOf](int lesson) {
        // Lessons 7 and 8 whose lowest merge order is 3 both give 3, while an unmerged lesson 3
        // gives -3 and so is not taken for that merge.
        return mergeOf.contains(lesson) ? mergeOf.value(lesson) : -lesson;
    };
    // Gives 0 for an empty cell; find is used because [] would insert the missing cell into the
    // weekly map.
    auto at = [&weekly](const TCell &cell) {
        const auto it = weekly.find(cell);
        return it == weekly.end() ? 0 : it->second;
    };

    // A swap from the 1st to the 3rd adds three days, both ends included, and a swap date that
    // does not parse adds none.
    QSet<QString> days;
    for (const QVariantList &s : swaps)
        for (QDate d = QDate::fromString(s[0].toString(), QStringLiteral("yyyy-MM-dd"));
             d.isValid() && d <= QDate::fromString(s[1].toString(), QStringLiteral("yyyy-MM-dd"));
             d = d.addDays(1))
            days << dayText(d);
    for (const QVariantList &c : covers)
        days << c[0].toString();
    out.DaysChecked = days.size();

    for (const QString &day : days) {
        // The weekly rows, then the day's swaps.
        std::map<TCell, int> cells = weekly;
        for (const QVariantList &s : swaps) {
            if (s[0].toString() > day || s[1].toString() < day)
                continue;
            const TCell src{s[2].toInt(), s[3].toInt(), s[4].toInt()};
            const TCell dest{s[2].toInt(), s[6].toInt(), s[7].toInt()};
            // Both ends are compared with the weekly rows, not with cells that earlier swaps have
            // changed. An id of 0 or less in the line stands for an empty cell.
            if (at(src) != qMax(0, s[5].toInt()) || at(dest) != qMax(0, s[8].toInt()))
                out.Days << day;
            cells[src] = s[8].toInt();
            cells[dest] = s[5].toInt();
        }
        // Then its substitutions: slot -> teacher -> lessons given.
        std::map<std::pair<int, int>, std::map<int, QSet<int>>> booked;
        for (const auto &[cell, lesson] : cells) {
            if (lesson <= 0)
                continue;
            const auto [classId, period, weekday] = cell;
            QList<int> teachers = teachersOf.value(lesson);
            // The replaced teacher is dropped only where day, slot and lesson all match and a new
            // teacher is named; otherwise the old one stays booked.
            for (const QVariantList &c : covers)
                if (c[0].toString() == day && c[1].toInt() == period && c[2].toInt() == weekday &&
                    c[3].toInt() == lesson && c[5].toInt() > 0)
                    teachers.removeAll(c[4].toInt());
            for (int t : teachers)
                booked[{period, weekday}][t] << given(lesson);
        }
        // A slot counts once a day, however many classes have lessons in it.
        out.PeriodsChecked += int(booked.size());
        for (const QVariantList &c : covers) {
            if (c[0].toString() != day)
                continue;
            const int lesson = c[3].toInt();
            // The class is found through the lesson, as the substitution rows read above carry
            // none. A lesson with no known class looks under class 0.
            const auto it = cells.find(TCell{classOf.value(lesson), c[1].toInt(), c[2].toInt()});
            if (it == cells.end() || it->second != lesson)
                out.Days << day;
            if (c[5].toInt() > 0)
                booked[{c[1].toInt(), c[2].toInt()}][c[5].toInt()] << given(lesson);
        }
        // Merged lessons 7 and 8 leave one key in a teacher's set and pass; unmerged they leave -7
        // and -8, which marks the day.
        for (const auto &[slot, teachers] : booked)
            for (const auto &[teacher, lessons] : teachers)
                if (lessons.size() > 1)
                    out.Days << day;
    }
    return out;
}

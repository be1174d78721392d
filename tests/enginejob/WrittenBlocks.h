#pragma once
// The blocks (连堂) of a written timetable, read back with plain SQL.
#include "core/db/UniConnection.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

inline QList<QVariantList> BlockRows(TUniConnection &con, const QString &sql)
{
    TSqlRows r;
    QString msg;
    EXPECT_TRUE(con.QueryRows(sql, r, &msg)) << msg.toStdString() << " in " << sql.toStdString();
    return r.Rows;
}

// Blocks that do not stand whole, lesson by lesson, from the written rows. A
// lesson keeps its own blocks, a member of a merged group the group's; a
// block is a run of periods of one weekday that follow one another within
// one part of the day (the job's default keeps blocks off the lunch break).
inline QString BrokenBlocksText(TUniConnection &con)
{
    struct TWant {
        int Blocks, Length;
        QList<int> TimeTypes;
    };
    QString text;
    const QList<QVariantList> lessons = BlockRows(
        con, QStringLiteral(
                 "select h.id, coalesce(m.continuous_count, h.continuous_count), "
                 "coalesce(m.continuous_qty, h.continuous_qty), "
                 "coalesce(m.morning_continuous_count, h.morning_continuous_count), "
                 "coalesce(m.morning_continuous_qty, h.morning_continuous_qty), "
                 "coalesce(m.evening_continuous_count, h.evening_continuous_count), "
                 "coalesce(m.evening_continuous_qty, h.evening_continuous_qty), h.course_all_name "
                 "from course_class_hours h left join course_class_merge m on m.id=(select l.order_id from "
                 "course_class_merge_line l where l.class_hours_id=h.id limit 1) order by h.id"));
    for (const QVariantList &l : lessons) {
        const int lesson = l.value(0).toInt();
        const TWant wants[] = {{l.value(1).toInt(), l.value(2).toInt(), {2, 3, 4}},
                               {l.value(3).toInt(), l.value(4).toInt(), {1}},
                               {l.value(5).toInt(), l.value(6).toInt(), {5}}};
        for (const TWant &w : wants) {
            if (w.Blocks <= 0 || w.Length <= 1)
                continue;
            QStringList types;
            for (int t : w.TimeTypes)
                types << QString::number(t);
            std::vector<std::tuple<int, int, int>> cells; // weekday, time type, lesson number
            for (const QVariantList &c : BlockRows(
                     con, QStringLiteral(
                              "select t.weekly_id, p.time_type, p.section_index from course_timetable t "
                              "join school_section_period p on p.id=t.section_period_id "
                              "where t.schedule_type in (1,2) and t.class_hours_id=%1 and "
                              "p.time_type in (%2)")
                              .arg(lesson)
                              .arg(types.join(QLatin1Char(',')))))
                cells.emplace_back(c.value(0).toInt(), c.value(1).toInt(), c.value(2).toInt());
            if (cells.empty())
                continue;
            std::sort(cells.begin(), cells.end());
            int whole = 0, run = 0;
            for (size_t i = 0; i < cells.size(); ++i) {
                const bool joins = i > 0 && std::get<0>(cells[i]) == std::get<0>(cells[i - 1]) &&
                                   std::get<1>(cells[i]) == std::get<1>(cells[i - 1]) &&
                                   std::get<2>(cells[i]) == std::get<2>(cells[i - 1]) + 1;
                run = joins ? run + 1 : 1;
                if (run == w.Length) {
                    ++whole;
                    run = 0;
                }
            }
            if (whole < w.Blocks)
                text += QStringLiteral("lesson %1 (%2): %3 of %4 blocks of %5 whole\n")
                            .arg(lesson)
                            .arg(l.value(7).toString())
                            .arg(whole)
                            .arg(w.Blocks)
                            .arg(w.Length);
        }
    }
    return text;
}

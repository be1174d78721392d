/*
 * Puts randomly drawn lessons into course_timetable as fixed periods that the scheduling rules
 * allow. The rules are loaded into a class manager, and a week in memory is marked with the
 * forbidden cells. Each draw of lesson, day and period is tested on that week, placed there and
 * then inserted as a row, so later draws are checked against earlier ones. The queries that feed
 * the draws are ordered, so the same data and seed give the same picks.
 */
#include "support/FixedPeriods.h"

#include "core/db/UniConnection.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

#include <QHash>

#include <random>
#include <vector>

// Returns the number of periods fixed, which may be less than count, 0 for a count of zero or
// less, or -1 with the reason in msg.
int FixRandomPeriods(TUniConnection &con, int count, uint32_t seed, QString &msg)
{
    if (count <= 0)
        return 0;
    // every rule of the run; the cells fixed already are refused by CanPlace
    engine::TClassManager store;
    if (!LoadScheduleData(store, QStringLiteral("1 = 1"), QStringLiteral("1 = 1"), QStringLiteral("1 = 1"),
                          QStringLiteral("schedule_type = 1"))) {
        msg = QStringLiteral("the rules could not be read");
        return -1;
    }
    TSqlRows classes;
    con.QueryRows(
        QStringLiteral("select id from school_class where active=1 and is_locked=0 order by sequence,id"),
        classes);
    // The lesson query below filters on the same active and unlocked classes, so every lesson
    // drawn belongs to a class added here.
    for (const QVariantList &r : classes.Rows)
        store.AddRunClass(r.value(0).toInt());
    store.MorningSelfStudyEnabled = store.RegularEnabled = store.EveningSelfStudyEnabled = true;
    TSqlRows lessons;
    con.QueryRows(
        QStringLiteral(
            "select h.id, h.class_id, h.weekly_class_hours from course_class_hours h join school_class c on "
            "c.id=h.class_id where c.active=1 and c.is_locked=0 and "
            "h.weekly_class_hours>0 and h.continuous_count=0 and h.id not in "
            "(select class_hours_id from course_class_merge_line) order by h.id"),
        lessons);
    if (lessons.Rows.isEmpty()) {
        msg = QStringLiteral("no lesson to fix");
        return -1;
    }
    engine::TIndividual week(&store);
    for (const QVariantList &r : classes.Rows)
        for (int32_t d = 1; d <= store.DayCount; ++d)
            for (int32_t p = 1; p <= store.PeriodsPerDay; ++p) {
                const int32_t classId = r.value(0).toInt();
                if (store.IsSchoolForbidden(d, p))
                    week.SetGeneAt(classId, d, p, -1, false);
                // Written after the school's mark, so a cell forbidden by both ends up as -2.
                if (store.IsClassForbidden(classId, d, p))
                    week.SetGeneAt(classId, d, p, -2, false);
            }
    const int32_t first = store.GetFirstPeriodIndex(engine::ptRegular);
    const int32_t last = store.GetLastPeriodIndex(engine::ptRegular);
    // Also keeps the modulo in the period draw below at 1 or more.
    if (first < 1 || last < first) {
        msg = QStringLiteral("no regular periods");
        return -1;
    }
    TSqlRows top;
    con.QueryRows(QStringLiteral("select coalesce(max(id),0) from course_timetable"), top);
    // An empty table gives 0 from coalesce, so the first row gets id 1.
    int nextId = top.Rows.value(0).value(0).toInt() + 1;
    std::mt19937 random(seed);
    int fixed = 0;
    // a lesson gets no more fixed periods than its plan holds, so every
    // pick leaves a week that meets the plan
    QHash<int32_t, int> fixedOf;
    // The limit on tries ends the loop when the week has no room left: a count of 20 gives up
    // after 20000 draws.
    for (int tries = 0; fixed < count && tries < count * 1000; ++tries) {
        const QVariantList &pick = lessons.Rows[int(random() % uint32_t(lessons.Rows.size()))];
        const int32_t lesson = pick.value(0).toInt();
        // A lesson not yet fixed reads as 0, so one with 2 weekly hours is skipped from its third
        // pick on.
        if (fixedOf.value(lesson) >= pick.value(2).toInt())
            continue;
        const int32_t day = 1 + int32_t(random() % uint32_t(store.DayCount));
        // With first 2 and last 8 the remainder is 0 to 6, giving periods 2 to 8.
        const int32_t period = first + int32_t(random() % uint32_t(last - first + 1));
        int32_t weeklyId = 0, periodId = 0;
        // PlaceLesson comes last because it changes the week: a cell without database ids must be
        // turned down before that, or the week would hold a lesson that has no row.
        if (!week.CanPlace(lesson, day, period, true, true) ||
            !store.DayPeriodToIds(day, period, weeklyId, periodId) ||
            !week.PlaceLesson(lesson, day, period, true))
            continue;
        if (!con.Exec(
                QStringLiteral("insert into course_timetable(id,schedule_type,class_id,section_period_id,"
                               "weekly_id,class_hours_id) values (%1,1,%2,%3,%4,%5)")
                    .arg(nextId++)
                    .arg(pick.value(1).toInt())
                    .arg(periodId)
                    .arg(weeklyId)
                    .arg(lesson),
                &msg))
            return -1;
        ++fixedOf[lesson];
        ++fixed;
    }
    return fixed;
}

#pragma once
// The demo school as a user has it some weeks into a term: filled (its
// laboratories holding one class at a time) and scheduled by the fixed
// take of the run; one lesson fixed by hand where the run put it; two
// swaps (调课) and a substitution (代课) of days to come and a snapshot of
// the week, written by hand. Each order is the first, in row order, that
// the audit of the stored week finds nothing in: the school starts with a
// week the audit names nothing of.
#include "support/ProjectFixture.h"

#include "core/audit/WeekAudit.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/FilledDemo.h"
#include "support/WholeSchoolJob.h"

#include <QCryptographicHash>
#include <QDate>

class RoadWalkSchool : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenFilledDemo(*dc));
        // Its laboratories hold one class at a time.
        exec(QStringLiteral("update course_place set class_max_count=1;"));
        TAutoScheduler job;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        RunWholeSchool(job, con(), 0);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(wholeAudit().isEmpty()) << "the run's week is one the audit names nothing of";

        // Days to come: next week's Monday to Friday.
        const QDate today = QDate::currentDate();
        monday = today.addDays(8 - today.dayOfWeek());
        // A swap across two days of the week, morning lessons; one of a
        // single Wednesday, afternoon lessons of another class; a
        // substitute for a Tuesday morning lesson.
        ASSERT_TRUE(addSwap(1, monday, monday.addDays(4),
                            QStringLiteral("a.weekly_id<>b.weekly_id and %1=2 and %2=2")
                                .arg(timeType(QStringLiteral("a")), timeType(QStringLiteral("b")))));
        ASSERT_TRUE(
            addSwap(2, monday.addDays(2), monday.addDays(2),
                    QStringLiteral("a.weekly_id=3 and b.weekly_id=3 and %1=3 and %2=3 and a.class_id<>%3")
                        .arg(timeType(QStringLiteral("a")), timeType(QStringLiteral("b")))
                        .arg(swappedClass)));
        ASSERT_TRUE(addCover(monday.addDays(1)));
        // A lesson fixed by hand where the run put it, one the orders do not
        // stand on, stored as the program stores it (a row by hand would
        // take an id the program's counter still hands out).
        const QList<QVariantList> fix =
            rows(QStringLiteral(
                     "select class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
                     "where schedule_type=2 and class_hours_id>0 and class_id<>%1 and class_hours_id not in "
                     "(select class_hours_id from course_timetable_takeover_line) and weekly_id=4 "
                     "order by id limit 1")
                     .arg(swappedClass));
        ASSERT_EQ(fix.size(), 1);
        TRemoteApi api;
        QString msg;
        api.AddGroup(QStringLiteral("course.timetable"));
        api.AddInsert();
        api.SetDataInt(QStringLiteral("schedule_type"), 1);
        api.SetDataInt(QStringLiteral("class_id"), fix.first().at(0).toInt());
        api.SetDataInt(QStringLiteral("section_period_id"), fix.first().at(1).toInt());
        api.SetDataInt(QStringLiteral("weekly_id"), fix.first().at(2).toInt());
        api.SetDataInt(QStringLiteral("class_hours_id"), fix.first().at(3).toInt());
        ASSERT_GT(api.Execute(msg, true, false), 0) << msg.toStdString();
        // A snapshot of the week as it stands.
        exec(QStringLiteral(
                 "insert into course_timetable_snapshot(id,name,snapshot_date) values(1,'开学','%1');"
                 "insert into course_timetable_snapshot_line(order_id,class_id,section_period_id,"
                 "weekly_id,class_hours_id,is_locked,rule_type,sequence) select 1,class_id,"
                 "section_period_id,weekly_id,class_hours_id,is_locked,rule_type,sequence from "
                 "course_timetable order by id;")
                 .arg(day(today)));
        ASSERT_TRUE(wholeAudit().isEmpty());
    }

    TWeekFindings wholeAudit()
    {
        TWeekScope whole;
        whole.Whole = true;
        TWeekFindings out;
        QString msg;
        EXPECT_TRUE(AuditWeek(con(), whole, out, msg)) << msg.toStdString();
        return out;
    }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString() << "\n" << sql.toStdString();
        return r.Rows;
    }

    // The rows of every table of the week, read by SQL, as one digest.
    QByteArray weekDigest()
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &table : WeekTables()) {
            hash.addData(table.toUtf8());
            for (const QVariantList &row :
                 rows(QStringLiteral("select * from %1 order by rowid").arg(table))) {
                for (const QVariant &v : row)
                    hash.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '\x1f');
                hash.addData(QByteArrayView("\x1e"));
            }
        }
        return hash.result();
    }

    QDate monday;
    int swappedClass = 0;

private:
    static QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    // The part of the day (2 上午, 3 下午) of a week row's period.
    static QString timeType(const QString &row)
    {
        return QStringLiteral("(select time_type from school_section_period where id=%1.section_period_id)")
            .arg(row);
    }

    // The first teacher of a lesson (0 when none).
    int teacherOf(int lesson)
    {
        return value(QStringLiteral("select coalesce(min(teacher_id),0) from course_class_hours_line "
                                    "where order_id=%1 and teacher_id>0")
                         .arg(lesson))
            .toInt();
    }

    // Writes the order's rows by hand when the audit finds nothing in them;
    // otherwise takes them out again.
    bool keepIfClean(const QString &sql, const QString &undo)
    {
        exec(sql);
        if (wholeAudit().isEmpty())
            return true;
        exec(undo);
        return false;
    }

    // A swap of two scheduled lessons of one class (rows a and b of the
    // week) over the span.
    bool addSwap(int id, const QDate &from, const QDate &to, const QString &pairs)
    {
        const QList<QVariantList> candidates =
            rows(QStringLiteral("select a.class_id, a.section_period_id, a.weekly_id, a.class_hours_id, "
                                "b.section_period_id, b.weekly_id, b.class_hours_id from course_timetable a "
                                "join course_timetable b on b.class_id=a.class_id and b.id>a.id "
                                "and b.class_hours_id<>a.class_hours_id "
                                "where a.schedule_type=2 and b.schedule_type=2 and a.class_hours_id>0 "
                                "and b.class_hours_id>0 and %1 order by a.id, b.id limit 300")
                     .arg(pairs));
        for (const QVariantList &c : candidates) {
            const int cls = c[0].toInt(), srcLesson = c[3].toInt(), destLesson = c[6].toInt();
            const QString sql =
                QStringLiteral(
                    "insert into course_timetable_adjust_order(id,name,from_time,to_time) "
                    "values(%1,'','%2','%3');"
                    "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_teacher_id,"
                    "src_section_period_id,src_weekly_id,src_class_hours_id,dest_class_id,"
                    "dest_teacher_id,dest_section_period_id,dest_weekly_id,dest_class_hours_id) "
                    "values(%1,%1,%4,%5,%6,%7,%8,%4,%9,%10,%11,%12);")
                    .arg(id)
                    .arg(day(from), day(to))
                    .arg(cls)
                    .arg(teacherOf(srcLesson))
                    .arg(c[1].toInt())
                    .arg(c[2].toInt())
                    .arg(srcLesson)
                    .arg(teacherOf(destLesson))
                    .arg(c[4].toInt())
                    .arg(c[5].toInt())
                    .arg(destLesson);
            if (keepIfClean(sql, QStringLiteral("delete from course_timetable_adjust_order where id=%1;"
                                                "delete from course_timetable_adjust_line where id=%1;")
                                     .arg(id))) {
                swappedClass = cls;
                return true;
            }
        }
        return false;
    }

    // A substitute for the teacher of a lesson of that day, one who has no
    // lesson of the week at its period.
    bool addCover(const QDate &date)
    {
        const int weekday = date.dayOfWeek();
        const QList<QVariantList> lessons =
            rows(QStringLiteral(
                     "select w.section_period_id, w.class_hours_id from course_timetable w where "
                     "w.schedule_type=2 and w.class_hours_id>0 and w.weekly_id=%1 and %2=2 order by w.id "
                     "limit 60")
                     .arg(weekday)
                     .arg(timeType(QStringLiteral("w"))));
        for (const QVariantList &l : lessons) {
            const int period = l[0].toInt(), lesson = l[1].toInt(), teacher = teacherOf(lesson);
            if (teacher <= 0)
                continue;
            const QList<QVariantList> free =
                rows(QStringLiteral(
                         "select t.id from course_teacher t where t.id<>%1 and exists(select 1 from "
                         "course_class_hours_line l where l.teacher_id=t.id) and not exists(select 1 from "
                         "course_class_hours_line l join course_timetable w on w.class_hours_id=l.order_id "
                         "where l.teacher_id=t.id and w.weekly_id=%2 and w.section_period_id=%3) "
                         "order by t.id limit 5")
                         .arg(teacher)
                         .arg(weekday)
                         .arg(period));
            for (const QVariantList &f : free) {
                const QString sql =
                    QStringLiteral("insert into course_timetable_takeover_order(id,name,takeover_time,"
                                   "takeover_reason) values(1,'','%1','事假');"
                                   "insert into course_timetable_takeover_line(id,order_id,section_period_id,"
                                   "weekly_id,class_hours_id,src_teacher_id,dest_teacher_id) "
                                   "values(1,1,%2,%3,%4,%5,%6);")
                        .arg(day(date))
                        .arg(period)
                        .arg(weekday)
                        .arg(lesson)
                        .arg(teacher)
                        .arg(f[0].toInt());
                if (keepIfClean(sql, QStringLiteral("delete from course_timetable_takeover_order;"
                                                    "delete from course_timetable_takeover_line;")))
                    return true;
            }
        }
        return false;
    }
};

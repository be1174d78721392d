#pragma once
// The hand-editing school with what the working-timetable tests read back:
// the message boxes shown, the stored rows as text, and the comparison of
// the stored lessons with the working timetable.
#include "core/notice/Messages.h"
#include "grids/schedule_checks/ScheduleFixture.h"

#include <QSet>
#include <QStringList>

// Records every message box and text window; boxes answer `Answer`.
struct TShownMessages {
    QStringList Boxes;
    QStringList Texts;
    int Answer = ID::OK;

    TShownMessages()
    {
        TMessageWindows w;
        w.MessageBox = [this](const QString &text, const QString &, int) {
            Boxes << text;
            return Answer;
        };
        w.TextWindow = [this](const QString &text, const QString &) { Texts << text; };
        SetMessageWindows(w);
    }
    ~TShownMessages() { SetMessageWindows({}); }
    TShownMessages(const TShownMessages &) = delete;
    TShownMessages &operator=(const TShownMessages &) = delete;
};

class CoreFixture : public ScheduleFixture
{
protected:
    // Every column of every row of a table, in id order.
    QString dump(const QString &table)
    {
        TSqlRows rows;
        QString msg;
        EXPECT_TRUE(con().QueryRows(QStringLiteral("select * from %1 order by id").arg(table), rows, &msg))
            << msg.toStdString();
        QStringList lines;
        for (const QVariantList &row : rows.Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }

    // "class-period-weekly=lesson" of the stored lessons of the schedule type
    // whose slot is in the working timetable's week, rows the load left out
    // not counted.
    QSet<QString> storedLessons(const TScheduleCore &core, int scheduleType)
    {
        QSet<QString> dropped;
        for (const TDroppedRow &d : core.DroppedRows())
            dropped << key(d.ClassId, d.SectionPeriodId, d.WeeklyId, d.ClassHoursId);
        TSqlRows rows;
        QString msg;
        EXPECT_TRUE(
            con().QueryRows(QStringLiteral("select class_id,section_period_id,weekly_id,class_hours_id "
                                           "from course_timetable where schedule_type=%1 and "
                                           "class_hours_id>0")
                                .arg(scheduleType),
                            rows, &msg));
        QSet<QString> stored;
        for (const QVariantList &r : rows.Rows) {
            int32_t day = 0, period = 0;
            if (!core.RuleStore().IdsToDayPeriod(r[2].toInt(), r[1].toInt(), day, period))
                continue;
            const QString k = key(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
            if (!dropped.contains(k))
                stored << k;
        }
        return stored;
    }
    // The same keys of every lesson in the working timetable.
    static QSet<QString> workingLessons(const TScheduleCore &core)
    {
        QSet<QString> lessons;
        const engine::TIndividual &ind = core.Individual();
        for (int32_t i = 0; i < int32_t(ind.Genes.size()); ++i) {
            int32_t classId = 0, day = 0, period = 0, value = 0, weeklyId = 0, periodId = 0;
            if (ind.DecodeGeneIndex(i, classId, day, period, value) && value > 0 &&
                core.RuleStore().DayPeriodToIds(day, period, weeklyId, periodId))
                lessons << key(classId, periodId, weeklyId, value);
        }
        return lessons;
    }
    static QString key(int classId, int periodId, int weeklyId, int lesson)
    {
        return QStringLiteral("%1-%2-%3=%4").arg(classId).arg(periodId).arg(weeklyId).arg(lesson);
    }
    static QStringList sorted(const QSet<QString> &set)
    {
        QStringList list(set.begin(), set.end());
        list.sort();
        return list;
    }

    // Every insert and update of course.timetable fails.
    void failTimetableWrites()
    {
        exec(QStringLiteral("create trigger fail_ins before insert on course_timetable begin "
                            "select raise(abort,'磁盘已满'); end;"
                            "create trigger fail_upd before update on course_timetable begin "
                            "select raise(abort,'磁盘已满'); end;"
                            "create trigger fail_del before delete on course_timetable begin "
                            "select raise(abort,'磁盘已满'); end;"));
    }
};

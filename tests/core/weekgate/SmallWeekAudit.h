#pragma once
// A week audit that knows one thing: a teacher in two lessons at one cell,
// in classes of the scope. The tests give it to a gate of their own, so that
// they say what the gate does whatever the program's audit finds. And a
// school to try it on: lessons 5001 (class 2001) and 5002 (class 2002) of
// 物理甲 (teacher 4001), 5003 (class 2002) of 化学乙 (4002); 5001 stands at
// Monday's first period (上午第1节, period 201; row 9001).
#include "core/audit/WeekGate.h"
#include "core/db/UniConnection.h"

#include <QMap>

// The key the audit gives the clash of two rows.
inline QString SmallClashKey(qint64 a, qint64 b)
{
    return QStringLiteral("teacher:%1:%2").arg(a).arg(b);
}

// After the classes 2001 and 2002 exist.
inline QString SmallWeekSchool()
{
    return QStringLiteral(
        "insert into course_course(id,name) values(3001,'物理'),(3002,'化学');"
        "insert into course_teacher(id,name) values(4001,'物理甲'),(4002,'化学乙');"
        "insert into course_class_hours(id,class_id,weekly_class_hours) values"
        "(5001,2001,2),(5002,2002,2),(5003,2002,2);"
        "insert into course_class_hours_line(id,order_id,course_id,teacher_id) values"
        "(6001,5001,3001,4001),(6002,5002,3001,4001),(6003,5003,3002,4002);"
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,"
        "class_hours_id) values(9001,2,2001,201,1,5001);");
}

// The statement that puts lesson `lesson` of class `cls` at a cell.
inline QString SmallPlacing(int id, int cls, int lesson, int period = 201, int day = 1)
{
    return QStringLiteral("insert into course_timetable(id,schedule_type,class_id,section_period_id,"
                          "weekly_id,class_hours_id) values(%1,2,%2,%3,%4,%5)")
        .arg(id)
        .arg(cls)
        .arg(period)
        .arg(day)
        .arg(lesson);
}

inline TWeekAuditor SmallWeekAuditor()
{
    TWeekAuditor a;
    a.Tables = {QStringLiteral("course_timetable"), QStringLiteral("course_class_hours"),
                QStringLiteral("course_class_hours_line")};
    a.AddRows = [](TUniConnection &con, const TChangedRows &rows, TWeekScope &scope, QString &msg) {
        const QMap<QString, QString> classOf{
            {QStringLiteral("course_timetable"),
             QStringLiteral("select class_id from course_timetable where id in (%1)")},
            {QStringLiteral("course_class_hours"),
             QStringLiteral("select class_id from course_class_hours where id in (%1)")},
            {QStringLiteral("course_class_hours_line"),
             QStringLiteral("select h.class_id from course_class_hours_line l join "
                            "course_class_hours h on h.id=l.order_id where l.id in (%1)")}};
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            QStringList ids;
            for (qint64 id : it.value())
                ids << QString::number(id);
            TSqlRows r;
            if (!con.QueryRows(classOf.value(it.key()).arg(ids.join(QLatin1Char(','))), r, &msg))
                return false;
            for (const QVariantList &row : r.Rows)
                scope.Classes.insert(row.value(0).toInt());
        }
        return true;
    };
    a.Audit = [](TUniConnection &con, const TWeekScope &scope, TWeekFindings &out, QString &msg) {
        out.clear();
        QStringList classes;
        for (int c : scope.Classes)
            classes << QString::number(c);
        const QString in = classes.isEmpty() ? QStringLiteral("0") : classes.join(QLatin1Char(','));
        TSqlRows r;
        if (!con.QueryRows(
                QStringLiteral(
                    "select a.id,b.id,t.name,a.section_period_id,a.weekly_id from course_timetable a "
                    "join course_class_hours_line la on la.order_id=a.class_hours_id "
                    "join course_timetable b on b.schedule_type=a.schedule_type and "
                    "b.section_period_id=a.section_period_id and b.weekly_id=a.weekly_id and b.id>a.id "
                    "join course_class_hours_line lb on lb.order_id=b.class_hours_id and "
                    "lb.teacher_id=la.teacher_id join course_teacher t on t.id=la.teacher_id where "
                    "a.class_hours_id>0 and b.class_hours_id>0 and "
                    "la.teacher_id>0 and (a.class_id in (%1) or b.class_id in (%1)) order by a.id,b.id")
                    .arg(in),
                r, &msg))
            return false;
        for (const QVariantList &row : r.Rows) {
            TWeekFinding f;
            f.Kind = TWeekFindingKind::Clash;
            f.Key = SmallClashKey(row.value(0).toLongLong(), row.value(1).toLongLong());
            f.Text = QStringLiteral("教师%1在星期%2第%3节同时上两节课")
                         .arg(row.value(2).toString())
                         .arg(row.value(4).toInt())
                         .arg(row.value(3).toInt());
            f.Row = row.value(1).toLongLong();
            out << f;
        }
        return true;
    };
    return a;
}

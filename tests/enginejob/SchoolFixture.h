#pragma once
// The project fixture with a small school written into it.
#include "engine/job/ScheduleRequest.h"
#include "support/ProjectFixture.h"

#include <algorithm>

class SchoolFixture : public ProjectFixture
{
protected:
    // A run over the small school's two classes: regular periods, every
    // rule switch on, the fixed take.
    static TScheduleRequest twoClassRequest()
    {
        TScheduleRequest request;
        request.Options.SetAllRuleSwitches(true);
        request.Options.RegularEnabled = true;
        request.AddClass(2001);
        request.AddClass(2002);
        request.FixedTake = true;
        return request;
    }
    // The same run, with the periods fixed by hand.
    static TScheduleRequest twoClassFixedRequest()
    {
        TScheduleRequest request = twoClassRequest();
        request.Options.UsePrefixed = true;
        return request;
    }

    QList<QVariantList> rows(const QString &sql)
    {
        TSqlRows r;
        QString msg;
        EXPECT_TRUE(con().QueryRows(sql, r, &msg)) << msg.toStdString();
        return r.Rows;
    }

    // Two classes of one grade, 5 days of 4 morning and 3 afternoon periods
    // (the template's defaults). Each class has six lessons of five periods
    // a week: 30 of its 35 cells. Teachers 3001..3004 each teach one course
    // in both classes; 3005 and 3006 teach one class each.
    void addSmallSchool()
    {
        QString sql =
            QStringLiteral("insert into school_department(id,name,sequence) values(1001,'初中部',1);"
                           "insert into school_grade(id,name,dept_id,sequence) values(1001,'初一',1001,1);"
                           "insert into school_class(id,name,complete_name,grade_id,sequence) values"
                           "(2001,'1班','初一1班',1001,1),(2002,'2班','初一2班',1001,2);");
        const char *courses[] = {"语文", "数学", "英语", "物理", "历史", "地理"};
        for (int k = 0; k < 6; ++k)
            sql += QStringLiteral("insert into course_course(id,name) values(%1,'%2');")
                       .arg(4001 + k)
                       .arg(QString::fromUtf8(courses[k]));
        for (int t = 0; t < 6; ++t)
            sql += QStringLiteral("insert into course_teacher(id,name) values(%1,'教师%2');")
                       .arg(3001 + t)
                       .arg(t + 1);
        int hoursId = 5001, lineId = 6001;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 6; ++k) {
                const int teacher = k < 4 ? 3001 + k : 3005 + c;
                sql += QStringLiteral(
                           "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,"
                           "weekly_class_hours) values(%1,'%2',%3,'%4','教师%5',5);")
                           .arg(hoursId)
                           .arg(hoursId)
                           .arg(2001 + c)
                           .arg(QString::fromUtf8(courses[k]))
                           .arg(teacher - 3000);
                sql += QStringLiteral("insert into course_class_hours_line(id,order_id,course_id,teacher_id) "
                                      "values(%1,%2,%3,%4);")
                           .arg(lineId++)
                           .arg(hoursId)
                           .arg(4001 + k)
                           .arg(teacher);
                ++hoursId;
            }
        exec(sql);
    }

    // The teacher (kind 1006, column teacher_id) or the lesson (kind 1003,
    // column class_hours_id) may stand only in the periods given, on the days
    // from firstDay to lastDay: one rule per object.
    void allowOnly(int kind, const char *column, int id, int firstDay, int lastDay,
                   std::initializer_list<int> periods)
    {
        const int rule = 7400 + id % 100;
        QString sql = QStringLiteral("insert into course_disable(id,name,disable_type) values(%1,'禁排',%2);"
                                     "insert into course_disable_object(id,order_id,%3) values(%1,%1,%4);")
                          .arg(rule)
                          .arg(kind)
                          .arg(QLatin1String(column))
                          .arg(id);
        int line = rule * 100;
        for (int day = 1; day <= 5; ++day)
            for (int period : {201, 202, 203, 204, 301, 302, 303}) {
                if (day >= firstDay && day <= lastDay &&
                    std::find(periods.begin(), periods.end(), period) != periods.end())
                    continue;
                sql +=
                    QStringLiteral("insert into course_disable_line(id,order_id,section_period_id,weekly_id,"
                                   "is_schedule) values(%1,%2,%3,%4,1);")
                        .arg(line++)
                        .arg(rule)
                        .arg(period)
                        .arg(day);
            }
        exec(sql);
    }

    // Teacher 1 teaches 1班 语文 and 数学 (3 periods now) and 2班 语文: 13
    // periods, but may teach only in the first three periods of Monday to
    // Thursday, 12 cells.
    void teacherOneWithThirteenPeriodsInTwelveCells()
    {
        exec(QStringLiteral("update course_class_hours set weekly_class_hours=3, teacher_all_name='教师1' "
                            "where id=5002;"
                            "update course_class_hours_line set teacher_id=3001 where order_id=5002;"));
        allowOnly(1006, "teacher_id", 3001, 1, 4, {201, 202, 203});
    }

    // Teacher 1 (3001) may not teach at the periods on the days (rule 7001).
    void forbidTeacherOne(int firstDay, int lastDay, std::initializer_list<int> periods)
    {
        QString sql = QStringLiteral(
            "insert into course_disable(id,name,disable_type) values(7001,'教师1禁排',1006);"
            "insert into course_disable_object(id,order_id,teacher_id) values(7101,7001,3001);");
        int line = 7201;
        for (int day = firstDay; day <= lastDay; ++day)
            for (int period : periods)
                sql +=
                    QStringLiteral("insert into "
                                   "course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                                   "values(%1,7001,%2,%3,1);")
                        .arg(line++)
                        .arg(period)
                        .arg(day);
        exec(sql);
    }
};

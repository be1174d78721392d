#pragma once
// A fresh project with one department of two grades, two teachers and the
// message windows recorded; helpers store schedules and items directly.
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "support/ProjectFixture.h"

#include <QDate>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class ExamFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        exec(QString::fromUtf8("insert into school_department(id,name,sequence) values(501,'初中部',1);"
                               "insert into school_grade(id,name,dept_id,sequence) "
                               "values(601,'七年级',501,1),(602,'八年级',501,2);"
                               "insert into course_teacher(id,name) values(4001,'张老师'),(4002,'李老师');"));
    }
    // A schedule of the given shape starting 2026-06-01.
    void storeSchedule(int id, const QString &name, int days, int m, int a, int e, int active = 1,
                       const QString &start = QStringLiteral("2026-06-01"))
    {
        exec(QStringLiteral(
                 "insert into course_exam_schedule(id,name,start_date,end_date,days,morning_sessions,"
                 "afternoon_sessions,evening_sessions,active) values(%1,'%2','%3','%9',%4,%5,%6,%7,%8);")
                 .arg(id)
                 .arg(name, start)
                 .arg(days)
                 .arg(m)
                 .arg(a)
                 .arg(e)
                 .arg(active)
                 .arg(QDate::fromString(start, QStringLiteral("yyyy-MM-dd"))
                          .addDays(days - 1)
                          .toString(QStringLiteral("yyyy-MM-dd"))));
    }
    void storeItem(int id, int schedule, int grade, int day, int session, const QString &code)
    {
        exec(QStringLiteral(
                 "insert into course_exam_grade_schedule(id,order_id,grade_id,exam_day,exam_session_id,"
                 "code,start_time,end_time) values(%1,%2,%3,%4,%5,'%6','08:00','09:30');")
                 .arg(id)
                 .arg(schedule)
                 .arg(grade)
                 .arg(day)
                 .arg(session)
                 .arg(code));
    }

    TMessageRecorder messages;
};

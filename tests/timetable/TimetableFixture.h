/*
 * Builds a small school in a project of its own and gives derived tests an API object and a way to
 * change settings. The base fixture comes up first, then api is created, one SQL batch writes the
 * school, and the settings are stored last. The rows carry fixed ids that refer to one another, so
 * an id changed in one insert has to change in the rows that point at it. Teardown runs the other
 * way round, with api released before the base.
 */
#pragma once
// A small school in a fresh project: two classes of 初中部 初一, five
// weekdays and eight periods (a single 早读 lesson, 上午 with a break between
// its lessons, 下午 with a break after its last lesson), a few scheduled
// lessons, a school-wide mark and a class mark.
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "support/ProjectFixture.h"

#include <memory>

class TimetableFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        api = std::make_unique<TRemoteApi>();
        // The periods the project already has are switched off, six are switched on again by id,
        // and breaks 1202 and 1303 are inserted active. Teacher 4001 stands in both classes at
        // period 201 on weekday 1, through lessons 6001 and 6003. Two lessons share their slots
        // with marks: 6001 in 302 on weekday 5, and 6002 in 204 on weekday 4.
        exec(QStringLiteral(
            "insert into school_department(id,name) values(1001,'初中部');"
            "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"
            "insert into school_class(id,name,complete_name,grade_id,sequence) values"
            " (2001,'1班','初一(1)班',1001,1),(2002,'2班','初一(2)班',1001,2);"
            "insert into course_course(id,name,is_public_course) values(3001,'语文',0),(3002,'数学',0),"
            " (3009,'班会',1),(3010,'自习',1);"
            "insert into course_teacher_group(id,name) values(7001,'语文组');"
            "insert into course_teacher(id,name,teacher_group_id) "
            "values(4001,'张老师',7001),(4002,'李老师',7001);"
            "insert into course_place(id,name) values(5001,'实验室\"A\"/1%');"
            "update school_section_period set active=0;"
            "update school_section_period set active=1 where id in (101,201,203,204,301,302);"
            "insert into school_section_period(id,name,time_type,section_index,is_course,active) values"
            " (1202,'课间操',2,2,0,1),(1303,'眼保健操',3,3,0,1);"
            "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
            "weekly_class_hours) values"
            " (6001,2001,'语文','张老师','',5),(6002,2001,'数学','李老师','实验室\"A\"/1%',5),"
            " (6003,2002,'语文','张老师','',5);"
            "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) values"
            " (6001,3001,4001,0),(6002,3002,4002,5001),(6003,3001,4001,0);"
            "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
            "values"
            " (2,2001,201,1,6001),(2,2001,1202,2,6002),(2,2001,301,3,6001),(2,2001,302,5,6001),"
            " (2,2001,204,4,6002),(2,2002,201,1,6003),(1,2002,203,1,6003);"
            // school-wide 班会 on Friday's 2nd afternoon lesson; 自习 for class 1 on Thursday's 4th
            "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) "
            "values(1,302,5,3009);"
            "insert into course_disable(id,name,disable_type) values(2,'1班',1002);"
            "insert into course_disable_object(order_id,class_id) values(2,2001);"
            "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) "
            "values(2,204,4,3010);"));
        setSetting("astermname", "第一学期");
        setSetting("ascoursegrid", "datecol");
        setSetting("asweektype", "weekly");
    }
    void TearDown() override
    {
        api.reset();
        ProjectFixture::TearDown();
    }
    // Deletes the key before inserting it, so a second call replaces the value instead of adding a
    // row. Quotes in the value are doubled to keep it one SQL literal, and the two-argument arg
    // fills both places in one pass, so a %1 inside the value stays plain text.
    void setSetting(const char *key, const QString &value)
    {
        const QString k = QString::fromLatin1(key);
        QString v = value;
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        exec(QStringLiteral("delete from res_config where keyname='%1';"
                            "insert into res_config(keyname,keyvalue) values('%1','%2');")
                 .arg(k, v));
        TSettings::Load();
    }

    std::unique_ptr<TRemoteApi> api;
};

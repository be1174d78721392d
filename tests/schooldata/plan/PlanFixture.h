/*
 * Seeds a small school on top of the list fixture and gives plan tests a short way to build, save
 * and read back plan rows. A test makes lines with line(), wraps them with record() and passes the
 * result to save(), whose id then goes to texts() or lines(). These read the tables directly, so
 * they show what was stored and not what the record held in memory. misnamed() checks the naming
 * rule over the whole plan table at once.
 */
#pragma once
// A small school for the teaching-plan tests: one department, one grade
// with three classes, three courses, three teachers in two groups and two
// places; plan rows read back as text.
#include "../lists/ListFixture.h"

#include "core/remote/RemoteApi.h"
#include "schooldata/plan/PlanRows.h"

class PlanFixture : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        // Only 2班 has a complete name; the other two classes leave it empty, so both ways of
        // forming a plan row's name come into play.
        exec(QStringLiteral(
            "insert into school_department(id,name,sequence) values(501,'初中部',1);"
            "insert into school_grade(id,name,dept_id,sequence) values(601,'七年级',501,1);"
            "insert into school_class(id,name,complete_name,grade_id,sequence) values"
            "(801,'1班','',601,1),(802,'2班','七年级二班',601,2),(803,'3班','',601,3);"
            "insert into course_course(id,name,is_public_course) values(3001,'语文',0),(3002,'数学',0),"
            "(3003,'英语',0),(3009,'升旗',1);"
            "insert into course_teacher_group(id,name) values(5001,'文科组'),(5002,'理科组');"
            "insert into course_teacher(id,name,teacher_group_id) "
            "values(4001,'张三',5001),(4002,'李四',5002),"
            "(4003,'王五',5001);"
            "insert into course_place(id,name,class_max_count) values(6001,'101室',50),(6002,'实验室',30);"));
    }

    static TPlanLine line(int course, int teacher, int place = 0, int week = 0)
    {
        // Must match the names seeded in SetUp. An id that is not listed, such as 0 or the public
        // course 3009, gives an empty name.
        static const QHash<int, QString> names{
            {3001, QStringLiteral("语文")},   {3002, QStringLiteral("数学")},
            {3003, QStringLiteral("英语")},   {4001, QStringLiteral("张三")},
            {4002, QStringLiteral("李四")},   {4003, QStringLiteral("王五")},
            {6001, QStringLiteral("101室")},  {6002, QStringLiteral("实验室")},
            {5001, QStringLiteral("文科组")}, {5002, QStringLiteral("理科组")}};
        // Follows the seeded teachers: 4002 is in 5002, the other two are in 5001, and no teacher
        // means group 0.
        const int group = teacher == 4002 ? 5002 : (teacher > 0 ? 5001 : 0);
        return {course, names.value(course), teacher, names.value(teacher), group, names.value(group),
                place,  names.value(place),  week};
    }
    static TPlanRecord record(int classId, const QList<TPlanLine> &lines, int weekly = 4)
    {
        TPlanRecord r;
        r.ClassId = classId;
        // Only the first hours entry is set; the others keep the defaults of TPlanRecord.
        r.Hours[0] = weekly;
        r.Lines = lines;
        return r;
    }
    int save(const TPlanRecord &r)
    {
        QString msg;
        const int id = SavePlanRecord(api, r, msg, false);
        // A failed save is reported with its message but does not stop the test, so the caller may
        // still receive an id that is not positive.
        EXPECT_GT(id, 0) << msg.toStdString();
        return id;
    }
    // "course|teacher|group|place|name" of a plan row.
    QString texts(int id)
    {
        return column(QStringLiteral("select course_all_name,teacher_all_name,teacher_group_all_name,"
                                     "place_all_name,name from course_class_hours where id=%1")
                          .arg(id))
            .value(0);
    }
    // "id|course|teacher|place|week" of a plan row's lines, by id.
    QStringList lines(int id)
    {
        return column(QStringLiteral("select id,course_id,teacher_id,place_id,week_num from "
                                     "course_class_hours_line where order_id=%1 order by id")
                          .arg(id));
    }
    // Plan rows whose name breaks the rule "<class full name> <course text>".
    int misnamed()
    {
        // The expected name is rebuilt in SQL: the class's complete name, or else grade plus
        // class, then a space and the course text if there is any. For class 801 with 语文 that is
        // "七年级1班 语文", for 802 "七年级二班 语文". Zero means every name compared fits.
        return value(
                   QStringLiteral("select count(*) from course_class_hours h left join school_class c on "
                                  "c.id=h.class_id "
                                  "left join school_grade g on g.id=c.grade_id where h.name <> "
                                  "case when coalesce(c.complete_name,'')<>'' then c.complete_name "
                                  "else coalesce(g.name,'')||coalesce(c.name,'') end || "
                                  "case when h.course_all_name<>'' then ' '||h.course_all_name else '' end"))
            .toInt();
    }

    TRemoteApi api;
};

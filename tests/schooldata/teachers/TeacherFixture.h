#pragma once
// A small school for the teacher tests: three groups (one unused), four
// teachers (one without a group), three grades (the third without classes),
// three classes and two plan lines (七年级 taught by 张老师, 八年级 by 李老师).
// Display orders put the teachers in the order 李, 王, 张, 赵.
#include "schooldata/lists/ListFixture.h"

#include <QStringList>

class TeacherFixture : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        exec(QStringLiteral(
            "insert into course_teacher_group(id,name,alias,sequence) values"
            "(1501,'语文组','语',2),(1502,'数学组','',1),(1503,'空组','',0);"
            "insert into course_teacher(id,name,alias,code,teacher_group_id,sequence) values"
            "(701,'张老师','小张','T1',1501,3),(702,'李老师','','',1502,1),(703,'王老师','','',0,2),"
            "(704,'赵老师','','',1501,4);"
            "insert into school_grade(id,name,sequence) values(601,'七年级',1),(602,'八年级',2),"
            "(603,'九年级',3);"
            "insert into school_class(id,name,grade_id) values(801,'1班',601),(802,'2班',601),"
            "(803,'1班',602);"
            "insert into course_class_hours(id,class_id,name) values(901,801,'语文'),(902,803,'数学');"
            "insert into course_class_hours_line(id,order_id,teacher_id) "
            "values(951,901,701),(952,902,702);"));
    }
    // The teacher and group tables, to compare before and after.
    QStringList teacherTables()
    {
        return column(QStringLiteral("select * from course_teacher_group order by id")) +
               column(QStringLiteral("select * from course_teacher order by id"));
    }
    bool told(const QString &part) const
    {
        for (const QString &t : messages.Boxes + messages.Texts)
            if (t.contains(part))
                return true;
        return false;
    }
};

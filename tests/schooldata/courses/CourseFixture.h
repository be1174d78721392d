#pragma once
// What the course and place tests share: two regular courses, two public
// courses (one named like a regular one, ids from 1000 on), two places, and
// a plan line that uses a course and a place.
#include "schooldata/lists/ListFixture.h"

#include "core/remote/RemoteApi.h"
#include "schooldata/lists/Courses.h"
#include "schooldata/lists/Places.h"
#include "schooldata/lists/SchoolListSpec.h"

#include <type_traits>

class CourseFixture : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        exec(QString::fromUtf8(
            "insert into course_course(id,name,complete_name,short_name,alias,code,pycode,sequence,"
            "is_public_course) values"
            "(501,'语文','语文课','语','别名','C1','YW',3,0),(502,'数学','数学课','数','','','SX',5,0);"
            "insert into course_place(id,name,alias,code,class_max_count,sequence) values"
            "(501,'101室','一楼','P1',2,1),(502,'操场','','',10,2);"
            "insert into school_grade(id,name,sequence) values(601,'七年级',1);"
            "insert into school_class(id,name,grade_id,sequence) values(801,'1班',601,1);"
            "insert into course_class_hours(id,class_id,name) values(901,801,'语文');"
            "insert into course_class_hours_line(id,order_id,course_id,place_id) values(951,901,501,501);"));
        // Public courses as their own list writes them: new ids from the data layer.
        addPublicCourse(QStringLiteral("语文"), 99);
        addPublicCourse(QStringLiteral("班会"), 98);
    }
    void addPublicCourse(const QString &name, int sequence)
    {
        TRemoteApi api;
        api.ResetRequest();
        api.AddGroup(QStringLiteral("course.course"));
        api.AddInsert();
        api.SetDataString(QStringLiteral("name"), name);
        api.SetDataString(QStringLiteral("complete_name"), name + QStringLiteral("课"));
        api.SetDataInt(QStringLiteral("sequence"), sequence);
        api.SetDataInt(QStringLiteral("is_public_course"), 1);
        QString msg;
        ASSERT_GE(api.Execute(msg, true, false), 1000) << msg.toStdString();
    }
    // The public courses as stored, to show they never change.
    QStringList publicCourses()
    {
        return column(QStringLiteral("select * from course_course where is_public_course=1 order by id"));
    }
    QStringList courses() { return column(QStringLiteral("select * from course_course order by id")); }
    QStringList places() { return column(QStringLiteral("select * from course_place order by id")); }

    // The editor on a row of its list's query, as the list hands it over:
    // mode 0 new, 1 edit, 2 copy.
    template <class T> std::unique_ptr<T> open(int mode, int id = 0)
    {
        std::unique_ptr<T> dlg(CreateForm<T>());
        if (mode != 0) {
            TQMemTable row;
            TRemoteApi api;
            QString msg;
            api.AddQueryWhere(QStringLiteral(" id = %1 ").arg(id));
            const TSchoolListSpec &spec =
                std::is_same_v<T, Tfrmcourseinfo> ? CourseListSpec() : PlaceListSpec();
            api.AddQueryModel(QString::fromLatin1(spec.Model));
            api.AddQueryFields(QString::fromLatin1(spec.Fields));
            EXPECT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&row, false);
        }
        dlg->show();
        return dlg;
    }
    bool told(const QString &part) const
    {
        for (const QString &t : messages.Boxes + messages.Texts)
            if (t.contains(part))
                return true;
        return false;
    }
};

#pragma once
// A project with two regular courses (501 语文, 502 数学) and three public
// courses (601 班会, 602 语文 — named like a regular one, 603 升旗), with
// class rule 1500 fixing 班会 in two slots and the school-wide rule fixing
// it in one. The public-course list and editor are registered.
#include "schooldata/lists/ListFixture.h"

#include "core/remote/RemoteApi.h"
#include "rules/lists/PublicCourseViews.h"
#include "rules/lists/PublicCourses.h"
#include "schooldata/lists/SchoolListSpec.h"

class PublicCourseFixture : public SchoolListFixture
{
protected:
    void SetUp() override
    {
        SchoolListFixture::SetUp();
        static const bool registered = [] {
            RegisterPublicCourseViews();
            return true;
        }();
        (void)registered;
        exec(QString::fromUtf8(
            "insert into course_course(id,name,complete_name,short_name,pycode,sequence,is_public_course)"
            " values(501,'语文','语文课','语','YW',1,0),(502,'数学','数学课','数','SX',2,0),"
            " (601,'班会','班会课','会','BH',3,1),(602,'语文','公共语文','公语','YW',1,1),"
            " (603,'升旗','升旗仪式','旗','SQ',9,1);"
            "insert into course_disable(id,name,disable_type) values(1500,'1班',1002);"
            "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) values"
            " (1500,201,1,601),(1500,202,2,601),(1,203,3,601),(1500,204,4,1);"));
    }

    // The editor on a row of the list's query, as the list hands it over:
    // mode 0 new, 1 edit, 2 copy.
    std::unique_ptr<Tfrmpubliccourseinfo> open(int mode, int id = 0)
    {
        std::unique_ptr<Tfrmpubliccourseinfo> dlg(CreateForm<Tfrmpubliccourseinfo>());
        if (mode != 0) {
            TQMemTable row;
            TRemoteApi api;
            QString msg;
            api.AddQueryWhere(QStringLiteral(" id = %1 ").arg(id));
            api.AddQueryModel(QStringLiteral("course.course"));
            api.AddQueryFields(QString::fromLatin1(PublicCourseListSpec().Fields));
            EXPECT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&row, false);
        }
        dlg->show();
        return dlg;
    }

    QStringList publicCourses()
    {
        return column(QStringLiteral("select name,complete_name,short_name,sequence,pycode,active from "
                                     "course_course where is_public_course=1 order by id"));
    }
    QStringList regularCourses()
    {
        return column(QStringLiteral("select * from course_course where is_public_course=0 order by id"));
    }
};

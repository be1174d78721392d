#pragma once
// A small school with a teaching plan in a fresh project: 初中部 with 初一
// (two classes) and 初二 (one class), three courses, two teacher groups,
// three teachers (王老师 teaches nothing) and four plan rows with their
// lines, with ids far above those the project hands out to new records.
// The forms are registered once and the message windows recorded.
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/plan/ClassHoursView.h"
#include "schooldata/plan/PlanTreePage.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "support/ProjectFixture.h"

#include <QStringList>
#include <QTreeView>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class PlanViewFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        static const bool registered = [] {
            RegisterSchoolDataViews();
            return true;
        }();
        (void)registered;
        exec(QStringLiteral(
            "insert into school_department(id,name,sequence) values(51001,'初中部',1);"
            "insert into school_grade(id,name,dept_id,sequence) "
            "values(52001,'初一',51001,1),(52002,'初二',51001,2);"
            "insert into school_class(id,name,complete_name,grade_id,sequence) values"
            " (53001,'1班','初一(1)班',52001,1),(53002,'2班','初一(2)班',52001,2),(53003,'1班','初二(1)班',"
            "52002,3);"
            "insert into course_course(id,name) values(54001,'语文'),(54002,'数学'),(54003,'英语');"
            "insert into course_teacher_group(id,name) values(57001,'语文组'),(57002,'数学组');"
            "insert into course_teacher(id,name,teacher_group_id) values"
            " (55001,'张老师',57001),(55002,'李老师',57002),(55003,'王老师',57002);"
            "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,place_all_name,"
            "weekly_class_hours,continuous_count,sequence) values"
            " (56001,53001,'语文','张老师','',5,0,1),(56002,53001,'数学','李老师','',5,1,2),"
            " (56003,53002,'语文','张老师','',4,0,1),(56004,53003,'数学','李老师','',6,2,1);"
            "insert into course_class_hours_line(id,order_id,course_id,teacher_id,place_id) values"
            " (58001,56001,54001,55001,0),(58002,56002,54002,55002,0),(58003,56003,54001,55001,0),(58004,"
            "56004,54002,55002,0);"));
    }

    // The view, created and shown (which loads both trees and the grid).
    std::unique_ptr<Tfrmcourseclasshours> openView()
    {
        std::unique_ptr<Tfrmcourseclasshours> v(CreateForm<Tfrmcourseclasshours>());
        v->resize(1200, 620);
        v->show();
        return v;
    }
    // Makes the node whose field has the value current (first such row,
    // with emptyField 0 when given), as a click would.
    static void chooseNode(TPlanTreePage &page, const char *field, int value,
                           const char *emptyField = nullptr)
    {
        const int key = value == 0 ? 0 : page.KeyOf(field, value, emptyField);
        ASSERT_GE(key, 0) << field << " " << value;
        const QModelIndex index = page.TreeModel->IndexOfKey(key);
        ASSERT_TRUE(index.isValid());
        page.Tree->setCurrentIndex(index);
    }
    static QStringList column(const TQMemTable &t, const char *field)
    {
        QStringList out;
        if (!t.Active())
            return out;
        const int c = t.FieldIndex(QLatin1String(field));
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, c).toString();
        return out;
    }
    static QStringList ids(const Tfrmcourseclasshours &v) { return column(*v.dsmain, "id"); }

    TMessageRecorder messages;
};

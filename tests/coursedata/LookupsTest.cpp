// Course lookups, the plan field list, the id filter and the name rebuild.
#include "CourseDataFixture.h"
#include "coursedata/CourseLookups.h"

namespace
{

// Checks the helpers that read plan data back: week names, field lists, the id filter, the stored
// display names and the table loaders. Tests start from the fixture's small school, to which
// addPlanRows adds numbered plan rows, and then call the helpers through the shared api object.
// Ids are fixed, so expected filters and names can be written out in full, but the same school
// cannot be added twice without clearing it first.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

class LookupsTest : public CourseDataFixture
{
protected:
    // Plan rows 1001.. of class 2001, each with one line of course 3001 and
    // teacher 4001.
    void addPlanRows(int n)
    {
        addSchool();
        // One transaction for the whole batch, so that 1500 rows do not cost a commit per
        // statement.
        QString sql = Q("begin;");
        for (int i = 0; i < n; ++i)
            sql +=
                QStringLiteral("insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) "
                               "values(%1,2001,'语文','张老师');"
                               "insert into course_class_hours_line(id,order_id,course_id,teacher_id) "
                               "values(%2,%1,3001,4001);")
                    .arg(1001 + i)
                    .arg(5001 + i);
        exec(sql + Q("commit;"));
    }
};

TEST_F(LookupsTest, WeekTypeNames)
{
    // Weeks other than 1 and 2, negative ones included, give an empty name rather than an error.
    const std::pair<int, const char *> cases[] = {{1, "单周"}, {2, "双周"}, {0, ""}, {3, ""}, {-1, ""}};
    for (const auto &[week, name] : cases)
        EXPECT_EQ(GetWeekTypeName(week), Q(name)) << week;
}

TEST_F(LookupsTest, TheFieldListsReadFromThePlanViews)
{
    for (const auto &[model, withCounts] :
         {std::pair{"course.class.hours", false}, std::pair{"course.class.hours.1", true}}) {
        SCOPED_TRACE(model);
        // No plan rows are needed: the query has to succeed and deliver the columns, which an
        // empty result shows as well.
        addPlanRows(0);
        TQMemTable t;
        api->ClearQuery();
        api->AddQueryWhere(Q("1=1"));
        api->AddQueryModel(Q(model));
        api->AddQueryFields(GetClassHoursFieldList(withCounts));
        QString msg;
        EXPECT_TRUE(api->Query({&t}, msg, false)) << msg.toStdString();
        EXPECT_NE(t.FindField(Q("total_qty")), nullptr);
        EXPECT_EQ(t.FindField(Q("class_max_count")) != nullptr, withCounts);
        // Clears the school so that the next round can insert it again under the same ids.
        exec(Q("delete from school_class; delete from school_grade; delete from school_department;"
               "delete from course_course; delete from course_teacher;"));
    }
    EXPECT_TRUE(
        GetClassHoursFieldList(false).startsWith(Q("id,dept_id,dept_name,grade_id,grade_name,class_id")));
    EXPECT_TRUE(GetClassHoursFieldList(true).endsWith(Q(",sequence,id as class_hours_id,0 as checked")));
}

TEST_F(LookupsTest, IdFilterListsThePlanRowsOfTheMatchingLines)
{
    addPlanRows(3);
    QString filter;
    EXPECT_TRUE(GetClassHoursIdFilter(*api, Q("1=1"), filter));
    EXPECT_EQ(filter, Q("class_hours_id in (1001,1002,1003)"));
    // An empty condition is refused instead of matching every row. Here and when no line matches,
    // the filter still holding the text of the call before must come back empty.
    EXPECT_FALSE(GetClassHoursIdFilter(*api, QString(), filter));
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_FALSE(GetClassHoursIdFilter(*api, Q("teacher_id=1"), filter));
    EXPECT_TRUE(filter.isEmpty());
}

TEST_F(LookupsTest, IdFilterOfALargePlanIsAConditionSQLiteAccepts)
{
    // 1500 is above SQLite's default expression depth of 1000, which a chain of that many OR terms
    // would break.
    addPlanRows(1500);
    QString filter;
    ASSERT_TRUE(GetClassHoursIdFilter(*api, Q("teacher_id=4001"), filter));
    // The filter names the id class_hours_id, while the table itself calls it id, hence the
    // replacement before counting.
    EXPECT_EQ(count(Q("course_class_hours"), filter.replace(Q("class_hours_id"), Q("id"))), 1500);
}

TEST_F(LookupsTest, RebuildNamesFollowTheEditorsRuleAndWriteOnlyChangedRows)
{
    addPlanRows(2);
    exec(Q("insert into course_teacher(id,name) values(4003,'王老师');"
           "insert into course_class_hours_line(id,order_id,course_id,teacher_id,week_num) values"
           "(5101,1001,3002,4002,2),(5102,1001,3002,4002,1);"
           "update course_class_hours set course_all_name='x', teacher_all_name='y' where id=1002;"
           "insert into course_class_hours(id,class_id,teacher_all_name) values(1003,2001,'旧');"
           "update school_class set complete_name='初一(1)班' where id=2001;"));
    // Lines of 1001 by week: 0 张老师 语文, 1 李老师 数学, 2 李老师 数学.
    EXPECT_EQ(RebuildClassHoursNames(*api), 3);
    // Week 0 adds no marker. 李老师 stands twice because teachers are listed per line, not merged.
    EXPECT_EQ(text(Q("select course_all_name||'|'||teacher_all_name||'|'||name from course_class_hours where "
                     "id=1001")),
              Q("语文&数学(单)&数学(双)|张老师&李老师&李老师|初一(1)班 语文&数学(单)&数学(双)"));
    EXPECT_EQ(text(Q("select course_all_name||'|'||teacher_all_name from course_class_hours where id=1002")),
              Q("语文|张老师"));
    // A row without lines gets empty texts.
    EXPECT_EQ(text(Q("select teacher_all_name||'|'||course_all_name||'|'||name from course_class_hours where "
                     "id=1003")),
              Q("||初一(1)班"));
    // The names are right by now, so a second run changes nothing and returns 0.
    EXPECT_EQ(RebuildClassHoursNames(*api), 0);
    // Without a complete name the class shows as grade and class name.
    exec(Q("update school_class set complete_name='';"));
    // The class is part of each name, so changing it alone makes all three rows stale.
    EXPECT_EQ(RebuildClassHoursNames(*api), 3);
    EXPECT_EQ(text(Q("select name from course_class_hours where id=1002")), Q("初一1班 语文"));
}

TEST_F(LookupsTest, LoadersReplaceRowsAndLeavePublicCoursesOut)
{
    addSchool();
    exec(Q("insert into course_course(id,name,is_public_course) values(3003,'班会',1);"));
    TQMemTable courses;
    ASSERT_TRUE(LoadCourses(*api, courses));
    EXPECT_EQ(courses.RecordCount(), 2);
    EXPECT_FALSE(courses.Locate(Q("name"), Q("班会")));

    TQMemTable classes;
    LoadClasses(*api, classes, Q("1=1"));
    ASSERT_EQ(classes.RecordCount(), 1);
    EXPECT_EQ(classes.FieldByName(Q("grade_name"))->AsString(), Q("初一"));
    // Loading into the same table drops its earlier row; with no match the table stays open and
    // empty.
    LoadClasses(*api, classes, Q("id=0"));
    EXPECT_TRUE(classes.Active());
    EXPECT_EQ(classes.RecordCount(), 0);
}

} // namespace

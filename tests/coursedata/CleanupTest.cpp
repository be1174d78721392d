// Clean-up of incomplete plan rows and of rows left without their owners.
#include "CourseDataFixture.h"
#include "coursedata/OrphanCleanup.h"

namespace
{

// The literals hold Chinese text in UTF-8, which a Latin-1 conversion would garble.
QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

// Sets up plan rows with their dependants and looks up, per model, how many rows a clean-up says
// it removed. The tests compare these counts with what is left in the tables.
class CleanupTest : public CourseDataFixture
{
protected:
    // Everything that refers to plan row `id`.
    void addRowWithDependants(int id, const QString &teacherText)
    {
        // Gives the plan row one dependant in each of four line tables and two timetable cells, at
        // periods 101 and 102, so a full removal reports 1 for each line model and 2 for the
        // timetable. The teacher text is quoted by hand and must not contain a single quote.
        exec(QStringLiteral(
                 "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) "
                 "values(%1,2001,'语文',%2);"
                 "insert into course_class_hours_line(order_id,course_id,teacher_id) values(%1,3001,4001);"
                 "insert into course_class_merge_line(order_id,class_hours_id) values(1,%1);"
                 "insert into course_cross_class_consecutive_line(order_id,class_hours_id) values(1,%1);"
                 "insert into course_timetable_takeover_line(order_id,class_hours_id) values(1,%1);"
                 "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                 "class_hours_id) values(1,2001,101,1,%1),(2,2001,102,1,%1);")
                 .arg(id)
                 .arg(QLatin1Char('\'') + teacherText + QLatin1Char('\'')));
    }
    // Returns -1 for a model the result doesn't list, which keeps it apart from a model listed
    // with 0 rows.
    static int removed(const TCleanupResult &r, const char *model)
    {
        for (const auto &p : r.Removed)
            if (p.first == Q(model))
                return p.second;
        return -1;
    }
};

TEST_F(CleanupTest, AnIncompleteRowGoesWithEverythingThatRefersToIt)
{
    addSchool();
    // A teacher text of blanks and a tab counts as empty. Row 1002 is complete and shows that its
    // own dependants stay.
    addRowWithDependants(1001, Q(" \t "));
    addRowWithDependants(1002, Q("张老师"));
    TCleanupResult r;
    ASSERT_TRUE(DeleteIncompleteClassHours(*api, &r, false)) << r.Message.toStdString();
    for (const char *model : {"course.class.hours", "course.class.hours.line", "course.class.merge.line",
                              "course.cross.class.consecutive.line", "course.timetable.takeover.line"})
        EXPECT_EQ(removed(r, model), 1) << model;
    EXPECT_EQ(removed(r, "course.timetable"), 2);
    // Each table started with two rows, one per plan row, so one must be left; of the four
    // timetable cells two remain.
    for (const char *table : {"course_class_hours_line", "course_class_merge_line",
                              "course_cross_class_consecutive_line", "course_timetable_takeover_line"})
        EXPECT_EQ(count(Q(table), Q("1=1")), 1) << table;
    EXPECT_EQ(count(Q("course_timetable")), 2);
    EXPECT_EQ(number(Q("select id from course_class_hours")), 1002);
}

TEST_F(CleanupTest, RowsWithoutClassOrCourseAreIncompleteToo)
{
    addSchool();
    // Row 1001 names class 9999 where the others name 2001, row 1002 has an empty course text, and
    // row 1003 is complete.
    exec(Q("insert into course_class_hours(id,class_id,course_all_name,teacher_all_name) values"
           "(1001,9999,'语文','张老师'),(1002,2001,'','张老师'),(1003,2001,'语文','张老师');"));
    TCleanupResult r;
    ASSERT_TRUE(DeleteIncompleteClassHours(*api, &r, false));
    EXPECT_EQ(removed(r, "course.class.hours"), 2);
    // Checks the number of rows and the id together: with a second row left, the text would be a
    // list such as "1002,1003", which does not convert to 1003.
    EXPECT_EQ(number(Q("select group_concat(id) from course_class_hours")), 1003);
}

TEST_F(CleanupTest, NothingIncompleteSendsNothing)
{
    addSchool();
    addRowWithDependants(1001, Q("张老师"));
    TCleanupResult r;
    // False here means that there was nothing to remove; the empty Removed list shows that no
    // delete was sent.
    EXPECT_FALSE(DeleteIncompleteClassHours(*api, &r, false));
    EXPECT_TRUE(r.Removed.isEmpty());
    EXPECT_EQ(count(Q("course_class_hours_line")), 1);
}

TEST_F(CleanupTest, FifteenHundredIncompleteRowsGoInOneBatch)
{
    addSchool();
    // One transaction around the 3000 inserts; otherwise each would be committed by itself.
    QString sql = Q("begin;");
    // Ids run from 1001 to 2500. The rows get no teacher text, which makes them incomplete, and
    // each has one timetable cell, hence 1500 removed of both kinds.
    for (int i = 0; i < 1500; ++i)
        sql += QStringLiteral(
                   "insert into course_class_hours(id,class_id,course_all_name) values(%1,2001,'语文');"
                   "insert into course_timetable(schedule_type,class_id,class_hours_id) values(2,2001,%1);")
                   .arg(1001 + i);
    exec(sql + Q("commit;"));
    TCleanupResult r;
    ASSERT_TRUE(DeleteIncompleteClassHours(*api, &r, false)) << r.Message.toStdString();
    EXPECT_EQ(removed(r, "course.class.hours"), 1500);
    EXPECT_EQ(removed(r, "course.timetable"), 1500);
    EXPECT_EQ(count(Q("course_class_hours")), 0);
    EXPECT_EQ(count(Q("course_timetable")), 0);
}

TEST_F(CleanupTest, OrphanedRowsOfDeletedRulesAndEmptyCellsGo)
{
    // Limit 1001 exists, so its object and line stay, while the two objects and one line of 1002
    // go. Disable rule 1 is not inserted here but belongs to the fresh project, so its rows stay
    // and those of 1500 go. In the timetable and the merge lines just the rows with class_hours_id
    // 0 go: 5 and -1 stay, although no such plan rows are inserted.
    exec(Q(
        "insert into course_limit(id,limit_type) values(1001,3001);"
        "insert into course_limit_object(order_id,teacher_id) values(1001,5),(1002,6),(1002,7);"
        "insert into course_limit_line(order_id,weekly_id) values(1001,1),(1002,2);"
        "insert into course_disable_object(order_id,class_id) values(1,0),(1500,3);"
        "insert into course_disable_line(order_id,weekly_id,is_schedule) values(1,1,1),(1500,1,1);"
        "insert into course_mutex_object(order_id,teacher_id) values(1600,1);"
        "insert into course_timetable(schedule_type,class_id,class_hours_id) values(2,1,0),(2,1,5),(2,1,-1);"
        "insert into course_class_merge_line(order_id,class_hours_id) values(1,0),(1,5);"));
    TCleanupResult r;
    ASSERT_TRUE(DeleteOrphanedRows(*api, &r, false)) << r.Message.toStdString();
    EXPECT_EQ(removed(r, "course.limit.object"), 2);
    EXPECT_EQ(removed(r, "course.limit.line"), 1);
    EXPECT_EQ(removed(r, "course.disable.object"), 1);
    EXPECT_EQ(removed(r, "course.disable.line"), 1);
    EXPECT_EQ(removed(r, "course.mutex.object"), 1);
    EXPECT_EQ(removed(r, "course.timetable"), 1);
    EXPECT_EQ(removed(r, "course.class.merge.line"), 1);
    EXPECT_EQ(count(Q("course_limit_object")), 1);
    EXPECT_EQ(count(Q("course_disable_object"), Q("order_id=1")), 1);
    EXPECT_EQ(count(Q("course_disable_line"), Q("order_id=1")), 1);
    EXPECT_EQ(count(Q("course_timetable")), 2);
    // Nothing left to remove: the deletes still run and remove nothing.
    ASSERT_TRUE(DeleteOrphanedRows(*api, &r, false));
    // The same result object is passed again, so 0 also shows that the earlier counts were
    // dropped. Unlike DeleteIncompleteClassHours, this call returns true when there was nothing to
    // remove.
    EXPECT_EQ(r.Total(), 0);
}

} // namespace

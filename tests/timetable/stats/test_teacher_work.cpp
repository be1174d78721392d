/*
 * Checks two queries on teachers' work. The workload gives a row for each teacher and course, with
 * lessons counted from the timetable and with leaves and covers counted from the substitutions in
 * a span of dates. The other query lists the active teachers who have, or do not have, a lesson in
 * chosen slots. The tests add plan lines, lessons and substitutions with SQL and then look up the
 * affected rows, so the expected numbers are those of the fixture's data plus these changes.
 */
#include "StatsFixture.h"

#include "timetable/stats/TeacherWorkQuery.h"

#include <QDate>

namespace
{

class TeacherWork : public StatsFixture
{
protected:
    std::unique_ptr<TQMemTable> workload(const QDate &from, const QDate &to)
    {
        auto t = std::make_unique<TQMemTable>();
        QString msg;
        EXPECT_TRUE(QueryWorkload(*api, from, to, *t, msg)) << msg.toStdString();
        return t;
    }
    // The slot clause is a piece of SQL starting with "and". The flag chooses between the teachers
    // with a lesson in those slots and those without one.
    std::unique_ptr<TQMemTable> teachers(const QString &slotClause, bool withLesson)
    {
        auto t = std::make_unique<TQMemTable>();
        QString msg;
        EXPECT_TRUE(QueryFreeTeachers(*api, slotClause, withLesson, *t, msg)) << msg.toStdString();
        return t;
    }
    // Read once for each test, so the dates written to the database and the span asked for agree
    // even if midnight passes in between.
    const QDate today = QDate::currentDate();
};

} // namespace

TEST_F(TeacherWork, LessonsCountByPeriodKindWithHalfWeeks)
{
    // an evening period and lessons in the morning and evening for class 2
    exec(QStringLiteral(
        "insert into school_section_period(id,name,time_type,section_index,is_course,active)"
        " values(9501,'晚修1',5,1,1,1);"
        "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        " (2,2002,101,2,6003),(2,2002,9501,3,6003);"
        "update course_class_hours_line set week_num=1 where order_id=6002;"));
    const auto t = workload(today, today);
    ASSERT_EQ(t->RecordCount(), 2);
    const int zhang = rowOf(*t, "teacher_id", 4001);
    EXPECT_EQ(at(*t, zhang, "course_name").toString(), QString::fromUtf8("语文"));
    EXPECT_EQ(at(*t, zhang, "teacher_group_name").toString(), QString::fromUtf8("语文组"));
    EXPECT_DOUBLE_EQ(at(*t, zhang, "morning_class_hours").toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(*t, zhang, "weekly_class_hours").toDouble(), 4);
    EXPECT_DOUBLE_EQ(at(*t, zhang, "evening_class_hours").toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(*t, zhang, "class_hours_total").toDouble(), 6);
    // two odd-week lessons make one
    const int li = rowOf(*t, "teacher_id", 4002);
    EXPECT_DOUBLE_EQ(at(*t, li, "weekly_class_hours").toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(*t, li, "weights").toDouble(), 0);

    // a plan row without a scheduled lesson shows zeros
    exec(QStringLiteral("delete from course_timetable where class_hours_id=6002;"));
    const auto z = workload(today, today);
    EXPECT_DOUBLE_EQ(at(*z, rowOf(*z, "teacher_id", 4002), "class_hours_total").toDouble(), 0);
}

// A substitution counts twice: as a leave (take_over_count) for the teacher replaced and as a
// cover (adjust_count) for the one who steps in. The date of its order decides whether it falls in
// the span.
TEST_F(TeacherWork, SubstitutionsAndLeavesCountInTheChosenSpanOnly)
{
    const QString old = today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    // Order 1 is dated today and has two lines in which 李老师 covers for 张老师. Order 2 lies 30 days
    // back and has one line the other way round.
    exec(QStringLiteral(
             "insert into course_timetable_takeover_order(id,takeover_time,takeover_reason) values"
             " (1,'%1','事假'),(2,'%2','病假');"
             "insert into course_timetable_takeover_line(order_id,section_period_id,weekly_id,class_hours_id,"
             "src_teacher_id,dest_teacher_id) values"
             " (1,201,1,6001,4001,4002),(1,301,3,6001,4001,4002),(2,204,4,6002,4002,4001);")
             .arg(today.toString(QStringLiteral("yyyy-MM-dd")), old));
    struct Case {
        QDate from, to;
        int zhangLeaves, zhangCovers, liLeaves, liCovers;
    };
    // Today alone sees the two lines of order 1. The span from 31 days ago sees both orders, so
    // 张老师 has 2 leaves and 1 cover. The span from 31 to 29 days ago sees only order 2, and the
    // future span sees nothing.
    const Case cases[] = {{today, today, 2, 0, 0, 2},
                          {today.addDays(-31), today, 2, 1, 1, 2},
                          {today.addDays(-31), today.addDays(-29), 0, 1, 1, 0},
                          {today.addDays(1), today.addDays(5), 0, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        const auto t = workload(c.from, c.to);
        const int zhang = rowOf(*t, "teacher_id", 4001);
        const int li = rowOf(*t, "teacher_id", 4002);
        EXPECT_EQ(at(*t, zhang, "take_over_count").toInt(), c.zhangLeaves);
        EXPECT_EQ(at(*t, zhang, "adjust_count").toInt(), c.zhangCovers);
        EXPECT_EQ(at(*t, li, "take_over_count").toInt(), c.liLeaves);
        EXPECT_EQ(at(*t, li, "adjust_count").toInt(), c.liCovers);
        // lesson counts ignore the dates
        EXPECT_DOUBLE_EQ(at(*t, zhang, "weekly_class_hours").toDouble(), 4);
    }
}

// A teacher with two courses has two rows, and a substitution must count on the row of the course
// that was taught in that lesson.
TEST_F(TeacherWork, ASubstitutionCountsOnTheRowOfTheLessonsCourse)
{
    // 张老师 teaches 语文 and 数学; his 数学 lesson is covered by 李老师, who
    // teaches 数学 as well
    exec(QStringLiteral(
             "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours)"
             " values(6004,2002,'数学','张老师',2);"
             "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
             "values(6004,3002,4001,0);"
             "insert into course_timetable_takeover_order(id,takeover_time) values(1,'%1');"
             "insert into "
             "course_timetable_takeover_line(order_id,class_hours_id,src_teacher_id,dest_teacher_id)"
             " values(1,6004,4001,4002),(1,6001,4002,4001);")
             .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    const auto t = workload(today, today);
    // 张老师 has a row for each of his two courses and 李老师 has one.
    ASSERT_EQ(t->RecordCount(), 3);
    struct Case {
        int teacher, course, leaves, covers;
    };
    // 李老师 has no 语文 row: the lesson he was replaced in (a 语文 lesson
    // he does not teach) counts on his first row
    for (const Case &c : {Case{4001, 3001, 0, 1}, Case{4001, 3002, 1, 0}, Case{4002, 3002, 1, 1}}) {
        int row = -1;
        // The row is searched by teacher and course together, since the teacher id alone fits two
        // rows.
        for (int r = 0; r < t->RecordCount(); ++r)
            if (at(*t, r, "teacher_id").toInt() == c.teacher && at(*t, r, "course_id").toInt() == c.course)
                row = r;
        ASSERT_GE(row, 0) << c.teacher << "/" << c.course;
        EXPECT_EQ(at(*t, row, "take_over_count").toInt(), c.leaves) << c.teacher << "/" << c.course;
        EXPECT_EQ(at(*t, row, "adjust_count").toInt(), c.covers) << c.teacher << "/" << c.course;
    }
}

// Of the two added teachers, 王老师 is active and has no lesson, and 赵老师 is inactive and must appear
// in neither list.
TEST_F(TeacherWork, TeachersWithAndWithoutLessonsInChosenSlots)
{
    exec(QStringLiteral(
        "insert into course_teacher(id,name,active) values(4003,'王老师',1),(4004,'赵老师',0);"));
    const QString all =
        QStringLiteral(" and ( weekly_id = 1 or weekly_id = 2 or weekly_id = 3 or weekly_id = 4 or "
                       "weekly_id = 5 ) ");
    struct Case {
        const char *name;
        QString slotClause;
        bool withLesson;
        QStringList expected;
    };
    const QString zhang = QString::fromUtf8("张老师"), li = QString::fromUtf8("李老师"),
                  wang = QString::fromUtf8("王老师");
    // Having no lesson is judged within the chosen slots only: 李老师 teaches on Thursday and is
    // still listed as free on Monday, together with 王老师. Weekday and period can be combined, which
    // narrows the choice to a single slot.
    const Case cases[] = {
        {"every slot, with lessons", all, true, {zhang, li}},
        {"every slot, without: the active teachers who never teach", all, false, {wang}},
        {"Monday only", QStringLiteral(" and ( weekly_id = 1 ) "), true, {zhang}},
        {"not on Monday", QStringLiteral(" and ( weekly_id = 1 ) "), false, {li, wang}},
        {"Thursday's third morning lesson",
         QStringLiteral(" and ( weekly_id = 4 ) and ( section_period_id = 204 ) "),
         true,
         {li}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = teachers(c.slotClause, c.withLesson);
        QStringList names = column(*t, "teacher_name");
        // Both lists are sorted, so only the names matter and not the order in which the query
        // returns them.
        names.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

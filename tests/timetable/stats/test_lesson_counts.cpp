/*
 * Checks how planned hours are summed over a choice of dimensions. Five switches are turned into a
 * list of group fields, the list and an optional filter go to the query, and the tests look up
 * rows in the result. The field lists are checked without a database; the sums run on the
 * fixture's plan, which the tests change with SQL. The counts come from the plan and its lines, so
 * no timetable is built here.
 */
#include "StatsFixture.h"

#include "timetable/stats/LessonCountQuery.h"

namespace
{

class LessonCounts : public StatsFixture
{
protected:
    // A failed query is reported but does not stop the test, and the caller still gets a table, so
    // the row checks that follow have to cope with an empty one.
    std::unique_ptr<TQMemTable> run(const QList<bool> &ticked, const QString &filter = QString())
    {
        auto result = std::make_unique<TQMemTable>();
        QString msg;
        EXPECT_TRUE(QueryLessonCounts(*api, BuildLessonGroupFields(ticked), filter, *result, msg))
            << msg.toStdString();
        return result;
    }
    // The switches stand in item order: teacher first, then course and class, and place last.
    const QList<bool> teacherOnly{true, false, false, false, false};
};

} // namespace

// Each ticked dimension adds two fields, the name and then the id, so five ticks give ten. The key
// fields are the ids alone.
TEST(LessonCountFields, GroupListFollowsTheTickedDimensionsInItemOrder)
{
    EXPECT_EQ(BuildLessonGroupFields({true, true, false, false, false}),
              QStringLiteral("teacher_name,teacher_id,course_name,course_id"));
    EXPECT_EQ(BuildLessonGroupFields({true, true, true, true, true}).split(QLatin1Char(',')).size(), 10);
    EXPECT_EQ(BuildLessonGroupFields({false, false, false, false, true}),
              QStringLiteral("place_name,place_id"));
    EXPECT_EQ(LessonKeyFields({false, true, true, false, false}),
              (QStringList{QStringLiteral("course_id"), QStringLiteral("class_id")}));
    QString where, fields;
    BuildLessonCountQuery(QStringLiteral("teacher_name,teacher_id"), QString(), where, fields);
    // The condition on the place may appear only if the place is ticked. Otherwise the hours of
    // lines without a place would be missing from the other sums.
    EXPECT_FALSE(where.contains(QStringLiteral("place_id > 0")));
    BuildLessonCountQuery(BuildLessonGroupFields({true, false, false, false, true}), QString(), where,
                          fields);
    EXPECT_TRUE(where.contains(QStringLiteral(" and place_id > 0 ")));
}

// The cases run in order on one database. Each sets up its data, sums by teacher and then undoes
// what the next one must not see.
TEST_F(LessonCounts, HoursPerTeacherWithHalfWeeksAndDistinctClasses)
{
    struct Case {
        const char *name;
        const char *setup;
        const char *undo;
        const char *teacher;
        double regular;
        double subtotal;
        int classes;
    };
    // The order matters: the odd-week case resets only week_num and leaves 6002 at 3 hours, and
    // the case after it brings the hours back to 5. An odd-week line counts half, 3 x 0.5 = 1.5.
    // With 2 morning hours and 1 evening hour the subtotal is 5 + 2 + 1 = 8. The last case needs
    // no undo.
    const Case cases[] = {
        {"plain plan", "", "", "张老师", 10, 10, 2},
        {"3 h in odd weeks count 1.5",
         "update course_class_hours set weekly_class_hours=3 where id=6002;"
         "update course_class_hours_line set week_num=1 where order_id=6002;",
         "update course_class_hours_line set week_num=0 where order_id=6002;", "李老师", 1.5, 1.5, 1},
        {"3 h every week count 3", "update course_class_hours set weekly_class_hours=3 where id=6002;",
         "update course_class_hours set weekly_class_hours=5 where id=6002;", "李老师", 3, 3, 1},
        {"morning and evening hours add to the subtotal",
         "update course_class_hours set morning_weekly_class_hours=2,evening_weekly_class_hours=1 where "
         "id=6002;",
         "update course_class_hours set morning_weekly_class_hours=0,evening_weekly_class_hours=0 where "
         "id=6002;",
         "李老师", 5, 8, 1},
        // a second course in a class already taught: still two classes
        {"two courses in one class count one class",
         "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours)"
         " values(6004,2001,'数学','张老师',2);"
         "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
         "values(6004,3002,4001,0);",
         "", "张老师", 12, 12, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        const auto tRows = run(teacherOnly);
        const TQMemTable &t = *tRows;
        const int r = rowOf(t, "teacher_name", QString::fromUtf8(c.teacher));
        ASSERT_GE(r, 0);
        EXPECT_DOUBLE_EQ(at(t, r, "weekly_class_hours").toDouble(), c.regular);
        EXPECT_DOUBLE_EQ(at(t, r, "weekly_class_hours_count").toDouble(), c.subtotal);
        // Classes are counted once however many courses are taught there: the added course brings
        // the hours from 10 to 12 and leaves the classes at 2.
        EXPECT_EQ(at(t, r, "class_total").toInt(), c.classes);
        if (*c.undo)
            exec(QString::fromUtf8(c.undo));
    }
}

// Ticking the place changes which lines are counted and not just how they are grouped. Of the
// whole plan only one row has a place.
TEST_F(LessonCounts, PlaceDimensionLeavesOutLinesWithoutPlaceAndFiltersNarrow)
{
    const auto placesRows = run({true, false, false, false, true});
    const TQMemTable &places = *placesRows;
    ASSERT_EQ(places.RecordCount(), 1);
    EXPECT_EQ(at(places, 0, "place_name").toString(), QString::fromUtf8("实验室\"A\"/1%"));
    EXPECT_EQ(at(places, 0, "teacher_name").toString(), QString::fromUtf8("李老师"));

    const auto allRows = run({true, true, true, true, true});
    const TQMemTable &all = *allRows;
    EXPECT_EQ(all.RecordCount(), 1); // every line without a place left out
    const auto byClassRows = run({false, false, true, false, false});
    const TQMemTable &byClass = *byClassRows;
    EXPECT_EQ(column(byClass, "class_name").size(), 2);

    // A filter is a piece of SQL starting with "and", which is added to the condition of the
    // query.
    const auto filteredRows = run(teacherOnly, QStringLiteral(" and ( teacher_id = 4002 ) "));
    const TQMemTable &filtered = *filteredRows;
    EXPECT_EQ(column(filtered, "teacher_name"), QStringList{QString::fromUtf8("李老师")});
    // A filter that matches nothing is no error: the query succeeds and gives an empty table.
    const auto noneRows = run(teacherOnly, QStringLiteral(" and ( course_id = 9999 ) "));
    const TQMemTable &none = *noneRows;
    EXPECT_EQ(none.RecordCount(), 0);

    // a failing query answers false with the data layer's text, shown to the user
    TQMemTable failed;
    QString msg;
    // The unknown column makes the SQL fail on purpose.
    EXPECT_FALSE(QueryLessonCounts(*api, QStringLiteral("teacher_name,teacher_id"),
                                   QStringLiteral(" and (no_such_column = 1) "), failed, msg));
    EXPECT_FALSE(msg.isEmpty());
    // The message may reach the user as a text or as a box; one of the two is enough.
    EXPECT_FALSE(texts.isEmpty() && boxes.isEmpty());
}

/*
 * Checks the tables that show the whole school's week for classes, teachers and places, with one
 * row for each of them and one column for each slot. The axis of weekdays and periods is loaded
 * first, because it defines the columns and the field names. A query then takes the kind of table,
 * the display items and two optional conditions, one on the lessons and one on the rows. The tests
 * find a cell by its row id and slot field and compare its text or its counts.
 */
#include "StatsFixture.h"

#include "timetable/stats/SchoolTables.h"

#include <QSet>

namespace
{

// Weekdays 1..5; lesson periods 101 (早读), 201, 203, 204 (上午), 301, 302 (下午).
class SchoolTables : public StatsFixture
{
protected:
    // The axis must be loaded before run or slot is used, since both work from it.
    void SetUp() override
    {
        StatsFixture::SetUp();
        QString msg;
        ASSERT_TRUE(LoadSlotAxis(*api, axis, msg)) << msg.toStdString();
    }
    // The three display items depend on the kind of table. They are course, teacher and place for
    // a class, and class, course and teacher for a place; for a teacher the first two are course
    // and class.
    std::unique_ptr<TQMemTable> run(TSchoolTableKind kind, bool c1 = true, bool c2 = true, bool c3 = false,
                                    const QString &timetable = QString(), const QString &rows = QString())
    {
        TSchoolTableQuery q;
        q.Kind = kind;
        q.Show[0] = c1;
        q.Show[1] = c2;
        q.Show[2] = c3;
        q.TimetableCondition = timetable;
        q.RowCondition = rows;
        auto t = std::make_unique<TQMemTable>();
        QString msg;
        EXPECT_TRUE(QuerySchoolTable(*api, axis, q, *t, msg)) << msg.toStdString();
        return t;
    }
    // The slot field of weekday and period ids.
    QString slot(int weekdayId, int periodId) const
    {
        int w = 0, p = 0;
        for (int i = 0; i < axis.Weekdays.size(); ++i)
            if (axis.Weekdays[i].Id == weekdayId)
                w = i + 1;
        for (int i = 0; i < axis.Periods.size(); ++i)
            if (axis.Periods[i].Id == periodId)
                p = i + 1;
        return SlotFieldName(w, p);
    }
    TSlotAxis axis;
};

} // namespace

// A set drops repeated names, so 7 x 12 = 84 entries mean that no two slots share a field, even
// with two-digit periods.
TEST(SlotAxisNames, TenPeriodsKeepDistinctFieldsAndTitlesHaveThreeLevels)
{
    TSlotAxis axis;
    for (int w = 1; w <= 7; ++w)
        axis.Weekdays.append({w, QStringLiteral("星期%1").arg(w)});
    for (int p = 1; p <= 12; ++p)
        axis.Periods.append({100 + p, p <= 4 ? 2 : 3, p, QStringLiteral("第%1节").arg(p)});
    QSet<QString> names;
    for (int w = 1; w <= 7; ++w)
        for (int p = 1; p <= 12; ++p)
            names.insert(SlotFieldName(w, p));
    EXPECT_EQ(names.size(), 84);
    TQMemTable t;
    DefineSchoolTableFields(TSchoolTableKind::Teacher, axis, t);
    // Three leading fields, the four counts of the teacher table and 84 slots make 91.
    EXPECT_EQ(t.FieldCount(), 3 + 4 + 84);
    // Weekday and period are given by position. The fifth period has kind 3 here, because only the
    // first four were given kind 2.
    EXPECT_EQ(SlotColumnTitle(axis, 2, 5), QString::fromUtf8("星期2|下午|第5节"));
}

// A cell shows a mark if there is one and a lesson otherwise. A school mark covers both classes,
// and a class mark is checked on the class it belongs to.
TEST_F(SchoolTables, ClassTableMarksBeatLessonsAndTextFollowsTheDisplayItems)
{
    ASSERT_EQ(axis.Weekdays.size(), 5);
    ASSERT_EQ(axis.Periods.size(), 6);
    const auto t = run(TSchoolTableKind::Class);
    ASSERT_EQ(t->RecordCount(), 2);
    const int c1 = rowOf(*t, "class_id", 2001);
    EXPECT_EQ(at(*t, c1, "class_complete_name").toString(), QString::fromUtf8("初一(1)班"));
    EXPECT_EQ(at(*t, c1, slot(1, 201)).toString(), QString::fromUtf8("语文\r\n张老师"));
    EXPECT_EQ(at(*t, c1, slot(5, 302)).toString(), QString::fromUtf8("班会")); // school mark over the lesson
    EXPECT_EQ(at(*t, c1, slot(4, 204)).toString(), QString::fromUtf8("自习")); // class mark over the lesson
    EXPECT_EQ(at(*t, rowOf(*t, "class_id", 2002), slot(5, 302)).toString(), QString::fromUtf8("班会"));
    EXPECT_EQ(at(*t, rowOf(*t, "class_id", 2002), slot(1, 203)).toString(), QString()); // pre-scheduled only

    struct Case {
        bool c1, c2, c3;
        const char *text;
    };
    // The lesson looked at has no place, so the third item adds neither text nor an empty line.
    // With all items off the cell is empty, although the lesson is there.
    const Case cases[] = {{false, true, false, "张老师"},
                          {true, false, true, "语文"}, // no place: nothing added
                          {false, false, false, ""}};
    for (const Case &c : cases) {
        const auto s = run(TSchoolTableKind::Class, c.c1, c.c2, c.c3);
        EXPECT_EQ(at(*s, rowOf(*s, "class_id", 2001), slot(1, 201)).toString(), QString::fromUtf8(c.text));
    }
    const auto p = run(TSchoolTableKind::Class, true, false, true);
    EXPECT_EQ(at(*p, rowOf(*p, "class_id", 2001), slot(3, 301)).toString(), QString::fromUtf8("语文"));
}

// A slot of the teacher table can hold lessons of several classes. They share one cell, with the
// course written once, but each lesson counts.
TEST_F(SchoolTables, TeacherTableShowsAndCountsEveryLessonOfASlot)
{
    const auto t = run(TSchoolTableKind::Teacher, true, true, false);
    const int zhang = rowOf(*t, "teacher_id", 4001);
    ASSERT_GE(zhang, 0);
    // both classes at Monday's first morning lesson
    EXPECT_EQ(at(*t, zhang, slot(1, 201)).toString(), QString::fromUtf8("语文\r\n初一(1)班、初一(2)班"));
    EXPECT_DOUBLE_EQ(at(*t, zhang, "weekly_class_hours").toDouble(), 4);
    EXPECT_DOUBLE_EQ(at(*t, zhang, "weekly_class_hours_count").toDouble(), 4);
    const int li = rowOf(*t, "teacher_id", 4002);
    EXPECT_DOUBLE_EQ(at(*t, li, "weekly_class_hours").toDouble(), 1); // the break period is no column

    // odd-week lines count half, whatever the display items; a morning lesson counts apart
    exec(QStringLiteral("update course_class_hours_line set week_num=1 where order_id=6003;"
                        "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                        "class_hours_id) values(2,2002,101,2,6003);"));
    const auto h = run(TSchoolTableKind::Teacher, false, false, true);
    const int z = rowOf(*h, "teacher_id", 4001);
    EXPECT_DOUBLE_EQ(at(*h, z, "weekly_class_hours").toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(at(*h, z, "morning_weekly_class_hours").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(at(*h, z, "weekly_class_hours_count").toDouble(), 4);
    // an odd and an even line of one lesson make a whole lesson
    exec(QStringLiteral("insert into course_class_hours_line(order_id,course_id,teacher_id,place_id,week_num)"
                        " values(6003,3002,4001,0,2);"));
    // The lesson now has two lines of half weight, 0.5 + 0.5 = 1, so the regular count is back at
    // 4.
    const auto w = run(TSchoolTableKind::Teacher);
    EXPECT_DOUBLE_EQ(at(*w, rowOf(*w, "teacher_id", 4001), "weekly_class_hours").toDouble(), 4);
}

// The new lesson uses the same room, slot, course and teacher as a lesson of the other class. The
// classes are joined in one line, while the shared course and teacher are written once.
TEST_F(SchoolTables, PlaceTableJoinsClassesSharingARoom)
{
    exec(QStringLiteral(
        "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours)"
        " values(6004,2002,'数学','李老师',2);"
        "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
        "values(6004,3002,4002,5001);"
        "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id)"
        " values(2,2002,204,4,6004);"));
    const auto t = run(TSchoolTableKind::Place, true, true, true);
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(at(*t, 0, "place_name").toString(), QString::fromUtf8("实验室\"A\"/1%"));
    EXPECT_EQ(at(*t, 0, slot(4, 204)).toString(),
              QString::fromUtf8("初一(1)班、初一(2)班\r\n数学\r\n李老师"));
    const auto c = run(TSchoolTableKind::Place, false, true, false);
    EXPECT_EQ(at(*c, 0, slot(4, 204)).toString(), QString::fromUtf8("数学"));
}

// PlanLineFilter turns a condition on plan lines into one on the lessons of the timetable. It
// narrows the lessons shown, while the rows of the table stay.
TEST_F(SchoolTables, PlanFiltersNarrowAndAChoiceMatchingNothingShowsNoLesson)
{
    QString filter, msg;
    ASSERT_TRUE(PlanLineFilter(*api, QStringLiteral(" and (teacher_id = 4002) "), filter, msg));
    EXPECT_TRUE(filter.contains(QStringLiteral("class_hours_id in(6002)"))) << filter.toStdString();
    auto t = run(TSchoolTableKind::Class, true, true, false, filter);
    EXPECT_EQ(at(*t, rowOf(*t, "class_id", 2001), slot(1, 201)).toString(), QString());

    // No plan line matches, and the filter still must not be empty: an empty filter means no
    // restriction, so every lesson would be shown.
    ASSERT_TRUE(PlanLineFilter(*api, QStringLiteral(" and (teacher_id = 9999) "), filter, msg));
    EXPECT_FALSE(filter.isEmpty());
    t = run(TSchoolTableKind::Class, true, true, false, filter);
    EXPECT_EQ(at(*t, rowOf(*t, "class_id", 2001), slot(1, 201)).toString(), QString());
    // Marks do not come from the plan and stay visible when every lesson is filtered out.
    EXPECT_EQ(at(*t, rowOf(*t, "class_id", 2001), slot(5, 302)).toString(), QString::fromUtf8("班会"));

    ASSERT_TRUE(PlanLineFilter(*api, QString(), filter, msg));
    EXPECT_TRUE(filter.isEmpty());

    // teachers of class 2 only
    ASSERT_TRUE(TeacherIdFilter(*api, QStringLiteral(" and (class_id = 2002) "), filter, msg));
    t = run(TSchoolTableKind::Teacher, true, true, false, QString(), filter);
    EXPECT_EQ(column(*t, "teacher_name"), QStringList{QString::fromUtf8("张老师")});
    // grade rows of the class table
    t = run(TSchoolTableKind::Class, true, true, false, QString(), QStringLiteral(" and ( grade_id = 9 ) "));
    EXPECT_EQ(t->RecordCount(), 0);
}

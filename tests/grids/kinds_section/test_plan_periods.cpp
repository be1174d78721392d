// Periods rebuilt from the counts per part of the day.
#include "SectionFixture.h"

using SectionPeriods = SectionFixture;

namespace
{

struct CountCase {
    const char *name;
    int reading, morning, afternoon, evening, study;
    QList<QList<int>> shape; // (time_type, section_index, is_course)
};

QList<QList<int>> lessons(int type, int count)
{
    QList<QList<int>> rows;
    for (int n = 1; n <= count; ++n)
        rows << QList<int>{type, n, 1};
    return rows;
}

QList<QList<int>> breakOf(int type)
{
    return {QList<int>{type, 0, 0}};
}

} // namespace

TEST_F(SectionPeriods, CountsGiveLessonsAndBreaksInTheirOrder)
{
    const CountCase cases[] = {
        {"1/4/0/2/0", 1, 4, 0, 2, 0, lessons(1, 1) + breakOf(2) + lessons(2, 4) + breakOf(4) + lessons(4, 2)},
        {"1/0/3: no break without a morning", 1, 0, 3, 0, 0, lessons(1, 1) + lessons(3, 3)},
        {"template 0/4/3", 0, 4, 3, 0, 0, lessons(2, 4) + breakOf(3) + lessons(3, 3)},
        {"night study after reading only", 2, 0, 0, 0, 1, lessons(1, 2) + breakOf(5) + lessons(5, 1)},
        {"nothing", 0, 0, 0, 0, 0, {}},
    };
    open();
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(apply(c.reading, c.morning, c.afternoon, c.evening, c.study));
        EXPECT_EQ(periodShape(), c.shape);
        // Template lessons keep their ids (type * 100 + lesson); no lesson id is 0.
        const QList<QList<int>> shape = periodShape();
        const QList<int> ids = periodIds();
        for (int i = 0; i < shape.size(); ++i)
            if (shape[i][2] == 1) {
                EXPECT_EQ(ids[i], shape[i][0] * 100 + shape[i][1]);
            }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SectionPeriods, ARaisedCountKeepsIdsNamesAndTimesAndReservesMissingLessons)
{
    // A project that lacks the 5th morning lesson; the 4th has its own name and times.
    exec(QStringLiteral(
        "delete from school_section_period where id=205;"
        "update school_section_period set name='第四节',from_time='10:40',to_time='11:20' where id=204;"));
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    ASSERT_TRUE(apply(0, 5, 3));
    const QList<int> ids = periodIds();
    ASSERT_EQ(ids.size(), 9);
    EXPECT_EQ(ids.mid(0, 4), (QList<int>{201, 202, 203, 204}));
    const int reserved = ids[4];
    EXPECT_GE(reserved, 1000);
    const TQMemTable &t = grid->GetCellData().Periods();
    EXPECT_EQ(t.RowValue(3, t.FieldIndex(QStringLiteral("name"))).toString(), QStringLiteral("第四节"));
    EXPECT_EQ(t.RowValue(3, t.FieldIndex(QStringLiteral("from_time"))).toString(), QStringLiteral("10:40"));
    // Lowering and raising again keeps the reserved id for the dialog.
    ASSERT_TRUE(apply(0, 4, 3));
    ASSERT_TRUE(apply(0, 5, 3));
    EXPECT_EQ(periodIds()[4], reserved);

    // A mark on the new lesson is written with the lesson under that id.
    toggle(reserved, 2);
    EXPECT_EQ(mark(reserved, 2), 1);
    ASSERT_TRUE(grid->SaveAll());
    EXPECT_EQ(value(QStringLiteral("select count(*) from school_section_period where id=%1 and time_type=2"
                                   " and section_index=5 and is_course=1 and active=1")
                        .arg(reserved))
                  .toInt(),
              1);
    EXPECT_EQ(line(reserved, 2), 1);
}

TEST_F(SectionPeriods, PublicPeriodsStayWithTheirLesson)
{
    // 课间操 after lesson 2 of the morning, 晨会 before lesson 1 (is_home).
    exec(QStringLiteral(
        "insert into school_section_period(id,name,time_type,section_index,is_course,is_home,active)"
        " values(1200,'课间操',2,2,0,0,1),(1201,'晨会',2,1,0,1,1);"));
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    EXPECT_EQ(periodIds().mid(0, 6), (QList<int>{1201, 201, 202, 1200, 203, 204}));
    ASSERT_TRUE(apply(0, 5, 3));
    EXPECT_EQ(periodIds().mid(0, 7), (QList<int>{1201, 201, 202, 1200, 203, 204, 205}));
    ASSERT_TRUE(grid->SaveAll());
    EXPECT_EQ(
        count(QStringLiteral("school_section_period"), QStringLiteral("id in (1200,1201) and active=1")), 2);
    // Without lesson 2 the public period after it leaves the plan.
    ASSERT_TRUE(apply(0, 1, 3));
    EXPECT_FALSE(periodIds().contains(1200));
    EXPECT_TRUE(periodIds().contains(1201));
}

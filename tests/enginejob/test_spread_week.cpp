// A full week where every lesson can stand spread over the days: lessons of
// more periods than days (语文 and 数学, eight singles at most two a day)
// stand on every day, a lesson of fewer (英语, three) on days of its own,
// and a lesson with a block as many units as days (物理, one double and four
// singles) on every day. The written week, read back, has no clump.
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "support/written/WrittenExpect.h"

#include <gtest/gtest.h>

namespace
{

class SpreadWeek : public SchoolFixture, public ::testing::WithParamInterface<uint32_t>
{
protected:
    // Two classes of 35 periods in their 35 cells; each course is taught in
    // both classes by one teacher.
    void addFullSchool()
    {
        QString sql =
            QStringLiteral("insert into school_department(id,name,sequence) values(1001,'小学部',1);"
                           "insert into school_grade(id,name,dept_id,sequence) values(1001,'五年级',1001,1);"
                           "insert into school_class(id,name,complete_name,grade_id,sequence) values"
                           "(2001,'1班','五年级1班',1001,1),(2002,'2班','五年级2班',1001,2);");
        struct TCourse {
            const char *Name;
            int Periods, Doubles;
        };
        const TCourse courses[] = {{"语文", 8, 0}, {"数学", 8, 0}, {"英语", 3, 0},
                                   {"物理", 6, 1}, {"历史", 5, 0}, {"地理", 5, 0}};
        int hoursId = 5001, lineId = 6001;
        for (int k = 0; k < 6; ++k) {
            sql += QStringLiteral("insert into course_course(id,name) values(%1,'%2');"
                                  "insert into course_teacher(id,name) values(%3,'教师%4');")
                       .arg(4001 + k)
                       .arg(QString::fromUtf8(courses[k].Name))
                       .arg(3001 + k)
                       .arg(k + 1);
            for (int c = 0; c < 2; ++c) {
                sql += QStringLiteral(
                           "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,"
                           "weekly_class_hours,continuous_count,continuous_qty) "
                           "values(%1,'%1',%2,'%3','教师%4',%5,%6,%7);"
                           "insert into course_class_hours_line(id,order_id,course_id,teacher_id) "
                           "values(%8,%1,%9,%10);")
                           .arg(hoursId)
                           .arg(2001 + c)
                           .arg(QString::fromUtf8(courses[k].Name))
                           .arg(k + 1)
                           .arg(courses[k].Periods)
                           .arg(courses[k].Doubles)
                           .arg(courses[k].Doubles > 0 ? 2 : 0)
                           .arg(lineId++)
                           .arg(4001 + k)
                           .arg(3001 + k);
                ++hoursId;
            }
        }
        exec(sql);
    }

    void run(uint32_t seed)
    {
        TAutoScheduler job;
        job.SetRequest(twoClassRequest());
        job.Driver.HasSeed = seed != 0;
        job.Driver.Seed = seed;
        job.Execute();
        ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    }
};

} // namespace

TEST_P(SpreadWeek, EveryLessonStandsSpreadOverTheDays)
{
    addFullSchool();
    allowOnly(1006, "teacher_id", 3001, 1, 4, {201, 202, 301, 302});
    exec(QStringLiteral("delete from course_disable_line where order_id=7401 and weekly_id=5 and "
                        "section_period_id in (201, 202)"));
    run(GetParam());
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Planned, 70);
    EXPECT_EQ(week.Placed, 70);
    EXPECT_EQ(week.Count(written::TRule::Clump), 0) << week.Text().toStdString();
}

// the fixed take and two seeds
INSTANTIATE_TEST_SUITE_P(Seeds, SpreadWeek, ::testing::Values(0u, 1u, 2u, 3u, 4u, 5u));

// Lessons with a period fixed by hand keep their other periods: a school
// the run completes is completed again with one period of each class fixed
// where the complete week has it, the fixed periods in their cells. The
// demo school (语文 fixed) and tight generated schools, under a few seeds.
#include "GeneratedJobFixture.h"
#include "core/settings/Settings.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "shell/StartupProject.h"
#include "support/written/WrittenExpect.h"

#include <ostream>

namespace
{

struct TFixedCase {
    const char *School; // "demo", or the tight variants of a small generated school
    uint32_t Seed;      // of the generated school and of the search; 0: the fixed take
};

void PrintTo(const TFixedCase &c, std::ostream *os)
{
    *os << c.School << " seed " << c.Seed;
}

class FixedLessonJob : public GeneratedJobFixture, public ::testing::WithParamInterface<TFixedCase>
{
protected:
    void writeSchool()
    {
        QString msg;
        const TFixedCase &c = GetParam();
        if (QLatin1String(c.School) == QLatin1String("demo")) {
            const QString demo = DemoProjectPath();
            ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();
            ASSERT_TRUE(dc->OpenProjectDatabase(demo, 1, msg)) << msg.toStdString();
            ASSERT_EQ(FillEmptyDemoProject(demo, msg), TDemoFill::Filled) << msg.toStdString();
            TSettings::Load();
            return;
        }
        schoolgen::TSchoolParams params = schoolgen::SmallSchool(c.Seed ? c.Seed : 1);
        ASSERT_TRUE(schoolgen::SetTightVariants(params, c.School));
        engine::TClassManager generated;
        schoolgen::GenerateSchool(params, generated);
        ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    }

    // The run on every class; the written week's placed and planned periods.
    written::TWrittenReport run(QStringList &log)
    {
        TAutoScheduler job;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        RunJob(GetParam().Seed, job);
        log = memo.Lines();
        return ExpectCleanWeek(con());
    }

    // Each class's lesson of the course (any lesson outside merged groups
    // when none is named) fixed by hand at its first cell of the week
    // written: schedule_type 1 rows, as the fixing views store them (ids
    // far above those the run hands out).
    int fixOnePeriodPerClass(const QString &course)
    {
        const QString lessons =
            QStringLiteral("select id from course_class_hours where id not in (select class_hours_id from "
                           "course_class_merge_line)%1")
                .arg(course.isEmpty() ? QString() : QStringLiteral(" and course_all_name='%1'").arg(course));
        exec(QStringLiteral(
                 "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,"
                 "class_hours_id) select 900000 + t.id, 1, t.class_id, t.weekly_id, t.section_period_id, "
                 "t.class_hours_id from course_timetable t where t.schedule_type=2 and t.id = "
                 "(select u.id from course_timetable u where u.schedule_type=2 and "
                 "u.class_id=t.class_id and u.class_hours_id in (%1) "
                 "order by u.class_hours_id, u.weekly_id, u.section_period_id limit 1);"
                 "delete from course_timetable where schedule_type=2")
                 .arg(lessons));
        return count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=1"));
    }
};

} // namespace

TEST_P(FixedLessonJob, CompletesTheWeekWithOnePeriodOfEachClassFixed)
{
    writeSchool();
    if (HasFatalFailure())
        return;
    QStringList log;
    const written::TWrittenReport free = run(log);
    ASSERT_GT(free.Planned, 0);
    // the shape: the school is complete without fixed periods
    ASSERT_EQ(free.Placed, free.Planned) << log.join('\n').toStdString();
    const bool demo = QLatin1String(GetParam().School) == QLatin1String("demo");
    const int fixed = fixOnePeriodPerClass(demo ? QStringLiteral("语文") : QString());
    ASSERT_EQ(fixed, count(QStringLiteral("school_class"), QStringLiteral("active=1")));

    const written::TWrittenReport week = run(log);
    EXPECT_EQ(week.Placed, week.Planned) << week.Text().toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(week.Count(written::TRule::Fixed), 0);
    EXPECT_EQ(week.Count(written::TRule::FixedShort), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("精确排课的解未通过检查，保留原课表")))
        << log.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schools, FixedLessonJob,
                         ::testing::Values(TFixedCase{"demo", 3}, TFixedCase{"demo", 6},
                                           TFixedCase{"teachers", 1}, TFixedCase{"teachers", 2},
                                           TFixedCase{"merged", 1}, TFixedCase{"all", 1},
                                           TFixedCase{"afternoon", 1}));

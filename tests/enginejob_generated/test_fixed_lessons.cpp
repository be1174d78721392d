// Lessons with a period fixed by hand keep their other periods: a school
// the run completes is completed again with one period of each class fixed
// where the complete week has it, the fixed periods in their cells. The
// demo school (语文 fixed) and tight generated schools, under a few seeds.
#include "GeneratedJobFixture.h"
#include "core/settings/Settings.h"
#include "engine/job/LogMemo.h"
#include "engine/job/RuleStoreLoader.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/timetable/Individual.h"
#include "shell/StartupProject.h"
#include "support/written/WrittenExpect.h"

#include <QHash>

#include <ostream>
#include <random>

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

    // `wanted` periods of lessons outside merged groups and blocks fixed by
    // hand at cells open to them, picked at random from `seed`, no lesson
    // more often than its plan: schedule_type 1 rows.
    int fixRandomPeriods(int wanted, uint32_t seed)
    {
        engine::TClassManager store;
        if (!LoadScheduleData(store, QStringLiteral("1 = 1"), QStringLiteral("1 = 1"),
                              QStringLiteral("1 = 1"), QStringLiteral("schedule_type = 1")))
            return -1;
        for (const QVariantList &r : rows(QStringLiteral("select id from school_class where active=1")))
            store.AddRunClass(r.value(0).toInt());
        store.MorningSelfStudyEnabled = store.RegularEnabled = store.EveningSelfStudyEnabled = true;
        const QList<QVariantList> lessons =
            rows(QStringLiteral("select id, class_id, weekly_class_hours from course_class_hours where "
                                "weekly_class_hours>0 and continuous_count=0 and id not in "
                                "(select class_hours_id from course_class_merge_line) order by id"));
        const int32_t first = store.GetFirstPeriodIndex(engine::ptRegular);
        const int32_t last = store.GetLastPeriodIndex(engine::ptRegular);
        if (lessons.isEmpty() || first < 1 || last < first)
            return -1;
        engine::TIndividual week(&store);
        std::mt19937 random(seed);
        QHash<int32_t, int> fixedOf;
        int fixed = 0;
        for (int tries = 0; fixed < wanted && tries < wanted * 1000; ++tries) {
            const QVariantList &pick = lessons[int(random() % uint32_t(lessons.size()))];
            const int32_t lesson = pick.value(0).toInt();
            const int32_t day = 1 + int32_t(random() % uint32_t(store.DayCount));
            const int32_t period = first + int32_t(random() % uint32_t(last - first + 1));
            int32_t weeklyId = 0, periodId = 0;
            if (fixedOf.value(lesson) >= pick.value(2).toInt() ||
                !week.CanPlace(lesson, day, period, true, true) ||
                !store.DayPeriodToIds(day, period, weeklyId, periodId) ||
                !week.PlaceLesson(lesson, day, period, true))
                continue;
            exec(QStringLiteral("insert into course_timetable(id,schedule_type,class_id,section_period_id,"
                                "weekly_id,class_hours_id) values (%1,1,%2,%3,%4,%5)")
                     .arg(900000 + fixed)
                     .arg(pick.value(1).toInt())
                     .arg(periodId)
                     .arg(weeklyId)
                     .arg(lesson));
            ++fixedOf[lesson];
            ++fixed;
        }
        return fixed;
    }
};

class FixedChainJob : public FixedLessonJob
{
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

// Fixed periods of a tight school, some of lessons a cross-class chain ties
// to a partner: each stays in its cell and no lesson is written more often
// than its plan, so the week gate lets the week through.
TEST_P(FixedChainJob, WritesEachFixedLessonNoMoreThanItsPlan)
{
    writeSchool();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(fixRandomPeriods(10, 2), 10);
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunJob(GetParam().Seed, job);
    const written::TWrittenReport week = written::CheckWrittenWeek(con(), {});
    EXPECT_EQ(week.Placed, week.Planned) << memo.Lines().join('\n').toStdString();
    EXPECT_TRUE(week.Clean()) << week.Counts().toStdString() << "\n" << week.Text().toStdString();
    EXPECT_EQ(week.Count(written::TRule::Extra), 0);
    EXPECT_EQ(week.Count(written::TRule::Fixed), 0);
    // each fixed period written in its own cell
    EXPECT_EQ(
        count(QStringLiteral("course_timetable f"),
              QStringLiteral("f.schedule_type=1 and exists (select 1 from course_timetable t where "
                             "t.schedule_type=2 and t.class_id=f.class_id and t.weekly_id=f.weekly_id and "
                             "t.section_period_id=f.section_period_id and "
                             "t.class_hours_id=f.class_hours_id)")),
        10);
}

INSTANTIATE_TEST_SUITE_P(Schools, FixedChainJob,
                         ::testing::Values(TFixedCase{"merged", 0}, TFixedCase{"all", 0}));

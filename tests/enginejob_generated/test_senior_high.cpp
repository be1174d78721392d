// The senior high school laid out from a complete week (SeniorHighWeek.h):
// the week it plants keeps every rule the engine knows, and the whole job
// run on the school, its written week read back by the checker, places
// every period with every rule kept and the fixed lessons where they were
// fixed. With one teacher a cell short, exactly her one period is left out
// and the log names it.
#include "GeneratedJobFixture.h"

#include "engine/builder/ScheduleWorker.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/LessonTitle.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"
#include "support/written/WrittenExpect.h"

#include <QRegularExpression>

#include <map>
#include <set>
#include <tuple>

namespace
{

TEST(SeniorHighGenerator, ThePlantedWeekKeepsEveryRuleWithEachUnitOnADayOfItsOwn)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        engine::TClassManager store;
        const schoolgen::TSchoolSummary summary =
            schoolgen::GenerateSchool(schoolgen::SeniorHighSchool(seed), store);
        EXPECT_EQ(summary.Classes, 15);
        EXPECT_EQ(summary.PlannedPeriods, 615);
        ASSERT_EQ(int(summary.Week.size()), summary.PlannedPeriods);
        store.FillSurplusCells(); // as a run does
        engine::TIndividual ind(&store);
        engine::TScheduleWorker builder;
        builder.RuleStore = &store;
        builder.MarkForbiddenCells(ind);
        // periods of each lesson per day: one single, or the two of its block
        std::map<std::pair<int32_t, int>, std::vector<int>> byDay;
        for (const schoolgen::TPlantedPeriod &w : summary.Week) {
            ASSERT_TRUE(ind.PlaceLesson(w.Lesson, w.Day, w.Period, false))
                << engine::LessonTitle(store, w.Lesson) << " day " << w.Day << " period " << w.Period;
            byDay[{w.Lesson, w.Day}].push_back(w.Period);
        }
        for (const auto &[key, periods] : byDay)
            EXPECT_TRUE(periods.size() == 1 || (periods.size() == 2 && periods[1] == periods[0] + 1))
                << engine::LessonTitle(store, key.first) << " day " << key.second;
        // every rule's term (the fixed lessons stand where the week has them)
        const int32_t terms[] = {engine::SlotConflictPenalty(ind),  engine::PlanCountPenalty(ind),
                                 engine::MergedGroupPenalty(ind),   engine::ConsecutiveBlockPenalty(ind),
                                 engine::ForbiddenSlotPenalty(ind), engine::PlaceCapacityPenalty(ind),
                                 engine::DailyLimitPenalty(ind),    engine::LimitRulePenalty(ind),
                                 engine::RuleStorePenalty(ind)};
        for (size_t i = 0; i < std::size(terms); ++i)
            EXPECT_EQ(terms[i], 0) << "penalty term " << i;
        EXPECT_EQ(store.FixedSlots.size(), 3u);
        EXPECT_EQ(store.MergedGroupOrder.size(), 1u);
        EXPECT_EQ(store.PlaceNames.size(), 1u);
    }
}

class SeniorHighJob : public GeneratedJobFixture, public ::testing::WithParamInterface<uint32_t>
{
protected:
    schoolgen::TSchoolSummary write(bool shortTeacher)
    {
        schoolgen::TSchoolParams params = schoolgen::SeniorHighSchool(GetParam());
        params.ShortTeacher = shortTeacher;
        engine::TClassManager generated;
        const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
        QString msg;
        EXPECT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
        return summary;
    }
    QString log() const { return memo.Lines().join(QLatin1Char('\n')); }
    TStringLogMemo memo;
};

// The written school is the shape asked for: public courses in every morning
// reading and evening study, Saturday afternoon closed, a fixed lesson in
// each grade, the weekday rule over the whole school, a daily cap of four.
TEST_P(SeniorHighJob, TheWrittenSchoolHasItsShape)
{
    write(false);
    EXPECT_EQ(value(QStringLiteral("select count(*) from school_class")).toInt(), 15);
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_disable_line l join course_course c on "
                                   "c.id=l.is_schedule where l.order_id=1 and c.is_public_course=1 and "
                                   "c.name in ('早读','晚修')"))
                  .toInt(),
              6 + 5 * 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type=1")).toInt(),
              3);
    EXPECT_EQ(
        value(QStringLiteral("select count(distinct grade_id) from course_timetable t join school_class c "
                             "on c.id=t.class_id where t.schedule_type=1"))
            .toInt(),
        3);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from course_mutex where mutex_type=2301 and is_class=0 and "
                             "is_group=1"))
            .toInt(),
        1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_limit where limit_type=3001 and "
                                   "weekly_max_count=4"))
                  .toInt(),
              value(QStringLiteral("select count(*) from course_teacher")).toInt());
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_class_merge")).toInt(), 1);
}

// A complete week keeping every rule, with every lesson's blocks and single
// periods on days of their own, exists by construction: the run writes one,
// fixed lessons in their cells and the school-wide weekday rule kept.
TEST_P(SeniorHighJob, PlacesEveryPeriodAndKeepsEveryRule)
{
    const schoolgen::TSchoolSummary summary = write(false);
    TAutoScheduler job;
    job.SetLogMemo(&memo);
    RunJob(GetParam(), job);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Planned, summary.PlannedPeriods);
    EXPECT_EQ(week.Placed, week.Planned) << log().toStdString();
    EXPECT_EQ(week.Count(written::TRule::Clump), 0) << week.Text().toStdString();
}

// A teacher one cell short: only her one period is left out, and named; the
// other lessons still stand on days of their own.
TEST_P(SeniorHighJob, LeavesOutOnlyTheShortTeachersPeriodAndNamesIt)
{
    write(true);
    TAutoScheduler job;
    job.SetLogMemo(&memo);
    RunJob(GetParam(), job);
    const written::TWrittenReport week = written::CheckWrittenWeek(con());
    EXPECT_TRUE(week.Error.isEmpty()) << week.Error.toStdString();
    EXPECT_TRUE(week.Clean()) << week.Text().toStdString();
    EXPECT_EQ(week.Count(written::TRule::Clump), 0) << week.Text().toStdString();
    EXPECT_EQ(week.Planned - week.Placed, 1) << log().toStdString();
    // the lesson, its teacher's cells and periods
    const QRegularExpression named(QStringLiteral(
        "^    ● 高一\\(\\d\\)班,(语文\\d+),语文 正课1节未排课（\\1可排课位(\\d+)，总课时(\\d+)）\\.$"));
    QStringList lines;
    for (const QString &line : memo.Lines())
        if (const QRegularExpressionMatch m = named.match(line);
            m.hasMatch() && m.captured(3).toInt() == m.captured(2).toInt() + 1)
            lines << line;
    EXPECT_EQ(lines.size(), 1) << log().toStdString();
}

// One seed gives one week on any number of threads (one seed: two runs of
// the school with the short teacher).
class SeniorHighThreads : public SeniorHighJob
{
};

TEST_P(SeniorHighThreads, WritesTheSameWeekOnOneThreadAndOnMany)
{
    write(true);
    auto runOn = [this](int threads) {
        exec(QStringLiteral("delete from course_timetable where schedule_type=2"));
        TAutoScheduler job;
        job.Worker.BuildThreads = threads;
        RunJob(GetParam(), job);
        QStringList week;
        for (const QVariantList &r : rows(QStringLiteral("select class_id, weekly_id, section_period_id, "
                                                         "class_hours_id from course_timetable where "
                                                         "schedule_type=2 order by 1, 2, 3")))
            week << QStringLiteral("%1 %2 %3 %4")
                        .arg(r[0].toInt())
                        .arg(r[1].toInt())
                        .arg(r[2].toInt())
                        .arg(r[3].toInt());
        return week.join(QLatin1Char('\n'));
    };
    const QString one = runOn(1);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(runOn(0), one);
}

// Schools whose runs left two or three lessons with a unit on a day that
// holds another, each taken apart only where a class of the lesson's teacher
// makes way: every unit stands on a day of its own, as in the planted week.
class SeniorHighSpread : public SeniorHighJob
{
};

TEST_P(SeniorHighSpread, EveryUnitOfALessonStandsOnADayOfItsOwn)
{
    const schoolgen::TSchoolSummary summary = write(false);
    TAutoScheduler job;
    job.SetLogMemo(&memo);
    RunJob(GetParam(), job);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Placed, summary.PlannedPeriods) << log().toStdString();
    EXPECT_EQ(week.Count(written::TRule::Clump), 0) << week.Text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeniorHighJob, ::testing::Values(1u, 2u, 3u));
INSTANTIATE_TEST_SUITE_P(Seeds, SeniorHighSpread, ::testing::Values(9u, 12u));
INSTANTIATE_TEST_SUITE_P(Seed, SeniorHighThreads, ::testing::Values(1u));

} // namespace

// A period fixed by hand can leave a class fewer runs of free cells than its
// blocks need. That block stays out of every week: the run knows it before
// the search (the floor it may end at), so the first trial that places
// everything else is the result, and the exact stage is never asked to prove
// it. The week is read back from the rows.
#include "JobLogs.h"
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/rules/TimeModel.h"
#include "engine/timetable/Individual.h"
#include "support/written/WrittenExpect.h"

#include <gtest/gtest.h>

namespace
{

class BlockRoom : public SchoolFixture
{
protected:
    // 1班 has five lessons of two blocks of three periods each and 地理 of
    // three single periods (33 of its 35 cells). A day
    // has a morning of four periods and an afternoon of three: two runs of
    // three, ten in the week, one for each block. 地理 fixed by hand at
    // Monday's second period leaves Monday's morning no run of three.
    void addSchoolWithTenBlocksInTenRuns()
    {
        addSmallSchool();
        exec(QStringLiteral(
            "update course_class_hours set weekly_class_hours=6, continuous_count=2, continuous_qty=3 "
            "where id between 5001 and 5005;"
            "update course_class_hours set weekly_class_hours=3 where id=5006;"
            "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,"
            "class_hours_id) values(9001,1,2001,202,1,5006);"));
    }
    // 教师1 teaches 语文 in both classes, each two blocks of three (four
    // blocks), and 2班's 数学 as single periods; a rule keeps her off
    // Thursday and Friday. Her 数学 fixed by hand at the second period of
    // Monday to Wednesday leaves those mornings no run of three: three
    // free afternoons for four blocks, so one block stays out of any week.
    void addTeacherWithFourBlocksInThreeHalfDays()
    {
        addSmallSchool();
        exec(QStringLiteral(
            "update course_class_hours set weekly_class_hours=6, continuous_count=2, continuous_qty=3 "
            "where id in (5001, 5007);"
            "update course_class_hours set teacher_all_name='教师1' where id=5008;"
            "update course_class_hours_line set teacher_id=3001 where order_id=5008;"
            "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,"
            "class_hours_id) values(9001,1,2002,202,1,5008),(9002,1,2002,202,2,5008),"
            "(9003,1,2002,202,3,5008);"));
        forbidTeacherOne(4, 5, {201, 202, 203, 204, 301, 302, 303});
    }
    // Runs the job over both classes with the exact stage's steps in the log.
    void runLogged(TAutoScheduler &job)
    {
        TScheduleRequest request = twoClassRequest();
        request.Options.UnscheduledLog = true;
        job.SetLogMemo(&memo);
        job.SetRequest(request);
        job.Execute();
    }
    TStringLogMemo memo;
};

} // namespace

TEST_F(BlockRoom, ABlockTheFixedPeriodLeavesNoRunForEndsTheRunAtItsFloor)
{
    addSchoolWithTenBlocksInTenRuns();
    TAutoScheduler job;
    runLogged(job);
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    const QString log = memo.Lines().join(QLatin1Char('\n'));

    // one block of three is known lost before the search: its periods and
    // the block itself
    EXPECT_EQ(job.Driver.FloorFitness, 3 * engine::GetShortfallWeight(engine::ptRegular) + 1);
    ASSERT_NE(job.Driver.GetBest(), nullptr);
    EXPECT_EQ(job.Driver.GetBest()->Fitness, job.Driver.FloorFitness);
    // a trial reached it: no generation, no exact step
    EXPECT_EQ(job.Driver.Generation, 0);
    EXPECT_FALSE(log.contains(QStringLiteral("精确排课"))) << log.toStdString();

    const written::TWrittenReport week = written::CheckWrittenWeek(con());
    ASSERT_TRUE(week.Error.isEmpty()) << week.Error.toStdString();
    // the job counts what the rows hold
    EXPECT_EQ(job.PlacedPeriods, week.Placed);
    // the block left out is the only finding: no other rule broken, and
    // every lesson's units on days of their own
    EXPECT_EQ(week.Count(written::TRule::Block), 1) << week.Text().toStdString();
    EXPECT_EQ(week.Violations.size(), 1u) << week.Text().toStdString();
    // the fixed period stands where it was fixed
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type=2 and "
                                   "class_id=2001 and section_period_id=202 and weekly_id=1 and "
                                   "class_hours_id=5006"))
                  .toInt(),
              1);
}

TEST_F(BlockRoom, ATeacherWithFewerFreeHalfDaysThanBlocksEndsTheRunWithoutTheExactStage)
{
    addTeacherWithFourBlocksInThreeHalfDays();
    TAutoScheduler job;
    runLogged(job);
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    const QStringList log = memo.Lines();
    const QString text = log.join(QLatin1Char('\n'));

    // the check names the teacher before the search
    EXPECT_TRUE(text.contains(
        QStringLiteral("教师1的正课连堂课共需3节以上的连堂4次，教师、班级和场地都空着的半天只排得"
                       "下3次")))
        << text.toStdString();
    // a trial leaving out only that block is the result: no generation, and
    // the exact stage is not asked which periods to give up
    EXPECT_EQ(job.Driver.Generation, 0);
    EXPECT_FALSE(text.contains(QStringLiteral("精确排课"))) << text.toStdString();

    const written::TWrittenReport week = written::CheckWrittenWeek(con());
    ASSERT_TRUE(week.Error.isEmpty()) << week.Error.toStdString();
    // the job and the bench count what the rows hold
    EXPECT_EQ(job.PlacedPeriods, week.Placed);
    // everything but that block's three periods is written (those may stand
    // apart), and the block is the only rule broken
    EXPECT_GE(week.Placed, week.Planned - 3) << week.Text().toStdString();
    EXPECT_EQ(week.Count(written::TRule::Block), 1) << week.Text().toStdString();
    EXPECT_EQ(week.Violations.size() - size_t(week.Count(written::TRule::Clump)), 1u)
        << week.Text().toStdString();
    // the fixed periods stand where they were fixed
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type=2 and "
                                   "class_id=2002 and section_period_id=202 and weekly_id between 1 and 3 "
                                   "and class_hours_id=5008"))
                  .toInt(),
              3);
    // each line of what is missing says why, the teacher's half-days for the block
    ExpectLogAddsUp(con(), log);
    EXPECT_FALSE(log.filter(QStringLiteral("教师1的正课连堂课共需3节以上的连堂4次"))
                     .filter(QStringLiteral("    ● "))
                     .isEmpty())
        << text.toStdString();
}

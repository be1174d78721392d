// A block (连堂) that cannot stand whole is named: the job's log says so on a
// line of its own and the penalty counts its periods as not placed, while
// the count of periods placed is the rows written, the block's periods
// standing apart among them; with the run allowing blocks across the lunch
// break the same block stands whole.
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/timetable/Individual.h"
#include "support/written/WrittenExpect.h"

#include <gtest/gtest.h>

namespace
{

class BlockCount : public SchoolFixture
{
protected:
    // 1班 语文 (lesson 5001) wants one double period; its teacher (教师1,
    // who teaches 语文 in both classes) is free only in the first and last
    // morning periods and the first and last afternoon periods: the only
    // two periods in a row are the last of the morning and the first of
    // the afternoon.
    void addSchoolWithBlockOverLunch()
    {
        addSmallSchool();
        exec(QStringLiteral(
            "update course_class_hours set continuous_count=1, continuous_qty=2 where id=5001;"));
        forbidTeacherOne(1, 5, {202, 203, 302});
    }
    void run(TAutoScheduler &job, bool acrossLunch)
    {
        TScheduleRequest request = twoClassRequest();
        request.Options.LastAmFirstPmConsecutive = acrossLunch;
        job.SetLogMemo(&memo);
        job.SetRequest(request);
        job.Execute();
        ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    }
    TStringLogMemo memo;
};

} // namespace

TEST_F(BlockCount, ABlockOverTheForbiddenBreakIsNamedAndCostsAsNotPlaced)
{
    addSchoolWithBlockOverLunch();
    TAutoScheduler job;
    run(job, false);
    ASSERT_EQ(job.BrokenBlocks.size(), 1u);
    const engine::TBrokenBlock &b = job.BrokenBlocks.front();
    EXPECT_EQ(b.LessonId, 5001);
    EXPECT_EQ(b.Whole, 0);
    EXPECT_EQ(b.Blocks, 1);
    // 60 planned, all written; the double's two periods stand apart
    EXPECT_EQ(job.PlacedPeriods, 60);
    const QStringList log = memo.Lines();
    EXPECT_TRUE(
        log.contains(QStringLiteral("[样本:1]一共有【0】节课时未排课，已排【60】节课时，【1】个连堂未排成")))
        << log.join(QLatin1Char('\n')).toStdString();
    // with why: the check found no free half-day run for it
    EXPECT_TRUE(
        log.contains(QStringLiteral("    ● 初一1班,教师1,语文 连堂未排成（2节连堂1次，排成0次，初一1班,教师1,"
                                    "语文 正课连堂2节共1次，教师、班级和场地都空着的半天只排得下0次）.")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("排课成功")).isEmpty());
    // the penalty counts the two periods as missing (50 each) and the block
    ASSERT_NE(job.Driver.GetBest(), nullptr);
    EXPECT_GE(job.Driver.GetBest()->Fitness, 101);
    // the written rows hold no two periods of the lesson in a row within
    // one part of the day
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from course_timetable a join course_timetable b on "
                             "a.class_hours_id=b.class_hours_id and a.weekly_id=b.weekly_id and "
                             "b.section_period_id=a.section_period_id+1 where a.class_hours_id=5001 and "
                             "a.schedule_type=2 and b.schedule_type=2"))
            .toInt(),
        0);
    // the checker of written weeks finds it too, and nothing else
    const written::TWrittenReport week = written::CheckWrittenWeek(con());
    ASSERT_EQ(week.Violations.size(), 1u) << week.Text().toStdString();
    EXPECT_EQ(week.Count(written::TRule::Block), 1);
    EXPECT_TRUE(
        week.Violations[0].Text.startsWith(QStringLiteral("初一1班 语文 教师1: 0 of 1 blocks of 2 whole")))
        << week.Text().toStdString();
}

TEST_F(BlockCount, TheSameBlockStandsWholeWhenTheRunAllowsItAcrossLunch)
{
    addSchoolWithBlockOverLunch();
    TAutoScheduler job;
    run(job, true);
    EXPECT_TRUE(job.BrokenBlocks.empty());
    EXPECT_EQ(job.PlacedPeriods, 60);
    ASSERT_NE(job.Driver.GetBest(), nullptr);
    EXPECT_EQ(job.Driver.GetBest()->Fitness, 0);
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("[样本:1] ● 排课成功，所有排课都排完，总排【2】个班级，【60】节课时 。")));
    // the double stands at the last morning and the first afternoon period
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable a join course_timetable b on "
                                   "a.class_hours_id=b.class_hours_id and a.weekly_id=b.weekly_id and "
                                   "a.section_period_id=204 and b.section_period_id=301 where "
                                   "a.class_hours_id=5001 and a.schedule_type=2 and b.schedule_type=2"))
                  .toInt(),
              1);
    written::TRunRules acrossLunch;
    acrossLunch.BlocksAcrossBreaks = true;
    ExpectCleanWeek(con(), acrossLunch);
}

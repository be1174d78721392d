// What a run writes and reports when a class has cells beyond its planned
// periods or a period cannot be placed: the written rows, read back, keep
// every rule; success is every planned period placed, and what is left out
// is counted in periods and named by lesson.
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/written/WrittenExpect.h"

#include <QRegularExpression>

class JobOutcome : public SchoolFixture
{
protected:
    void run(TAutoScheduler &job, bool retry = false, bool solverLog = false)
    {
        TScheduleRequest request = twoClassRequest();
        request.Options.UsePrefixed = true;
        request.Options.RetryUnscheduled = retry;
        request.Options.UnscheduledLog = solverLog;
        job.SetRequest(request);
        job.SetLogMemo(&memo);
        job.OnLog = [this](const QString &t) { info << t; };
        job.Execute();
        ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    }
    int placed(const QString &where = QStringLiteral("1=1"))
    {
        return count(QStringLiteral("course_timetable"),
                     QStringLiteral("schedule_type=2 and class_hours_id>0 and (%1)").arg(where));
    }
    QString log() const { return memo.Lines().join(QLatin1Char('\n')); }
    TStringLogMemo memo;
    QStringList info;
};

// 1班 may have no lesson in the last afternoon period (a class rule) and
// plans one period more than its other 30 cells hold; 2班 has five cells to
// spare. Cells are taken back for the period left out: never the rule's.
TEST_F(JobOutcome, TakingBackGivenUpCellsNeverOpensACellAClassRuleForbids)
{
    addSmallSchool();
    QString sql =
        QStringLiteral("update course_class_hours set weekly_class_hours=6 where id=5001;"
                       "insert into course_disable(id,name,disable_type) values(7002,'1班禁排',1002);"
                       "insert into course_disable_object(id,order_id,class_id) values(7102,7002,2001);");
    for (int day = 1; day <= 5; ++day)
        sql += QStringLiteral(
                   "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                   "values(%1,7002,303,%2,1);")
                   .arg(7300 + day)
                   .arg(day);
    exec(sql);
    TAutoScheduler job;
    run(job);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Planned - week.Placed, 1);
    EXPECT_EQ(placed(QStringLiteral("class_id=2001 and section_period_id=303")), 0) << log().toStdString();
    EXPECT_EQ(placed(QStringLiteral("class_id=2001")), 30);
    EXPECT_EQ(placed(QStringLiteral("class_id=2002")), 30);
    EXPECT_TRUE(log().contains(QStringLiteral("[样本:1]一共有【1】节课时未排课，已排【60】节课时")))
        << log().toStdString();
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("    ● 初一1班,教师1,语文 正课1节未排课（初一1班可排课位30，总课时31）.")))
        << log().toStdString();
}

// 1班's 历史 may be taught only in the last afternoon period, so 1班 gives
// up none of its cells and ends a complete week with five of them free.
TEST_F(JobOutcome, ACompleteWeekWithCellsToSpareIsASuccessAndNotScheduledAgain)
{
    addSmallSchool();
    allowOnly(1003, "class_hours_id", 5005, 1, 5, {303});
    TAutoScheduler job;
    run(job, true);
    for (const QVariantList &r :
         rows(QStringLiteral("select id,(select count(*) from course_timetable t where "
                             "t.schedule_type=2 and t.class_hours_id=h.id) "
                             "from course_class_hours h")))
        EXPECT_EQ(r[1].toInt(), 5) << r[0].toInt() << "\n" << log().toStdString();
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Placed, week.Planned);
    EXPECT_EQ(placed(QStringLiteral("class_hours_id=5005 and section_period_id<>303")), 0);
    // the week the test means: 1班 keeps cells free
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and class_id=2001 and class_hours_id=0")),
              5);
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("[样本:1] ● 排课成功，所有排课都排完，总排【2】个班级，【60】节课时 。")))
        << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("未排课"))) << log().toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("所有班级排课成功完成"))) << info.join('\n').toStdString();
    EXPECT_TRUE(info.filter(QStringLiteral("未完成")).isEmpty()) << info.join('\n').toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("局部重排"))) << log().toStdString();
}

// A teacher with 13 periods in 12 cells: the log counts the periods left out
// and names their lessons with her cells, not the cells the classes spare.
TEST_F(JobOutcome, ThePeriodsLeftOutAreCountedAndTheirLessonsNamed)
{
    addSmallSchool();
    teacherOneWithThirteenPeriodsInTwelveCells();
    TAutoScheduler job;
    run(job);
    const int planned = 28 + 30;
    const int standing = placed();
    ASSERT_LT(standing, planned);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Planned - week.Placed, planned - standing);
    EXPECT_TRUE(log().contains(QStringLiteral("[样本:1]一共有【%1】节课时未排课，已排【%2】节课时")
                                   .arg(planned - standing)
                                   .arg(standing)))
        << log().toStdString();
    const QRegularExpression named(QStringLiteral(
        "^    ● 初一[12]班,教师1,(语文|数学) 正课(\\d+)节未排课（教师1可排课位12，总课时13）\\.$"));
    int periods = 0, lessons = 0;
    for (const QString &line : memo.Lines()) {
        const QRegularExpressionMatch m = named.match(line);
        periods += m.hasMatch() ? m.captured(2).toInt() : 0;
        lessons += m.hasMatch() ? 1 : 0;
    }
    EXPECT_EQ(periods, planned - standing) << log().toStdString();
    // the summary and the lessons; no cell is named as if a period belonged there
    EXPECT_EQ(memo.Lines().filter(QStringLiteral("未排课")).size(), 1 + lessons) << log().toStdString();
}

// Classes named as typed ("1班") in a school where other grades may have a
// 1班 too: the lesson the pre-run check names and the lesson the report
// names read alike, the class with its grade, then teacher and course.
TEST_F(JobOutcome, TheLessonLeftOutIsNamedAlikeBeforeAndAfterTheRunWithItsGrade)
{
    addSmallSchool();
    // 1班 语文 may stand only in the first two periods of Monday and
    // Tuesday: four cells for five periods.
    exec(QStringLiteral("update school_class set complete_name=name;"));
    allowOnly(1003, "class_hours_id", 5001, 1, 2, {201, 202});
    TAutoScheduler job;
    run(job);
    const QString lesson = QStringLiteral("初一1班,教师1,语文");
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("⚠ %1 正课: 每周5节，每日最多2节，一周只能排4节，1节无法排入").arg(lesson)))
        << log().toStdString();
    EXPECT_TRUE(memo.Lines().contains(
        QStringLiteral("    ● %1 正课1节未排课（每日最多2节，一周只能排4节）.").arg(lesson)))
        << log().toStdString();
}

// The solver's figures stand in the log only when "显示未排课日志" is
// ticked; the report ends with what was left out either way.
class SolverLog : public JobOutcome, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SolverLog, StandsInTheLogOnlyWhenTheDetailedLogIsTicked)
{
    addSmallSchool();
    teacherOneWithThirteenPeriodsInTwelveCells();
    TAutoScheduler job;
    run(job, false, GetParam());
    EXPECT_EQ(memo.Lines().filter(QStringLiteral("精确排课")).isEmpty(), !GetParam()) << log().toStdString();
    EXPECT_TRUE(memo.Lines().filter(QStringLiteral("★")).isEmpty()) << log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ticked, SolverLog, ::testing::Bool());

// A period fixed by hand that a rule contradicts stays where the user fixed
// it, and the pre-run check and the run's log name the rule it breaks; only
// what the week cannot hold there (a cell the whole school closes, one
// teacher fixed in two classes at once) goes elsewhere, and the log names
// that. A run that did either does not end in a plain 排课成功. The written
// week is read back by the checker of written weeks.
#include "SampleSchoolRun.h"
#include "SchoolFixture.h"

#include "core/AppPaths.h"
#include "core/audit/WrittenCheck.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/WholeSchoolRequest.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>

namespace
{

using written::TRule;

struct TRuleCase {
    const char *Name;
    const char *Setup; // the rule and the rows fixed by hand
    const char *Line;  // what the check's and the log's line of the period says
    bool Kept;         // every fixed period stands where it was fixed
    TRule Broken;      // what the written week breaks for it
};

void PrintTo(const TRuleCase &c, std::ostream *os)
{
    *os << c.Name;
}

// 1班 语文 (5001, 教师1) fixed at 星期一 上午第1节, unless the case says more.
#define FIX_5001                                                                                             \
    "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,"                    \
    "class_hours_id) values(9001,1,2001,1,201,5001);"

const TRuleCase kCases[] = {
    {"TeacherRule",
     "insert into course_disable(id,name,disable_type) values(7001,'教师1禁排',1006);"
     "insert into course_disable_object(id,order_id,teacher_id) values(7101,7001,3001);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7201,7001,201,1,1);" FIX_5001,
     "固排保留，违反【教师禁排：教师1禁排】", true, TRule::Forbidden},
    {"ClassCell",
     "insert into course_disable(id,name,disable_type) values(7002,'1班禁排',1002);"
     "insert into course_disable_object(id,order_id,class_id) values(7102,7002,2001);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7202,7002,201,1,1);" FIX_5001,
     "固排保留，违反【班级禁排固排】", true, TRule::Forbidden},
    // 历史 of 1班 (教师5) and of 2班 (教师6) on Monday, a rule keeping the
    // two teachers on different days
    {"WeekdayRule",
     "insert into course_mutex(id,name,mutex_type,is_group,is_class,active) values(7600,'不同天',2301,0,0,1);"
     "insert into course_mutex_object(order_id,group_index,teacher_id) values(7600,0,3005),(7600,0,3006);"
     "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex) "
     "values(7600,0,0,1,1);"
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(9001,1,2001,1,201,5005),(9002,1,2002,1,202,5011);",
     "固排保留，违反【教师工作日互斥：不同天】", true, TRule::Mutex},
    // 教师1 at most one period on Monday, fixed in both classes that day
    {"TeacherDayLimit",
     "insert into course_limit(id,name,limit_type,weekly_max_count) values(7006,'限制',3001,1);"
     "insert into course_limit_object(id,order_id,teacher_id) values(7106,7006,3001);"
     "insert into course_limit_line(id,order_id,weekly_id,is_limit) values(7206,7006,1,1);"
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(9001,1,2001,1,201,5001),(9002,1,2002,1,203,5007);",
     "固排保留，超出【教师每日课时限制：教师1】", true, TRule::Limit},
    {"SchoolCell",
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7203,1,201,1,1);" FIX_5001,
     "全校禁排，固排未保留，该节另排", false, TRule::Fixed},
    // 教师1 fixed in both classes at the same time
    {"OneTeacherTwice",
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(9001,1,2001,1,201,5001),(9002,1,2002,1,201,5007);",
     "与同时的初一1班,教师1,语文冲突", false, TRule::Fixed},
};

class FixedAgainstRule : public SchoolFixture, public ::testing::WithParamInterface<TRuleCase>
{
protected:
    TScheduleRequest request()
    {
        TScheduleRequest r = twoClassRequest();
        r.Options.UsePrefixed = true;
        return r;
    }
};

} // namespace

TEST_P(FixedAgainstRule, IsKeptOrNamedByTheCheckAndTheRun)
{
    addSmallSchool();
    exec(QString::fromUtf8(GetParam().Setup));
    const QString line = QString::fromUtf8(GetParam().Line);

    // The check names the period and the rule, as 异常.
    {
        TAutoScheduler check;
        TStringLogMemo memo;
        check.SetLogMemo(&memo);
        check.SetRequest(request());
        check.CheckBeforeRun();
        const QStringList log = memo.Lines();
        EXPECT_EQ(log.value(0), QStringLiteral("● [固排]基础数据异常.")) << log.join('\n').toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("[固排]")).filter(line).filter(QStringLiteral("，异常")).size(),
                  1)
            << log.join('\n').toStdString();
    }

    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.SetRequest(request());
    job.Execute();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    const QStringList log = memo.Lines();
    EXPECT_EQ(log.filter(QStringLiteral("    ● [固排]")).filter(line).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("排课成功")).isEmpty()) << log.join('\n').toStdString();

    // The rows: every period placed; a kept period breaks its rule and
    // nothing else, a moved one stands off its cell and breaks nothing.
    const written::TWrittenReport week = written::CheckWrittenWeek(con());
    EXPECT_EQ(week.Placed, week.Planned);
    EXPECT_EQ(week.Count(TRule::Fixed), GetParam().Kept ? 0 : 1) << week.Text().toStdString();
    EXPECT_GE(week.Count(GetParam().Broken), 1) << week.Text().toStdString();
    for (int r = 0; r < written::kRuleCount; ++r) {
        const TRule rule = TRule(r);
        if (rule == GetParam().Broken || rule == TRule::Clump)
            continue;
        EXPECT_EQ(week.Count(rule), 0) << written::RuleName(rule) << "\n" << week.Text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, FixedAgainstRule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TRuleCase> &info) { return info.param.Name; });

namespace
{

class FixedOnSampleSchool : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    void TearDown() override { AppPaths::setRoot(TestEnv::root()); }
};

} // namespace

// brazil: 101 Filosofia (Gilmar, lesson 1) fixed at 星期一 上午第1节, a cell
// Gilmar's teacher rule closes.
TEST_F(FixedOnSampleSchool, BrazilKeepsAPeriodFixedAtACellTheTeachersRuleCloses)
{
    const QString source = SampleSchoolDir() + QStringLiteral("/brazil.qvx");
    if (!QFileInfo::exists(source))
        GTEST_SKIP() << "no sample schools at " << SampleSchoolDir().toStdString();
    ASSERT_TRUE(dir.isValid());
    AppPaths::setRoot(dir.path());
    TDBControl dc;
    OpenSampleCopy(dc, source, dir.filePath(QStringLiteral("brazil.qvx")));
    if (HasFatalFailure())
        return;
    TUniConnection &con = *dc.ProjectConnection(1);
    QString msg;
    ASSERT_TRUE(
        con.ExecScript(QStringLiteral("insert into course_timetable(id,schedule_type,class_id,weekly_id,"
                                      "section_period_id,class_hours_id) values(990001,1,1,1,201,1);"),
                       &msg))
        << msg.toStdString();
    TScheduleRequest request;
    ASSERT_TRUE(WholeSchoolRequest(con, request, false, msg)) << msg.toStdString();
    const QString line = QStringLiteral("101,Gilmar,Filosofia 星期一 上午第1节：固排保留，违反【教师禁排");
    {
        TAutoScheduler check;
        TStringLogMemo memo;
        check.SetLogMemo(&memo);
        check.SetRequest(request);
        check.CheckBeforeRun();
        EXPECT_EQ(memo.Lines().value(0), QStringLiteral("● [固排]基础数据异常."));
        EXPECT_EQ(memo.Lines().filter(QStringLiteral("[固排]") + line).size(), 1)
            << memo.Lines().join('\n').toStdString();
    }
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunWholeSchool(job, con, 0);
    if (HasFatalFailure())
        return;
    const QStringList log = memo.Lines();
    EXPECT_EQ(log.filter(QStringLiteral("    ● [固排]") + line).size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("排课成功")).isEmpty()) << log.join('\n').toStdString();
    const written::TWrittenReport week = written::CheckWrittenWeek(con);
    EXPECT_EQ(week.Placed, week.Planned);
    EXPECT_EQ(week.Count(TRule::Fixed), 0) << week.Text().toStdString();
    // the kept period is the one forbidden cell of the week
    EXPECT_EQ(week.Count(TRule::Forbidden), 1) << week.Text().toStdString();
    EXPECT_EQ(week.Count(TRule::Clash), 0) << week.Text().toStdString();
    dc.CloseProjectDatabase(1);
}

// egs: a lesson of SCM and one of RLT fixed on Monday, where the written
// week has them, and a weekday rule keeping the two teachers on different
// days, Monday among them.
TEST_F(FixedOnSampleSchool, EgsKeepsTwoLessonsFixedOnTheDayAWeekdayRuleKeepsApart)
{
    const QString source = SampleSchoolDir() + QStringLiteral("/egs.qvx");
    if (!QFileInfo::exists(source))
        GTEST_SKIP() << "no sample schools at " << SampleSchoolDir().toStdString();
    ASSERT_TRUE(dir.isValid());
    AppPaths::setRoot(dir.path());
    TDBControl dc;
    OpenSampleCopy(dc, source, dir.filePath(QStringLiteral("egs.qvx")));
    if (HasFatalFailure())
        return;
    TUniConnection &con = *dc.ProjectConnection(1);
    {
        TAutoScheduler first;
        RunWholeSchool(first, con, 0);
        if (HasFatalFailure())
            return;
    }
    // each teacher's first Monday row of the week written, fixed by hand
    QString msg;
    for (const char *teacher : {"SCM", "RLT"}) {
        TSqlRows r;
        ASSERT_TRUE(con.QueryRows(
            QStringLiteral(
                "select t.id from course_timetable t join course_class_hours_line l on "
                "l.order_id=t.class_hours_id join course_teacher c on c.id=l.teacher_id where "
                "t.schedule_type=2 and t.weekly_id=1 and c.name='%1' order by t.section_period_id, "
                "t.id limit 1")
                .arg(QLatin1String(teacher)),
            r, &msg))
            << msg.toStdString();
        ASSERT_EQ(r.Rows.size(), 1) << teacher;
        ASSERT_TRUE(
            con.ExecScript(QStringLiteral("insert into course_timetable(id,schedule_type,class_id,weekly_id,"
                                          "section_period_id,class_hours_id) select id+900000,1,class_id,"
                                          "weekly_id,section_period_id,class_hours_id from "
                                          "course_timetable where id=%1;")
                               .arg(r.Rows[0][0].toLongLong()),
                           &msg))
            << msg.toStdString();
    }
    ASSERT_TRUE(con.ExecScript(
        QStringLiteral(
            "insert into course_mutex(id,name,mutex_type,is_group,is_class,active) "
            "values(990001,'SCM与RLT不同天',2301,0,0,1);"
            "insert into course_mutex_object(order_id,group_index,teacher_id) select 990001,0,id from "
            "course_teacher where name in ('SCM','RLT');"
            "insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,is_mutex) "
            "values(990001,0,0,1,1);"),
        &msg))
        << msg.toStdString();
    TScheduleRequest request;
    ASSERT_TRUE(WholeSchoolRequest(con, request, false, msg)) << msg.toStdString();
    const QString rule = QStringLiteral("固排保留，违反【教师工作日互斥：SCM与RLT不同天】");
    {
        TAutoScheduler check;
        TStringLogMemo memo;
        check.SetLogMemo(&memo);
        check.SetRequest(request);
        check.CheckBeforeRun();
        EXPECT_EQ(memo.Lines().value(0), QStringLiteral("● [固排]基础数据异常."));
        EXPECT_EQ(memo.Lines().filter(QStringLiteral("[固排]")).filter(rule).size(), 1)
            << memo.Lines().join('\n').toStdString();
    }
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunWholeSchool(job, con, 0);
    if (HasFatalFailure())
        return;
    const QStringList log = memo.Lines();
    EXPECT_EQ(log.filter(QStringLiteral("    ● [固排]")).filter(rule).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("排课成功")).isEmpty()) << log.join('\n').toStdString();
    const written::TWrittenReport week = written::CheckWrittenWeek(con);
    EXPECT_EQ(week.Count(TRule::Fixed), 0) << week.Text().toStdString();
    EXPECT_GE(week.Count(TRule::Mutex), 1) << week.Text().toStdString();
    EXPECT_EQ(week.Count(TRule::Clash), 0) << week.Text().toStdString();
    EXPECT_EQ(week.Count(TRule::Forbidden), 0) << week.Text().toStdString();
    dc.CloseProjectDatabase(1);
}

// The log of a run that leaves periods out: the periods its missing lines
// name add up to the count in its head line, the periods it says are placed
// are the rows written (a block standing apart is written, so placed), and
// every missing line says why in （…）. The pre-run check finds a lesson
// whose free half-days hold fewer whole blocks than it needs, a fixed
// period in the way.
#include "JobLogs.h"
#include "SampleSchoolRun.h"
#include "SchoolFixture.h"

#include <QRegularExpression>

#include <utility>

namespace
{

class MissingLines : public SchoolFixture
{
protected:
    // 1班 历史 (5005, 教师5 alone) is two blocks of four periods; 教师5 may
    // teach only on Monday and Tuesday mornings, and 1班's 班会 is fixed on
    // Tuesday's second period: only Monday's morning holds a block.
    void addPartTimeTeacher()
    {
        addSmallSchool();
        exec(QStringLiteral(
            "update course_class_hours set weekly_class_hours=8, continuous_count=2, continuous_qty=4 "
            "where id=5005;"
            "update course_class_hours set teacher_all_name='教师6' where id=5006;"
            "update course_class_hours_line set teacher_id=3006 where order_id=5006;"
            "insert into course_course(id,name) values(4007,'班会');"
            "insert into course_class_hours(id,name,class_id,course_all_name,teacher_all_name,"
            "weekly_class_hours) values(5013,'5013',2001,'班会','教师1',1);"
            "insert into course_class_hours_line(id,order_id,course_id,teacher_id) "
            "values(6013,5013,4007,3001);"
            "insert into "
            "course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
            "values(9001,1,2001,2,202,5013);"));
        allowOnly(1006, "teacher_id", 3005, 1, 2, {201, 202, 203, 204});
    }
};

} // namespace

TEST_F(MissingLines, TheCheckFindsTheBlockNoFreeHalfDayHoldsAndTheLogSaysWhy)
{
    addPartTimeTeacher();
    const QString block =
        QStringLiteral("初一1班,教师5,历史 正课连堂4节共2次，教师、班级和场地都空着的半天只排得下1次");
    const QStringList checked = CheckLog(twoClassFixedRequest());
    EXPECT_TRUE(checked.contains(QStringLiteral("● [正课]基础数据异常.")))
        << checked.join('\n').toStdString();
    EXPECT_TRUE(checked.contains(QStringLiteral("[正课]") + block + QStringLiteral("，异常")))
        << checked.join('\n').toStdString();
    QStringList log;
    RunLogged(twoClassFixedRequest(), log);
    if (HasFatalFailure())
        return;
    ExpectLogAddsUp(con(), log);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^    ● 初一1班,教师5,历史 正课\\d+节未排课（") +
                                            QRegularExpression::escape(block)))
                  .size(),
              1)
        << log.join('\n').toStdString();
}

// 1班 alone is scheduled, 2班's week kept: its 语文 (教师1) stands at five
// of the fifteen cells 教师1 may teach in, and 1班 closes eight cells of its
// own, so 1班 语文 finds two cells for five periods. The check, which sees
// neither the kept week nor a teacher short of cells, knows no reason: the
// week written tells what keeps the lesson out of 1班's free cells.
TEST_F(MissingLines, ALineTheCheckKnowsNoReasonForSaysWhatTheWeekKeepsOut)
{
    addSmallSchool();
    allowOnly(1006, "teacher_id", 3001, 1, 3, {201, 202, 203, 204, 301});
    QString sql =
        QStringLiteral("update course_class_hours set weekly_class_hours=2 where id=5006;"
                       "insert into course_disable(id,name,disable_type) values(7002,'1班禁排',1002);"
                       "insert into course_disable_object(id,order_id,class_id) values(7102,7002,2001);");
    int row = 7300;
    for (const auto &[day, period] :
         {std::pair{1, 203}, {1, 204}, {1, 301}, {2, 203}, {2, 204}, {3, 202}, {3, 203}, {3, 204}})
        sql += QStringLiteral("insert into course_disable_line(id,order_id,section_period_id,weekly_id,"
                              "is_schedule) values(%1,7002,%2,%3,1);")
                   .arg(row++)
                   .arg(period)
                   .arg(day);
    for (const auto &[day, period] : {std::pair{1, 201}, {1, 202}, {2, 201}, {2, 202}, {3, 201}})
        sql += QStringLiteral("insert into course_timetable(id,schedule_type,class_id,weekly_id,"
                              "section_period_id,class_hours_id) values(%1,2,2002,%2,%3,5007);")
                   .arg(row++)
                   .arg(day)
                   .arg(period);
    exec(sql);
    TScheduleRequest r = twoClassFixedRequest();
    r.Classes = {2001};
    QStringList log;
    RunLogged(r, log);
    if (HasFatalFailure())
        return;
    ExpectLogAddsUp(con(), log, QStringLiteral("class_id=2001"));
    const QStringList line = log.filter(QStringLiteral("    ● 初一1班,教师1,语文 正课3节未排课（班级空位"));
    ASSERT_EQ(line.size(), 1) << log.join('\n').toStdString();
    // 1班's cells left free are those 教师1's rule closes
    EXPECT_TRUE(line[0].contains(QStringLiteral("已禁排:教师禁排"))) << line[0].toStdString();
}

namespace
{
class MissingLinesOnSampleSchool : public SampleSchoolTest
{
};
} // namespace

// egs with ten periods fixed by hand at open cells (bench_scheduling_job
// --fix 10 --fix-seed 15): a lesson of two blocks of three, whose teacher's
// free half-days hold too few blocks, gets its periods written apart.
TEST_F(MissingLinesOnSampleSchool, EgsWithTenFixedPeriodsCountsWhatItNames)
{
    openSample("egs");
    if (!opened())
        return;
    QString msg;
    ASSERT_TRUE(con().ExecScript(
        QStringLiteral("insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,"
                       "class_hours_id) values(990001,1,8,201,4,219),(990002,1,12,302,1,239),"
                       "(990003,1,2,201,7,157),(990004,1,11,302,1,166),(990005,1,4,302,7,215),"
                       "(990006,1,20,202,3,17),(990007,1,20,203,2,257),(990008,1,20,301,2,257),"
                       "(990009,1,13,301,3,244),(990010,1,11,207,1,108);"),
        &msg))
        << msg.toStdString();
    QStringList log;
    RunWholeSchoolLogged(con(), 0, log);
    if (HasFatalFailure())
        return;
    ExpectLogAddsUp(con(), log);
}

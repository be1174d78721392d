// The whole scheduling job on generated schools whose classes leave cells
// spare. Classes that fill only 60 % of their regular cells: every planned
// period is placed, and every class stands on every day of the week, no day
// holding more than its share (planned periods over days, rounded up) plus
// one. A class rule over some classes and a lesson rule: both reach the
// project and the week keeps them. Read back with plain SQL.
#include "GeneratedJobFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "support/written/WrittenExpect.h"

namespace
{

using UnderFullJob = GeneratedJobFixture;

} // namespace

// A class rule over some classes and a lesson rule that leaves a lesson
// short reach the project as rules: the job keeps both and places every
// period but the short lesson's.
TEST_F(UnderFullJob, ClassAndLessonRulesReachTheWrittenSchool)
{
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(1);
    params.ClassRuleClasses = 5;
    params.ClassRulePeriods = {7, 8};
    params.ShortLessonPeriods = 2;
    engine::TClassManager generated;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from course_disable d join course_disable_object o on "
                             "o.order_id=d.id where d.disable_type=1002 and o.class_id between 1001 and "
                             "1005"))
            .toInt(),
        5);
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_disable d join course_disable_object o on "
                                   "o.order_id=d.id where d.disable_type=1003 and o.class_hours_id=100002"))
                  .toInt(),
              1);

    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunJob(0, job);
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Planned, summary.PlannedPeriods);
    EXPECT_EQ(week.Placed, summary.PlannedPeriods - 2);
}

TEST_F(UnderFullJob, SpreadsEveryClassOverTheWholeWeek)
{
    schoolgen::TSchoolParams params = schoolgen::SmallSchool(1);
    params.UsedCellsPercent = 60;
    engine::TClassManager generated;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, generated);
    QString msg;
    ASSERT_TRUE(WriteSampleSchool(params, generated, msg)) << msg.toStdString();
    const int regular =
        value(QStringLiteral("select sum(weekly_class_hours) from course_class_hours")).toInt();
    const int regularCells = (params.Morning + params.Afternoon + params.Evening) * params.Days;
    // the plan fills 60 % of the cells, no more
    EXPECT_LE(regular, summary.Classes * regularCells * 60 / 100);
    EXPECT_GT(regular, summary.Classes * regularCells / 2);

    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    RunJob(0, job);
    if (HasFatalFailure())
        return;

    // every planned period stands, and no class holds two lessons at once
    EXPECT_EQ(value(QStringLiteral("select count(*) from course_timetable where schedule_type in (1,2) and "
                                   "class_hours_id>0"))
                  .toInt(),
              summary.PlannedPeriods);
    EXPECT_EQ(value(QStringLiteral("select count(*) from (select 1 from course_timetable where schedule_type "
                                   "in (1,2) and class_hours_id>0 group by class_id, weekly_id, "
                                   "section_period_id having count(distinct class_hours_id)>1)"))
                  .toInt(),
              0);

    // per class and day of the week: lessons standing, and the class's plan
    const QList<QVariantList> days = rows(QStringLiteral(
        "select c.id, w.id, (select count(*) from course_timetable t where t.class_id=c.id and "
        "t.weekly_id=w.id and t.schedule_type in (1,2) and t.class_hours_id>0), "
        "(select sum(h.weekly_class_hours+h.morning_weekly_class_hours+h.evening_weekly_class_hours) "
        "from course_class_hours h where h.class_id=c.id), "
        "(select count(*) from school_section_weekly x where x.active=1 and x.id<8) "
        "from school_class c cross join school_section_weekly w "
        "where c.active=1 and w.active=1 and w.id<8 order by c.id, w.id"));
    ASSERT_EQ(days.size(), summary.Classes * params.Days);
    QString crowded;
    for (const QVariantList &r : days) {
        const int standing = r.value(2).toInt(), planned = r.value(3).toInt(), week = r.value(4).toInt();
        const int share = (planned + week - 1) / week;
        if (standing == 0 || standing > share + 1)
            crowded += QStringLiteral("class %1 day %2: %3 of %4 planned\n")
                           .arg(r.value(0).toInt())
                           .arg(r.value(1).toInt())
                           .arg(standing)
                           .arg(planned);
    }
    EXPECT_EQ(crowded.toStdString(), "");
    // spreading the class keeps its doubles whole, and every other rule
    ExpectCleanWeek(con());
}

// A few single periods fixed by hand on a school of many merged classes can
// leave every repaired trial a merged period or two short. The trial
// nearest the end is then stirred before the other samples are built, so
// the week comes from a trial, not from generations of children that take
// ten times as long. Each run is read back from the rows.
#include "JobLogs.h"
#include "SampleSchoolRun.h"
#include "support/StoredRows.h"
#include "support/written/WrittenExpect.h"

#include <QRegularExpression>

namespace
{

// Class, section period, weekday and lesson of five periods fixed at cells
// the school's rules leave open; with them seeds 4, 5 and 7 left every trial
// short of merged periods.
struct TFixedRow {
    int ClassId, PeriodId, WeeklyId, LessonId;
};
constexpr TFixedRow kFixed[] = {
    {2, 202, 4, 1016}, {1, 204, 1, 752}, {31, 303, 5, 545}, {32, 201, 7, 297}, {4, 201, 7, 390},
};

class FixedTrials : public SampleSchoolTest
{
};

} // namespace

TEST_F(FixedTrials, TrialsShortOfMergedPeriodsAreStirredBeforeChildrenAreMade)
{
    for (unsigned seed : {4u, 5u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        openSample("pbs", QStringLiteral("pbs%1.qvx").arg(seed));
        if (!opened())
            return;
        QString msg;
        int id = StoredNumber(con(), QStringLiteral("select coalesce(max(id),0) from course_timetable"));
        for (const TFixedRow &f : kFixed)
            ASSERT_TRUE(con().Exec(QStringLiteral("insert into course_timetable(id,schedule_type,class_id,"
                                                  "section_period_id,weekly_id,class_hours_id) "
                                                  "values (%1,1,%2,%3,%4,%5)")
                                       .arg(++id)
                                       .arg(f.ClassId)
                                       .arg(f.PeriodId)
                                       .arg(f.WeeklyId)
                                       .arg(f.LessonId),
                                   &msg))
                << msg.toStdString();
        QStringList log;
        RunWholeSchoolLogged(con(), seed, log);
        ASSERT_FALSE(HasFatalFailure());

        // The week came from one of the repaired trials (a child says 0).
        const QRegularExpressionMatch from =
            QRegularExpression(QStringLiteral("\\[样本:(\\d+)\\] ● 排课成功")).match(log.join('\n'));
        ASSERT_TRUE(from.hasMatch()) << log.join('\n').toStdString();
        EXPECT_GE(from.captured(1).toInt(), 1);
        EXPECT_LE(from.captured(1).toInt(), engine::TScheduleWorker::kFinishTrials);

        // every rule, the fixed periods in place in the week included
        ExpectCleanWeek(con());
        for (const TFixedRow &f : kFixed)
            EXPECT_EQ(StoredNumber(
                          con(), QStringLiteral("select count(*) from course_timetable where schedule_type=2 "
                                                "and class_id=%1 and section_period_id=%2 and weekly_id=%3 "
                                                "and class_hours_id=%4")
                                     .arg(f.ClassId)
                                     .arg(f.PeriodId)
                                     .arg(f.WeeklyId)
                                     .arg(f.LessonId)),
                      1)
                << f.LessonId;
        EXPECT_EQ(
            StoredNumber(con(), QStringLiteral("select sum(weekly_class_hours+morning_weekly_class_hours+"
                                               "evening_weekly_class_hours) from course_class_hours")),
            StoredNumber(con(), QStringLiteral("select count(*) from course_timetable where schedule_type=2 "
                                               "and class_hours_id>0")));
    }
}

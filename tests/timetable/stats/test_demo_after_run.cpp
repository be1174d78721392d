// The statistics on the demo school after an automatic run: the counts
// built slot by slot, row by row and from the plan agree with each other.
#include "StatsFixture.h"

#include "core/db/TemplateProject.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "shell/StartupProject.h"
#include "support/WholeSchoolJob.h"
#include "support/written/WrittenExpect.h"
#include "timetable/stats/SchoolTables.h"
#include "timetable/stats/TeacherWorkQuery.h"

#include <QHash>
#include <QSet>

namespace
{

class DemoAfterRun : public StatsFixture
{
protected:
    // Each step needs the one before it: the project is created from the template, opened, filled,
    // scheduled, and only then is the axis read. A fatal failure here makes googletest skip the
    // test body, so the tests can rely on a filled timetable and a loaded axis.
    void SetUp() override
    {
        StatsFixture::SetUp();
        QString msg;
        const QString demo = DemoProjectPath();
        ASSERT_TRUE(CreateProjectFromTemplate(demo, msg)) << msg.toStdString();
        ASSERT_TRUE(dc->OpenProjectDatabase(demo, 1, msg)) << msg.toStdString();
        ASSERT_EQ(FillEmptyDemoProject(demo, msg), TDemoFill::Filled) << msg.toStdString();
        TSettings::Load();
        TAutoScheduler job;
        TStringLogMemo memo;
        job.SetLogMemo(&memo);
        RunWholeSchool(job, con(), 0);
        // A fatal assertion inside a helper such as RunWholeSchool returns only from that helper.
        // This check carries the failure over to SetUp and stops it.
        ASSERT_FALSE(HasFatalFailure());
        // At least one placed lesson is required, because the comparisons below would also hold on
        // an empty timetable.
        ASSERT_GT(
            count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2 and class_hours_id>0")),
            0);
        // The demo's week keeps every rule of the demo.
        ExpectCleanWeek(con());
        ASSERT_TRUE(LoadSlotAxis(*api, axis, msg)) << msg.toStdString();
    }
    TSlotAxis axis;
};

} // namespace

// The workload can hold several rows for one teacher, one for each course, while the teacher table
// is looked up by teacher alone. The rows are therefore summed by teacher first: rows of 4 and 2
// hours must meet a table count of 6.
TEST_F(DemoAfterRun, TeacherTableAndWorkloadCountTheSameLessons)
{
    TSchoolTableQuery q;
    q.Kind = TSchoolTableKind::Teacher;
    TQMemTable table, work;
    QString msg;
    ASSERT_TRUE(QuerySchoolTable(*api, axis, q, table, msg)) << msg.toStdString();
    // The one-day span affects only the substitution counts; the lesson hours compared here do not
    // depend on the dates.
    ASSERT_TRUE(QueryWorkload(*api, QDate::currentDate(), QDate::currentDate(), work, msg))
        << msg.toStdString();
    ASSERT_GT(work.RecordCount(), 0);
    QHash<int, double> byRows;
    for (int r = 0; r < work.RecordCount(); ++r)
        byRows[at(work, r, "teacher_id").toInt()] += at(work, r, "class_hours_total").toDouble();
    double total = 0;
    for (auto it = byRows.begin(); it != byRows.end(); ++it) {
        const int row = rowOf(table, "teacher_id", it.key());
        ASSERT_GE(row, 0) << it.key();
        EXPECT_DOUBLE_EQ(at(table, row, "weekly_class_hours_count").toDouble(), it.value()) << it.key();
        total += it.value();
    }
    // Equal zeros on both sides would pass the loop, so some hours must have been counted.
    EXPECT_GT(total, 0);
}

// Two checks together prove the split: no id stands in both lists, and the two row counts add up
// to the number of active teachers.
TEST_F(DemoAfterRun, TeachersWithAndWithoutLessonsSplitTheActiveTeachers)
{
    QStringList weekdays;
    for (const TSlotAxis::Weekday &w : axis.Weekdays)
        weekdays << QStringLiteral("weekly_id = %1").arg(w.Id);
    // The clause starts with "and" because it extends a condition, and the parentheses keep the
    // "or" parts together. Weekdays 1 and 2 give " and ( weekly_id = 1 or weekly_id = 2 ) ".
    const QString all = QStringLiteral(" and ( %1 ) ").arg(weekdays.join(QStringLiteral(" or ")));
    TQMemTable busy, free;
    QString msg;
    ASSERT_TRUE(QueryFreeTeachers(*api, all, true, busy, msg));
    ASSERT_TRUE(QueryFreeTeachers(*api, all, false, free, msg));
    const QStringList busyIds = column(busy, "teacher_id");
    const QSet<QString> a(busyIds.begin(), busyIds.end());
    const QStringList freeIds = column(free, "teacher_id");
    for (const QString &id : freeIds)
        EXPECT_FALSE(a.contains(id)) << id.toStdString();
    EXPECT_EQ(busy.RecordCount() + free.RecordCount(),
              count(QStringLiteral("course_teacher"), QStringLiteral("active=1")));
    EXPECT_GT(busy.RecordCount(), 0);
}

TEST_F(DemoAfterRun, ClassTableHoldsEveryScheduledLessonOfItsSlots)
{
    TSchoolTableQuery q;
    q.Kind = TSchoolTableKind::Class;
    TQMemTable table;
    QString msg;
    ASSERT_TRUE(QuerySchoolTable(*api, axis, q, table, msg)) << msg.toStdString();
    EXPECT_EQ(table.RecordCount(), count(QStringLiteral("school_class"), QStringLiteral("active=1")));
    // every lesson in a lesson period without a mark shows its course
    TSqlRows lessons;
    ASSERT_TRUE(con().QueryRows(
        QStringLiteral(
            "select t.class_id,t.section_period_id,t.weekly_id,h.course_all_name from course_timetable t"
            " join course_class_hours h on h.id=t.class_hours_id where t.schedule_type=2"),
        lessons, &msg));
    int checked = 0;
    for (const QVariantList &l : lessons.Rows) {
        // Slot fields are named by 1-based position on the axis and not by id, so 0 is free to
        // mean that the id was not found.
        int w = 0, p = 0;
        for (int i = 0; i < axis.Weekdays.size(); ++i)
            if (axis.Weekdays[i].Id == l.value(2).toInt())
                w = i + 1;
        for (int i = 0; i < axis.Periods.size(); ++i)
            if (axis.Periods[i].Id == l.value(1).toInt())
                p = i + 1;
        // A lesson in a period or on a weekday that is no column of the table has no cell to
        // compare.
        if (w == 0 || p == 0)
            continue;
        const QString text = at(table, rowOf(table, "class_id", l.value(0)), SlotFieldName(w, p)).toString();
        // The count does not look at the class, so a mark on this weekday and period skips the
        // slot for every class.
        if (count(QStringLiteral("course_disable_line"),
                  QStringLiteral("is_schedule>0 and section_period_id=%1 and weekly_id=%2")
                      .arg(l.value(1).toInt())
                      .arg(l.value(2).toInt())) > 0)
            continue; // a mark may stand there
        // Only the start is compared, since the cell may go on with further lines after the
        // course.
        EXPECT_TRUE(text.startsWith(l.value(3).toString())) << text.toStdString();
        ++checked;
    }
    // Lessons can be skipped above, so this makes sure that some cell was really compared.
    EXPECT_GT(checked, 0);
}

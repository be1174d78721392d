#include "SchoolFixture.h"

#include "core/remote/RemoteApi.h"
#include "engine/job/TimetableWriter.h"

using Writer = SchoolFixture;

namespace
{

const QList<int> kRegular{2, 3, 4};

} // namespace

TEST_F(Writer, ReplacesOnlyTheCellsOfItsClassesAndPeriodTypes)
{
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        "(900,2,2001,201,1,5001)," // regular, rewritten in place
        "(901,1,2001,202,1,5002)," // fixed by hand
        "(902,2,2001,101,1,5003)," // morning reading of the class
        "(903,2,2002,201,1,5007)," // another class
        "(904,2,2001,203,1,5009);" // regular, no longer covered
        ));
    TRemoteApi api;
    QString msg;
    EXPECT_FALSE(SaveTimetableRows(api, {}, 2, kRegular, &msg));

    ASSERT_TRUE(SaveTimetableRows(api, {{2001, 201, 1, 5004}, {2001, 202, 1, 0}, {2001, 201, 1, 5006}}, 2,
                                  kRegular, &msg))
        << msg.toStdString();
    EXPECT_EQ(value(QStringLiteral("select class_hours_id from course_timetable where id=900")).toInt(),
              5004);
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and class_id=2001 and section_period_id=202 and "
                                   "weekly_id=1 and class_hours_id=0")),
              1);
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id in (901,902,903)")), 3);
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id=904")), 0);
    EXPECT_EQ(count(QStringLiteral("course_timetable")), 5);

    // A pass of morning reading whose period setting reaches a regular
    // period row updates that cell's row rather than adding a second one,
    // and drops the class's uncovered morning-reading row.
    ASSERT_TRUE(SaveTimetableRows(api, {{2001, 201, 1, 5005}}, 2, {1}, &msg)) << msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("class_id=2001 and section_period_id=201 and weekly_id=1")),
              1);
    EXPECT_EQ(value(QStringLiteral("select class_hours_id from course_timetable where id=900")).toInt(),
              5005);
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id=902")), 0);
    EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("id in (901,903)")), 2);
}

// A school's timetable is written in batches of many rows: every new row gets
// its own system id, a changed lesson is updated in place, and a second pass
// adds no row.
TEST_F(Writer, LargeTimetablesAreWrittenWholeInBatches)
{
    // Periods and lessons no school holds, for the batches alone: the week
    // gate would turn them back.
    const TNoWeekGate byHand(con());
    std::vector<TTimetableRow> rows;
    for (int weekly = 1; weekly <= 3; ++weekly)
        for (int period = 1000; period < 1400; ++period)
            rows.push_back({2003, period, weekly, period});
    TRemoteApi api;
    QString msg;
    ASSERT_TRUE(SaveTimetableRows(api, rows, 2, {}, &msg)) << msg.toStdString();
    const QString mine = QStringLiteral("schedule_type=2 and class_id=2003");
    EXPECT_EQ(count(QStringLiteral("course_timetable"), mine), 1200);
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    mine + QStringLiteral(" and class_hours_id=section_period_id")),
              1200);
    EXPECT_EQ(value(QStringLiteral("select count(distinct id) from course_timetable where ") + mine).toInt(),
              1200);
    EXPECT_GT(value(QStringLiteral("select min(id) from course_timetable where ") + mine).toInt(), 999);
    const int lastId = value(QStringLiteral("select max(id) from course_timetable")).toInt();

    for (size_t i = 0; i < rows.size(); i += 2)
        rows[i].ClassHoursId = 7;
    ASSERT_TRUE(SaveTimetableRows(api, rows, 2, {}, &msg)) << msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("course_timetable"), mine), 1200);
    EXPECT_EQ(count(QStringLiteral("course_timetable"), mine + QStringLiteral(" and class_hours_id=7")), 600);
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    mine + QStringLiteral(" and class_hours_id=section_period_id")),
              600);
    EXPECT_EQ(value(QStringLiteral("select max(id) from course_timetable")).toInt(), lastId);

    // The same week again: nothing to change, and that is no failure.
    ASSERT_TRUE(SaveTimetableRows(api, rows, 2, {}, &msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty()) << msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("course_timetable"), mine + QStringLiteral(" and class_hours_id=7")), 600);
    EXPECT_EQ(count(QStringLiteral("course_timetable")), 1200);
}

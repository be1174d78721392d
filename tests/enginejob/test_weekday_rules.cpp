// Weekday exclusions with 班内范围 unticked hold over the whole school: a run
// keeps them between lessons of different classes, read back from the
// written rows.
#include "SchoolFixture.h"

#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "support/written/WrittenExpect.h"

namespace
{

struct TWeekdayCase {
    const char *Name;
    int Type;           // 2301 teachers, 2302 courses, 2303 places
    bool Group;         // group 1 against group 2
    const char *Column; // the objects' column
    int A, B;           // the two objects
};

void PrintTo(const TWeekdayCase &c, std::ostream *os)
{
    *os << c.Name;
}

// 2班 moved to 初二; 历史 and 地理 of 1班 (教师5) three periods each, of 2班
// (教师6) two each; 历史 in its own room, 地理 in another.
const char *const kHours =
    "insert into school_grade(id,name,dept_id,sequence) values(1002,'初二',1001,2);"
    "update school_class set grade_id=1002, complete_name='初二2班' where id=2002;"
    "update course_class_hours set weekly_class_hours=3 where id in (5005,5006);"
    "update course_class_hours set weekly_class_hours=2 where id in (5011,5012);"
    "insert into course_place(id,name,class_max_count) values(8001,'历史室',2),(8002,'地理室',2);"
    "update course_class_hours_line set place_id=8001 where order_id in (5005,5011);"
    "update course_class_hours_line set place_id=8002 where order_id in (5006,5012);";

// The rule over the whole school, Monday to Thursday.
QString SchoolWideRule(const TWeekdayCase &c)
{
    QString sql = QStringLiteral("insert into course_mutex(id,name,mutex_type,is_group,is_class,active) "
                                 "values(7600,'不同天',%1,%2,0,1);"
                                 "insert into course_mutex_object(order_id,group_index,%3) "
                                 "values(7600,%4,%5),(7600,%6,%7);")
                      .arg(c.Type)
                      .arg(c.Group ? 1 : 0)
                      .arg(QLatin1String(c.Column))
                      .arg(c.Group ? 1 : 0)
                      .arg(c.A)
                      .arg(c.Group ? 2 : 0)
                      .arg(c.B);
    for (int day = 1; day <= 4; ++day)
        sql +=
            QStringLiteral("insert into course_mutex_line(order_id,group_index,section_period_id,weekly_id,"
                           "is_mutex) values(7600,0,0,%1,1);")
                .arg(day);
    return sql;
}

const TWeekdayCase kCases[] = {
    {"TeachersOfTwoGrades", 2301, false, "teacher_id", 3005, 3006},
    {"TeacherGroups", 2301, true, "teacher_id", 3005, 3006},
    {"Courses", 2302, false, "course_id", 4005, 4006},
    {"Places", 2303, false, "place_id", 8001, 8002},
};

class SchoolWideWeekdayRule : public SchoolFixture, public ::testing::WithParamInterface<TWeekdayCase>
{
};

} // namespace

TEST_P(SchoolWideWeekdayRule, TheWrittenWeekKeepsIt)
{
    addSmallSchool();
    exec(QString::fromUtf8(kHours) + SchoolWideRule(GetParam()));
    TScheduleRequest request = twoClassRequest();
    request.Options.UsePrefixed = true;
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetRequest(request);
    job.SetLogMemo(&memo);
    job.Execute();
    ASSERT_TRUE(job.LastSaveMessage.isEmpty()) << job.LastSaveMessage.toStdString();
    const written::TWrittenReport week = ExpectCleanWeek(con());
    EXPECT_EQ(week.Placed, week.Planned);
}

INSTANTIATE_TEST_SUITE_P(Forms, SchoolWideWeekdayRule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TWeekdayCase> &info) { return info.param.Name; });

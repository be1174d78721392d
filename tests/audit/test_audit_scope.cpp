// The classes the rows a transaction wrote bear on (AddRowsToScope), for
// every table the audit reads, on the small week: 初一1班 (2001) has 语文 of
// 张, 体育 of 王 in the playground and 数学 of 李 merged with 初一2班 (2002),
// which has 语文 of 张 and 体育 of 李 in the playground.
#include "AuditFixture.h"

namespace
{

// One case names a single row, by table and id, and the scope AddRowsToScope must give for it. The
// test does not write that row itself: it has to stand in the small week or come from Before,
// unless the case is about a row that is missing.
struct TCase {
    const char *Name;
    const char *Before; // rows the case needs first
    const char *Table;
    // Zero only for the settings row, whose id the test looks up by its keyname.
    qint64 Id;
    std::vector<int> Classes; // empty: the whole week when Whole, else nothing
    bool Whole = false;
};

// Lets GoogleTest show a case by its name instead of the raw bytes of the struct.
void PrintTo(const TCase &c, std::ostream *os)
{
    *os << c.Name;
}

const char *const kOrders =
    "insert into course_timetable_adjust_order(id,from_time,to_time) values(9501,'2099-06-01','2099-06-07');"
    "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_class_hours_id,src_weekly_id,"
    "src_section_period_id,dest_class_id,dest_class_hours_id,dest_weekly_id,dest_section_period_id) "
    "values(9511,9501,2002,5002,4,203,2002,5004,1,302);"
    "insert into course_timetable_takeover_order(id,takeover_time) values(9601,'2099-06-01');"
    "insert into course_timetable_takeover_line(id,order_id,section_period_id,weekly_id,class_hours_id,"
    "src_teacher_id,dest_teacher_id) values(9611,9601,301,1,5003,3003,3001);";

// One 禁排 each for a course, a class, a teacher group, a place and a lesson; every object row fills
// one of the id columns and leaves the rest 0. The first update puts teacher 3003 into group 3101,
// since the group's rule 7006 can only reach class 2001 through a teacher who belongs to the
// group.
const char *const kRules =
    "update course_teacher set teacher_group_id=3101 where id=3003;"
    "insert into course_disable(id,name,disable_type) values(7004,'体育',1004),(7005,'班主任',1005),"
    "(7006,'体育组',1007),(7007,'操场',1008),(7008,'体育',1003);"
    "insert into "
    "course_disable_object(id,order_id,course_id,class_id,teacher_group_id,place_id,class_hours_id) "
    "values(7104,7004,4003,0,0,0,0),(7105,7005,0,2001,0,0,0),(7106,7006,0,0,3101,0,0),"
    "(7107,7007,0,0,0,8001,0),(7108,7008,0,0,0,0,5004);"
    "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) values"
    "(7206,7006,201,4,1);";

// The expected classes follow the links between rows. Row 16 stands in the week of 2002 but holds
// lesson 5001 of 2001, so it bears on both. Periods, weekdays, the week type and the school's 禁排
// concern every class and give the whole week. The missing id 999 must give an empty scope, not an
// error.
const TCase kCases[] = {
    {"a row of the week", "", "course_timetable", 4, {2002}},
    {"a row of the week holding another class's lesson",
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(16,2,2002,5,201,5001)",
     "course_timetable",
     16,
     {2001, 2002}},
    {"a lesson of the plan", "", "course_class_hours", 5003, {2001}},
    {"a line of the plan", "", "course_class_hours_line", 6004, {2002}},
    {"a merged class", "", "course_class_merge", 9001, {2001, 2002}},
    {"a member of a merged class", "", "course_class_merge_line", 9101, {2001, 2002}},
    {"a place", "", "course_place", 8001, {2001, 2002}},
    {"a teacher of two classes", "", "course_teacher", 3001, {2001, 2002}},
    {"a teacher of one class", "", "course_teacher", 3003, {2001}},
    {"a class", "", "school_class", 2002, {2002}},
    {"a period", "", "school_section_period", 201, {}, true},
    {"a weekday", "", "school_section_weekly", 3, {}, true},
    {"the week type",
     "update res_config set keyvalue='weekly' where keyname='asweektype'",
     "res_config",
     0,
     {},
     true},
    {"the school's 禁排", "", "course_disable", 1, {}, true},
    {"a class's 禁排", "", "course_disable", 7002, {2001}},
    {"a teacher's 禁排", "", "course_disable", 7003, {2001, 2002}},
    {"a course's 禁排", kRules, "course_disable", 7004, {2001, 2002}},
    {"a class teacher's 禁排", kRules, "course_disable", 7005, {2001}},
    {"a teacher group's 禁排", kRules, "course_disable", 7006, {2001}},
    {"a place's 禁排", kRules, "course_disable", 7007, {2001, 2002}},
    {"a lesson's 禁排", kRules, "course_disable", 7008, {2002}},
    {"an object of a 禁排", "", "course_disable_object", 7102, {2001}},
    {"a cell of a teacher's 禁排", "", "course_disable_line", 7203, {2001, 2002}},
    {"a cell of a teacher group's 禁排", kRules, "course_disable_line", 7206, {2001}},
    {"a cell of the school's 禁排", "", "course_disable_line", 7101, {}, true},
    {"a swap", kOrders, "course_timetable_adjust_order", 9501, {2002}},
    {"a line of a swap", kOrders, "course_timetable_adjust_line", 9511, {2002}},
    {"a substitution", kOrders, "course_timetable_takeover_order", 9601, {2001}},
    {"a line of a substitution", kOrders, "course_timetable_takeover_line", 9611, {2001}},
    {"a row no longer there", "", "course_timetable", 999, {}},
    {"a table the audit does not read", "", "course_course", 4001, {}},
};

class RowScope : public AuditFixture, public ::testing::WithParamInterface<TCase>
{
};

} // namespace

TEST_P(RowScope, TheRowsOfATableBearOnTheirClasses)
{
    const TCase &c = GetParam();
    exec(QString::fromUtf8(c.Before));
    qint64 id = c.Id;
    if (QLatin1String(c.Table) == QLatin1String("res_config"))
        id = value(QStringLiteral("select id from res_config where keyname='asweektype'")).toLongLong();
    // A lookup that finds no setting leaves 0, which would otherwise pass for a row that bears on
    // nothing.
    ASSERT_GT(id, 0);
    TChangedRows rows;
    rows[QLatin1String(c.Table)].insert(id);
    TWeekScope scope;
    QString msg;
    ASSERT_TRUE(AddRowsToScope(con(), rows, scope, msg)) << msg.toStdString();
    EXPECT_EQ(scope.Whole, c.Whole);
    // With Whole set the class list is left unchecked, because the flag alone already covers every
    // class.
    if (!c.Whole) {
        EXPECT_EQ(scope.Classes, QSet<int>(c.Classes.begin(), c.Classes.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(EachTable, RowScope, ::testing::ValuesIn(kCases));

// Every table the audit reads has its place here: a table left out would
// let its writes pass the gate unjudged.
TEST(WeekTables, EveryTableTheAuditReadsIsListed)
{
    // The check runs one way: a table in WeekTables() without a case fails, while a case on a
    // table outside that list is allowed.
    QSet<QString> tested;
    for (const TCase &c : kCases)
        tested.insert(QLatin1String(c.Table));
    for (const QString &table : WeekTables())
        EXPECT_TRUE(tested.contains(table)) << table.toStdString();
}

// Another key of the settings changes no finding.
TEST_F(AuditFixture, AnotherSettingBearsOnNothing)
{
    // The week type case above takes a row of this same table to the whole week, so the scope has
    // to depend on the row's keyname and not on the table alone.
    TChangedRows rows;
    rows[QStringLiteral("res_config")].insert(
        value(QStringLiteral("select id from res_config where keyname='asschoolname'")).toLongLong());
    TWeekScope scope;
    QString msg;
    ASSERT_TRUE(AddRowsToScope(con(), rows, scope, msg)) << msg.toStdString();
    EXPECT_TRUE(scope.IsEmpty());
}

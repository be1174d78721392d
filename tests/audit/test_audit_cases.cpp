// The audit of the stored week, one kind of finding at a time: each case
// writes what a road could write into the small week (after the rules or
// orders it needs) and the audit names what the write added, the same
// finding under the same key whether it looks at the week of the class the
// write bears on or at the whole week.
#include "AuditFixture.h"

#include "core/audit/WrittenCheck.h"

#include <QSet>

namespace
{

// A swap of 初一2班 over a week of days to come, from Monday 2099-06-01.
#define SWAP_ORDER(span)                                                                                     \
    "insert into course_timetable_adjust_order(id,from_time,to_time) values(9501," span ");"
#define SWAP_LINE(srcLesson, srcDay, srcPeriod, destLesson, destDay, destPeriod)                             \
    "insert into course_timetable_adjust_line(id,order_id,src_class_id,src_class_hours_id,src_weekly_id,"    \
    "src_section_period_id,dest_class_id,dest_class_hours_id,dest_weekly_id,dest_section_period_id) "        \
    "values(9511,9501,2002," #srcLesson "," #srcDay "," #srcPeriod ",2002," #destLesson "," #destDay         \
    "," #destPeriod ");"
// 体育 of 初一2班 (李) on Monday 2099-06-01 at 下午2, given by a substitute.
#define COVER(substitute)                                                                                    \
    "insert into course_timetable_takeover_order(id,takeover_time) values(9601,'2099-06-01');"               \
    "insert into course_timetable_takeover_line(id,order_id,section_period_id,weekly_id,class_hours_id,"     \
    "src_teacher_id,dest_teacher_id) values(9611,9601,302,1,5004,3002," #substitute ");"

struct TCase {
    const char *Name;
    const char *Before; // what the file holds before the write
    const char *Write;
    TWeekFindingKind Kind;
    int Class;        // the class the write bears on
    const char *Text; // what the first finding says
    int Count = 1;
};

void PrintTo(const TCase &c, std::ostream *os)
{
    *os << c.Name;
}

const TCase kCases[] = {
    {"a row moved into a teacher's clash", "",
     "update course_timetable set weekly_id=2, section_period_id=201 where id=4", TWeekFindingKind::Clash,
     2002, "初一1班 语文（张）星期二 上午第1节：教师张同时在初一2班上课"},
    {"a row moved onto a teacher's forbidden cell", "",
     "update course_timetable set weekly_id=5, section_period_id=301 where id=4", TWeekFindingKind::Closed,
     2002, "初一2班 语文（张）星期五 下午第1节：这一节是教师禁排（张）"},
    {"a row moved onto the school's forbidden cell", "",
     "update course_timetable set weekly_id=5, section_period_id=303 where id=5", TWeekFindingKind::Closed,
     2002, "初一2班 语文（张）星期五 下午第3节：这一节是全校禁排"},
    {"a row moved onto the class's forbidden cell", "",
     "update course_timetable set weekly_id=5, section_period_id=302 where id=3", TWeekFindingKind::Closed,
     2001, "初一1班 语文（张）星期五 下午第2节：这一节是班级禁排（1班）"},
    {"a row moved onto a course's forbidden cell",
     "insert into course_disable(id,name,disable_type) values(7004,'体育',1004);"
     "insert into course_disable_object(id,order_id,course_id) values(7104,7004,4003);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7206,7004,201,4,1)",
     "update course_timetable set weekly_id=4, section_period_id=201 where id=7", TWeekFindingKind::Closed,
     2002, "初一2班 体育（李）星期四 上午第1节：这一节是课程禁排（体育）"},
    {"a row moved onto a teacher group's forbidden cell",
     "update course_teacher set teacher_group_id=3101 where id=3002;"
     "insert into course_disable(id,name,disable_type) values(7004,'体育组',1007);"
     "insert into course_disable_object(id,order_id,teacher_group_id) values(7104,7004,3101);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7206,7004,201,4,1)",
     "update course_timetable set weekly_id=4, section_period_id=201 where id=7", TWeekFindingKind::Closed,
     2002, "初一2班 体育（李）星期四 上午第1节：这一节是教研组禁排（体育组）"},
    {"a period cut under a lesson", "", "update school_section_period set active=0 where id=203",
     TWeekFindingKind::Closed, 2002, "初一2班 语文（张）星期四 上午第3节：作息中已没有上午第3节这一节"},
    {"a day switched off under a lesson", "", "update school_section_weekly set active=0 where id=4",
     TWeekFindingKind::Closed, 2002, "初一2班 语文（张）星期四 上午第3节：作息中已没有星期四这一天"},
    {"a lesson placed again while its period is cut",
     "update school_section_period set active=0 where id=203",
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(16,2,2002,4,201,5002)",
     TWeekFindingKind::Extra, 2002, "初一2班 语文（张）：正课每周2节，课表中排了3节"},
    {"a period beyond the plan", "",
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(16,2,2001,4,201,5003)",
     TWeekFindingKind::Extra, 2001, "初一1班 体育（王）：正课每周1节，课表中排了2节"},
    {"a place over its capacity", "", "update course_timetable set section_period_id=301 where id=7",
     TWeekFindingKind::Place, 2002,
     "操场 星期一 下午第1节：场地只能容纳1个班，排了初一1班 体育（王）、初一2班 体育（李）"},
    {"a merged member moved away", "", "update course_timetable set section_period_id=203 where id=11",
     TWeekFindingKind::Merged, 2002, "初一1班 数学（李）星期三 上午第2节：合班上课的初一2班不在这一节", 2},
    {"a lesson fixed by hand moved", "",
     "update course_timetable set weekly_id=4, section_period_id=301 where id=6", TWeekFindingKind::Fixed,
     2001, "初一1班 体育（王）星期一 下午第1节：手动固定在这一节，课表中这一节现在空着"},
    {"a swap made stale by a move",
     SWAP_ORDER("'2099-06-01','2099-06-07'") SWAP_LINE(5002, 4, 203, 5004, 1, 302),
     "update course_timetable set section_period_id=201 where id=4", TWeekFindingKind::OrderStale, 2002,
     "临时调课 2099-06-01~2099-06-07 初一2班 语文 星期四 上午第3节 ⇄ 体育 星期一 下午第2节：初一2班 星期四 "
     "上午第3节现在空着"},
    {"a substitution made stale by a move", COVER(3003),
     "update course_timetable set section_period_id=303 where id=7", TWeekFindingKind::OrderStale, 2002,
     "临时代课 2099-06-01 初一2班 体育（李）星期一 下午第2节：初一2班 星期一 下午第2节现在空着"},
    {"a substitute booked twice by a move", COVER(3001),
     "update course_timetable set section_period_id=302 where id=2", TWeekFindingKind::OrderTeacher, 2001,
     "2099-06-01 星期一 下午第2节：教师张同时在初一1班 语文（张）和初一2班 体育（李）上课（临时代课 "
     "2099-06-01 初一2班 体育（李）星期一 下午第2节）"},
    {"a swap into a teacher's other class", "",
     SWAP_ORDER("'2099-06-01','2099-06-07'") SWAP_LINE(5002, 3, 201, 0, 2, 201),
     TWeekFindingKind::OrderTeacher, 2002,
     "2099-06-02 星期二 上午第1节：教师张同时在初一1班 语文（张）和初一2班 语文（张）上课（临时调课 "
     "2099-06-01~2099-06-07 初一2班 语文 星期三 上午第1节 ⇄ 空堂 星期二 上午第1节）"},
    {"a plan change onto a teacher a swap books",
     SWAP_ORDER("'2099-06-01','2099-06-07'") SWAP_LINE(5002, 3, 201, 0, 1, 301),
     "update course_class_hours_line set teacher_id=3003 where id=6002", TWeekFindingKind::OrderTeacher, 2002,
     "2099-06-01 星期一 下午第1节：教师王同时在初一1班 体育（王）和初一2班 语文（张）上课（临时调课 "
     "2099-06-01~2099-06-07 初一2班 语文 星期三 上午第1节 ⇄ 空堂 星期一 下午第1节）"},
    {"a swap whose span holds one of its weekdays", "",
     SWAP_ORDER("'2099-06-04','2099-06-04'") SWAP_LINE(5002, 4, 203, 5004, 1, 302),
     TWeekFindingKind::OrderSpan, 2002,
     "临时调课 2099-06-04~2099-06-04 初一2班 语文 星期四 上午第3节 ⇄ 体育 星期一 "
     "下午第2节：调课日期中没有星期一，这一周的课会少一节、多一节"}};

class AuditCase : public AuditFixture, public ::testing::WithParamInterface<TCase>
{
};

} // namespace

TEST_F(AuditFixture, TheWeekAsWrittenHasNoFinding)
{
    EXPECT_EQ(Listed(audit(WholeWeek())), "");
    EXPECT_EQ(Listed(audit(ClassScope(2001))), "");
}

TEST_P(AuditCase, TheClassAndTheWholeWeekNameWhatTheWriteAddsUnderOneKey)
{
    const TCase &c = GetParam();
    exec(QString::fromUtf8(c.Before));
    const TWeekFindings before = audit(WholeWeek());
    const TWeekFindings beforeClass = audit(ClassScope(c.Class));
    exec(QString::fromUtf8(c.Write));
    const TWeekFindings after = audit(WholeWeek());
    QSet<QString> known;
    for (const TWeekFinding &f : before)
        known.insert(f.Key);
    TWeekFindings added;
    for (const TWeekFinding &f : after)
        if (!known.contains(f.Key))
            added.push_back(f);
    ASSERT_EQ(int(added.size()), c.Count) << Listed(after);
    EXPECT_EQ(added[0].Text, QString::fromUtf8(c.Text));
    const TWeekFindings inClass = audit(ClassScope(c.Class));
    for (const TWeekFinding &f : added) {
        EXPECT_EQ(f.Kind, c.Kind) << f;
        EXPECT_NE(std::find(inClass.begin(), inClass.end(), f), inClass.end())
            << f << "\nnot among the class's findings:\n"
            << Listed(inClass);
    }
    // What the class's audit names, the whole week's names alike.
    for (const TWeekFinding &f : inClass)
        EXPECT_NE(std::find(after.begin(), after.end(), f), after.end()) << f;
    for (const TWeekFinding &f : beforeClass)
        EXPECT_NE(std::find(before.begin(), before.end(), f), before.end()) << f;
}

INSTANTIATE_TEST_SUITE_P(OneKindEach, AuditCase, ::testing::ValuesIn(kCases));

// The texts a school administrator reads.
TEST_F(AuditFixture, AFindingNamesClassCourseTeacherDayAndPeriod)
{
    exec(QStringLiteral("update course_timetable set weekly_id=2, section_period_id=201 where id=4"));
    const TWeekFindings found = audit(ClassScope(2002));
    ASSERT_EQ(found.size(), 1u) << Listed(found);
    EXPECT_EQ(found[0].Text, QStringLiteral("初一1班 语文（张）星期二 上午第1节：教师张同时在初一2班上课"));
    EXPECT_EQ(found[0].Row, 4);

    exec(QStringLiteral("update school_section_period set active=0 where id=201"));
    TWeekFindings cut = audit(ClassScope(2001));
    cut.removeIf([](const TWeekFinding &f) { return f.Kind != TWeekFindingKind::Closed; });
    ASSERT_EQ(cut.size(), 2u) << Listed(cut);
    EXPECT_EQ(cut[0].Text, QStringLiteral("初一1班 语文（张）星期一 上午第1节：作息中已没有上午第1节这一节"));
}

// A lesson a period further beyond its plan is a new finding, so a school
// that let one extra period stand is asked about the next.
TEST_F(AuditFixture, EachPeriodMoreBeyondThePlanIsANewKey)
{
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
        "values(16,2,2001,4,201,5003)"));
    const TWeekFindings one = audit(ClassScope(2001));
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
        "values(17,2,2001,4,202,5003)"));
    const TWeekFindings two = audit(ClassScope(2001));
    ASSERT_EQ(one.size(), 1u) << Listed(one);
    ASSERT_EQ(two.size(), 1u) << Listed(two);
    EXPECT_NE(one[0].Key, two[0].Key);
    EXPECT_EQ(two[0].Row, 17);
    EXPECT_EQ(two[0].Text, QStringLiteral("初一1班 体育（王）：正课每周1节，课表中排了3节"));
}

// Orders of days gone by are no part of the audit.
TEST_F(AuditFixture, OrdersOfDaysGoneByAreLeftAlone)
{
    exec(QStringLiteral(SWAP_ORDER("'2001-06-04','2001-06-04'") SWAP_LINE(5002, 3, 201, 0, 2, 201)));
    EXPECT_EQ(Listed(audit(WholeWeek())), "");
}

// A lesson fixed by hand before the week holds it is not off its cell: the
// cell is only not scheduled yet. Once the week holds the lesson elsewhere
// in every period its plan gives it, or another lesson in its cell, it is.
// The checker of a run's week keeps to the fixed cell whatever the rest.
TEST_F(AuditFixture, AFixedCellNotYetScheduledIsNoFindingUntilTheLessonStandsElsewhere)
{
    auto fixedFindings = [this] {
        TWeekFindings out = audit(WholeWeek());
        out.removeIf([](const TWeekFinding &f) { return f.Kind != TWeekFindingKind::Fixed; });
        return out;
    };
    exec(QStringLiteral("delete from course_timetable where id=6"));
    EXPECT_EQ(Listed(fixedFindings()), "");
    written::TRunRules run;
    run.LessonForbidden = run.Mutex = run.Limits = false;
    const written::TWrittenReport strict = written::CheckWrittenWeek(con(), run);
    EXPECT_EQ(std::count_if(strict.Violations.begin(), strict.Violations.end(),
                            [](const written::TViolation &v) { return v.Rule == written::TRule::Fixed; }),
              1);

    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
        "values(16,2,2001,4,301,5003)"));
    TWeekFindings elsewhere = fixedFindings();
    ASSERT_EQ(elsewhere.size(), 1u) << Listed(elsewhere);
    EXPECT_EQ(elsewhere[0].Text,
              QStringLiteral("初一1班 体育（王）星期一 下午第1节：手动固定在这一节，课表中这一节现在空着"));

    exec(QStringLiteral("update course_timetable set weekly_id=1, section_period_id=301, class_hours_id=5001 "
                        "where id=16"));
    const TWeekFindings taken = fixedFindings();
    ASSERT_EQ(taken.size(), 1u) << Listed(taken);
    EXPECT_EQ(taken[0].Text,
              QStringLiteral("初一1班 体育（王）星期一 下午第1节：手动固定在这一节，课表中现在排的是"
                             "初一1班 语文（张）"));
}

// A lesson with no course name reads without a blank where the course stood.
TEST_F(AuditFixture, ALessonWithoutACourseNameReadsWithoutADoubleBlank)
{
    exec(QStringLiteral("update course_class_hours set course_all_name='' where id=5001;"
                        "update course_timetable set weekly_id=2, section_period_id=201 where id=4"));
    const TWeekFindings found = audit(ClassScope(2002));
    ASSERT_EQ(found.size(), 1u) << Listed(found);
    EXPECT_FALSE(found[0].Text.contains(QStringLiteral("  "))) << found[0];
    EXPECT_TRUE(found[0].Text.startsWith(QStringLiteral("初一1班（张）星期二"))) << found[0];
}

// A merged class whose member is cleared is not apart: that member is only
// not scheduled yet. Put back at another period, it stands apart.
TEST_F(AuditFixture, AMergedMemberNotYetScheduledIsNotApart)
{
    auto merged = [this] {
        TWeekFindings out = audit(WholeWeek());
        out.removeIf([](const TWeekFinding &f) { return f.Kind != TWeekFindingKind::Merged; });
        return out;
    };
    exec(QStringLiteral("delete from course_timetable where id in (8,10)"));
    EXPECT_EQ(Listed(merged()), "");
    exec(QStringLiteral(
        "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
        "values(16,2,2001,2,202,5005),(17,2,2001,4,202,5005)"));
    const TWeekFindings apart = merged();
    ASSERT_EQ(apart.size(), 2u) << Listed(apart);
    EXPECT_EQ(apart[0].Text,
              QStringLiteral("初一2班 数学（李）星期三 上午第2节：合班上课的初一1班不在这一节"));
    EXPECT_EQ(apart[1].Text,
              QStringLiteral("初一1班 数学（李）星期四 上午第2节：合班上课的初一2班不在这一节"));
}

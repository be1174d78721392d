// The checker of written timetables on a small hand-made week: the week as
// written keeps every rule; each case breaks one rule by changing a few rows
// and the checker names that rule, and only that one.
#include "core/audit/WrittenCheck.h"
#include "support/ProjectFixture.h"
#include "support/written/SmallWeek.h"

#include <gtest/gtest.h>

#include <ostream>

using written::TRule;

namespace
{

// Holds one change to the small week and what the checker must then report. BrokenWeek runs Sql on
// a freshly loaded week, lets the checker read the tables back, and compares its counts with those
// Only() builds from Rule, Count and Clumps. The other tests skip this table: they run their own
// SQL, and some pass a TRunRules to switch a rule on or off.
struct TCase {
    const char *Name;
    // May hold several statements parted by semicolons; they run in order on top of the small
    // week, so new rows need ids that week does not use.
    const char *Sql; // what breaks the week
    TRule Rule;
    // 0 marks a change that must break nothing; Rule then only tells which rule the case is about,
    // since Only() adds no violation for it.
    int Count;
    // The default lets a row stop after Count. A row ending in "TRule::Block, 1, 1" expects one
    // broken block and one clump, because pulling the block apart leaves two separate units on one
    // day.
    int Clumps = 0; // a lesson's second unit on a day the change makes besides
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of TCase.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TCase &c, std::ostream *os)
{
    *os << c.Name;
}

// The checker's counts with every kind 0 but one, and the clumps.
QString Only(TRule rule, int count, int clumps = 0)
{
    // An empty report stands for a week that breaks nothing; the counts wanted are added to it, so
    // both sides of a comparison are written by the same Counts() and a change of its format
    // breaks no test.
    written::TWrittenReport r;
    // A count of 0 adds no entry, so Only(rule, 0) gives the same string for every rule.
    if (count > 0)
        r.Violations.push_back({rule, count, QString()});
    // Clumps are a second entry beside the rule's own. Cases about TRule::Clump itself put their
    // number in Count and leave Clumps at 0, or the kind would be entered twice.
    if (clumps > 0)
        r.Violations.push_back({TRule::Clump, clumps, QString()});
    return r.Counts();
}

// Each row starts from the unchanged week, so the rows do not build on each other and their order
// is free. Rows with Count 0 are the near misses that show where a rule ends. For the clumps of
// six periods in five days, one doubled day cannot be avoided: three doubled days count 3 - 1 = 2,
// while a period on every day with one day doubled counts 0.
const TCase kCases[] = {
    {"a teacher in two classes at once",
     "update course_timetable set weekly_id=2, section_period_id=201 where id=4", TRule::Clash, 1},
    {"the school's forbidden cell",
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7104,1,301,1,1)",
     TRule::Forbidden, 1},
    {"the class's forbidden cell",
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7204,7002,201,2,1)",
     TRule::Forbidden, 1},
    {"the teacher's forbidden cell",
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7205,7003,202,1,1)",
     TRule::Forbidden, 1},
    {"the course's forbidden cell",
     "insert into course_disable(id,name,disable_type) values(7004,'体育',1004);"
     "insert into course_disable_object(id,order_id,course_id) values(7104,7004,4003);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7206,7004,302,1,1)",
     TRule::Forbidden, 1},
    {"the class teacher's forbidden cell",
     "insert into course_disable(id,name,disable_type) values(7005,'班主任',1005);"
     "insert into course_disable_object(id,order_id,class_id) values(7105,7005,2001);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7207,7005,202,3,1)",
     TRule::Forbidden, 1},
    {"the lesson's own forbidden cell",
     "insert into course_disable(id,name,disable_type) values(7004,'体育',1003);"
     "insert into course_disable_object(id,order_id,class_hours_id) values(7104,7004,5004);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7206,7004,302,1,1)",
     TRule::Forbidden, 1},
    {"the teacher group's forbidden cell",
     "update course_teacher set teacher_group_id=3101 where id=3003;"
     "insert into course_disable(id,name,disable_type) values(7004,'体育组',1007);"
     "insert into course_disable_object(id,order_id,teacher_group_id) values(7104,7004,3101);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7206,7004,301,1,1)",
     TRule::Forbidden, 1},
    {"the place's forbidden cell",
     "insert into course_disable(id,name,disable_type) values(7004,'操场',1008);"
     "insert into course_disable_object(id,order_id,place_id) values(7104,7004,8001);"
     "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
     "values(7206,7004,301,1,1),(7207,7004,302,1,1)",
     TRule::Forbidden, 2},
    {"a lesson fixed by hand moved", "update course_timetable set section_period_id=303 where id=12",
     TRule::Fixed, 1},
    {"a block with a period between", "update course_timetable set section_period_id=204 where id=2",
     TRule::Block, 1, 1},
    {"a block across the lunch break",
     "update course_timetable set weekly_id=4, section_period_id=204 where id=1;"
     "update course_timetable set weekly_id=4, section_period_id=301 where id=2",
     TRule::Block, 1, 1},
    {"three periods of a lesson on one day",
     "update course_timetable set weekly_id=1, section_period_id=203 where id=3", TRule::DailyCap, 1, 1},
    {"merged members apart", "update course_timetable set section_period_id=203 where id=11", TRule::Merged,
     2},
    {"two classes in a place for one", "update course_timetable set section_period_id=301 where id=7",
     TRule::Place, 1},
    // The place holds 体育 of class 1 in odd weeks and of class 2 in even ones.
    {"two classes in a place for one in odd and in even weeks",
     "update course_class_hours_line set week_num=1 where id=6003;"
     "update course_class_hours_line set week_num=2 where id=6004;"
     "update course_timetable set section_period_id=301 where id=7",
     TRule::Place, 0},

    {"two lessons of a weekday exclusion on its day",
     "update course_timetable set weekly_id=1, section_period_id=203 where id in (8,9)", TRule::Mutex, 2},
    // Over the whole school: 王 (体育, 1班) and 李 (体育, 2班) both on Monday.
    {"two teachers of a school-wide weekday exclusion on its day",
     "insert into course_mutex(id,name,mutex_type,is_class) values(7502,'王,李',2301,0);"
     "insert into course_mutex_object(id,order_id,teacher_id) values(7513,7502,3003),(7514,7502,3002);"
     "insert into course_mutex_line(id,order_id,weekly_id,is_mutex) values(7522,7502,1,1),(7523,7502,4,1)",
     TRule::Mutex, 1},
    {"the two groups of a school-wide weekday exclusion on its day",
     "insert into course_mutex(id,name,mutex_type,is_group,is_class) values(7502,'王|李',2301,1,0);"
     "insert into course_mutex_object(id,order_id,group_index,teacher_id) values(7513,7502,1,3003),"
     "(7514,7502,2,3002);"
     "insert into course_mutex_line(id,order_id,weekly_id,is_mutex) values(7522,7502,1,1)",
     TRule::Mutex, 1},
    {"the same teachers kept apart inside each class only",
     "insert into course_mutex(id,name,mutex_type,is_class) values(7502,'王,李',2301,1);"
     "insert into course_mutex_object(id,order_id,teacher_id) values(7513,7502,3003),(7514,7502,3002);"
     "insert into course_mutex_line(id,order_id,weekly_id,is_mutex) values(7522,7502,1,1)",
     TRule::Mutex, 0},
    {"a teacher over her limit on a day",
     "update course_timetable set weekly_id=5, section_period_id=201 where id=4;"
     "update course_timetable set weekly_id=5, section_period_id=202 where id=3",
     TRule::Limit, 1},
    {"a period more than planned",
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(16,2,2001,4,201,5003)",
     TRule::Extra, 1},
    {"two periods of a lesson fixed by hand left out beside empty cells",
     "update course_class_hours set weekly_class_hours=3 where id=5003", TRule::FixedShort, 2},
    {"a second single period of a lesson on a day while it has days of its own",
     "update course_timetable set weekly_id=3, section_period_id=203 where id=4", TRule::Clump, 1},
    {"a merged group's two periods on one day",
     "update course_timetable set weekly_id=2, section_period_id=203 where id in (10,11)", TRule::Clump, 1},
    // 语文 of class 2 with six periods for five days: two on each of three
    // days leaves two days without it, two a day on one day none
    {"a lesson of more periods than days on three days of five",
     "update course_class_hours set weekly_class_hours=6 where id=5002;"
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(16,2,2002,2,203,5002),(17,2,2002,2,204,5002),(18,2,2002,3,203,5002),(19,2,2002,4,204,5002)",
     TRule::Clump, 2},
    {"a lesson of more periods than days on every day",
     "update course_class_hours set weekly_class_hours=6 where id=5002;"
     "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
     "values(16,2,2002,1,203,5002),(17,2,2002,2,203,5002),(18,2,2002,5,201,5002),(19,2,2002,4,204,5002)",
     TRule::Clump, 0},
};

// Loads the small week before every test, so a test only writes its own change to it.
class WrittenCheck : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the week's rows are written with exec() into the project it sets
        // up.
        ProjectFixture::SetUp();
        exec(QString::fromUtf8(kSmallWeek));
    }
};

// Adds a TCase parameter to the fixture; the week is loaded anew for each case, before the case's
// SQL runs.
class BrokenWeek : public WrittenCheck, public ::testing::WithParamInterface<TCase>
{
};

} // namespace

// The baseline for all the other tests: if the unchanged week already broke a rule, the counts
// expected after a change would mean nothing.
TEST_F(WrittenCheck, TheWeekAsWrittenKeepsEveryRuleAndPlacesEveryPeriod)
{
    const written::TWrittenReport r = written::CheckWrittenWeek(con());
    EXPECT_TRUE(r.Clean()) << r.Text().toStdString();
    // Planned and placed are checked apart from the rules, since a checker that read no rows at
    // all would also find nothing broken.
    EXPECT_EQ(r.Planned, 11);
    EXPECT_EQ(r.Placed, 11);
    // Compares the whole list of counts, so that no kind may be other than 0; the rule passed is
    // arbitrary because its count is 0.
    EXPECT_EQ(r.Counts().toStdString(), Only(TRule::Clash, 0).toStdString());
}

// Comparing the full counts, not just the broken rule's, also catches a change that sets off a
// second rule by accident.
TEST_P(BrokenWeek, TheCheckerNamesTheRuleBroken)
{
    exec(QString::fromUtf8(GetParam().Sql));
    const written::TWrittenReport r = written::CheckWrittenWeek(con());
    // Looked at before the counts: a check that stopped with an error and no violations could
    // otherwise pass for a case that expects 0.
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Counts().toStdString(),
              Only(GetParam().Rule, GetParam().Count, GetParam().Clumps).toStdString())
        << r.Text().toStdString();
    // Each violation names where it stands.
    for (const written::TViolation &v : r.Violations)
        EXPECT_FALSE(v.Text.isEmpty());
}

// Makes one test of each row, so a new case needs only a new row in the table.
INSTANTIATE_TEST_SUITE_P(OneRuleEach, BrokenWeek, ::testing::ValuesIn(kCases));

// Makes the same change as the lunch break case in the table, which under the default rules gives
// one broken block and one clump. With the flag set, the two halves count as one block again.
TEST_F(WrittenCheck, ABlockMayCrossTheLunchBreakWhenTheRunAllowsIt)
{
    exec(QStringLiteral("update course_timetable set weekly_id=4, section_period_id=204 where id=1;"
                        "update course_timetable set weekly_id=4, section_period_id=301 where id=2"));
    written::TRunRules rules;
    rules.BlocksAcrossBreaks = true;
    EXPECT_TRUE(written::CheckWrittenWeek(con(), rules).Clean());
}

// Two singles of 语文 of class 2 on 星期三 are no clump where the school lets
// a course stand twice a day, nor where its other days are closed to it.
TEST_F(WrittenCheck, TwoUnitsOnADayAreNoClumpWhereTheyAreAllowedOrForced)
{
    // Row 4 joins the lesson's other period on weekday 3. The table has this same change with one
    // clump under the default rules, so what follows shows each exception taking that clump away.
    exec(QStringLiteral("update course_timetable set weekly_id=3, section_period_id=203 where id=4"));
    written::TRunRules duplicates;
    duplicates.DailyDuplicate = true;
    const written::TWrittenReport allowed = written::CheckWrittenWeek(con(), duplicates);
    EXPECT_TRUE(allowed.Clean()) << allowed.Text().toStdString();
    // Asked for by itself, so the test does not lean on Clean() taking clumps into account.
    EXPECT_EQ(allowed.Count(TRule::Clump), 0) << allowed.Text().toStdString();
    // Closes every lesson period of weekdays 1, 2, 4 and 5 to lesson 5002, which leaves it weekday
    // 3 alone. Both its periods already stand there, so the closed cells add no forbidden
    // violation of their own.
    exec(
        QStringLiteral("insert into course_disable(id,name,disable_type) values(7006,'语文',1003);"
                       "insert into course_disable_object(id,order_id,class_hours_id) values(7106,7006,5002);"
                       "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) "
                       "select 7006, p.id, w.id, 1 from school_section_period p, school_section_weekly w "
                       "where p.active=1 and p.is_course=1 and p.section_index>0 and w.id in (1,2,4,5)"));
    // Run with the default rules again, so DailyDuplicate cannot be what clears the clump here;
    // only the closed days can.
    const written::TWrittenReport forced = written::CheckWrittenWeek(con());
    EXPECT_TRUE(forced.Clean()) << forced.Text().toStdString();
    EXPECT_EQ(forced.Count(TRule::Clump), 0) << forced.Text().toStdString();
}

// Breaks two rules at once, a teacher's forbidden cell and a lesson fixed by hand. The table shows
// each of these changes counted once under the default rules, so a clean result comes from the two
// flags.
TEST_F(WrittenCheck, ARuleTheRunDidNotLoadIsNotHeldAgainstItsWeek)
{
    exec(
        QStringLiteral("insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                       "values(7205,7003,202,1,1);"
                       "update course_timetable set section_period_id=303 where id=12"));
    written::TRunRules rules;
    // Both flags have to be off: with either left on, its half of the change would still be
    // reported.
    rules.LessonForbidden = rules.Fixed = false;
    EXPECT_TRUE(written::CheckWrittenWeek(con(), rules).Clean());
}

TEST_F(WrittenCheck, AViolationNamesClassCourseTeacherDayAndPeriod)
{
    exec(
        QStringLiteral("insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
                       "values(7204,7002,201,2,1)"));
    const written::TWrittenReport r = written::CheckWrittenWeek(con());
    // An assertion that ends the test, because the next line reads the first violation and would
    // run past the end of an empty list.
    ASSERT_EQ(r.Violations.size(), 1u) << r.Text().toStdString();
    // Only the start of the text is fixed: class, course, teacher, weekday, period, in that order.
    // What follows it may be reworded freely.
    EXPECT_TRUE(r.Violations[0].Text.startsWith(QStringLiteral("初一1班 语文 张 星期二 上午第1节")))
        << r.Violations[0].Text.toStdString();
}

// A period left out counts against a lesson fixed by hand only where its
// class had a cell the lesson could take: each case leaves 体育 of class 1
// (fixed on 星期一 下午1) a period short of two without one.
const char *const kNoRoom[] = {
    // the lesson has no row fixed by hand
    "delete from course_timetable where id=12",
    // a rule of the lesson closes every other cell
    "insert into course_disable(id,name,disable_type) values(7006,'体育',1003);"
    "insert into course_disable_object(id,order_id,class_hours_id) values(7106,7006,5003);"
    "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) "
    "select 7006, p.id, w.id, 1 from school_section_period p, school_section_weekly w "
    "where p.active=1 and p.is_course=1 and p.section_index>0 and w.id between 1 and 5 "
    "and not (p.id=301 and w.id=1)",
    // its teacher 王 teaches class 2 in every other cell
    "update course_class_hours_line set teacher_id=3003 where order_id=5002;"
    "update course_class_hours set weekly_class_hours=34 where id=5002;"
    "delete from course_timetable where class_id=2002;"
    "insert into course_timetable(schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
    "select 2, 2002, w.id, p.id, 5002 from school_section_period p, school_section_weekly w "
    "where p.active=1 and p.is_course=1 and p.section_index>0 and w.id between 1 and 5 "
    "and not (p.id=301 and w.id=1)",
};

// Takes the bare SQL as its parameter, since all its cases expect the same result: no FixedShort.
class NoRoomWeek : public WrittenCheck, public ::testing::WithParamInterface<const char *>
{
};

// The counterpart of the table's FixedShort case, where a plan of 3 with one period placed beside
// empty cells counts 3 - 1 = 2.
TEST_P(NoRoomWeek, APeriodLeftOutWithoutRoomIsNoFixedLessonShort)
{
    // The plan goes up to 2 first, so the lesson is short in each case: by one where its fixed row
    // stays, by two where the case deletes it.
    exec(QStringLiteral("update course_class_hours set weekly_class_hours=2 where id=5003;") +
         QString::fromUtf8(GetParam()));
    const written::TWrittenReport r = written::CheckWrittenWeek(con());
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // Only this kind is asked for, as the cases rewrite teachers, plans and rows and are not meant
    // to keep every other rule.
    EXPECT_EQ(r.Count(TRule::FixedShort), 0) << r.Text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRoomWeek, ::testing::ValuesIn(kNoRoom));

// A lesson's rows on a day or period the calendar dropped stand on a closed
// cell and still count against its plan (the cell may come back, and the
// rows with it) where the rules hold them; a run's week is checked without
// them, since a run keeps what it does not schedule.
TEST_F(WrittenCheck, RowsOffTheCalendarCountWhereTheRulesHoldThem)
{
    written::TRunRules offCalendar;
    offCalendar.OffCalendar = true;
    // One cut drops a period from all days, the other a whole day. Either way one row of lesson
    // 5002 ends up off the calendar, so both turns expect the same numbers.
    for (const char *cut : {"update school_section_period set active=0 where id=203",
                            "update school_section_weekly set active=0 where id=4"}) {
        // Puts the cut into the message of any failure in this turn, as the checks are the same
        // for both.
        SCOPED_TRACE(cut);
        exec(QString::fromUtf8(cut));
        written::TWrittenReport r = written::CheckWrittenWeek(con(), offCalendar);
        EXPECT_EQ(r.Counts().toStdString(), Only(TRule::Forbidden, 1).toStdString())
            << r.Text().toStdString();
        // The row on the dropped cell is not counted as placed: 11 - 1 = 10.
        EXPECT_EQ(r.Placed, 10);
        // Without OffCalendar the same data is clean, because the stranded row is left out of the
        // check.
        EXPECT_TRUE(written::CheckWrittenWeek(con()).Clean());
        // Gives the lesson a period on an open cell in place of the stranded one. Where the
        // stranded row still counts against the plan, the lesson now has three rows for two
        // planned periods, one too many.
        exec(QStringLiteral(
            "insert into "
            "course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
            "values(16,2,2002,2,204,5002)"));
        r = written::CheckWrittenWeek(con(), offCalendar);
        // Two kinds are expected at once, and Only() can pair a rule with clumps alone, so each is
        // counted separately.
        EXPECT_EQ(r.Count(TRule::Forbidden), 1) << r.Text().toStdString();
        EXPECT_EQ(r.Count(TRule::Extra), 1) << r.Text().toStdString();
        // The new row stands on the calendar and makes up for the stranded one: 10 + 1 = 11.
        EXPECT_EQ(r.Placed, 11);
        // The default check sees just the two rows on the calendar, which match the plan, so
        // nothing is extra.
        EXPECT_TRUE(written::CheckWrittenWeek(con()).Clean());
        // SetUp does not run between turns of the loop, so the week is put back by hand. Both cuts
        // are undone whichever was made, and row 16 has to go before the next turn inserts it
        // again.
        exec(QStringLiteral("delete from course_timetable where id=16;"
                            "update school_section_period set active=1 where id=203;"
                            "update school_section_weekly set active=1 where id=4"));
    }
}

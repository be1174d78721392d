// Copy of a class's teaching plan to other classes: refusals, the options,
// matching of target records and lines (a second copy writes nothing new),
// and the names of the copied rows.
#include "PlanFixture.h"

#include "schooldata/plan/PlanCopy.h"

namespace
{
// Checks what CopyClassPlan does with the plan of one class when it is copied to others. SetUp
// saves two records for class 801, each test runs copy() with some targets and options, and the
// result is judged twice: by the counters and refusals of the outcome, and by the rows that plan()
// and planLines() read straight from the tables. Both helpers read in id order, so rows added by a
// later copy come after the earlier ones and can be picked out by position.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class PlanCopy : public PlanFixture
{
protected:
    // Class 801: 语文 by 张三 in 101室 (5 hours, 1 block of 2) and an
    // odd/even record 数学(单)&英语(双) by 李四 and 王五.
    void SetUp() override
    {
        // This override hides the base set-up, so it has to be called by hand, and before the
        // saves below.
        PlanFixture::SetUp();
        TPlanRecord a = record(801, {line(3001, 4001, 6001)}, 5);
        // Index 0 of Hours holds the weekly hours, 1 the number of blocks, 2 the block length, 3
        // the morning hours and 6 the evening hours.
        a.Hours[1] = 1;
        a.Hours[2] = 2;
        a.Hours[3] = 1;
        a.Hours[6] = 2;
        chinese = save(a);
        weeks = save(record(801, {line(3002, 4002, 0, 1), line(3003, 4003, 0, 2)}, 2));
    }
    TPlanCopyOutcome copy(const QList<int> &targets, const TPlanCopyOptions &o, int source = 801)
    {
        return CopyClassPlan(api, source, targets, o, false);
    }
    // The plan rows of a class, texts and hours, in id order.
    QStringList plan(int classId)
    {
        // Fields are joined with '|', and an empty text leaves nothing between its bars. "语文||||0"
        // is a course with no teacher, group or place and zero weekly hours.
        return column(
            S("select course_all_name,teacher_all_name,teacher_group_all_name,place_all_name,"
              "weekly_class_hours,morning_weekly_class_hours,evening_weekly_class_hours,continuous_count,"
              "continuous_qty,is_multiple_weeks,name from course_class_hours where class_id=%1 order by id")
                .arg(classId));
    }
    // The lines of a class's plan rows: "course|teacher|place|week".
    QStringList planLines(int classId)
    {
        // Lines carry no class of their own, so the class is reached through the record that
        // order_id points to.
        return column(
            S("select l.course_id,l.teacher_id,l.place_id,l.week_num from course_class_hours_line l "
              "join course_class_hours h on h.id=l.order_id where h.class_id=%1 order by h.id,l.id")
                .arg(classId));
    }

    int chinese = 0, weeks = 0;
};
} // namespace

TEST_F(PlanCopy, RefusesWhatCannotBeCopiedAndWritesNothing)
{
    // Class 804 exists but gets no plan, so its case is refused for the empty plan and not for an
    // invalid class.
    exec(S("insert into school_class(id,name,grade_id) values(804,'4班',601)"));
    struct TCase {
        const char *What;
        int Source;
        QList<int> Targets;
        QStringList Refusals;
    };
    // Refusals are collected, not stopped at the first: the case lacking both source and target
    // expects two texts in this order. In the last case the source and the 0 are dropped from
    // {801, 0}, which leaves no target at all.
    const TCase cases[] = {
        {"no source, no target", 0, {}, {S("复制班级无效"), S("至少勾选一个要复制的班级")}},
        {"no source", 0, {802}, {S("复制班级无效")}},
        {"a source without plan", 804, {802}, {S("该班级无课时，操作被取消")}},
        {"only the source and grade rows", 801, {801, 0}, {S("至少勾选一个要复制的班级")}},
    };
    // SetUp has already written rows, so the tables are compared with these counts and not with
    // zero.
    const int rows = count(S("course_class_hours")), lines = count(S("course_class_hours_line"));
    for (const TCase &c : cases) {
        const TPlanCopyOutcome o = copy(c.Targets, {}, c.Source);
        EXPECT_FALSE(o.Ok) << c.What;
        EXPECT_EQ(o.Refusals, c.Refusals) << c.What;
    }
    EXPECT_EQ(count(S("course_class_hours")), rows);
    EXPECT_EQ(count(S("course_class_hours_line")), lines);
}

TEST_F(PlanCopy, WithoutTeachersThenWithTeachersAndTwiceWritesNothingNew)
{
    // Grade rows (class 0), repeats and the source itself are left out.
    TPlanCopyOutcome o = copy({0, 802, 803, 802, 801}, {});
    ASSERT_TRUE(o.Ok) << o.Message.toStdString();
    // Two records go to each of the two classes left after filtering, 802 and 803, which makes 4;
    // their three lines each make 6.
    EXPECT_EQ(o.RecordsAdded, 4);
    EXPECT_EQ(o.LinesAdded, 6);
    EXPECT_EQ(plan(802), (QStringList{S("语文||||0|0|0|0|0|0|七年级二班 语文"),
                                      S("数学(单)&英语(双)||||0|0|0|0|0|1|七年级二班 数学(单)&英语(双)")}));
    // Without the teacher option the lines keep course and week but store 0 for teacher and place.
    EXPECT_EQ(planLines(803), (QStringList{S("3001|0|0|0"), S("3002|0|0|1"), S("3003|0|0|2")}));
    EXPECT_EQ(plan(803).value(0).section(QLatin1Char('|'), -1), S("七年级3班 语文"));

    // The same copy again: every record and line is found.
    const QStringList before = column(S("select * from course_class_hours order by id")) +
                               column(S("select * from course_class_hours_line order by id"));
    o = copy({802, 803}, {});
    ASSERT_TRUE(o.Ok);
    EXPECT_EQ(o.RecordsAdded, 0);
    // A record that is found counts as updated even when none of its values change, hence 4 here
    // beside 0 added.
    EXPECT_EQ(o.RecordsUpdated, 4);
    EXPECT_EQ(o.LinesAdded, 0);
    // Whole rows are compared, ids included, so deleting and reinserting equal rows would fail
    // here.
    EXPECT_EQ(column(S("select * from course_class_hours order by id")) +
                  column(S("select * from course_class_hours_line order by id")),
              before);

    // With teachers the texts differ: separate records, lines with teachers.
    TPlanCopyOptions teachers;
    teachers.Teachers = true;
    o = copy({802}, teachers);
    ASSERT_TRUE(o.Ok);
    // The stored teacher text is empty and the copied one is 张三, so the match fails and both
    // records are added beside the old ones.
    EXPECT_EQ(o.RecordsAdded, 2);
    EXPECT_EQ(plan(802).size(), 4);
    EXPECT_EQ(plan(802).value(2), S("语文|张三|文科组||0|0|0|0|0|0|七年级二班 语文"));
    // The first three lines belong to the copy made without teachers; the new ones start at index
    // 3.
    EXPECT_EQ(planLines(802).mid(3),
              (QStringList{S("3001|4001|0|0"), S("3002|4002|0|1"), S("3003|4003|0|2")}));
    o = copy({802}, teachers);
    EXPECT_EQ(o.RecordsAdded + o.LinesAdded, 0);
    EXPECT_EQ(plan(802).size(), 4);
    EXPECT_EQ(misnamed(), 0);
}

TEST_F(PlanCopy, EachOptionCopiesTheFieldItNames)
{
    struct TCase {
        const char *What;
        TPlanCopyOptions Options;
        const char *Chinese; // the copied 语文 row
    };
    // Builds options with a single flag set, so a case can't pass through the effect of another
    // flag.
    const auto opts = [](auto set) {
        TPlanCopyOptions o;
        set(o);
        return o;
    };
    const TCase cases[] = {
        {"nothing", {}, "语文||||0|0|0|0|0|0|七年级1班 语文"},
        {"place", opts([](TPlanCopyOptions &o) { o.Places = true; }),
         "语文|||101室|0|0|0|0|0|0|七年级1班 语文"},
        {"weekly", opts([](TPlanCopyOptions &o) { o.Weekly = true; }), "语文||||5|0|0|0|0|0|七年级1班 语文"},
        {"morning", opts([](TPlanCopyOptions &o) { o.MorningWeekly = true; }),
         "语文||||0|1|0|0|0|0|七年级1班 语文"},
        {"evening", opts([](TPlanCopyOptions &o) { o.EveningWeekly = true; }),
         "语文||||0|0|2|0|0|0|七年级1班 语文"},
        {"blocks", opts([](TPlanCopyOptions &o) { o.ContinuousCount = true; }),
         "语文||||0|0|0|1|0|0|七年级1班 语文"},
        {"block length", opts([](TPlanCopyOptions &o) { o.ContinuousQty = true; }),
         "语文||||0|0|0|0|2|0|七年级1班 语文"},
    };
    for (const TCase &c : cases) {
        // The target is emptied before each case because an update keeps fields that are not
        // copied: the 5 weekly hours of one case would still stand in the next. Lines go first,
        // since they are found through the records.
        exec(S(
            "delete from course_class_hours_line where order_id in (select id from course_class_hours where "
            "class_id=802);delete from course_class_hours where class_id=802;"));
        // Copied from 801 to 802, then compared as a row of class 801's name.
        ASSERT_TRUE(copy({802}, c.Options).Ok) << c.What;
        // The 语文 record was saved first and so is copied first. value(0) yields an empty string if
        // there is no row, which fails the comparison instead of crashing.
        QString row = plan(802).value(0);
        row.replace(S("七年级二班"), S("七年级1班"));
        EXPECT_EQ(row, S(c.Chinese)) << c.What;
    }
}

TEST_F(PlanCopy, AnUpdateKeepsFieldsThatAreNotCopied)
{
    ASSERT_TRUE(copy({802}, {}).Ok);
    // 9 and 3 differ from every value in the source, so the result shows which field was
    // overwritten.
    exec(S("update course_class_hours set weekly_class_hours=9, continuous_qty=3 where class_id=802"));
    TPlanCopyOptions weekly;
    weekly.Weekly = true;
    ASSERT_TRUE(copy({802}, weekly).Ok);
    // Weekly hours return to the source's 5 and 2, while the block length stays at 3 in both rows.
    EXPECT_EQ(column(S("select weekly_class_hours,continuous_qty from course_class_hours where class_id=802 "
                       "order by id")),
              (QStringList{S("5|3"), S("2|3")}));
}

TEST_F(PlanCopy, RecordsThatMeetWithoutTeachersBecomeOne)
{
    // A second 语文 row of class 801 by another teacher: without teachers
    // both copy to the same target record, with the lines of both.
    save(record(801, {line(3001, 4003)}, 3));
    const TPlanCopyOutcome o = copy({803}, {});
    ASSERT_TRUE(o.Ok);
    EXPECT_EQ(o.RecordsAdded, 2);
    EXPECT_EQ(column(S("select course_all_name from course_class_hours where class_id=803 order by id")),
              (QStringList{S("语文"), S("数学(单)&英语(双)")}));
    // The source has four lines, but without teachers both 语文 lines become 3001|0|0|0 and are
    // stored once: 1 + 2 = 3.
    EXPECT_EQ(count(S("course_class_hours_line"),
                    S("order_id in (select id from course_class_hours where class_id=803)")),
              3);
}

TEST_F(PlanCopy, HostileTextsMatchLiterally)
{
    // Doubled quotes are SQL escapes, so the stored course text is x' or '1'='1.
    exec(S("update course_class_hours set course_all_name='x'' or ''1''=''1', teacher_all_name='O''Brien' "
           "where id=%1")
             .arg(chinese));
    TPlanCopyOptions teachers;
    teachers.Teachers = true;
    ASSERT_TRUE(copy({802}, teachers).Ok);
    // The second copy has to find the first one's record by these texts. A quote that ended the
    // literal early would break the search or match other rows.
    ASSERT_TRUE(copy({802}, teachers).Ok);
    EXPECT_EQ(column(S("select course_all_name,teacher_all_name from course_class_hours where class_id=802 "
                       "order by id")),
              (QStringList{S("x' or '1'='1|O'Brien"), S("数学(单)&英语(双)|李四&王五")}));
}

TEST_F(PlanCopy, AFailedBatchWritesNothing)
{
    // The trigger aborts every insert of a line, so the copy fails while it is writing.
    exec(S("create trigger refuse_lines before insert on course_class_hours_line "
           "begin select raise(abort,'拒绝'); end;"));
    const int rows = count(S("course_class_hours"));
    const TPlanCopyOutcome o = copy({802, 803}, {});
    EXPECT_FALSE(o.Ok);
    // Empty refusals together with a message tell a failed write from a request that was turned
    // down beforehand.
    EXPECT_TRUE(o.Refusals.isEmpty());
    EXPECT_FALSE(o.Message.isEmpty());
    EXPECT_EQ(count(S("course_class_hours")), rows);
}

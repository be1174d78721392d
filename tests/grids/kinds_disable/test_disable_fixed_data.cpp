// The stored marks behind the grid: loading, the writes of one or two
// slots, the rewrite of a rule, clearing, and the refusals for no rule.
#include "DisableGridFixture.h"

#include "core/data/QMemTable.h"
#include "grids/kinds/CourseDisableFixedData.h"

namespace
{

TCourseGridData own(int period, int weekday, int value)
{
    TCourseGridData rec;
    rec.section_period_id = period;
    rec.weekly_id = weekday;
    rec.disable_type = CourseMark::Own;
    rec.is_schedule = value;
    return rec;
}

const QString kModel = QStringLiteral("course.disable.line"), kKey = QStringLiteral("order_id");

} // namespace

using DisableFixedData = DisableGridFixture;

TEST_F(DisableFixedData, LoadsSchoolAndRuleLinesInOneRequest)
{
    exec(QStringLiteral("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                        " values(1500,203,2,0),(1500,%1,%2,1)")
             .arg(kSchoolPeriod)
             .arg(kSchoolDay));
    TCourseDisableFixedData &data = grid->Data();
    ASSERT_TRUE(data.LoadLines(kRule));
    EXPECT_EQ(data.SchoolLines().RecordCount(), 1);
    EXPECT_EQ(data.ObjectLines().RecordCount(), 2); // the zeroed row is not read
    ASSERT_NE(data.SchoolLines().FindField(QStringLiteral("is_schedule_name")), nullptr);
    ASSERT_TRUE(data.LoadLines(0));
    EXPECT_EQ(data.SchoolLines().RecordCount(), 1);
    EXPECT_EQ(data.ObjectLines().RecordCount(), 0);

    // A rule line under a school-wide mark is never shown or collected as own.
    grid->SelectObject(kRule, QStringLiteral("1班"));
    EXPECT_TRUE(TCourseCellData::IsSchoolMarked(cell(kSchoolPeriod, kSchoolDay)));
    TQMemTable marks;
    data.CollectMarks(marks);
    ASSERT_EQ(marks.RecordCount(), 1);
    EXPECT_EQ(marks.RowValue(0, marks.FieldIndex(QStringLiteral("section_period_id"))).toInt(), 201);

    EXPECT_TRUE(data.HasLines(kModel, kKey, kRule));
    EXPECT_FALSE(data.HasLines(kModel, kKey, kEmptyRule));
}

TEST_F(DisableFixedData, CellWritesOfEachAction)
{
    TCourseDisableFixedData &data = grid->Data();
    QString msg;
    const struct {
        const char *name;
        int cells, action;
        TCourseGridData first, second;
        int firstStored, secondStored;
    } cases[] = {
        // A toggle writes the second record (after the change).
        {"toggle", 1, 1, own(203, 1, 0), own(203, 1, 3001), -1, 3001},
        // A move passes the records before it: the values exchange.
        {"move", 2, 2, own(203, 1, 3001), own(204, 1, 0), 0, 3001},
        // Undo or redo of a move: each slot gets its own record's value.
        {"restored move", 2, 3, own(203, 1, 3001), own(204, 1, 0), 3001, 0},
        {"restored cell", 1, 3, own(204, 1, 1), own(204, 1, 1), -1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(data.SaveCellChange(kModel, kKey, kRule, c.cells, c.action, c.first, c.second, msg))
            << msg.toStdString();
        if (c.firstStored >= 0) {
            EXPECT_EQ(stored(c.first.section_period_id, c.first.weekly_id), c.firstStored);
        }
        EXPECT_EQ(stored(c.second.section_period_id, c.second.weekly_id), c.secondStored);
    }
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1500")), 3);

    // A school-wide mark is not the rule's to write.
    TCourseGridData school = own(kSchoolPeriod, kSchoolDay, 1);
    school.disable_type = CourseMark::School;
    ASSERT_TRUE(data.SaveCellChange(kModel, kKey, kRule, 1, 3, school, school, msg));
    EXPECT_EQ(stored(kSchoolPeriod, kSchoolDay), 0);

    // No rule: nothing written.
    const int lines = count(QStringLiteral("course_disable_line"));
    EXPECT_FALSE(data.SaveCellChange(kModel, kKey, 0, 1, 1, own(301, 1, 1), own(301, 1, 1), msg));
    EXPECT_FALSE(data.SaveAllMarks(kModel, kKey, 0));
    EXPECT_FALSE(data.ClearLines(kModel, kKey, -1));
    EXPECT_FALSE(data.HasLines(kModel, kKey, 0));
    TQMemTable dest;
    EXPECT_FALSE(data.LoadObjectLines(0, dest));
    EXPECT_EQ(count(QStringLiteral("course_disable_line")), lines);
}

TEST_F(DisableFixedData, SaveAllMarksRewritesTheRuleFromTheCells)
{
    grid->SelectObject(kRule, QStringLiteral("1班"));
    toggle(302, 4);
    exec(QStringLiteral("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                        " values(1500,303,5,1)"));
    TCourseDisableFixedData &data = grid->Data();
    ASSERT_TRUE(data.SaveAllMarks(kModel, kKey, kRule));
    EXPECT_EQ(stored(201, 1), 1);
    EXPECT_EQ(stored(302, 4), 1);
    EXPECT_EQ(stored(303, 5), 0); // not on the cells: zeroed
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1500")), 3);
    EXPECT_EQ(stored(kSchoolPeriod, kSchoolDay, 1), 1);

    ASSERT_TRUE(data.ClearLines(kModel, kKey, kRule));
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1500")), 0);
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1")), 1);
}

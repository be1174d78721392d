// The cell record routines, the index conversions and the plain cell
// operations of the slot-rule cell store.
#include "CellStoreFixture.h"

namespace
{

// A record with ids, time type and both marks filled in, so that a field left out by init, copy or
// swap shows up as a wrong value.
TCourseGridData marked()
{
    TCourseGridData r;
    r.section_period_id = 201;
    r.time_type = 2;
    r.weekly_id = 3;
    r.disable_name = QStringLiteral("禁排");
    r.disable_type = 99;
    r.is_schedule = 1;
    r.mutex_name = QStringLiteral("互斥");
    r.mutex_type = 100;
    r.is_mutex = 1;
    return r;
}

} // namespace

// The time type belongs to the slot, not to the mark, so all three routines leave the target's
// value alone. Otherwise a mark moved from a morning to an evening slot would be counted under the
// wrong part of the day.
TEST(CourseGridRecord, InitCopyAndSwapKeepTheSlotsTimeType)
{
    TCourseGridData r = marked();
    InitCellRecord(r);
    TCourseGridData empty;
    empty.time_type = 2;
    EXPECT_EQ(r, empty);

    TCourseGridData target;
    target.time_type = 5;
    target.section_period_id = 9;
    // Without the ids, the copy still resets the target's own ids: 9 becomes 0 instead of staying.
    CopyCellRecord(marked(), target, false);
    EXPECT_EQ(target.section_period_id, 0);
    EXPECT_EQ(target.weekly_id, 0);
    EXPECT_EQ(target.time_type, 5);
    EXPECT_EQ(target.disable_name, QStringLiteral("禁排"));
    EXPECT_EQ(target.is_mutex, 1);
    CopyCellRecord(marked(), target, true);
    EXPECT_EQ(target.section_period_id, 201);
    EXPECT_EQ(target.weekly_id, 3);
    EXPECT_EQ(target.time_type, 5);

    TCourseGridData a = marked();
    TCourseGridData b;
    b.section_period_id = 301;
    b.weekly_id = 1;
    b.time_type = 3;
    b.disable_type = 1002;
    // Swaps the marks only: a keeps 201 and time type 2 but takes type 1002 and the empty
    // exclusion from b.
    SwapCellRecords(a, b);
    EXPECT_EQ(a.section_period_id, 201);
    EXPECT_EQ(a.time_type, 2);
    EXPECT_EQ(a.disable_type, 1002);
    EXPECT_EQ(a.is_schedule, 0);
    EXPECT_TRUE(a.mutex_name.isEmpty());
    EXPECT_EQ(b.section_period_id, 301);
    EXPECT_EQ(b.time_type, 3);
    EXPECT_EQ(b.disable_type, 99);
    EXPECT_EQ(b.is_schedule, 1);
    EXPECT_EQ(b.mutex_name, QStringLiteral("互斥"));

    // Period first, then weekday, without padding; an id of 0 also forms a key.
    EXPECT_EQ(CellKey(201, 3), QStringLiteral("201-3"));
    EXPECT_EQ(CellKey(0, 12), QStringLiteral("0-12"));
}

using CourseCellIndexes = CellStoreFixture;

TEST_F(CourseCellIndexes, IdsAndIndexesConvertInBothOrientations)
{
    EXPECT_EQ(store.PeriodOffset(), 1);
    EXPECT_EQ(store.WeekdayOffset(), 2);
    int p = -1, w = -1;
    // 202 is the third period: 1 fixed row + 2 rows before it = 3. Weekday 2 is the second: 2
    // fixed columns + 1 = 3.
    ASSERT_TRUE(store.IdsToIndexes(202, 2, p, w));
    EXPECT_EQ(p, 3);
    EXPECT_EQ(w, 3);
    EXPECT_TRUE(store.PeriodIdToIndex(300, p)); // a break has an index too
    EXPECT_EQ(p, 4);
    EXPECT_FALSE(store.PeriodIdToIndex(999, p));
    EXPECT_FALSE(store.WeekdayIdToIndex(8, w));
    EXPECT_FALSE(store.IdsToIndexes(201, 9, p, w));

    int id = 0;
    EXPECT_TRUE(store.IndexToPeriod(5, id));
    EXPECT_EQ(id, 301);
    EXPECT_EQ(store.Periods().FieldByName(QStringLiteral("id"))->AsInteger(), 301); // moved there
    EXPECT_FALSE(store.IndexToPeriod(4, id)); // the break: found, but no lesson period
    EXPECT_EQ(id, 300);
    EXPECT_FALSE(store.IndexToPeriod(0, id));
    EXPECT_FALSE(store.IndexToPeriod(7, id));
    EXPECT_TRUE(store.IndexToWeekday(4, id));
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(store.IndexToWeekday(1, id));
    EXPECT_FALSE(store.IndexToWeekday(5, id));

    // Periods as columns: 1 fixed column, 2 fixed rows.
    store.SetLayout(false, 1, 2);
    // A new layout drops the cells, so they must be registered again; ids still convert because
    // the period and weekday rows stay.
    EXPECT_EQ(store.CellCount(), 0);
    EXPECT_EQ(store.PeriodOffset(), 1);
    EXPECT_EQ(store.WeekdayOffset(), 2);
    ASSERT_TRUE(store.IdsToIndexes(202, 1, p, w));
    EXPECT_EQ(p, 3);
    EXPECT_EQ(w, 2);
    store.SetLayout(false, 3, 5);
    // The fixed columns now offset the periods and the fixed rows the weekdays: 101 gives 3 + 0 =
    // 3, weekday 2 gives 5 + 1 = 6.
    ASSERT_TRUE(store.IdsToIndexes(101, 2, p, w));
    EXPECT_EQ(p, 3);
    EXPECT_EQ(w, 6);

    EXPECT_EQ(store.CellCaption(201, 2), QStringLiteral("星期二\r\n上午第1节"));
    // One unknown id is enough to leave the whole caption empty.
    EXPECT_TRUE(store.CellCaption(201, 9).isEmpty());
    EXPECT_TRUE(store.CellCaption(999, 1).isEmpty());
}

TEST_F(CourseCellIndexes, CellsAreFoundOnlyOnLessonPeriods)
{
    // Five lesson periods times three weekdays; the break adds none.
    EXPECT_EQ(store.CellCount(), 15);
    TCourseGridData rec;
    // Column before row: column 2 is weekday 1, row 5 is period 301.
    ASSERT_TRUE(store.GetCellByIndex(2, 5, rec));
    EXPECT_EQ(rec.section_period_id, 301);
    EXPECT_EQ(rec.weekly_id, 1);
    EXPECT_EQ(rec.time_type, 3);
    EXPECT_TRUE(store.GetCellByIndex(4, 1, rec));  // the inactive weekday's hidden column has cells too
    EXPECT_FALSE(store.GetCellByIndex(2, 4, rec)); // the break row
    EXPECT_FALSE(store.GetCellByIndex(1, 2, rec)); // the period caption column
    EXPECT_FALSE(store.GetCellByIndex(0, 2, rec)); // the time-type column
    EXPECT_FALSE(store.GetCellByIndex(2, 0, rec)); // the header row
    EXPECT_FALSE(store.GetCellByIndex(5, 2, rec)); // beyond the last weekday
    EXPECT_FALSE(store.GetCellByKey(300, 1, rec));

    // Registering again keeps the record; storing writes the ids and keeps the time type.
    mark(201, 1, 99, 1, QStringLiteral("禁排"));
    store.RegisterCell(201, 1, 4);
    EXPECT_EQ(cell(201, 1).is_schedule, 1);
    EXPECT_EQ(cell(201, 1).time_type, 2);
    TCourseGridData other;
    other.section_period_id = 77;
    other.time_type = 5;
    other.is_mutex = 1;
    // The id 77 and time type 5 in the record give way to the key and to the slot's own time type.
    store.StoreCell(202, 2, other);
    EXPECT_EQ(cell(202, 2).section_period_id, 202);
    EXPECT_EQ(cell(202, 2).weekly_id, 2);
    EXPECT_EQ(cell(202, 2).time_type, 2);
    EXPECT_EQ(cell(202, 2).is_mutex, 1);
    // No cell exists for the break, and storing must not create one.
    store.StoreCell(300, 1, other);
    EXPECT_FALSE(store.GetCellByKey(300, 1, rec));
    EXPECT_EQ(store.CellCount(), 15);
}

TEST_F(CourseCellIndexes, SetCellMarkWritesTheMarkItsTypeCodeBelongsTo)
{
    struct Case {
        int code;
        bool disable;
        bool mutex;
    };
    // Codes with both flags false must leave the record untouched: 1003 and 2301 lie close to
    // valid codes but write nothing.
    const Case cases[] = {{99, true, false},    {1001, true, false}, {1002, true, false},
                          {1004, true, false},  {1005, true, false}, {1006, true, false},
                          {1007, true, false},  {1008, true, false}, {100, false, true},
                          {2001, false, true},  {2002, false, true}, {2003, false, true},
                          {2201, false, true},  {2202, false, true}, {1003, false, false},
                          {2301, false, false}, {0, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Wipes the mark of the previous case, so that a code that writes nothing is seen against
        // an empty cell.
        layout();
        TCourseGridData rec = cell(201, 1);
        store.SetCellMark(rec, 201, QStringLiteral("甲"), 3, c.code, 1);
        const TCourseGridData stored = cell(201, 1);
        // SetCellMark changes the caller's record as well as the stored one.
        EXPECT_EQ(stored, rec);
        EXPECT_EQ(stored.disable_type, c.disable ? c.code : 0);
        EXPECT_EQ(stored.is_schedule, c.disable ? 3 : 0);
        EXPECT_EQ(stored.disable_name, c.disable ? QStringLiteral("甲") : QString());
        EXPECT_EQ(stored.mutex_type, c.mutex ? c.code : 0);
        EXPECT_EQ(stored.is_mutex, c.mutex ? 3 : 0);
        EXPECT_EQ(stored.mutex_name, c.mutex ? QStringLiteral("甲") : QString());
    }
}

// The count goes by the cell's time type: 1 is kind 1, 2 and 3 are kind 2, 5 is kind 3. A
// forbidden or fixed value above 0 counts even on the inactive weekday, so kind 2 gets 201-1 and
// 301-3.
TEST_F(CourseCellIndexes, ClearAllMarksAndCountsByKindOfDay)
{
    mark(101, 1, 99, 1);      // 早读: kind 1
    mark(101, 2, 1001, 3009); // a school-wide public course counts too
    mark(201, 1, 99, 3001);   // 上午: kind 2
    mark(301, 3, 1002, 1);    // 下午: kind 2
    mark(202, 2, 99, 0);      // no mark
    mark(202, 1, 100, 1);     // exclusions are not counted
    mark(501, 1, 99, 1);      // 晚修: kind 3
    EXPECT_EQ(store.CountRuleCellsByKind(1), 2);
    EXPECT_EQ(store.CountRuleCellsByKind(2), 2);
    EXPECT_EQ(store.CountRuleCellsByKind(3), 1);
    EXPECT_EQ(store.CountRuleCellsByKind(0), 0);
    EXPECT_EQ(store.CountRuleCellsByKind(4), 0);

    store.ClearAllMarks();
    EXPECT_EQ(store.CellCount(), 15);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(store.CountRuleCellsByKind(k), 0);
    // Clearing empties the marks but keeps ids and time type, so the cell can be marked again
    // without a new registration.
    TCourseGridData expected;
    expected.section_period_id = 101;
    expected.weekly_id = 2;
    expected.time_type = 1;
    EXPECT_EQ(cell(101, 2), expected);
    EXPECT_EQ(cell(202, 1).mutex_type, 0);
}

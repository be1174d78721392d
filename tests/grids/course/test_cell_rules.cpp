// What a click toggles, what a drag may move, the texts the cells show and
// the marks that go in and out of the slot-rule cell store.
#include "CellStoreFixture.h"

namespace
{

// What SchoolMarkText makes of a public course named 班会, and so the name apply() gives such a
// school-wide slot.
const QString kPublic = QStringLiteral("全校公共\r\n班会");

// The mark a cell holds before a test acts; {} leaves it empty. For type codes 99 and 1001 a value
// of 1 means forbidden and a value above 1 is a course id.
struct Preset {
    int typeCode = 0; // 0: none
    int value = 0;
    QString name{}; // rows may leave it out
};

} // namespace

class CourseCellRules : public CellStoreFixture
{
protected:
    // A school-wide mark ignores p.name and gets its text from the fixed course name: {1001, 2}
    // reads 班会 although course 2 is 晨会. With value 1 the course name plays no part and the text is
    // 全校禁排.
    void apply(int pid, int wid, const Preset &p)
    {
        if (p.typeCode == CourseMark::School)
            schoolMark(pid, wid, p.value, QStringLiteral("班会"));
        else if (p.typeCode != 0)
            mark(pid, wid, p.typeCode, p.value, p.name);
    }
    // Sets the mark that the next toggle puts down. The school plan reads its value from another
    // field than the other kinds, so the kind decides where value goes. ClearBrush drops what the
    // previous case left, or an old value could stay in the field not written here.
    void brush(int kind, int value, const QString &course)
    {
        store.SetKindCode(kind);
        store.ClearBrush();
        store.SetBrushInt(kind == CourseGridKind::SchoolPlan ? QStringLiteral("disable_fixed_type")
                                                             : QStringLiteral("disable_type"),
                          value);
        store.SetBrushString(QStringLiteral("course_name"), course);
    }
};

// Each row puts cellBefore in slot 202-2, toggles it once with the brush and compares the result,
// the message and the slot. A refusal can come without a message, as when no mark is chosen or no
// kind is set.
TEST_F(CourseCellRules, ToggleRefusalsAndResults)
{
    // Clearing sets the value to 0 and empties the name but leaves the type code: 99/1 becomes
    // 99/0. The plan (11) refuses to turn a course into a forbidden slot or the reverse. An object
    // (12) replaces one by the other, while a course brush on a different fixed course only
    // clears: 3001 over 3002 gives 0. A school-wide mark (1001) blocks kinds 12 and 13. Rows with
    // course id 2 test the value next to 1, which must already count as a course.
    struct Case {
        const char *what;
        int kind;
        // 1 forbids, above 1 is a course id, 0 or below means that no mark is chosen. Kind 13
        // needs no brush value and marks with 0 too.
        int brushValue;
        const char *course;
        Preset cellBefore;
        bool toggled;
        QString message;
        int disableType, isSchedule; // of the cell afterwards
        const char *disableName;
        int mutexType = 0, isMutex = 0;
    };
    // clang-format off
    const Case cases[] = {
        // school-wide day plan
        {"plan: forbid an empty slot", 11, 1, "", {}, true, {}, 99, 1, "禁排"},
        {"plan: forbid again clears", 11, 1, "", {99, 1, QStringLiteral("禁排")}, true, {}, 99, 0, ""},
        {"plan: public course on an empty slot", 11, 3009, "班会", {}, true, {}, 99, 3009, "班会"},
        {"plan: the same public course clears", 11, 3009, "班会", {99, 3009, QStringLiteral("班会")}, true, {},
         99, 0, ""},
        {"plan: forbid over a public course", 11, 1, "", {99, 3009, QStringLiteral("班会")}, false,
         QStringLiteral("当前是公共课程，请选择公共课程修改，当前操作被取消"), 99, 3009, "班会"},
        {"plan: forbid over course id 2", 11, 1, "", {99, 2, QString()}, false,
         QStringLiteral("当前是公共课程，请选择公共课程修改，当前操作被取消"), 99, 2, ""},
        {"plan: public course over a forbidden slot", 11, 3009, "班会", {99, 1, QStringLiteral("禁排")}, false,
         QStringLiteral("当前是禁排，请选择公共课程修改，当前操作被取消"), 99, 1, "禁排"},
        {"plan: public course without a name", 11, 3009, "", {}, false,
         QStringLiteral("公共课程不能为空，操作被取消"), 0, 0, ""},
        {"plan: no mark chosen", 11, 0, "班会", {}, false, {}, 0, 0, ""},
        // one object's forbidden and fixed slots
        {"object: forbid", 12, 1, "", {}, true, {}, 99, 1, "禁排"},
        {"object: forbid again clears", 12, 1, "", {99, 1, QStringLiteral("禁排")}, true, {}, 99, 0, ""},
        {"object: course replaces a forbidden mark", 12, 3001, "语文", {99, 1, QStringLiteral("禁排")}, true, {},
         99, 3001, "语文"},
        {"object: the same course clears", 12, 3001, "语文", {99, 3001, QStringLiteral("语文")}, true, {},
         99, 0, ""},
        {"object: another course clears", 12, 3001, "语文", {99, 3002, QStringLiteral("数学")}, true, {},
         99, 0, ""},
        {"object: forbid over a fixed course", 12, 1, "", {99, 3001, QStringLiteral("语文")}, true, {},
         99, 1, "禁排"},
        {"object: over another rule's mark", 12, 1, "", {1002, 1, QStringLiteral("1班")}, true, {}, 99, 0, ""},
        {"object: no mark chosen", 12, 0, "语文", {99, 1, QStringLiteral("禁排")}, false, {}, 99, 1, "禁排"},
        {"object: a negative brush", 12, -1, "", {}, false, {}, 0, 0, ""},
        {"object: school-wide forbidden", 12, 1, "", {1001, 1}, false, QStringLiteral("全校设置禁排，操作被取消"),
         1001, 1, "全校禁排"},
        {"object: school-wide public course", 12, 1, "", {1001, 3009}, false,
         QStringLiteral("全校设置固排【全校公共\r\n班会】，操作被取消"), 1001, 3009, "全校公共\r\n班会"},
        {"object: school-wide course id 2", 12, 3001, "语文", {1001, 2}, false,
         QStringLiteral("全校设置固排【全校公共\r\n班会】，操作被取消"), 1001, 2, "全校公共\r\n班会"},
        // mutual-exclusion group
        {"group: mark", 13, 0, "", {}, true, {}, 0, 0, "", 100, 1},
        {"group: mark again clears", 13, 0, "", {100, 1, QStringLiteral("互斥")}, true, {}, 0, 0, "", 100, 0},
        {"group: school-wide forbidden", 13, 0, "", {1001, 1}, false, QStringLiteral("全校设置禁排，操作被取消"),
         1001, 1, "全校禁排"},
        {"group: school-wide public course", 13, 0, "", {1001, 3009}, false,
         QStringLiteral("全校设置固排【全校公共\r\n班会】，操作被取消"), 1001, 3009, "全校公共\r\n班会"},
        // no kind set
        {"no kind", 0, 1, "", {}, false, {}, 0, 0, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        layout();
        apply(202, 2, c.cellBefore);
        brush(c.kind, c.brushValue, QString::fromUtf8(c.course));
        const TCourseGridData start = cell(202, 2);
        const TCellIndex i = at(202, 2);
        // Not empty, so that a toggle without a message has to clear it to pass.
        QString message = QStringLiteral("stale");
        TCourseGridData after, before;
        int periodId = 0;
        EXPECT_EQ(store.ToggleCell(i.weekdayIndex, i.periodIndex, message, after, before, periodId),
                  c.toggled);
        EXPECT_EQ(message, c.message);
        const TCourseGridData now = cell(202, 2);
        EXPECT_EQ(now.disable_type, c.disableType);
        EXPECT_EQ(now.is_schedule, c.isSchedule);
        EXPECT_EQ(now.disable_name, QString::fromUtf8(c.disableName));
        EXPECT_EQ(now.mutex_type, c.mutexType);
        EXPECT_EQ(now.is_mutex, c.isMutex);
        if (c.toggled) {
            EXPECT_EQ(periodId, 202);
            EXPECT_EQ(after, now);
            // "before" holds the old marks under the new type codes.
            TCourseGridData expectedBefore = start;
            // In the case of an object over another rule's mark, start holds 1002 with value 1,
            // but before is expected as 99 with value 1. Name and value still come from start.
            expectedBefore.disable_type = now.disable_type;
            expectedBefore.mutex_type = now.mutex_type;
            EXPECT_EQ(before, expectedBefore);
        } else {
            EXPECT_EQ(now, start);
        }
    }
}

TEST_F(CourseCellRules, ToggleFindsNothingOffTheLessonCells)
{
    // A brush that would mark an ordinary slot, so the position alone causes the refusals.
    brush(12, 1, QString());
    QString message;
    TCourseGridData after, before;
    int periodId = 0;
    // Column 2 is weekday 1, but row 4 is the break 300, which has an index and no cell.
    EXPECT_FALSE(store.ToggleCell(2, 4, message, after, before, periodId)); // break row
    EXPECT_FALSE(store.ToggleCell(0, 2, message, after, before, periodId)); // time-type column
    EXPECT_FALSE(store.ToggleCell(9, 2, message, after, before, periodId)); // outside
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(periodId, 0);
    for (const auto &rec : store.Cells())
        EXPECT_EQ(rec.disable_type, 0);
}

// Each case moves 201-1 to 301-2. CheckMove returns true when it refuses and sets allowed to
// false; MoveCell returns true when it moved, so here the two results are opposite.
TEST_F(CourseCellRules, MoveRefusals)
{
    // The plan refuses a forbidden or fixed destination and takes the course name from the course
    // table when the mark has none: {99, 3009} still gives 班会. In these rows kinds 12 and 13
    // refuse where a school-wide mark is involved, on either side; over the object's own mark the
    // two slots swap. A school-wide source gets the text a toggle would give, without the
    // destination's caption. With kind 0 even school-wide marks trade places.
    struct Case {
        const char *what;
        int kind;
        Preset source;
        Preset destination;
        QString message; // empty: allowed
    };
    const QString place = QStringLiteral("星期二\r\n下午第1节");
    // clang-format off
    const Case cases[] = {
        {"plan: onto an empty slot", 11, {99, 1, QStringLiteral("禁排")}, {}, {}},
        {"plan: onto a forbidden slot", 11, {99, 3009, QStringLiteral("班会")}, {99, 1, QStringLiteral("禁排")},
         QStringLiteral("【%1】已设置【禁排】，不能移动到该位置中").arg(place)},
        {"plan: onto a public course", 11, {99, 1, QStringLiteral("禁排")}, {99, 3009, QStringLiteral("班会")},
         QStringLiteral("【%1】已设置固排【班会】，不能移动到该位置中").arg(place)},
        {"plan: onto a public course loaded without its name", 11, {99, 1, QStringLiteral("禁排")}, {99, 3009},
         QStringLiteral("【%1】已设置固排【班会】，不能移动到该位置中").arg(place)},
        {"plan: onto course id 2", 11, {99, 1, QStringLiteral("禁排")}, {99, 2},
         QStringLiteral("【%1】已设置固排【晨会】，不能移动到该位置中").arg(place)},
        {"object: onto a school-wide forbidden slot", 12, {99, 1, QStringLiteral("禁排")}, {1001, 1},
         QStringLiteral("【%1】已设置【全校禁排】,不能移动到该位置中").arg(place)},
        {"object: onto a school-wide public course", 12, {99, 1, QStringLiteral("禁排")}, {1001, 3009},
         QStringLiteral("【%1】已设置【%2】,不能移动到该位置中").arg(place, kPublic)},
        {"object: onto its own mark", 12, {99, 1, QStringLiteral("禁排")}, {99, 3001, QStringLiteral("语文")}, {}},
        {"object: a school-wide mark is not its own", 12, {1001, 1}, {}, QStringLiteral("全校设置禁排，操作被取消")},
        {"object: a school-wide course is not its own", 12, {1001, 3009}, {},
         QStringLiteral("全校设置固排【%1】，操作被取消").arg(kPublic)},
        {"group: onto a school-wide slot", 13, {100, 1, QStringLiteral("互斥")}, {1001, 1},
         QStringLiteral("【%1】已设置【全校禁排】,不能移动到该位置中").arg(place)},
        {"group: onto an empty slot", 13, {100, 1, QStringLiteral("互斥")}, {}, {}},
        {"group: a school-wide mark is not its own", 13, {1001, 1}, {100, 1, QStringLiteral("互斥")},
         QStringLiteral("全校设置禁排，操作被取消")},
        {"no kind: never refused", 0, {1001, 1}, {1001, 3009}, {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        layout();
        store.SetKindCode(c.kind);
        apply(201, 1, c.source);
        apply(301, 2, c.destination);
        const TCourseGridData source = cell(201, 1);
        const TCourseGridData destination = cell(301, 2);
        const bool refused = !c.message.isEmpty();
        // Starts at the opposite of what is expected, so that CheckMove has to set it in both
        // outcomes.
        bool allowed = refused;
        QString message;
        EXPECT_EQ(store.CheckMove(at(201, 1), at(301, 2), allowed, message), refused);
        EXPECT_EQ(allowed, !refused);
        EXPECT_EQ(message, c.message);

        TCourseGridData sourceBefore, destinationBefore;
        TSlotIds sourceIds, destinationIds;
        // Called even after a refusal, to show that MoveCell applies the same rules itself and
        // leaves both cells alone.
        EXPECT_EQ(store.MoveCell(at(201, 1), at(301, 2), sourceBefore, destinationBefore, sourceIds,
                                 destinationIds),
                  !refused);
        if (refused) {
            EXPECT_EQ(cell(201, 1), source);
            EXPECT_EQ(cell(301, 2), destination);
        } else {
            EXPECT_EQ(cell(301, 2).is_schedule, source.is_schedule);
            EXPECT_EQ(cell(301, 2).is_mutex, source.is_mutex);
        }
    }
}

TEST_F(CourseCellRules, AnEmptyCellHasNothingToMove)
{
    // Dragging an empty cell onto a mark would hand the mark the empty
    // cell's type codes and lose it: such a move is refused without a word.
    const struct {
        int kind;
        Preset mark;
    } cases[] = {{11, {99, 1, QStringLiteral("禁排")}},
                 {12, {99, 3001, QStringLiteral("语文")}},
                 {13, {100, 1, QStringLiteral("互斥")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        layout();
        store.SetKindCode(c.kind);
        apply(301, 2, c.mark);
        const TCourseGridData empty = cell(201, 1);
        const TCourseGridData marked = cell(301, 2);
        bool allowed = true;
        QString message;
        // True means refused. For kind 11 an occupied destination has a text of its own, so the
        // empty message shows that the empty source takes precedence.
        EXPECT_TRUE(store.CheckMove(at(201, 1), at(301, 2), allowed, message));
        EXPECT_FALSE(allowed);
        EXPECT_TRUE(message.isEmpty());
        TCourseGridData sourceBefore, destinationBefore;
        TSlotIds sourceIds, destinationIds;
        // Were the move let through, 301-2 would first get type code 0 from the empty source, and
        // the swap would then leave its value in 201-1 under code 0, where it no longer reads as a
        // mark.
        EXPECT_FALSE(store.MoveCell(at(201, 1), at(301, 2), sourceBefore, destinationBefore, sourceIds,
                                    destinationIds));
        EXPECT_EQ(cell(201, 1), empty);
        EXPECT_EQ(cell(301, 2), marked);
    }
}

// MoveCell gives the destination the source's type codes, hands out both records as the before
// states and swaps the marks. Ids and time type stay with their slots.
TEST_F(CourseCellRules, MoveSwapsTheMarksAndKeepsTheSlots)
{
    store.SetKindCode(12);
    mark(201, 1, 99, 3001, QStringLiteral("语文"));
    // Stored beside the first mark rather than over it, since forbidden and exclusion marks use
    // separate fields; both must travel.
    mark(201, 1, 2001, 1, QStringLiteral("甲组"));
    TCourseGridData sourceBefore, destinationBefore;
    TSlotIds sourceIds, destinationIds;
    ASSERT_TRUE(
        store.MoveCell(at(201, 1), at(501, 2), sourceBefore, destinationBefore, sourceIds, destinationIds));
    EXPECT_EQ(sourceIds, (TSlotIds{201, 1}));
    EXPECT_EQ(destinationIds, (TSlotIds{501, 2}));
    EXPECT_EQ(sourceBefore.is_schedule, 3001);
    EXPECT_EQ(sourceBefore.time_type, 2);
    // The destination's empty marks carried the source's type codes before the swap.
    EXPECT_EQ(destinationBefore.section_period_id, 501);
    EXPECT_EQ(destinationBefore.disable_type, 99);
    EXPECT_EQ(destinationBefore.mutex_type, 2001);
    EXPECT_EQ(destinationBefore.is_schedule, 0);

    const TCourseGridData dst = cell(501, 2);
    EXPECT_EQ(dst.section_period_id, 501);
    EXPECT_EQ(dst.weekly_id, 2);
    // Slot 501 keeps time type 5, so the moved mark now counts as kind 3 instead of kind 2.
    EXPECT_EQ(dst.time_type, 5);
    EXPECT_EQ(dst.disable_type, 99);
    EXPECT_EQ(dst.is_schedule, 3001);
    EXPECT_EQ(dst.disable_name, QStringLiteral("语文"));
    EXPECT_EQ(dst.mutex_type, 2001);
    EXPECT_EQ(dst.is_mutex, 1);
    const TCourseGridData src = cell(201, 1);
    EXPECT_EQ(src.time_type, 2);
    EXPECT_EQ(src.disable_type, 99); // an empty mark of the same type
    EXPECT_EQ(src.is_schedule, 0);
    EXPECT_TRUE(src.disable_name.isEmpty());
    EXPECT_EQ(src.is_mutex, 0);

    // Storing the two records back (what an undo does) restores both.
    store.StoreCell(201, 1, sourceBefore);
    // 501-2 gets codes 99 and 2001 back, not its former 0, but with values of 0 it neither shows
    // nor counts as a mark.
    store.StoreCell(501, 2, destinationBefore);
    EXPECT_EQ(cell(201, 1), sourceBefore);
    EXPECT_EQ(cell(501, 2).is_schedule, 0);
    EXPECT_EQ(store.CountRuleCellsByKind(2), 1);
    EXPECT_EQ(store.CountRuleCellsByKind(3), 0);
}

TEST_F(CourseCellRules, MovesWithoutTwoCellsDoNothing)
{
    store.SetKindCode(12);
    mark(201, 1, 99, 1, QStringLiteral("禁排"));
    const TCourseGridData source = cell(201, 1);
    // Weekday index first, then period index: weekday 1 in the row of the break 300.
    const TCellIndex breakRow{2, 4};
    TCourseGridData sb, db;
    TSlotIds si, di;
    bool allowed = true;
    QString message = QStringLiteral("stale");
    // Onto a break: refused without a text, and the mark stays.
    EXPECT_TRUE(store.CheckMove(at(201, 1), breakRow, allowed, message));
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(store.MoveCell(at(201, 1), breakRow, sb, db, si, di));
    EXPECT_EQ(cell(201, 1), source);
    // From a break: nothing to test, allowed as it was.
    allowed = false;
    // False means that there is nothing to object to, not that a move can happen; only the result
    // of MoveCell tells whether anything moved.
    EXPECT_FALSE(store.CheckMove(breakRow, at(201, 1), allowed, message));
    EXPECT_FALSE(allowed);
    EXPECT_FALSE(store.MoveCell(breakRow, at(201, 1), sb, db, si, di));
    // Onto itself: no move.
    EXPECT_FALSE(store.CheckMove(at(201, 1), at(201, 1), allowed, message));
    EXPECT_FALSE(store.MoveCell(at(201, 1), at(201, 1), sb, db, si, di));
    EXPECT_EQ(cell(201, 1), source);
}

TEST_F(CourseCellRules, DisplayTextsByMark)
{
    // Code 1002 shows its stored name for value 3 and nothing for 0, 1006 shows it for 1 but not
    // for 3001, and 1004 shows it even at 0. A school-wide mark shows its stored name and falls
    // back to 禁排 for value 1 without one. An exclusion of type 100 shows the fixed text 互斥, 2001
    // and 2202 their stored name, and 2301 nothing.
    struct Case {
        const char *what;
        int disableType, isSchedule;
        const char *disableName;
        int mutexType, isMutex;
        const char *mutexName;
        QString text;
    };
    // The forbidden or fixed code decides first, and a known one hides the exclusion even at value
    // 0: 99/0 with 100/1 shows nothing. A code outside that family, such as 0 or 1003, lets the
    // exclusion through. Own marks (99) take their text from the value, 1 as 禁排 and above as the
    // course name, and ignore the stored name; 4321 is not in the course table and stays blank.
    const Case cases[] = {
        {"own forbidden", 99, 1, "", 0, 0, "", QStringLiteral("禁排")},
        {"own fixed course", 99, 3001, "", 0, 0, "", QStringLiteral("语文")},
        {"own course id 2", 99, 2, "", 0, 0, "", QStringLiteral("晨会")},
        {"own unknown course", 99, 4321, "x", 0, 0, "", QString()},
        {"own empty mark", 99, 0, "禁排", 100, 1, "互斥", QString()},
        {"own exclusion", 0, 0, "", 100, 1, "", QStringLiteral("互斥")},
        {"own exclusion cleared", 0, 0, "", 100, 0, "互斥", QString()},
        {"school forbidden", 1001, 1, "全校禁排", 0, 0, "", QStringLiteral("全校禁排")},
        {"school forbidden without a name", 1001, 1, "", 0, 0, "", QStringLiteral("禁排")},
        {"school public course", 1001, 3009, "全校公共\r\n班会", 0, 0, "", kPublic},
        {"school course id 2", 1001, 2, "全校公共\r\n晨会", 0, 0, "", QStringLiteral("全校公共\r\n晨会")},
        {"school mark cleared", 1001, 0, "全校禁排", 2001, 1, "甲组", QString()},
        {"class rule", 1002, 3, "1班", 0, 0, "", QStringLiteral("1班")},
        {"class rule cleared", 1002, 0, "1班", 0, 0, "", QString()},
        {"course rule", 1005, 1, "语文", 0, 0, "", QStringLiteral("语文")},
        {"1004 always", 1004, 0, "年级", 0, 0, "", QStringLiteral("年级")},
        {"teacher forbidden", 1006, 1, "张老师", 0, 0, "", QStringLiteral("张老师")},
        {"teacher value above 1", 1006, 3001, "张老师", 0, 0, "", QString()},
        {"place forbidden", 1007, 1, "实验室", 0, 0, "", QStringLiteral("实验室")},
        {"1008 forbidden", 1008, 1, "组", 0, 0, "", QStringLiteral("组")},
        {"other group's exclusion", 0, 0, "", 2001, 1, "甲组", QStringLiteral("甲组")},
        {"2202 exclusion", 1003, 1, "x", 2202, 1, "乙组", QStringLiteral("乙组")},
        {"exclusion not set", 0, 0, "", 2003, 0, "甲组", QString()},
        {"unknown exclusion kind", 0, 0, "", 2301, 1, "甲组", QString()},
        {"nothing", 0, 0, "", 0, 0, "", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are set by hand, because SetCellMark would ignore codes such as 1003 and
        // 2301.
        TCourseGridData rec = cell(202, 2);
        rec.disable_type = c.disableType;
        rec.is_schedule = c.isSchedule;
        rec.disable_name = QString::fromUtf8(c.disableName);
        rec.mutex_type = c.mutexType;
        rec.is_mutex = c.isMutex;
        rec.mutex_name = QString::fromUtf8(c.mutexName);
        EXPECT_EQ(store.DisplayText(rec), c.text);
        store.StoreCell(202, 2, rec);
        TQMemTable table;
        // Has to give the same text for the stored cell as DisplayText gives for the bare record,
        // with a row for cells without text too.
        store.ExportDisplay(table);
        ASSERT_EQ(table.RecordCount(), 15);
        ASSERT_TRUE(table.Locate(QStringLiteral("section_period_id;weekly_id"), QVariantList{202, 2}));
        // Grid position of slot 202-2: column 2 + 1 = 3, row 1 + 2 = 3.
        EXPECT_EQ(table.FieldByName(QStringLiteral("col"))->AsInteger(), 3);
        EXPECT_EQ(table.FieldByName(QStringLiteral("row"))->AsInteger(), 3);
        EXPECT_EQ(table.FieldByName(QStringLiteral("display_name"))->AsString(), c.text);
    }
}

// School-wide marks are loaded first, because the two later loads skip a slot that already carries
// code 1001.
TEST_F(CourseCellRules, LoadingMarksKeepsSchoolWideSlots)
{
    TQMemTable school;
    school.SetFieldDefs({{QStringLiteral("section_period_id"), ftInteger},
                         {QStringLiteral("weekly_id"), ftInteger},
                         {QStringLiteral("is_schedule"), ftInteger},
                         {QStringLiteral("is_schedule_name"), ftWideString, 40}});
    school.Open();
    school.AppendRecord({201, 1, 1, QString()});
    school.AppendRecord({202, 1, 3009, QStringLiteral("班会")});
    school.AppendRecord({301, 1, 0, QStringLiteral("x")}); // no mark
    school.AppendRecord({300, 1, 1, QString()});           // a break: no cell
    school.AppendRecord({201, 9, 1, QString()});           // an unknown day
    // The last three rows are passed over without creating cells, which the count of 15 confirms.
    store.LoadSchoolMarks(school);
    EXPECT_EQ(cell(201, 1).disable_name, QStringLiteral("全校禁排"));
    EXPECT_EQ(cell(201, 1).disable_type, 1001);
    EXPECT_EQ(cell(202, 1).disable_name, kPublic);
    EXPECT_EQ(cell(202, 1).is_schedule, 3009);
    EXPECT_EQ(cell(301, 1).disable_type, 0);
    EXPECT_EQ(store.CellCount(), 15);

    TQMemTable own;
    // There is no name column: the store fills in 禁排 for value 1 but leaves a course without its
    // name, so texts for it have to be looked up in the course table by id.
    own.SetFieldDefs({{QStringLiteral("section_period_id"), ftInteger},
                      {QStringLiteral("weekly_id"), ftInteger},
                      {QStringLiteral("is_schedule"), ftInteger}});
    own.Open();
    own.AppendRecord({201, 1, 3001}); // under a school-wide mark: left out
    own.AppendRecord({201, 2, 1});
    own.AppendRecord({202, 2, 3001});
    store.LoadOwnMarks(own);
    EXPECT_EQ(cell(201, 1).disable_type, 1001);
    EXPECT_EQ(cell(201, 1).is_schedule, 1);
    EXPECT_EQ(cell(201, 2).disable_name, QStringLiteral("禁排"));
    EXPECT_EQ(cell(201, 2).disable_type, 99);
    EXPECT_EQ(cell(202, 2).is_schedule, 3001);
    EXPECT_TRUE(cell(202, 2).disable_name.isEmpty());

    TQMemTable mutex;
    mutex.SetFieldDefs({{QStringLiteral("section_period_id"), ftInteger},
                        {QStringLiteral("weekly_id"), ftInteger},
                        {QStringLiteral("is_mutex"), ftInteger}});
    mutex.Open();
    mutex.AppendRecord({202, 1, 1}); // school-wide: left out
    mutex.AppendRecord({301, 3, 1});
    store.LoadMutexMarks(mutex);
    EXPECT_EQ(cell(202, 1).mutex_type, 0);
    EXPECT_EQ(cell(301, 3).mutex_type, 100);
    EXPECT_EQ(cell(301, 3).is_mutex, 1);
    EXPECT_TRUE(cell(301, 3).mutex_name.isEmpty());
}

TEST_F(CourseCellRules, ExportsLeaveOutSchoolWideAndBrokenCells)
{
    schoolMark(201, 1, 1);
    schoolMark(202, 1, 3009, QStringLiteral("班会"));
    mark(201, 2, 99, 1, QStringLiteral("禁排"));
    mark(301, 3, 99, 3001);
    mark(501, 1, 1002, 1, QStringLiteral("1班")); // another rule's mark is not this object's
    mark(202, 2, 100, 1, QStringLiteral("互斥"));
    mark(301, 1, 100, 0);
    mark(101, 3, 2001, 1, QStringLiteral("甲组"));
    // RegisterCell accepts both odd cells, so the store now holds 17; the export turns them into
    // 15 rows and 2 skipped entries.
    store.RegisterCell(0, 2, 2);   // ids not both above 0
    store.RegisterCell(999, 1, 2); // a period that is not loaded

    TQMemTable all;
    const QList<TSkippedCell> skipped = store.ExportCells(all);
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0].key, QStringLiteral("0-2"));
    // For ids not above 0 the reason is the key followed by the two ids; a positive period id
    // without a row gets a text instead.
    EXPECT_EQ(skipped[0].reason, QStringLiteral("0-2==0,2"));
    EXPECT_EQ(skipped[1].key, QStringLiteral("999-1"));
    EXPECT_EQ(skipped[1].section_period_id, 999);
    EXPECT_EQ(skipped[1].reason, QStringLiteral("节次无效"));
    EXPECT_EQ(all.RecordCount(), 15);
    EXPECT_EQ(all.FieldNames(),
              QStringList({"section_period_id", "weekly_id", "section_index", "disable_name", "disable_type",
                           "is_schedule", "mutex_name", "mutex_type", "is_mutex", "class_hours_id"}));
    ASSERT_TRUE(all.Locate(QStringLiteral("section_period_id;weekly_id"), QVariantList{301, 3}));
    // The grid index of 301 (1 fixed row + 4 rows before it), not the section_index 1 of its
    // period row.
    EXPECT_EQ(all.FieldByName(QStringLiteral("section_index"))->AsInteger(), 5);
    EXPECT_EQ(all.FieldByName(QStringLiteral("is_schedule"))->AsInteger(), 3001);
    EXPECT_EQ(all.FieldByName(QStringLiteral("class_hours_id"))->AsInteger(), 0);

    TQMemTable own;
    // Rows go out for code 99 with a value above 0; the broken cells are reported here too, though
    // neither holds a mark.
    EXPECT_EQ(store.ExportOwnMarks(own).size(), 2);
    EXPECT_EQ(own.FieldNames(), QStringList({"section_period_id", "weekly_id", "is_schedule"}));
    QList<QList<int>> rows;
    for (own.First(); !own.Eof(); own.Next())
        rows << QList<int>{own.Field(0)->AsInteger(), own.Field(1)->AsInteger(), own.Field(2)->AsInteger()};
    // 201-1 and 202-1 are school-wide and 501-1 belongs to code 1002, so two rows remain.
    EXPECT_EQ(rows, (QList<QList<int>>{{201, 2, 1}, {301, 3, 3001}}));

    TQMemTable mutex;
    store.ExportMutexMarks(mutex);
    EXPECT_EQ(mutex.FieldNames(), QStringList({"section_period_id", "weekly_id", "is_mutex"}));
    // 301-1 has code 100 but value 0, and 101-3 has code 2001, so 202-2 alone is left.
    ASSERT_EQ(mutex.RecordCount(), 1);
    EXPECT_EQ(mutex.Field(0)->AsInteger(), 202);
    EXPECT_EQ(mutex.Field(1)->AsInteger(), 2);
    EXPECT_EQ(mutex.Field(2)->AsInteger(), 1);

    // A table used before is redefined, not appended to.
    store.ExportOwnMarks(own);
    EXPECT_EQ(own.RecordCount(), 2);
}

TEST_F(CourseCellRules, SchoolWideCellNeverExportedAsOwnMark)
{
    // Even when its value is set, a school-wide slot is not the object's.
    schoolMark(202, 2, 1);
    TCourseGridData rec = cell(202, 2);
    // Gives the slot the value of an own fixed course while the code stays 1001, so a filter on
    // the value alone would let it out.
    rec.is_schedule = 3001;
    store.StoreCell(202, 2, rec);
    TQMemTable own;
    store.ExportOwnMarks(own);
    EXPECT_EQ(own.RecordCount(), 0);
    TQMemTable mutex;
    // By its exclusion fields alone this is a row to export (100 with value 1); code 1001 in
    // disable_type still has to hold it back.
    rec.mutex_type = 100;
    rec.is_mutex = 1;
    store.StoreCell(202, 2, rec);
    store.ExportMutexMarks(mutex);
    EXPECT_EQ(mutex.RecordCount(), 0);
}

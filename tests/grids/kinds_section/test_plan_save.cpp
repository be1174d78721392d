// Marks held in the dialog until its OK, the one save, clearing, the picture.
#include "SectionFixture.h"

#include "grids/kinds/CourseSchoolDisableFixedData.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QUndoStack>

#include <functional>

using SectionSave = SectionFixture;

// Follows one plan from edit to storage: marks, a ticked day and in-memory settings stay in the
// dialog until SaveAll writes them together, and the resulting rows are then read back with SQL.
TEST_F(SectionSave, SaveAllWritesSettingsCalendarAndMarksAndTwiceChangesNothing)
{
    exec(QStringLiteral("insert into course_course(id,name) values(3001,'班会');"
                        "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                        " values(1,303,5,1);"));
    open();
    ASSERT_TRUE(apply(1, 4, 3));
    EXPECT_EQ(mark(303, 5), 1); // the stored mark
    toggle(201, 1);
    markValue = 3001;
    markText = QStringLiteral("班会");
    toggle(302, 5);
    EXPECT_EQ(mark(302, 5), 3001);
    // Row 5 of the list is weekday id 6. A tick only changes the list, so the plan has to be
    // applied again before the grid takes it up; the marks toggled above must survive that
    // rebuild.
    tick(5, true); // Saturday
    ASSERT_TRUE(apply(1, 4, 3));
    TSettings::SetStr(QStringLiteral("asmorningsessioncountselfstudy"), QStringLiteral("1"));
    // A key is a literal in the save's conditions, whatever it holds.
    TSettings::SetStr(QStringLiteral("as'key"), QStringLiteral("1' or '1'='1"));
    ASSERT_TRUE(grid->SaveAll());
    // The doubled quote is SQL's escape for the single one in the key. Getting the value back
    // unchanged shows that neither key nor value was read as part of the statement.
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='as''key'")).toString(),
              QStringLiteral("1' or '1'='1"));
    EXPECT_EQ(value(QStringLiteral("select keyvalue from res_config where keyname='asweektype'")).toString(),
              QStringLiteral("weekly"));

    EXPECT_EQ(line(201, 1), 1);
    EXPECT_EQ(line(302, 5), 3001);
    EXPECT_EQ(line(303, 5), 1);
    EXPECT_EQ(value(QStringLiteral("select active from school_section_weekly where id=6")).toInt(), 1);
    // One reading lesson, the break before the morning, four morning lessons, the break before the
    // afternoon and three afternoon lessons make 10 active rows. Breaks are rows too, such as id
    // 200 checked below.
    EXPECT_EQ(count(QStringLiteral("school_section_period"), QStringLiteral("active=1")), 1 + 1 + 4 + 1 + 3);
    EXPECT_EQ(value(QStringLiteral("select active from school_section_period where id=101")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select active from school_section_period where id=200")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral(
                        "select keyvalue from res_config where keyname='asmorningsessioncountselfstudy'"))
                  .toString(),
              QStringLiteral("1"));

    // The dump holds every column including id, so a second save that deleted and reinserted the
    // same rows under new ids would also show up as a difference.
    const QString once = dump();
    ASSERT_TRUE(grid->SaveAll());
    EXPECT_EQ(dump(), once);
    // Removing a mark keeps its line with 0.
    markValue = 1;
    // The brush must be back at 1 here: toggling a slot with its own mark removes it, while a
    // public course brush would be refused on this slot.
    toggle(201, 1);
    ASSERT_TRUE(grid->SaveAll());
    EXPECT_EQ(line(201, 1), 0);
    EXPECT_EQ(line(303, 5), 1);
}

// Goes through each kind of edit, including undo, a changed plan and a clear, and expects the four
// tables to be identical afterwards because SaveAll is never called.
TEST_F(SectionSave, ClosingWithoutSaveWritesNothing)
{
    exec(QStringLiteral("insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule)"
                        " values(1,202,3,1);"));
    const QString before = dump();
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(201, 1);
    toggle(202, 3); // removes the stored mark
    ASSERT_TRUE(grid->Undo());
    ASSERT_TRUE(grid->Redo());
    // Undo brought the stored mark back and redo removed it again. The result is 0, an empty slot
    // that is shown, and not -1, which stands for a slot that is not shown.
    EXPECT_EQ(mark(202, 3), 0);
    ASSERT_TRUE(apply(2, 6, 2, 1, 1)); // counts
    tick(4, false);                    // Friday off
    tick(6, true);                     // Sunday on
    ASSERT_TRUE(apply(2, 6, 2, 1, 1));
    // This slot exists only through the edits above: lesson 206 needs the morning count of 6, and
    // weekday 7 needs the Sunday tick.
    toggle(206, 7);
    answer = ID::OK;
    ASSERT_TRUE(grid->ClearAllRules());
    // Destroys the grid and the list with their host, so both pointers dangle from here on and
    // only the database may be examined.
    host.reset();
    EXPECT_EQ(dump(), before);
}

TEST_F(SectionSave, MarksOfSlotsHiddenForTheMomentComeBack)
{
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(204, 5); // Friday, 4th morning lesson
    toggle(301, 2);
    tick(4, false); // Friday off
    // Slot 204-5 is now hidden twice over, by the missing Friday and by the morning count of 3, so
    // both have to return before its mark can be seen again.
    ASSERT_TRUE(apply(0, 3, 3));
    EXPECT_EQ(mark(204, 5), -1);
    EXPECT_EQ(mark(301, 2), 1);
    tick(4, true);
    ASSERT_TRUE(apply(0, 4, 3));
    EXPECT_EQ(mark(204, 5), 1);
    EXPECT_EQ(mark(301, 2), 1);
    // In the other orientation the marks are the same.
    ASSERT_TRUE(grid->ApplyPlanSettings(0, 0, 4, 3, 0, list, false, false, false));
    // The flag after the list is the orientation, which apply() always passes as true. Marks are
    // looked up by period and weekday id, so swapping rows and columns must not move them.
    EXPECT_EQ(mark(204, 5), 1);
    // What is hidden at the save is kept as it stands, for when it returns.
    ASSERT_TRUE(grid->ApplyPlanSettings(0, 0, 3, 3, 0, list, true, false, false));
    ASSERT_TRUE(grid->SaveAll());
    // 301-2 is on screen and 204-5 is not, since the morning has only three lessons here. Both
    // lines must be written, or the hidden mark would be lost when the project is next opened.
    EXPECT_EQ(line(301, 2), 1);
    EXPECT_EQ(line(204, 5), 1);
}

// Clearing has to cover marks held for hidden slots as well as the visible ones, and a single undo
// has to bring both kinds back.
TEST_F(SectionSave, ClearAllAsksAndIsOneUndoableStep)
{
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(201, 1);
    toggle(302, 4);
    toggle(204, 5);
    tick(4, false); // the Friday mark is held, not shown
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(203, 2);
    // Only the toggle of 203-2 is counted. The three toggles made before the second apply left the
    // history when the plan was rebuilt.
    ASSERT_EQ(grid->UndoStack().count(), 1); // the rebuild started a new history

    answer = ID::CANCEL;
    EXPECT_FALSE(grid->ClearAllRules());
    // QStringList::value gives an empty string when no box was shown, so a missing question fails
    // the comparison instead of indexing out of range.
    EXPECT_EQ(boxes.value(0), QStringLiteral("是否确认所有设置?"));
    EXPECT_EQ(mark(201, 1), 1);

    answer = ID::OK;
    const int changesBefore = changes;
    ASSERT_TRUE(grid->ClearAllRules());
    EXPECT_GT(changes, changesBefore);
    for (const auto &slot : {std::pair{201, 1}, {302, 4}, {203, 2}})
        EXPECT_EQ(mark(slot.first, slot.second), 0);
    // The toggle of 203-2 plus one step for the whole clear, however many marks it removed.
    ASSERT_EQ(grid->UndoStack().count(), 2);

    ASSERT_TRUE(grid->Undo());
    for (const auto &slot : {std::pair{201, 1}, {302, 4}, {203, 2}})
        EXPECT_EQ(mark(slot.first, slot.second), 1);
    ASSERT_TRUE(grid->Redo());
    EXPECT_EQ(mark(201, 1), 0);
    // Leaves the clear undone, so that showing Friday again can reveal whether the undo also
    // restored the mark that was off screen.
    ASSERT_TRUE(grid->Undo());
    tick(4, true);
    ASSERT_TRUE(apply(0, 4, 3));
    EXPECT_EQ(mark(204, 5), 1); // the held mark came back with the undo

    ASSERT_TRUE(grid->ClearAllRules());
    // Rebuilding after the clear checks that no held copy of the Friday mark is put back into the
    // grid.
    tick(4, true);
    ASSERT_TRUE(apply(0, 4, 3));
    EXPECT_EQ(mark(204, 5), 0);
    ASSERT_TRUE(grid->SaveAll());
    // Counts values above 0 instead of rows, because a removed mark may remain as a line holding
    // 0.
    EXPECT_EQ(count(QStringLiteral("course_disable_line"), QStringLiteral("order_id=1 and is_schedule>0")),
              0);
}

// A public course may be put on an empty slot but does not replace a forbidden mark. The refusal
// leaves the cell alone and is reported through LastHint, not through a message box.
TEST_F(SectionSave, PublicCourseBrushFollowsTheCellRules)
{
    exec(QStringLiteral("insert into course_course(id,name) values(3001,'班会');"));
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(201, 1);
    markValue = 3001;
    markText = QStringLiteral("班会");
    toggle(201, 1); // a forbidden slot keeps its mark
    EXPECT_EQ(mark(201, 1), 1);
    EXPECT_EQ(grid->LastHint(), QStringLiteral("当前是禁排，请选择公共课程修改，当前操作被取消"));
    toggle(202, 1);
    EXPECT_EQ(mark(202, 1), 3001);
    // Turns the ids into store indexes and those into a grid column and row, so the text check
    // does not depend on the orientation or on header cells.
    const QPoint at = [&] {
        int p = 0, w = 0, col = 0, row = 0;
        grid->GetCellData().IdsToIndexes(202, 1, p, w);
        grid->MapCell(w, p, col, row);
        return QPoint(col, row);
    }();
    EXPECT_TRUE(grid->Cells(at.x(), at.y()).contains(QStringLiteral("班会")));
}

// With a week type other than the weekly one, SaveAll still writes settings and marks but leaves
// the active flags of weekdays and periods alone.
TEST_F(SectionSave, OtherWeekTypesSaveSettingsAndMarksOnly)
{
    exec(QStringLiteral("update res_config set keyvalue='custom' where keyname='asweektype';"));
    open();
    ASSERT_TRUE(apply(0, 5, 3));
    toggle(205, 1);
    tick(1, false);
    ASSERT_TRUE(apply(0, 5, 3));
    const QString weekdays =
        value(QStringLiteral("select group_concat(active) from school_section_weekly")).toString();
    ASSERT_TRUE(grid->SaveAll());
    EXPECT_EQ(line(205, 1), 1);
    // The fifth morning lesson was shown and marked, yet its row stays inactive: the mark line is
    // saved without the period being switched on.
    EXPECT_EQ(value(QStringLiteral("select active from school_section_period where id=205")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select group_concat(active) from school_section_weekly")).toString(),
              weekdays);
}

// The long list of days has weekday ids from 8 upwards, so its ticks and marks must stay apart
// from those of ids 1 to 7 when switching and when saving.
TEST_F(SectionSave, WeekendDaysAreAPlanOfTheirOwn)
{
    exec(QStringLiteral("update res_config set keyvalue='weekend' where keyname='asweektype';"));
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(201, 1);
    // The dialog switches to the "大周" days: the week's marks are held.
    ASSERT_TRUE(grid->ApplyPlanSettings(0, 0, 4, 3, 0, list, true, true, true));
    ASSERT_EQ(list->count(), 14);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("第一天"));
    EXPECT_EQ(mark(201, 1), -1);
    toggle(202, 8);
    // Row 2 is weekday id 10, because row 0 is id 8. The next call passes false for reload so that
    // this tick is taken from the list instead of being replaced.
    tick(2, false); // 第三天
    ASSERT_TRUE(grid->ApplyPlanSettings(0, 0, 4, 3, 0, list, true, false, true));
    const QString week =
        value(QStringLiteral("select group_concat(active) from school_section_weekly where id<8")).toString();
    ASSERT_TRUE(grid->SaveAll());
    EXPECT_EQ(value(QStringLiteral("select active from school_section_weekly where id=10")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select active from school_section_weekly where id=9")).toInt(), 1);
    EXPECT_EQ(
        value(QStringLiteral("select group_concat(active) from school_section_weekly where id<8")).toString(),
        week);
    EXPECT_EQ(line(202, 8), 1);
    // Back to the ordinary week: its mark comes back.
    ASSERT_TRUE(grid->ApplyPlanSettings(0, 0, 4, 3, 0, list, true, true, false));
    EXPECT_EQ(mark(201, 1), 1);
}

// Both period dialogs work on stored rows, so the calendar is written before they open. The marks
// are not part of that save and wait for SaveAll.
TEST_F(SectionSave, PeriodDialogsOpenOnTheSavedCalendarAndMarksStayUnwritten)
{
    open();
    ASSERT_TRUE(apply(0, 4, 3));
    toggle(201, 2);
    tick(4, false); // Friday off
    ASSERT_TRUE(apply(0, 4, 3));

    // No period time dialog yet: the calendar is saved all the same.
    EXPECT_FALSE(grid->SaveAndEditSectionTimes());
    EXPECT_TRUE(boxes.contains(QStringLiteral("该功能尚未完成")));
    EXPECT_EQ(value(QStringLiteral("select active from school_section_weekly where id=5")).toInt(), 0);

    // A public-period dialog that adds 课间操 after the 2nd morning lesson.
    int fridayWhenOpened = -1;
    onBreakDialog([&] {
        fridayWhenOpened =
            value(QStringLiteral("select active from school_section_weekly where id=5")).toInt();
        exec(QStringLiteral(
            "insert into school_section_period(id,name,time_type,section_index,is_course,active)"
            " values(1300,'课间操',2,2,0,1);"));
    });
    EXPECT_TRUE(grid->SaveAndEditBreakTimes());
    EXPECT_EQ(fridayWhenOpened, 0);
    // The period inserted while the dialog was open appears after lesson 202, so the grid reads
    // its periods again once the dialog has closed.
    EXPECT_EQ(periodIds().mid(0, 5), (QList<int>{201, 202, 1300, 203, 204}));
    EXPECT_EQ(mark(201, 2), 1);
    // No line exists at all, while the grid still shows the mark: it survived the reload without
    // being stored.
    EXPECT_EQ(line(201, 2), -1);
}

// Settings handed to the calendar save must reach both the table and TSettings even if no weekday
// or period row can be written.
TEST_F(SectionSave, CalendarSaveStoresItsSettingsWhenThereIsNoCalendarToWrite)
{
    const TSettingValues settings{{QStringLiteral("asmorningsessioncount"), QStringLiteral("6")},
                                  {QStringLiteral("aseveningsessioncount"), QStringLiteral("2")}};
    const auto stored = [this](const char *key) {
        return value(QStringLiteral("select keyvalue from res_config where keyname='%1'")
                         .arg(QLatin1String(key)))
            .toString();
    };
    // Pairs each id with its active flag over both calendar tables, so a change to any single flag
    // alters the string.
    const auto calendar = [this] {
        return value(QStringLiteral("select group_concat(id||':'||active) from school_section_weekly"))
                   .toString() +
               value(QStringLiteral("select group_concat(id||':'||active) from school_section_period"))
                   .toString();
    };
    // What the public-period dialog finds stored when it opens.
    QString morningWhenOpened;
    onBreakDialog([&] { morningWhenOpened = stored("asmorningsessioncount"); });
    open();
    ASSERT_TRUE(apply(0, 6, 3, 2));
    TCourseSchoolDisableFixedData detached; // no cell store
    const struct {
        const char *name;
        const char *weekType;
        std::function<bool()> save;
    } cases[] = {
        {"a week type without weekdays", "custom", [&] { return grid->SaveAndEditBreakTimes(settings); }},
        {"no cell store", "weekly", [&] { return detached.SaveCalendar(settings); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An older project may lack a key: it is added.
        exec(QStringLiteral("update res_config set keyvalue='4' where keyname='asmorningsessioncount';"
                            "delete from res_config where keyname='aseveningsessioncount';"));
        // Brings the memory in line with the rows just reset, so the second case cannot pass on
        // values left by the first. The week type is then set in memory only.
        TSettings::Load();
        TSettings::SetStr(QStringLiteral("asweektype"), QLatin1String(c.weekType));
        const QString before = calendar();
        ASSERT_TRUE(c.save());
        EXPECT_EQ(stored("asmorningsessioncount"), QStringLiteral("6"));
        EXPECT_EQ(stored("aseveningsessioncount"), QStringLiteral("2"));
        // The deleted key must come back as exactly one row, and TSettings must agree with it
        // below.
        EXPECT_EQ(count(QStringLiteral("res_config"), QStringLiteral("keyname='aseveningsessioncount'")), 1);
        EXPECT_EQ(TSettings::GetStr(QStringLiteral("asmorningsessioncount")), QStringLiteral("6"));
        EXPECT_EQ(TSettings::GetStr(QStringLiteral("aseveningsessioncount")), QStringLiteral("2"));
        EXPECT_EQ(calendar(), before);
    }
    // Only the first case opens the dialog. It already found 6 instead of the 4 set beforehand, so
    // the settings are stored before the dialog is created.
    EXPECT_EQ(morningWhenOpened, QStringLiteral("6"));

    // Neither calendar nor settings: nothing is sent, and that is no failure.
    const QString before = dump();
    EXPECT_TRUE(detached.SaveCalendar());
    EXPECT_EQ(dump(), before);
}

// Puts forbidden marks, a public course, a reading lesson and a night study lesson into one
// picture; the only check is that the image is not blank.
TEST_F(SectionSave, Screenshot)
{
    exec(QStringLiteral("insert into course_course(id,name) values(3001,'班会');"));
    open();
    ASSERT_TRUE(apply(1, 4, 3, 0, 1));
    toggle(201, 1);
    toggle(303, 5);
    markValue = 3001;
    markText = QStringLiteral("班会");
    toggle(101, 3);
    // Lets pending layout and paint events run, so the picture shows the marks just toggled.
    QApplication::processEvents();
    const QImage img = Screenshot::save(host.get(), QStringLiteral("grids_section"));
    EXPECT_TRUE(Screenshot::notBlank(img));
}

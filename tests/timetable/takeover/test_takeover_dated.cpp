// The substitution view works on the calendar week of its date: the week
// with that week's swaps, only the lessons of the date's weekday, one
// substitute per lesson and day, every class of a merged lesson; and the
// teachers of no group can be found in it.
#include "timetable/takeover/TakeoverFixture.h"

#include "core/notice/ViewNotice.h"
#include "coursedata/DatedOrders.h"
#include "support/Screenshot.h"
#include "timetable/adjust/AdjustViews.h"
#include "timetable/orders/TakeoverQueryData.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// Weekday rows run in blocks of seven that all map onto Monday to Sunday as 1 to 7, so row 8 is a
// Monday again, row 14 a Sunday and row 21 a Sunday. Row 0 maps to 0, which is no weekday at all.
TEST(DatedWeek, WeekdayRowsFallOnTheirDayOfTheWeek)
{
    const struct {
        int WeeklyId, DayOfWeek;
    } cases[] = {{1, 1}, {5, 5}, {7, 7}, {8, 1}, {14, 7}, {15, 1}, {21, 7}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DayOfWeekOf(c.WeeklyId), c.DayOfWeek) << c.WeeklyId;
    // 2026-12-17 is a Thursday.
    EXPECT_EQ(MondayOf(QDate(2026, 12, 17)), QDate(2026, 12, 14));
    EXPECT_EQ(MondayOf(QDate(2026, 12, 14)), QDate(2026, 12, 14));
    // The week starts on Monday, so Sunday the 20th still belongs to the week of the 14th and not
    // to the one that follows.
    EXPECT_EQ(MondayOf(QDate(2026, 12, 20)), QDate(2026, 12, 14));
    // An empty text means the lesson may be covered: the 17th is a Thursday and row 4 is Thursday.
    // In the next case the 19th is a Saturday while row 5 is Friday, and the refusal names the
    // weekday of the date, not that of the lesson.
    EXPECT_EQ(TakeoverWeekdayRefusal(QDate(2026, 12, 17), 4), QString());
    EXPECT_EQ(TakeoverWeekdayRefusal(QDate(2026, 12, 19), 5),
              QString::fromUtf8("代课日期2026-12-19是星期六，只能选星期六的课"));
}

class TakeoverDated : public TakeoverFixture
{
protected:
    // Lines stored for the lesson: (day, period, weekday, replaced, substitute).
    QList<QVariantList> linesOf(int lesson)
    {
        // The day is kept on the order and the slot on the line, hence the join. Ordering by line
        // id gives the order of storing, so comparing the whole list also catches an extra line.
        return rows(
            QStringLiteral("select o.takeover_time,l.section_period_id,l.weekly_id,l.src_teacher_id,"
                           "l.dest_teacher_id from course_timetable_takeover_line l join "
                           "course_timetable_takeover_order o on o.id=l.order_id where l.class_hours_id=%1 "
                           "order by l.id")
                .arg(lesson));
    }
};

TEST_F(TakeoverDated, TheWeekShownIsTheDatesWeekWithItsSwapsAndTheCoverGoesWhereTheLessonIs)
{
    TDayCase c;
    // The case gives lessons A and B of one class on the same weekday but in different periods,
    // with no teacher in common. That is what lets the checks below tell the swapped week from the
    // plain one by the period alone.
    ASSERT_TRUE(findDayCase(c));
    // The day lies in next week, so it is later than today on whatever weekday the test runs.
    const QDate day = dayOn(c.Weekday);
    // A and B change places that day only.
    storeSwap(c, day);
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    // The date is set before the teacher's lessons are loaded, so the first load is already for
    // the swapped week.
    view->dpttakeover->setDate(day);
    showTeacher(view, c.TeacherA);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    int period = 0, weekday = 0;
    QPoint cell = cellOf(grid, c.A, &period, &weekday);
    ASSERT_GE(cell.x(), 0);
    EXPECT_EQ(period, c.PeriodB) << "the week of the date holds A where the swap put it";
    EXPECT_EQ(weekday, c.Weekday);
    EXPECT_TRUE(
        view->TeacherSide->GridHint->text().contains(MondayOf(day).toString(QStringLiteral("yyyy-MM-dd"))));
    const QImage img = Screenshot::save(view, QStringLiteral("takeover_dated_week"));
    EXPECT_TRUE(Screenshot::notBlank(img));

    // A week later the weekly timetable stands.
    view->dpttakeover->setDate(day.addDays(7));
    settle();
    // When the lesson is not on the grid, cellOf leaves the period as it was. Here it still holds
    // PeriodB from the swapped week, so a lesson that vanished would fail the next check just as
    // an unmoved one would.
    cellOf(grid, c.A, &period);
    EXPECT_EQ(period, c.PeriodA);

    // Back on the day: A covered where it is given; B's teacher, whom the swap frees, takes it.
    view->dpttakeover->setDate(day);
    settle();
    // The cell is looked up again because A stands in another row or column than in the week just
    // shown; the click below must land on the swapped place.
    cell = cellOf(grid, c.A, &period);
    ASSERT_EQ(period, c.PeriodB);
    click(grid, cell, true);
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    // Teacher ids start at 3001 and the names at 教师1, so the name is the id less 3000: 3003 gives
    // 教师3.
    SetSubstitute(*view->dsmain, c.TeacherB, S("教师%1").arg(c.TeacherB - 3000));
    shown.clear();
    EXPECT_GT(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("生成代课成功")});
    // The stored period must be PeriodB, where the swap put A on this day, and not PeriodA from
    // the weekly timetable.
    EXPECT_EQ(linesOf(c.A), (QList<QVariantList>{{day.toString(QStringLiteral("yyyy-MM-dd")), c.PeriodB,
                                                  c.Weekday, c.TeacherA, c.TeacherB}}));
    // Read back by SQL: no teacher in two classes that day, no line off its lesson.
    EXPECT_TRUE(twiceBooked(day).isEmpty());
    // This catches a line saved under the weekly slot: at PeriodA the day now holds B, so a line
    // naming A there would be returned as stray.
    EXPECT_TRUE(strayCovers(day).isEmpty());
}

// Swaps stored by another view show on the next refresh when they fall in
// the week shown, and leave with their order; those of another week change
// nothing.
TEST_F(TakeoverDated, ARefreshShowsTheSwapsStoredSinceInTheWeekShown)
{
    TDayCase c;
    ASSERT_TRUE(findDayCase(c));
    const QDate day = dayOn(c.Weekday);
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    view->dpttakeover->setDate(day);
    showTeacher(view, c.TeacherA);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    // The period starts at 0 on each call, so a lesson missing from the grid reads as 0 instead of
    // repeating the last answer.
    const auto periodOfA = [&] {
        int period = 0;
        cellOf(grid, c.A, &period);
        return period;
    };
    // The notice is posted to the view, so the events have to be run before the grid is read;
    // otherwise the check could still see the old week.
    const auto refresh = [&] {
        PostToView(QPointer<QObject>(view), ViewCode::Reload);
        settle();
    };
    // Both tables are emptied between cases, as storeSwap writes the same ids 9001 and 9101 each
    // time.
    const QString dropOrders = QStringLiteral(
        "delete from course_timetable_adjust_line; delete from course_timetable_adjust_order;");
    ASSERT_EQ(periodOfA(), c.PeriodA);
    // The three swaps are alike in weekday and periods and differ only in date. One falls a week
    // after the week shown and one a week before it, so A stays at PeriodA; only the swap on the
    // day itself moves A to PeriodB.
    const struct {
        QDate SwapDay;
        int Period;
    } cases[] = {{day.addDays(7), c.PeriodA}, {day.addDays(-7), c.PeriodA}, {day, c.PeriodB}};
    for (const auto &k : cases) {
        storeSwap(c, k.SwapDay);
        refresh();
        EXPECT_EQ(periodOfA(), k.Period) << k.SwapDay.toString().toStdString();
        // Deleting the order has to undo the swap on the next refresh, so each case ends where it
        // began and the next starts from the plain week.
        exec(dropOrders);
        refresh();
        EXPECT_EQ(periodOfA(), c.PeriodA) << k.SwapDay.toString().toStdString();
    }
}

TEST_F(TakeoverDated, OnlyTheLessonsOfTheDatesWeekdayAreCovered)
{
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    showTeacher(view, 3001);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    int period = 0, weekday = 0;
    const QPoint cell = cellOf(grid, 5001, &period, &weekday);
    ASSERT_GE(cell.x(), 0);
    const QDate day = dayOn(weekday);
    // The neighbouring day is taken within Monday to Friday of the same week: a Thursday lesson
    // gets Friday, a Friday lesson gets Thursday. The grid therefore shows the same week, and the
    // cell found above still holds the lesson.
    const QDate other = day.addDays(DayOfWeekOf(weekday) < 5 ? 1 : -1);
    // The weekday stands twice in the text, and arg fills every %2 with the same name, that of the
    // date picked.
    const QString refusal =
        S("代课日期%1是%2，只能选%2的课")
            .arg(other.toString(QStringLiteral("yyyy-MM-dd")), DayOfWeekName(other.dayOfWeek()));

    // Double-clicked on another weekday's date: refused, nothing listed.
    view->dpttakeover->setDate(other);
    settle();
    shown.clear();
    click(grid, cell, true);
    EXPECT_EQ(shown, QStringList{S("● %1\r\n").arg(refusal)});
    // The list may not have been opened yet, so a closed table counts as nothing listed, just as
    // an empty one does.
    EXPECT_FALSE(view->dsmain->Active() && !view->dsmain->IsEmpty());

    // Listed on its day, then the date moved to another weekday: the save refuses it.
    view->dpttakeover->setDate(day);
    settle();
    click(grid, cell, true);
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    int busy = 0, free = 0;
    teachersAt(period, weekday, 3001, busy, free);
    // teachersAt gives 0 when nobody is free, which would turn into a teacher that does not exist
    // further down, so the test stops here instead.
    ASSERT_GT(free, 0);
    SetSubstitute(*view->dsmain, free, S("教师%1").arg(free - 3000));
    // Moving the date keeps the line already listed, so the weekday has to be checked again when
    // saving. The message then carries the row number, class and subject in front of the same
    // refusal.
    view->dpttakeover->setDate(other);
    settle();
    shown.clear();
    EXPECT_EQ(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("● 第1行【初一1班语文】%1\r\n").arg(refusal)});
    EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_line")), 0);
}

TEST_F(TakeoverDated, ASecondSubstituteForALessonOnOneDayIsRefusedNamingTheFirst)
{
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    showTeacher(view, 3001);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    int period = 0, weekday = 0;
    const QPoint cell = cellOf(grid, 5001, &period, &weekday);
    ASSERT_GE(cell.x(), 0);
    int busy = 0, free = 0;
    teachersAt(period, weekday, 3001, busy, free);
    ASSERT_GT(free, 0);
    const QDate day = dayOn(weekday);
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    view->dpttakeover->setDate(day);
    settle();
    click(grid, cell, true);
    SetSubstitute(*view->dsmain, free, S("教师%1").arg(free - 3000));
    // This order is the one both later attempts run into, so the rest of the test means nothing
    // unless it was stored.
    ASSERT_GT(view->MakeOrder(), 0);
    const QString slot = grid->GetCellData().GetSlotCaption(period, weekday);
    // The first arg call fills the date and the slot, the second the substitute's number, the only
    // place left. The same text is expected both on listing and on saving.
    const QString first = S("已有代课：临时代课 %1 初一1班 语文%2 教师1→教师%3，不能重复代课")
                              .arg(dayText, slot)
                              .arg(free - 3000);

    // Listed again for the same day: refused, naming the stored one.
    shown.clear();
    click(grid, cell, true);
    EXPECT_EQ(shown, QStringList{S("● %1\r\n").arg(first)});
    EXPECT_FALSE(view->dsmain->Active() && !view->dsmain->IsEmpty());

    // Listed for the same weekday a week later, then dated back: the save refuses it.
    view->dpttakeover->setDate(day.addDays(7));
    settle();
    // A week later the lesson has no cover yet, so it can be listed; with no swaps stored it
    // stands in the same cell.
    click(grid, cell, true);
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    // The second substitute must differ from the stored one, so that the final check on the lines
    // shows which of the two was kept.
    const int other = free == 3003 ? 3004 : 3003;
    SetSubstitute(*view->dsmain, other, S("教师%1").arg(other - 3000));
    view->dpttakeover->setDate(day);
    settle();
    ASSERT_EQ(view->dsmain->RecordCount(), 1);
    shown.clear();
    EXPECT_EQ(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("● 第1行【初一1班语文】%1\r\n").arg(first)});
    EXPECT_EQ(linesOf(5001), (QList<QVariantList>{{dayText, period, weekday, 3001, free}}));
}

TEST_F(TakeoverDated, AMergedLessonIsCoveredInEveryClassAndItsNoticeNamesThemAll)
{
    // 物理 of both classes, taught by 教师4, merged for its five periods.
    exec(QStringLiteral(
        "insert into course_class_merge(id,name,merge_class_line,single_qty,sequence,active) values"
        "(8001,'物理,物理','物理,初一,1班|物理,初一,2班',5,1,1);"
        "insert into course_class_merge_line(order_id,class_hours_id) values(8001,5004),(8001,5010);"));
    // The fixture scheduled the school before the merge existed, so it has to be scheduled again
    // for both lessons to be put at one slot.
    schedule();
    Tfrmcoursetimetabletakeover *view = openView();
    ASSERT_NE(view, nullptr);
    showTeacher(view, 3004);
    TScheduleGrid *grid = view->TeacherSide->Grid;
    int period = 0, weekday = 0;
    const QPoint cell = cellOf(grid, 5004, &period, &weekday);
    ASSERT_GE(cell.x(), 0);
    ASSERT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral(
                        "schedule_type=2 and class_hours_id=5010 and section_period_id=%1 and weekly_id=%2")
                        .arg(period)
                        .arg(weekday)),
              1)
        << "the merged lesson stands in both classes at once";
    const QDate day = dayOn(weekday);
    view->dpttakeover->setDate(day);
    settle();

    // One double click lists both classes; a second lists nothing more.
    click(grid, cell, true);
    // The reference stays bound to the view's own list, so the counts below follow each click.
    TQMemTable &list = *view->dsmain;
    ASSERT_EQ(list.RecordCount(), 2);
    QStringList classes;
    for (int r = 0; r < list.RecordCount(); ++r)
        classes << listText(list, r, "class_complete_name");
    EXPECT_EQ(classes, (QStringList{S("初一1班"), S("初一2班")}));
    shown.clear();
    click(grid, cell, true);
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(shown, QStringList{S("● 该课时已在代课列表中\r\n")});

    int busy = 0, free = 0;
    teachersAt(period, weekday, 3004, busy, free);
    ASSERT_GT(free, 0);
    // Record numbers start at 1, while RowValue counts rows from 0; the picker below therefore
    // selects its row with row + 1.
    list.SetRecNo(1);
    SetSubstitute(list, free, S("教师%1").arg(free - 3000));
    // The same substitute for the other class: the picker takes them.
    list.SetRecNo(2);
    // The mark starts as a question mark so that an empty one afterwards proves that the picker
    // was opened and its row read.
    QString mark = S("?");
    QStringList refusals;
    // SelectSubstitute does not return until the picker is done, so the choice is made from
    // inside. The hook runs before the picker is shown and only queues the work, which starts once
    // events are handled again. The picker is captured by value, since the hook's parameter is
    // gone by then, and the locals held by reference outlive the call.
    Tfrmcoursetimetabletakeover::BeforePickerShown = [&](Tfrmseltakeoverteacher *picker) {
        QTimer::singleShot(0, picker, [&, picker] {
            const int row = pickerRow(picker, free);
            ASSERT_GE(row, 0);
            mark = listText(*picker->MainData, row, "slot_info");
            picker->MainData->SetRecNo(row + 1);
            shown.clear();
            picker->btnok->click();
            // Messages are cleared just before the button is pressed, so what is collected here
            // comes from accepting the teacher alone; an empty list means no objection to the same
            // substitute in the second class.
            refusals << shown;
        });
    };
    EXPECT_TRUE(view->SelectSubstitute());
    EXPECT_EQ(mark, QString());
    EXPECT_EQ(refusals, QStringList());
    shown.clear();
    EXPECT_GT(view->MakeOrder(), 0);
    EXPECT_EQ(shown, QStringList{S("生成代课成功")});
    EXPECT_EQ(rows(QStringLiteral(
                  "select h.class_id,l.src_teacher_id,l.dest_teacher_id from "
                  "course_timetable_takeover_line l join course_class_hours h on h.id=l.class_hours_id "
                  "order by h.class_id")),
              (QList<QVariantList>{{2001, 3004, free}, {2002, 3004, free}}));
    // The substitute is now in two classes at one slot, yet is not counted as booked twice:
    // lessons 5004 and 5010 both count as merge 8001, which makes one distinct value. Lessons
    // outside a merge count by their negated id and so cannot be mistaken for a merge.
    EXPECT_TRUE(twiceBooked(day).isEmpty());
    EXPECT_TRUE(strayCovers(day).isEmpty());

    // The substitute's notice lists both classes.
    TQMemTable lines, master, detail;
    QString msg;
    TRemoteApi api;
    ASSERT_TRUE(LoadTakeoverLines(api, TakeoverLineFilter(day, day, QString()), lines, msg));
    BuildTakeoverNoticeTables(lines, master, detail);
    // Both lines name the same substitute on the same day, so they must come together under a
    // single notice with two detail rows.
    ASSERT_EQ(master.RecordCount(), 1);
    QStringList noticed;
    for (int r = 0; r < detail.RecordCount(); ++r)
        noticed << listText(detail, r, "class_complete_name");
    // Sorting keeps the check independent of the order of the detail rows.
    noticed.sort();
    EXPECT_EQ(noticed, (QStringList{S("初一1班"), S("初一2班")}));
}

TEST_F(TakeoverDated, EnterInALocatorFindsWhatItNamesAndClicksNoButton)
{
    RegisterAdjustViews();
    // The views open as pages of the main window, as the menu opens them.
    pages->activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this the focus
    // check on the locator would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pages.get()));
    const struct {
        int ViewId;
        bool ClassSide;
        const char *Name;
        int Found;
    } cases[] = {
        {101166, false, "教师6", 3006},                              // 临时代课
        {101161, true, "2班", 2002},                                 // 临时调课
        {101101, true, "2班", 2002},                                 // 班级教师双表调课
        {101101, false, "教师6", 3006}, {101102, true, "2班", 2002}, // 班级单表调课
        {101103, false, "教师6", 3006},                              // 教师单表调课
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ViewId << ' ' << c.Name);
        auto *view = qobject_cast<THandScheduleView *>(OpenViewPage(c.ViewId));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        settle();
        // An unsaved line, complete with its substitute, is put in the list first. If Return
        // reached a button that saves or clears, there would be something to store or lose, which
        // makes the checks at the end of the loop meaningful.
        if (auto *cover = qobject_cast<Tfrmcoursetimetabletakeover *>(view)) {
            // A lesson listed with its substitute, not yet stored.
            showTeacher(cover, 3001);
            int period = 0, weekday = 0;
            const QPoint cell = cellOf(cover->TeacherSide->Grid, 5001, &period, &weekday);
            ASSERT_GE(cell.x(), 0);
            // The date must fall on the lesson's weekday, or the double click would be refused and
            // nothing listed.
            cover->dpttakeover->setDate(dayOn(weekday));
            settle();
            click(cover->TeacherSide->Grid, cell, true);
            ASSERT_EQ(cover->dsmain->RecordCount(), 1);
            SetSubstitute(*cover->dsmain, 3003, S("教师3"));
        }
        // Each button has had the focus a user's click gives it.
        int clicks = 0;
        QList<QMetaObject::Connection> spies;
        for (QPushButton *b : view->findChildren<QPushButton *>()) {
            if (!b->isVisible())
                continue;
            // In a Qt dialog, focus can make a push button the default one, which Return typed in
            // another field then clicks. Focusing each visible button in turn recreates the state
            // in which that could happen.
            b->setFocus(Qt::MouseFocusReason);
            settle();
            spies << QObject::connect(b, &QPushButton::clicked, [&clicks] { ++clicks; });
        }
        // At least four visible buttons must be watched, otherwise a count of no clicks would
        // prove little.
        ASSERT_GT(spies.size(), 3);
        TTimetableSide *side = c.ClassSide ? view->ClassSide : view->TeacherSide;
        ASSERT_NE(side, nullptr);
        QTest::mouseClick(side->Locator, Qt::LeftButton);
        ASSERT_TRUE(side->Locator->hasFocus());
        side->Locator->setText(S(c.Name));
        shown.clear();
        QTest::keyClick(side->Locator, Qt::Key_Return);
        settle();
        // The spies write to a counter that lives for one pass of the loop, while the buttons may
        // outlive it, so they are disconnected before the pass ends.
        for (const QMetaObject::Connection &spy : spies)
            QObject::disconnect(spy);
        EXPECT_EQ(side->ObjectId(), c.Found);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(count(QStringLiteral("course_timetable_takeover_order")), 0);
        EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order")), 0);
        if (auto *cover = qobject_cast<Tfrmcoursetimetabletakeover *>(view)) {
            // The prepared line is still listed, so Return neither saved it nor cleared it away.
            EXPECT_EQ(cover->dsmain->RecordCount(), 1);
        }
    }
}

TEST_F(TakeoverDated, TeachersOfNoGroupAreListedAndFoundInEveryTeacherTree)
{
    RegisterAdjustViews();
    // As the sample schools keep them: no group at all.
    exec(QStringLiteral("delete from course_teacher_group; update course_teacher set teacher_group_id=0;"));
    // The groups are deleted before any of these views is opened, so each tree is built from
    // teachers without a group.
    for (int viewId : {101166, 101103, 101101}) {
        SCOPED_TRACE(viewId);
        auto *view = qobject_cast<THandScheduleView *>(OpenViewPage(viewId));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        settle();
        TTimetableSide *side = view->TeacherSide;
        ASSERT_NE(side, nullptr);
        QList<int> teachers;
        TQMemTable &tree = side->TreeRows();
        // The tree also holds heading rows; a teacher_id above 0 picks out the teachers.
        for (int r = 0; r < tree.RecordCount(); ++r)
            if (listInt(tree, r, "teacher_id") > 0)
                teachers << listInt(tree, r, "teacher_id");
        // The order in the tree is not checked, but a teacher missing or listed twice would still
        // break the comparison.
        std::sort(teachers.begin(), teachers.end());
        EXPECT_EQ(teachers, (QList<int>{3001, 3002, 3003, 3004, 3005, 3006}));
        EXPECT_TRUE(tree.Locate(QStringLiteral("name"), S("未分组教师")));

        QTest::mouseClick(side->Locator, Qt::LeftButton);
        side->Locator->setText(S("教师4"));
        QTest::keyClick(side->Locator, Qt::Key_Return);
        settle();
        EXPECT_EQ(side->ObjectId(), 3004);
        // Finding the teacher must also load the week: cellOf gives -1 unless lesson 5004, which
        // 教师4 teaches, is on the grid.
        EXPECT_GE(cellOf(side->Grid, 5004).x(), 0) << "the teacher's week is shown";
        if (viewId == 101166) {
            const QImage img = Screenshot::save(view, QStringLiteral("takeover_ungrouped_teachers"));
            EXPECT_TRUE(Screenshot::notBlank(img));
        }
    }
}

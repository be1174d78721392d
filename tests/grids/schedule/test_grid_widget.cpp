// The timetable grid driven by mouse and keys in a host widget.
#include "ScheduleGridFixture.h"

#include "grids/base/WeekGridUI.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>

namespace
{

// Drives the timetable grid with synthetic mouse and key events and compares what it shows with
// the working timetable and the stored rows. The fixture supplies the lookups: gene() reads the
// working timetable, stored() the database row, cell() the grid's own data, and cellOf() the
// column (x) and row (y) of a period and weekday. A test sets chosen to the lesson a double click
// should place, and calls show() when it needs another class, teacher, mode or layout. Mouse
// events go to the viewport, keys to the grid. sendMouse delivers synchronously, so a check can
// follow at once, even while the button is still down.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses at from, moves twice and, with drop set, releases at to. Without drop the button stays
// down, so the caller can look at the grid in mid-drag; it must then send the release itself.
void drag(QWidget *vp, const QPoint &from, const QPoint &to, bool drop)
{
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The first step of 12 pixels exceeds Qt's default start-drag distance of 10. It also makes a
    // drag with from equal to to leave its starting point and come back, instead of being a plain
    // click.
    sendMouse(vp, QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    // A move event names no button of its own; the held button appears in the buttons mask alone.
    sendMouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    if (drop)
        sendMouse(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

using ScheduleGridWidget = ScheduleGridFixture;

// Follows one empty cell through place, take out and place again, checking the timetable, the row
// and the undo count on the way.
TEST_F(ScheduleGridWidget, SingleClickIsInertDoubleClickPlacesAndTakesOut)
{
    QWidget *vp = grid->viewport();
    int clicks = 0, changes = 0;
    grid->OnCellClick = [&](TScheduleGrid *) { ++clicks; };
    grid->OnTimetableChanged = [&](TScheduleGrid *) { ++changes; };
    chosen = Math1;
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(Am1, 4));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(gene(Class1, Am1, 4), 0);
    // stored() gives -9 for a cell that has no row yet, as against 0 for one whose lesson was
    // taken out again. The single click has therefore written nothing at all.
    EXPECT_EQ(stored(Class1, Am1, 4), -9);
    EXPECT_EQ(changes, 0);

    QTest::mouseDClick(vp, Qt::LeftButton, {}, centre(Am1, 4));
    EXPECT_EQ(gene(Class1, Am1, 4), Math1);
    EXPECT_EQ(stored(Class1, Am1, 4), Math1);
    EXPECT_EQ(cell(Am1, 4)->ClassHoursId, Math1);
    EXPECT_FALSE(grid->Cells(cellOf(Am1, 4).x(), cellOf(Am1, 4).y()).isEmpty());
    // One placement notifies once; the single click before it added nothing to the count.
    EXPECT_EQ(changes, 1);

    QTest::mouseDClick(vp, Qt::LeftButton, {}, centre(Am1, 4));
    EXPECT_EQ(gene(Class1, Am1, 4), 0);
    // Taking the lesson out leaves the row in place with lesson 0, so the answer is 0 here and not
    // -9.
    EXPECT_EQ(stored(Class1, Am1, 4), 0);
    EXPECT_TRUE(grid->Cells(cellOf(Am1, 4).x(), cellOf(Am1, 4).y()).isEmpty());

    // Space acts when it is let go.
    grid->setFocus();
    // Space works on the current cell, so the cursor has to be set before the key is pressed.
    grid->SetCurrentCell(cellOf(Am1, 4).x(), cellOf(Am1, 4).y());
    QTest::keyPress(grid, Qt::Key_Space);
    EXPECT_EQ(gene(Class1, Am1, 4), 0);
    QTest::keyRelease(grid, Qt::Key_Space);
    EXPECT_EQ(gene(Class1, Am1, 4), Math1);
    // Three steps: placed by double click, taken out by double click, placed by Space.
    EXPECT_EQ(grid->UndoStack().count(), 3);
    expectRowsMatchMemory(Class1);

    // Nothing chosen: the click is swallowed.
    chosen = 0;
    // The cell holds Math1 here. With nothing chosen the double click neither places nor takes
    // out, and the undo stack stays at 3.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, centre(Am1, 4));
    EXPECT_EQ(gene(Class1, Am1, 4), Math1);
    EXPECT_EQ(grid->UndoStack().count(), 3);
}

TEST_F(ScheduleGridWidget, RefusedPlacementShowsTheChecksText)
{
    // 李老师 may not teach on Wednesday's first morning lesson.
    chosen = Math1;
    QString expected;
    // The probe is a copy, so the check runs on it and not on the grid's own cell.
    TScheduleGridData probe = *cell(Am1, 3);
    grid->GetCellData().SetChosenLesson(Math1);
    // A true result comes here with a refusal text. Taking the expected text from the same check
    // keeps this test independent of its wording.
    ASSERT_TRUE(grid->GetCellData().CheckPlaceLesson(probe, expected));
    ASSERT_FALSE(expected.isEmpty());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(Am1, 3));
    EXPECT_EQ(gene(Class1, Am1, 3), 0);
    EXPECT_EQ(grid->LastHint(), expected);
    EXPECT_EQ(hintText(), expected);
    // A refused placement leaves no undo step behind.
    EXPECT_EQ(grid->UndoStack().count(), 0);
}

// By hand a lesson gets as many periods a day as the scheduler gives it:
// two, or the length of its longest block, with the 早读 periods of the day
// counted as the scheduler counts them; the grid refuses the next one
// where the scheduler's own check refuses it.
TEST_F(ScheduleGridWidget, HandPlacementKeepsTheSchedulersDailyMaximum)
{
    // 1班 数学 in one block of three periods, with hours to spare.
    exec(QStringLiteral("update course_class_hours set weekly_class_hours=8,continuous_count=1,"
                        "continuous_qty=3 where id=6002"));
    // One day of one lesson: the periods in allowed are filled in order, then refused must fail
    // with text. The value of most is the limit the rules should give, which equals the size of
    // allowed unless the day already holds a period of the lesson.
    struct Case {
        int lesson, classId, weekday, most;
        QList<int> allowed;
        int refused;
        const char *text;
        bool scheduledOnly; // stands on a scheduled period of the day
    };
    // For Math1 the block of three lifts the limit to 3, so Am1, Am3 and Am4 go in and Pm1 is the
    // fourth. Chinese4 has a limit of 2: on Thursday two go in and the third is refused, while on
    // Tuesday the reading period already counts as one, so Am3 makes two and Am4 is refused.
    const Case cases[] = {
        {Math1,
         Class1,
         5,
         3,
         {Am1, Am3, Am4},
         Pm1,
         "【数学李老师】在【星期五下午第1节】超出【每天最多节数】，操作被取消",
         false},
        {Chinese4,
         Class4,
         4,
         2,
         {Am1, Am3},
         Am4,
         "【语文张老师】在【星期四上午第4节】超出【每天最多节数】，操作被取消",
         false},
        // 4班 语文 has its 早读 period on Tuesday already.
        {Chinese4,
         Class4,
         2,
         2,
         {Am3},
         Am4,
         "【语文张老师】在【星期二上午第4节】超出【每天最多节数】，操作被取消",
         true},
    };
    // Both modes must refuse at the same point, so the cases run again on a core loaded for the
    // other mode.
    for (int mode : {ScheduleMode::Scheduled, ScheduleMode::Fixed}) {
        // The core is loaded after the update above, so its rules see the block of three. After
        // the swap previous holds the old core, which lives until the end of this pass and is thus
        // still there while show() moves the grid over.
        std::unique_ptr<TScheduleCore> previous = loadCore(mode);
        core.swap(previous);
        for (const Case &c : cases) {
            // The Tuesday case counts on a lesson that stands in the scheduled timetable, so in
            // the fixed mode its numbers would not add up.
            if (c.scheduledOnly && mode != ScheduleMode::Scheduled)
                continue;
            SCOPED_TRACE(QString::fromUtf8(c.text).toStdString() + " mode " + std::to_string(mode));
            show(ScheduleObject::Class, c.classId, mode);
            const QString rows =
                QStringLiteral("select count(*) from course_timetable where schedule_type=%1 "
                               "and class_id=%2 and weekly_id=%3 and class_hours_id=%4")
                    .arg(mode)
                    .arg(c.classId)
                    .arg(c.weekday)
                    .arg(c.lesson);
            // Rows already there for this lesson and day are counted first, so the later
            // comparison measures just what the clicks added.
            const int before = value(rows).toInt();
            // A reference, not a copy: the checks below see each placement as soon as the click
            // has made it.
            const engine::TIndividual &timetable = core->Individual();
            EXPECT_EQ(core->RuleStore().GetLessonDailyMax(c.lesson), c.most);
            chosen = c.lesson;
            for (int period : c.allowed) {
                // Asks whether one more period would pass the limit. For Math1 the answer is no
                // with 0, 1 and 2 periods placed, and yes with 3.
                EXPECT_FALSE(timetable.ExceedsLessonDailyMax(c.lesson, c.weekday, 1));
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(period, c.weekday));
                EXPECT_EQ(gene(c.classId, period, c.weekday), c.lesson) << grid->LastHint().toStdString();
            }
            EXPECT_TRUE(timetable.ExceedsLessonDailyMax(c.lesson, c.weekday, 1));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(c.refused, c.weekday));
            EXPECT_EQ(grid->LastHint(), QString::fromUtf8(c.text));
            EXPECT_EQ(gene(c.classId, c.refused, c.weekday), 0);
            // The project holds the periods placed and nothing of the refusal.
            EXPECT_EQ(value(rows).toInt(), before + c.allowed.size());
            // -9 means no row was written for the refused period, not even an empty one.
            EXPECT_EQ(stored(c.classId, c.refused, c.weekday, mode), -9);
        }
    }
}

// Tries both ways of changing a locked timetable, a double click on a lesson and a drag to a free
// cell, for a class grid and a teacher grid.
TEST_F(ScheduleGridWidget, LockedClassOrTeacherRefusesWithItsText)
{
    struct Case {
        int kind;
        int id;
        int period, weekday; // a lesson of the object
        int freePeriod, freeWeekday;
        const char *text;
    };
    const Case cases[] = {
        {ScheduleObject::Class, Class4, Reading, 2, Reading, 4, "该班级课表已锁定，操作被取消"},
        {ScheduleObject::Teacher, Zhao, Am1, 2, Am3, 4, "该教师课表已锁定，操作被取消"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        show(c.kind, c.id, ScheduleMode::Scheduled);
        grid->SetLocked(true);
        const int lesson = cell(c.period, c.weekday)->ClassHoursId;
        ASSERT_GT(lesson, 0);
        int classId = 0;
        // The working timetable is read by class, so in the teacher grid the class must first be
        // found from the lesson.
        ASSERT_TRUE(core->RuleStore().TryGetLessonClass(lesson, classId));
        chosen = lesson;
        // On an unlocked grid a double click on a filled cell would take the lesson out, so an
        // unchanged gene shows that the lock held.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(c.period, c.weekday));
        EXPECT_EQ(grid->LastHint(), QString::fromUtf8(c.text));
        EXPECT_EQ(hintText(), QString::fromUtf8(c.text));
        EXPECT_EQ(gene(classId, c.period, c.weekday), lesson);

        // The button stays down so that the refusal can be read during the drag; the drop follows
        // below and must change nothing either.
        drag(grid->viewport(), centre(c.period, c.weekday), centre(c.freePeriod, c.freeWeekday), false);
        EXPECT_TRUE(grid->Dragging());
        EXPECT_FALSE(grid->DragAccept());
        EXPECT_EQ(grid->HintText(), QString::fromUtf8(c.text));
        sendMouse(grid->viewport(), QEvent::MouseButtonRelease, centre(c.freePeriod, c.freeWeekday),
                  Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(gene(classId, c.period, c.weekday), lesson);
        EXPECT_EQ(grid->UndoStack().count(), 0);
        // Both cases use the same grid, so the lock is lifted before the next one begins.
        grid->SetLocked(false);
    }
}

// Runs a refused drag, a drop on the starting cell and an accepted drag in turn. The refused ones
// come first so that the swap count and the undo stack are still empty when the accepted one
// arrives.
TEST_F(ScheduleGridWidget, DragSwapsOrShowsTheRefusal)
{
    show(ScheduleObject::Class, Class4, ScheduleMode::Scheduled);
    QWidget *vp = grid->viewport();
    int swaps = 0;
    // The arguments are period, weekday and lesson of the source, then the same of the target. The
    // last value is 0 because Thursday's reading period is empty before the drop.
    grid->OnSwapped = [&](TScheduleGrid *, int sp, int sw, int sl, int dp, int dw, int dl) {
        ++swaps;
        EXPECT_EQ(QList<int>({sp, sw, sl, dp, dw, dl}), QList<int>({Reading, 2, Chinese4, Reading, 4, 0}));
        EXPECT_EQ(grid->UndoStack().count(), 1); // already on the stack
    };
    // The fixed 班会 may not leave its slot: the hint is the checks' text,
    // above the dragged cell.
    QString expected;
    bool accept = true;
    int sw = 0, sp = 0, dw = 0, dp = 0;
    // Mind the order: period and weekday go in, but the weekday index comes out before the period
    // index.
    grid->GetCellData().FindCellIndexes(Pm1, 1, sw, sp);
    grid->GetCellData().FindCellIndexes(Pm2, 1, dw, dp);
    // Asks the checks directly for the text the drag must show. The indexes here are those of the
    // cell data, not grid columns and rows.
    ASSERT_TRUE(grid->GetCellData().CanSwapAt(sw, sp, dw, dp, expected, accept));
    ASSERT_FALSE(expected.isEmpty());
    drag(vp, centre(Pm1, 1), centre(Pm2, 1), false);
    EXPECT_FALSE(grid->DragAccept());
    EXPECT_EQ(grid->HintText(), expected);
    EXPECT_EQ(hintText(), expected);
    ASSERT_NE(grid->GetGridUI().Hint(), nullptr);
    // QRect::bottom() is the last row of pixels inside the rectangle. A hint at y 100 with height
    // 20 has bottom() 119, so adding 1 gives 120, where the cell's top edge must lie for the two
    // to touch.
    EXPECT_EQ(grid->GetGridUI().Hint()->geometry().bottom() + 1,
              vp->mapToGlobal(grid->CellRect(cellOf(Pm1, 1).x(), cellOf(Pm1, 1).y()).topLeft()).y());
    sendMouse(vp, QEvent::MouseButtonRelease, centre(Pm2, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(gene(Class4, Pm1, 1), Meeting4);
    EXPECT_EQ(gene(Class4, Pm2, 1), 0);

    // Dropped on itself, nothing happens.
    drag(vp, centre(Reading, 2), centre(Reading, 2), true);
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);
    EXPECT_EQ(swaps, 0);

    // 语文 moves from Tuesday's to Thursday's reading period.
    drag(vp, centre(Reading, 2), centre(Reading, 4), false);
    EXPECT_TRUE(grid->DragAccept());
    EXPECT_EQ(grid->HoverCell(), cellOf(Reading, 4));
    sendMouse(vp, QEvent::MouseButtonRelease, centre(Reading, 4), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(gene(Class4, Reading, 2), 0);
    EXPECT_EQ(gene(Class4, Reading, 4), Chinese4);
    EXPECT_EQ(stored(Class4, Reading, 4), Chinese4);
    // The old place keeps its row with lesson 0; the move does not delete it.
    EXPECT_EQ(stored(Class4, Reading, 2), 0);
    // After the drop the cursor stands on the cell the lesson went to.
    EXPECT_EQ(QPoint(grid->Col(), grid->Row()), cellOf(Reading, 4));
    expectRowsMatchMemory(Class4);
}

TEST_F(ScheduleGridWidget, ModesThreeAndFourChangeNoRowsAndFourTakesNoDrop)
{
    // Mode 3 swallows every click.
    show(ScheduleObject::Class, Class4, ScheduleMode::TempSwap);
    chosen = Chinese4;
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(Reading, 2));
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);
    // A drag still moves the lesson in memory only.
    const QVariant before =
        value(QStringLiteral("select group_concat(class_hours_id||'/'||section_period_id||'/'||"
                             "weekly_id) from course_timetable where class_id=2004"));
    drag(grid->viewport(), centre(Reading, 2), centre(Reading, 4), true);
    EXPECT_EQ(gene(Class4, Reading, 4), Chinese4);
    EXPECT_EQ(value(QStringLiteral("select group_concat(class_hours_id||'/'||section_period_id||'/'||"
                                   "weekly_id) from course_timetable where class_id=2004")),
              before);
    // The move in memory is an undo step like any other, though no row was written for it.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);

    // Mode 4: a double click only tells the view; no drop is accepted.
    show(ScheduleObject::Class, Class4, ScheduleMode::Substitute);
    int changes = 0;
    grid->OnTimetableChanged = [&](TScheduleGrid *) { ++changes; };
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(Reading, 2));
    // The notification comes even though the timetable is unchanged, so a handler cannot take it
    // as proof of a change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);
    drag(grid->viewport(), centre(Reading, 2), centre(Reading, 4), false);
    EXPECT_FALSE(grid->DragAccept());
    sendMouse(grid->viewport(), QEvent::MouseButtonRelease, centre(Reading, 4), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(gene(Class4, Reading, 2), Chinese4);
}

// The click writes the lock state to the project and reports it, but leaves the grid's own flag
// alone. The flag changes when the owner calls SetLocked.
TEST_F(ScheduleGridWidget, CornerLockPictureWritesTheLockState)
{
    int changed = 0;
    grid->OnLockChanged = [&](TScheduleGrid *) { ++changed; };
    const int image = grid->FindImage(0, 0);
    // A negative index would mean the cell has no picture, and there would be nothing to click.
    ASSERT_GE(image, 0);
    const QPoint at = grid->GetImageRect(image).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2001")).toInt(), 1);
    // The grid follows when the view says so.
    EXPECT_FALSE(grid->Locked());
    grid->SetLocked(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2001")).toInt(), 0);

    // Beside the picture the corner does nothing.
    const QRect corner = grid->CellRect(0, 0);
    // Three pixels in from the lower right is still inside the corner cell but off the picture, so
    // neither the state nor the count may change.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, corner.bottomRight() - QPoint(3, 3));
    EXPECT_EQ(changed, 2);

    // A teacher grid writes the teacher's state.
    show(ScheduleObject::Teacher, Zhao, ScheduleMode::Scheduled);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->GetImageRect(grid->FindImage(0, 0)).center());
    EXPECT_EQ(value(QStringLiteral("select is_locked from course_teacher where id=4004")).toInt(), 1);
}

TEST_F(ScheduleGridWidget, PicturesOfClassAndTeacherGrids)
{
    chosen = Math1;
    // Candidate marks and class status are switched on first so that the saved picture includes
    // them.
    grid->MarkCandidateCells(Math1);
    grid->ShowClassStatus(Class1);
    const QImage classImage = Screenshot::save(grid, QStringLiteral("grids_schedule_class"));
    EXPECT_TRUE(Screenshot::notBlank(classImage));

    show(ScheduleObject::Teacher, Zhang, ScheduleMode::Scheduled);
    const QImage teacherImage = Screenshot::save(grid, QStringLiteral("grids_schedule_teacher"));
    EXPECT_TRUE(Screenshot::notBlank(teacherImage));
    // Both merged classes share the teacher's Monday lesson.
    ASSERT_NE(cell(Am1, 1), nullptr);
    EXPECT_EQ(cell(Am1, 1)->Lessons.size(), 2u);
    // The lessons of one cell are joined by a line break, so two lessons give exactly one.
    EXPECT_EQ(grid->Cells(cellOf(Am1, 1).x(), cellOf(Am1, 1).y()).count(QStringLiteral("\r\n")), 1);
}

TEST_F(ScheduleGridWidget, HoveringShowsTheCellsTextAndWhatAPictureMeans)
{
    grid->ShowClassStatus(Class1);
    QWidget *vp = grid->viewport();
    // A lesson cell: its text, without the line-break characters.
    const QPoint lesson = cellOf(Am1, 1);
    // Just the \r of each \r\n is removed, and blanks and breaks at the ends are trimmed. A \n
    // between two lines of the text stays.
    const QString text = grid->Cells(lesson.x(), lesson.y()).remove(QLatin1Char('\r')).trimmed();
    ASSERT_FALSE(text.isEmpty());
    // A point near the lower right corner keeps clear of the cell's picture, which would answer
    // with its own hint instead of the text.
    const QPoint inCell = grid->CellRect(lesson.x(), lesson.y()).bottomRight() - QPoint(3, 3);
    EXPECT_EQ(grid->HintAt(inCell), text);
    // The tooltip event is sent directly, so the test need not wait for the pointer to rest.
    QHelpEvent help(QEvent::ToolTip, inCell, vp->mapToGlobal(inCell));
    QApplication::sendEvent(vp, &help);
    EXPECT_EQ(QToolTip::text(), text);
    // An empty cell has none.
    EXPECT_TRUE(grid->HintAt(centre(Am1, 4)).isEmpty());
    // Every picture says what it marks.
    const int merge = grid->FindImage(lesson.x(), lesson.y());
    ASSERT_GE(merge, 0);
    EXPECT_EQ(grid->HintAt(grid->GetImageRect(merge).center()),
              SchedulePicture::Hint(QStringLiteral("MERGE")));
    const QPoint fixed = cellOf(Am3, 2);
    EXPECT_TRUE(grid->HintAt(grid->GetImageRect(grid->FindImage(fixed.x(), fixed.y())).center())
                    .contains(QStringLiteral("固排")));
    EXPECT_FALSE(grid->HintAt(grid->GetImageRect(grid->FindImage(0, 0)).center()).isEmpty());
    // Trailing columns may be hidden, so the search steps back to the last one in view, where the
    // status picture stands.
    int last = grid->ColCount() - 1;
    while (grid->ColHidden(last))
        --last;
    const int status = grid->FindImage(last, grid->RowCount() - 1);
    ASSERT_GE(status, 0);
    const QRect statusRect = grid->GetImageRect(status);
    // The status picture stands at the row's right end, clear of the counts.
    EXPECT_LE(statusRect.right(), grid->CellRect(last, grid->RowCount() - 1).right());
    // Starting right of the cell's middle leaves the left half free for the counts.
    EXPECT_GT(statusRect.left(), grid->CellRect(last, grid->RowCount() - 1).center().x());
    EXPECT_FALSE(grid->HintAt(statusRect.center()).isEmpty());
    // While a button is down the refusal hint has the place.
    sendMouse(vp, QEvent::MouseButtonPress, inCell, Qt::LeftButton, Qt::LeftButton);
    // The same point gave the cell's text before the press and gives it again after the release.
    EXPECT_TRUE(grid->HintAt(inCell).isEmpty());
    sendMouse(vp, QEvent::MouseButtonRelease, inCell, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->HintAt(inCell), text);
}

TEST_F(ScheduleGridWidget, ThePartOfTheDayReadsOnOneLineInAnyFontSize)
{
    for (int points : {9, 12, 16}) {
        QFont font = grid->font();
        font.setPointSize(points);
        grid->setFont(font);
        // The column width depends on the font, so the layout has to be built again after each
        // change of size.
        ASSERT_TRUE(grid->BuildLayout());
        const QFontMetrics metrics(font);
        for (const char *label : {"早读", "晚修", "上午"})
            EXPECT_GE(grid->ColWidths(0), metrics.horizontalAdvance(QString::fromUtf8(label)) + 4)
                << points << " pt " << label;
    }
}

// FitCaption joins a caption of stacked characters into one line when the row cannot hold two.
// With a line spacing of 20, a height of 44 keeps the break, while 39 and 18 give the joined form.
// A caption with a longer second line keeps its break at any height tried here, and one without a
// break comes back as it was.
TEST(WeekGridCaption, ADownwardCaptionReadsAcrossWhenTheRowIsTooShort)
{
    const QFontMetrics metrics(QApplication::font());
    const int line = metrics.lineSpacing();
    const struct {
        const char *text;
        int height;
        const char *shown;
    } cases[] = {
        {"早\r\n读", line - 2, "早读"},                         // one short row: across
        {"早\r\n读", 2 * line + 4, "早\r\n读"},                 // room for both: downwards
        {"晚\r\n修", 2 * line - 1, "晚修"},                     // a pixel short
        {"第1节\r\n08:00~08:45", line, "第1节\r\n08:00~08:45"}, // not a downward caption
        {"合计", line - 4, "合计"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TWeekGridUI::FitCaption(QString::fromUtf8(c.text), metrics, QRect(0, 0, 60, c.height)),
                  QString::fromUtf8(c.shown))
            << c.text << " " << c.height;
}

TEST_F(ScheduleGridWidget, HeaderCellsOpenThePeriodAndWeekdayEditors)
{
    // The editors are not registered here: asking for one shows "该功能尚未完成".
    int edited = 0;
    grid->OnHeaderEdited = [&](TScheduleGrid *) { ++edited; };
    // In this layout weekdays run across, so the period gives the row and the weekday the column.
    const int rowAm1 = cellOf(Am1, 1).y(), colMonday = cellOf(Am1, 1).x();
    const struct {
        const char *name;
        int col, row;
        bool asks;
    } cases[] = {
        {"time-type caption", 0, rowAm1, false},
        {"period caption", 1, rowAm1, true},
        {"weekday title", colMonday, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a message left by one click cannot pass for the answer to the
        // next.
        boxes.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c.col, c.row).center());
        EXPECT_EQ(boxes, c.asks ? QStringList{QStringLiteral("该功能尚未完成")} : QStringList{});
        EXPECT_FALSE(grid->FocusVisible());
    }
    // Asking for an editor is not an edit: with none opened, the handler must stay silent.
    EXPECT_EQ(edited, 0);
    // The clicks on the header cells must not reach the lock in the corner either.
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2001")).toInt(), 0);
}

TEST_F(ScheduleGridWidget, PeriodsAcrossTheColumnsKeepTheCursorAndStatus)
{
    // The setting is made before show(), which then lays the grid out with periods as columns.
    setSetting("ascoursegrid", QStringLiteral("periodcol"));
    show(ScheduleObject::Class, Class1, ScheduleMode::Scheduled);
    ASSERT_FALSE(grid->GetGridUI().DateCol());
    EXPECT_EQ(cellOf(Reading, 5), QPoint(1, 6)); // weekdays down the rows
    const QPoint at = cellOf(Am3, 2);
    grid->SetCurrentCell(at.x(), at.y());
    int periodId = 0, weeklyId = 0, lesson = 0;
    // Returns period id, weekday and lesson, not the grid position, so the answer is the same
    // whichever way the grid is laid out.
    ASSERT_TRUE(grid->GetCurrentCellInfo(periodId, weeklyId, lesson));
    EXPECT_EQ(QList<int>({periodId, weeklyId, lesson}), QList<int>({Am3, 2, Math1}));
    EXPECT_GE(grid->FindImage(grid->ColCount() - 1, grid->RowCount() - 1), 0);

    chosen = Math1;
    // A double click must find the right period and weekday in the turned layout too.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(Am1, 4));
    EXPECT_EQ(gene(Class1, Am1, 4), Math1);
    EXPECT_EQ(stored(Class1, Am1, 4), Math1);
}

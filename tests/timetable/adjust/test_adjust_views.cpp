// The adjustment and pre-scheduling views driven as a user drives them:
// moves written at once, undo and redo checked again, saving, clearing,
// locking, re-scheduling and printing.
#include "AdjustFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/api/QMsgPack.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/ui/TaskDialog.h"
#include "engine/job/AutoScheduler.h"
#include "engine/ui/ScheduleTask.h"
#include "grids/schedule/ScheduleGridUI.h"
#include "rules/prefix/DialogDriver.h"
#include "rules/prefix/PreScheduleViews.h"
#include "rules/prefix/TickToolDialog.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "support/Screenshot.h"
#include "timetable/PrintRoute.h"

#include <QApplication>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <thread>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class AdjustViews : public AdjustFixture
{
protected:
    // A cell as the week's questions name it: "星期一 上午第1节".
    QString cellText(int period, int weekday)
    {
        // The two ids pick one row from each table, so the join without a condition between them
        // gives a single row. The weekday fills %1 and the period %2, the reverse of the parameter
        // order.
        return value(QStringLiteral("select w.name||' '||p.name from school_section_weekly w, "
                                    "school_section_period p where w.id=%1 and p.id=%2")
                         .arg(weekday)
                         .arg(period))
            .toString();
    }
    void chooseNode(TTimetableSide *side, const QString &caption)
    {
        // The search starts at the first top-level node and goes down into the children, because
        // classes and teachers stand below their groups. It takes the first node whose caption
        // matches exactly. A caption that is not found fails the test, but the assert leaves only
        // this helper and the caller runs on with the old node.
        const QModelIndexList hits = side->Tree->model()->match(
            side->Tree->model()->index(0, 0), Qt::DisplayRole, caption, 1, Qt::MatchRecursive);
        ASSERT_FALSE(hits.isEmpty()) << caption.toStdString();
        side->Tree->setCurrentIndex(hits.first());
    }
    void click(QWidget *in, const char *caption)
    {
        // As in chooseNode, a missing button is a fatal failure that leaves only this helper, so
        // the checks after the call still run.
        QAbstractButton *b = button(in, S(caption));
        ASSERT_NE(b, nullptr) << caption;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void shot(QWidget *w, const char *name)
    {
        const QImage img = Screenshot::save(w, QString::fromLatin1(name));
        EXPECT_TRUE(Screenshot::notBlank(img)) << name;
    }
};

} // namespace

TEST_F(AdjustViews, TheMenuIdsOpenTheirViews)
{
    // The ids open views of different types and just the title matters here, so OpenViewPage is
    // called directly instead of open, which needs the type.
    const struct {
        int id;
        const char *title;
    } cases[] = {{101101, "班级教师双表调课"}, {101102, "班级单表调课"}, {101103, "教师单表调课"},
                 {100601, "班级教师双表固排"}, {100602, "班级单表固排"}, {100603, "教师单表固排"},
                 {100651, "班级教师总表固排"}};
    for (const auto &c : cases) {
        QWidget *w = OpenViewPage(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->windowTitle(), S(c.title)) << c.id;
        settle();
    }
    auto *global = qobject_cast<Tfrmclassteacherglobalpre *>(OpenViewPage(100651));
    ASSERT_NE(global, nullptr);
    // Only a layout: nothing is loaded into it.
    EXPECT_TRUE(!global->DBTreeClass->model() || global->DBTreeClass->model()->rowCount() == 0);
    EXPECT_EQ(global->dbgrdhclasshours->Model()->rowCount(), 0);
}

TEST_F(AdjustViews, AClassMoveIsWrittenAtOnceAndUndoAndRedoWriteAgain)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    // The view has chosen 初一1班 by itself, without a node being picked. The key(2001, ...) lookups
    // below depend on that.
    EXPECT_EQ(s->ObjectId(), 2001);
    EXPECT_FALSE(s->btnUndo->isEnabled());
    shot(v, "classschedule");
    TCellAt a, b;
    ASSERT_TRUE(swappable(s->Grid, a, b));
    // The whole timetable is kept, not just the two slots, so the comparisons after undo and redo
    // would also show a change to some other lesson.
    const QMap<QString, int> before = stored();
    ASSERT_TRUE(s->Grid->SwapCells(a.Cell, b.Cell));
    const QMap<QString, int> after = stored();
    // The slots stay and the lessons change places. If a held 5001 and b held 5004, the file must
    // now have 5004 in a's period and weekday and 5001 in b's.
    EXPECT_EQ(after.value(key(2001, a.Period, a.Weekday)), b.Lesson);
    EXPECT_EQ(after.value(key(2001, b.Period, b.Weekday)), a.Lesson);
    EXPECT_TRUE(s->btnUndo->isEnabled());

    QTest::mouseClick(s->btnUndo, Qt::LeftButton);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(s->btnRedo->isEnabled());
    QTest::mouseClick(s->btnRedo, Qt::LeftButton);
    EXPECT_EQ(stored(), after);
    // The history belongs to the class shown: another class starts anew.
    chooseNode(s, S("2班"));
    EXPECT_FALSE(s->btnUndo->isEnabled());
    EXPECT_EQ(s->Grid->UndoStack().count(), 0);
}

TEST_F(AdjustViews, ADoubleClickedLessonOpensThePlanEditorAndTheListStaysOnIt)
{
    RegisterSchoolDataViews();
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    const int lesson = s->CurrentLesson();
    ASSERT_GT(lesson, 0);
    bool edited = false;
    // The double click does not return while the modal editor is open, so the editing has to
    // happen from inside the editor's own event loop. The timer looks every 10 ms for the active
    // modal widget and stops at the first sight of the editor, so the value is entered and
    // confirmed once.
    auto *timer = new QTimer(v);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto *editor = qobject_cast<Tfrmcourseclasshoursinfo *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        timer->stop();
        edited = true;
        editor->edtsequence->setValue(77);
        QTest::mouseClick(editor->btnok, Qt::LeftButton);
    });
    timer->start();
    // A list without a current index falls back to its first row, column 1, so that visualRect
    // gets a valid index to turn into a click position.
    const QModelIndex current = s->LessonList->currentIndex().isValid() ? s->LessonList->currentIndex()
                                                                        : s->LessonList->model()->index(0, 1);
    QTest::mouseDClick(s->LessonList->viewport(), Qt::LeftButton, {},
                       s->LessonList->visualRect(current).center());
    settle();
    EXPECT_TRUE(edited);
    EXPECT_EQ(
        value(QStringLiteral("select sequence from course_class_hours where id=%1").arg(lesson)).toInt(), 77);
    // Compared by lesson id, not by row, so the check also holds if the new sequence moves the
    // lesson within the list.
    EXPECT_EQ(s->CurrentLesson(), lesson);
}

TEST_F(AdjustViews, ALockedTeacherRefusesMovesOnTheTeacherView)
{
    auto *v = open<Tfrmteacherschedule>(101103);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->TeacherSide;
    EXPECT_EQ(s->ObjectId(), 3001);
    shot(v, "teacherschedule");
    TCellAt a, b;
    // The pair is looked for while the teacher is still unlocked. The move is then known to be
    // acceptable in itself, and the refusal further down can only come from the lock.
    ASSERT_TRUE(swappable(s->Grid, a, b, true));
    click(s, "锁定");
    EXPECT_EQ(value(QStringLiteral("select is_locked from course_teacher where id=3001")).toInt(), 1);
    EXPECT_TRUE(s->Grid->Locked());
    const QMap<QString, int> before = stored();
    drag(s->Grid, a.Cell, b.Cell);
    EXPECT_EQ(s->Grid->LastHint(), S("该教师课表已锁定，操作被取消"));
    EXPECT_EQ(stored(), before);
    shown.clear();
    click(v, "清除当前");
    // The list must hold this one message. The refusal therefore comes in place of the question
    // whether to clear, which the next test sees for an unlocked teacher.
    EXPECT_EQ(shown, QStringList{S("当前教师[教师1]教师课表已锁定，操作被取消")});
    EXPECT_EQ(stored(), before);
}

TEST_F(AdjustViews, ClearingATeacherLeavesTheLessonsOfLockedClasses)
{
    // The lock is written before the view is opened, so the view meets it on its first read.
    // Teacher 3001 has lesson 5001 in this class and 5007 in 初一2班, which stays unlocked.
    exec(QStringLiteral("update school_class set is_locked=1 where id=2001"));
    auto *v = open<Tfrmteacherschedule>(101103);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->TeacherSide->ObjectId(), 3001);
    const QMap<QString, int> before = stored();
    click(v, "清除当前");
    // The order counts: first the question, then, after the clear, the notice naming the class
    // whose lessons were kept.
    EXPECT_EQ(shown,
              (QStringList{S("是否确认清除当前教师[教师1]排课?"), S("以下班级课表已锁定，未清除：初一1班")}));
    // The expected timetable is the old one without 5007. erase returns the next iterator, so the
    // loop steps forward itself only when nothing was removed.
    QMap<QString, int> expected = before;
    for (auto it = expected.begin(); it != expected.end();)
        it = it.value() == 5007 ? expected.erase(it) : std::next(it);
    EXPECT_EQ(stored(), expected);
    for (const TCellAt &c : cells(v->TeacherSide->Grid))
        EXPECT_EQ(c.Lesson, 5001);
}

TEST_F(AdjustViews, ManualSaveWritesNoRowSaysSoAndShowsWhatIsStored)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    const TCellAt c = cells(s->Grid).first();
    // Another window took this lesson out after the view read the timetable.
    exec(QStringLiteral("delete from course_timetable where schedule_type=2 and class_id=2001 and "
                        "section_period_id=%1 and weekly_id=%2")
             .arg(c.Period)
             .arg(c.Weekday));
    const QMap<QString, int> before = stored();
    // Counted over the whole table as well, so that an extra row written by the save would show
    // even if it made no difference to the map from stored.
    const int rowCount = count(QStringLiteral("course_timetable"));
    click(v, "手动保存");
    EXPECT_EQ(shown, QStringList{S("手动保存课表成功")});
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(count(QStringLiteral("course_timetable")), rowCount);
    // Starts at -1 so that the 0 expected below must have been set by the grid. 0 means a free
    // cell: the lesson deleted behind the view's back is no longer shown, and saving has not put
    // it back.
    int lesson = -1;
    s->Grid->SetCurrentCell(c.Cell.x(), c.Cell.y());
    ASSERT_TRUE(s->Grid->GetCurrentClassHoursId(lesson));
    EXPECT_EQ(lesson, 0);
}

TEST_F(AdjustViews, ACancelledRescheduleWritesNothing)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TAutoScheduler &job = *v->Job;
    // The search waits in its first generation until the cancel arrives.
    job.Driver.OnGeneration = [&job](int, double) {
        for (int i = 0; i < 500 && !job.RuleStore.IsCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    const QMap<QString, int> before = stored();
    // Reschedule returns only when its dialog has closed, so the cancel has to come from a timer
    // started beforehand. It fires every 5 ms and clicks once the dialog is visible and its button
    // enabled, as the dialog does not exist yet when the timer starts.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        TfrmTaskDialog *d = v->Task->Dialog();
        if (d && d->isVisible() && d->btnCancel->isEnabled())
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    clicker.start(5);
    EXPECT_EQ(v->Reschedule(), int(QDialog::Rejected));
    clicker.stop();
    EXPECT_EQ(stored(), before);
}

TEST_F(AdjustViews, ARescheduleReplacesTheClassesRowsOnly)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    // Keys start with the class id and a slash. Removing those that begin with "2001/" leaves what
    // the other class had before the reschedule.
    QMap<QString, int> other = stored();
    for (auto it = other.begin(); it != other.end();)
        it = it.key().startsWith(QStringLiteral("2001/")) ? other.erase(it) : std::next(it);
    click(v, "重排");
    const QMap<QString, int> after = stored();
    int mine = 0;
    // A row of another class must carry the lesson it had before. A slot that was free reads as 0
    // from the map, so a lesson newly put there fails as well.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (it.key().startsWith(QStringLiteral("2001/")))
            ++mine;
        else
            EXPECT_EQ(other.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(mine, 30);
    // The grid shows what was stored.
    for (const TCellAt &c : cells(v->ClassSide->Grid))
        EXPECT_EQ(after.value(key(2001, c.Period, c.Weekday)), c.Lesson);
}

TEST_F(AdjustViews, AMoveOfALessonWithOrdersToComeNamesThemAndAsks)
{
    auto *v = open<Tfrmclassteacherschedule>(101101);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    TCellAt a, b;
    ASSERT_TRUE(swappable(s->Grid, a, b));
    // The dates are worked out from today, so one order lies ahead and one lies in the past
    // whenever the test is run.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // The slot texts and lessons are read before any move and stay tied to a and b. The question
    // is later compared with where the lessons stood at this point.
    const QString slotA = cellText(a.Period, a.Weekday);
    const QString slotB = cellText(b.Period, b.Weekday);
    auto course = [this](int lesson) {
        return value(QStringLiteral("select course_all_name from course_class_hours where id=%1").arg(lesson))
            .toString();
    };
    // Tomorrow A's lesson is covered in its slot and swapped with B; yesterday's orders are past.
    exec(QStringLiteral(
             "insert into course_timetable_takeover_order(id,name,takeover_time) "
             "values(9201,'','%1'),(9202,'','%2');"
             "insert into "
             "course_timetable_takeover_line(id,order_id,section_period_id,weekly_id,class_hours_id,"
             "src_teacher_id,dest_teacher_id) "
             "values(9301,9201,%3,%4,%5,3001,3006),(9302,9202,%3,%4,%5,3001,3006);"
             "insert into course_timetable_adjust_order(id,name,from_time,to_time) values(9401,'','%1','%1');"
             "insert into "
             "course_timetable_adjust_line(id,order_id,src_class_id,src_section_period_id,src_weekly_id,"
             "src_class_hours_id,dest_class_id,dest_section_period_id,dest_weekly_id,dest_class_hours_id) "
             "values(9501,9401,2001,%6,%7,%8,2001,%3,%4,%5);")
             .arg(tomorrow, yesterday)
             .arg(a.Period)
             .arg(a.Weekday)
             .arg(a.Lesson)
             .arg(b.Period)
             .arg(b.Weekday)
             .arg(b.Lesson));
    // Whole rows from both line tables, so a change to any column of an order would show, not just
    // a row added or removed.
    auto orders = [this] {
        return rows(QStringLiteral("select * from course_timetable_takeover_line")) +
               rows(QStringLiteral("select * from course_timetable_adjust_line"));
    };
    const QList<QVariantList> ordersBefore = orders();
    // Declined: nothing moves.
    const QMap<QString, int> before = stored();
    // answer is the reply given to the questions that follow, and shown collects their texts.
    // Clearing shown first makes the count below cover this drag alone.
    answer = ID::NO;
    shown.clear();
    drag(s->Grid, a.Cell, b.Cell);
    settle();
    // One question, the week gate's: tomorrow's swap no longer finds its
    // lessons (the cover does, once the swap is made that day); yesterday's
    // orders are past.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.first().startsWith(S("保存后课表会出现以下问题："))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(S("临时调课 %1~%1 初一1班 %2 %3 ⇄ %4 %5")
                                           .arg(tomorrow, course(b.Lesson), slotB, course(a.Lesson), slotA)))
        << shown.first().toStdString();
    EXPECT_EQ(shown.first().count(S("●")), 1) << shown.first().toStdString();
    EXPECT_FALSE(shown.first().contains(yesterday));
    EXPECT_EQ(stored(), before);

    // Accepted: the lessons move, the orders stay as they were.
    answer = ID::YES;
    drag(s->Grid, a.Cell, b.Cell);
    settle();
    EXPECT_EQ(stored().value(key(2001, b.Period, b.Weekday)), a.Lesson);
    EXPECT_EQ(orders(), ordersBefore);
    // Moving it back takes nothing the orders name away: no question.
    shown.clear();
    // answer is still YES here, so a question would be accepted without a trace in the timetable.
    // Only the empty list proves that none was asked.
    ASSERT_TRUE(s->Grid->UndoRedo(true));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(), before);
}

TEST_F(AdjustViews, AClearOfALessonWithOrdersToComeNamesThemAndAsks)
{
    // 语文 (5001) of 初一1班, taught by 教师1, is covered tomorrow in one of its
    // slots; a past order and one naming a slot it does not stand in are not named.
    const QVariantList at = rows(QStringLiteral("select section_period_id,weekly_id from course_timetable "
                                                "where schedule_type=2 and class_hours_id=5001 limit 1"))
                                .value(0);
    // A slot of the same class where some other lesson stands. An order for 5001 in this slot is
    // dated tomorrow but does not match the timetable, so it must not be named.
    const QVariantList elsewhere =
        rows(QStringLiteral(
                 "select section_period_id,weekly_id from course_timetable "
                 "where schedule_type=2 and class_id=2001 and class_hours_id not in (0,5001) limit 1"))
            .value(0);
    // value(0) gives an empty list when the query finds no row, so the sizes are checked before
    // the elements are read.
    ASSERT_EQ(at.size(), 2);
    ASSERT_EQ(elsewhere.size(), 2);
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    exec(QStringLiteral(
             "create table timetable_kept as select * from course_timetable;"
             "insert into course_timetable_takeover_order(id,name,takeover_time) "
             "values(9201,'','%1'),(9202,'','%2');"
             "insert into "
             "course_timetable_takeover_line(id,order_id,section_period_id,weekly_id,class_hours_id,"
             "src_teacher_id,dest_teacher_id) "
             "values(9302,9202,%3,%4,5001,3001,3006),(9303,9201,%5,%6,5001,3001,3006);")
             .arg(tomorrow, yesterday)
             .arg(at[0].toInt())
             .arg(at[1].toInt())
             .arg(elsewhere[0].toInt())
             .arg(elsewhere[1].toInt()));
    const QString named =
        QStringLiteral("insert into course_timetable_takeover_line(id,order_id,section_period_id,"
                       "weekly_id,class_hours_id,src_teacher_id,dest_teacher_id) "
                       "values(9301,9201,%1,%2,5001,3001,3006)")
            .arg(at[0].toInt())
            .arg(at[1].toInt());
    auto orders = [this] { return rows(QStringLiteral("select * from course_timetable_takeover_line")); };
    // Collects the first column as lesson ids. For the teacher cases that is order_id of the
    // lines, which refers to course_class_hours.
    auto lessonsOf = [this](const QString &sql) {
        QSet<int> out;
        for (const QVariantList &r : rows(sql))
            out << r[0].toInt();
        return out;
    };
    const struct {
        int view;
        bool classSide;
        const char *button;
        int object;
        const char *lessons; // the lessons the clear takes out
    } cases[] = {
        {101102, true, "清除当前", 2001, "select id from course_class_hours where class_id=2001"},
        {101102, true, "清空所选", 2001, "select id from course_class_hours where class_id=2001"},
        {101103, false, "清除当前", 3001,
         "select order_id from course_class_hours_line where teacher_id=3001"},
        {101103, false, "清空所选", 3001,
         "select order_id from course_class_hours_line where teacher_id=3001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.classSide ? " class" : " teacher"));
        auto *v = open<TAdjustView>(c.view);
        ASSERT_NE(v, nullptr);
        TTimetableSide *side = c.classSide ? v->ClassSide : v->TeacherSide;
        const QSet<int> cleared = lessonsOf(QString::fromLatin1(c.lessons));
        ASSERT_TRUE(cleared.contains(5001));
        // The week gate's question names the cover of tomorrow alone.
        const QString named5001 =
            S("● 临时代课 %1 初一1班 %2（教师1）%3：")
                .arg(tomorrow,
                     value(QStringLiteral("select course_all_name from course_class_hours where id=5001"))
                         .toString(),
                     cellText(at[0].toInt(), at[1].toInt()));
        // Three runs per button: the order is there and the answer is no, the order is there and
        // the answer is yes, and the order is gone. The last run must clear without a week
        // question although 9302 and 9303 still exist.
        const struct {
            bool order;
            int answer;
            bool clears;
        } steps[] = {{true, ID::NO, false}, {true, ID::YES, true}, {false, ID::YES, true}};
        for (const auto &step : steps) {
            SCOPED_TRACE(std::to_string(step.order) + "/" + std::to_string(step.answer));
            exec(QStringLiteral("delete from course_timetable;"
                                "insert into course_timetable select * from timetable_kept;"
                                "delete from course_timetable_takeover_line where id=9301;") +
                 (step.order ? QStringLiteral(";") + named : QString()));
            // The tables were changed directly, so the view has to read them again. The next check
            // makes sure it still shows the class or teacher the case is about.
            v->ReloadAll();
            ASSERT_EQ(side->ObjectId(), c.object);
            const QMap<QString, int> before = stored();
            const QList<QVariantList> ordersBefore = orders();
            answer = step.answer;
            shown.clear();
            // This button opens a dialog to tick the classes or teachers. The handler is set
            // before the click and ticks the row whose id is c.object, looked up in class_id or
            // teacher_id depending on the side. IndexOfTableRow turns the table row into a tree
            // index, since the two models are laid out differently.
            if (QString::fromUtf8(c.button) == S("清空所选")) {
                WhenModalShows([&c](QDialog *d) {
                    auto *dialog = qobject_cast<TTickToolDialog *>(d);
                    ASSERT_NE(dialog, nullptr);
                    const int col = dialog->dscategory->FieldIndex(
                        QString::fromLatin1(c.classSide ? "class_id" : "teacher_id"));
                    for (int r = 0; r < dialog->dscategory->RecordCount(); ++r)
                        if (dialog->dscategory->RowValue(r, col).toInt() == c.object)
                            dialog->TreeModel()->setData(dialog->TreeModel()->IndexOfTableRow(r), Qt::Checked,
                                                         Qt::CheckStateRole);
                    QTest::mouseClick(dialog->btnok, Qt::LeftButton);
                });
            }
            click(side, c.button);
            settle();
            // The clear may also ask its own confirmation, so only the texts with the week
            // question's opening are counted.
            const QStringList asked = shown.filter(S("保存后课表会出现以下问题："));
            if (step.order) {
                ASSERT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(asked.first().contains(named5001)) << asked.first().toStdString();
                EXPECT_EQ(asked.first().count(S("●")), 1) << asked.first().toStdString();
                // Asked once: no refusal follows a 否.
                EXPECT_TRUE(shown.filter(S("未保存")).isEmpty())
                    << shown.join(QLatin1Char('|')).toStdString();
            } else {
                EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
            }
            // After a no the loop does not run and the timetable must equal the one before. After
            // a yes the lessons in cleared go wherever they stand: for teacher 3001 that takes in
            // both classes, not just the one with the order.
            QMap<QString, int> expected = before;
            for (auto it = expected.begin(); step.clears && it != expected.end();)
                it = cleared.contains(it.value()) ? expected.erase(it) : std::next(it);
            EXPECT_EQ(stored(), expected);
            EXPECT_EQ(orders(), ordersBefore);
        }
    }
}

TEST_F(AdjustViews, AMoveThatSplitsADoubleSaysSoAndTheTotalsMarkerIsNotFinished)
{
    // 初一1班 物理 in one double and three single periods.
    exec(QStringLiteral("update course_class_hours set continuous_count=1,continuous_qty=2 where id=5004"));
    // The fixture scheduled before 5004 asked for a double, so the timetable is made again before
    // the view reads it.
    schedule();
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TScheduleGrid *g = v->ClassSide->Grid;
    // Starting from Pass matters: the PartAssign status checked later can then only come from the
    // move.
    ASSERT_EQ(g->StatusKind(), SchedulePicture::Pass) << g->StatusText().toStdString();
    const QString split = S("【初一1班物理】连堂被拆开");
    // Half of the double moved where it stands alone: allowed, and said.
    for (const TCellAt &from : cells(g))
        for (const TCellAt &to : cells(g, false)) {
            // Lesson 5004 is moved onto a cell with another lesson or none. Once the split note
            // has appeared, this condition skips every remaining pair, which ends both loops
            // without a flag.
            if (from.Lesson != 5004 || to.Lesson == 5004 || g->LastHint() == split)
                continue;
            int sw = 0, sp = 0, dw = 0, dp = 0;
            g->MapCell(from.Cell.x(), from.Cell.y(), sw, sp);
            g->MapCell(to.Cell.x(), to.Cell.y(), dw, dp);
            g->CheckMoveAt(sw, sp, dw, dp);
            if (!g->DragAccept())
                continue;
            drag(g, from.Cell, to.Cell);
            settle();
            // A drop without the split note is undone at once. The cell lists were taken before
            // the drops, so the grid has to return to that state for the next pair to be true.
            if (g->LastHint() != split) {
                ASSERT_TRUE(g->UndoRedo(true));
            }
        }
    ASSERT_EQ(g->LastHint(), split);
    // The note is on the screen after the drop, not only remembered.
    EXPECT_EQ(g->ShownHint(), split);
    EXPECT_EQ(g->StatusKind(), SchedulePicture::PartAssign);
    EXPECT_TRUE(g->StatusText().contains(S("连堂未排成：1"))) << g->StatusText().toStdString();
    shot(v, "adjust_split_double");
    // Undone, the double stands whole again.
    ASSERT_TRUE(g->UndoRedo(true));
    // Undo alone puts the lesson back. The side is refreshed before the status is read, so that
    // the status belongs to the restored timetable.
    v->ClassSide->RefreshAfterChange();
    EXPECT_EQ(g->StatusKind(), SchedulePicture::Pass);
}

TEST_F(AdjustViews, ALockedClassRefusesMovesAndTheReschedule)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    TCellAt a, b;
    // Found before locking, so the refused swap is one the grid would otherwise have taken.
    ASSERT_TRUE(swappable(s->Grid, a, b));
    click(s, "锁定");
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2001")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2002")).toInt(), 0);
    EXPECT_TRUE(s->Grid->Locked());
    const QMap<QString, int> before = stored();
    int sw = 0, sp = 0, dw = 0, dp = 0;
    s->Grid->MapCell(a.Cell.x(), a.Cell.y(), sw, sp);
    s->Grid->MapCell(b.Cell.x(), b.Cell.y(), dw, dp);
    QString message;
    // The swap is asked for by weekday and period, without a mouse, and the refusal comes back as
    // text in message. The lock therefore holds for callers that do not go through a drag.
    EXPECT_FALSE(s->Grid->SwapLessons(sw, sp, dw, dp, true, message));
    EXPECT_EQ(message, S("该班级课表已锁定，操作被取消"));
    shown.clear();
    // -1 stands apart from QDialog::Rejected, which is 0 and is what a cancelled run returns. The
    // refusal comes before any search is started.
    EXPECT_EQ(v->Reschedule(), -1);
    EXPECT_EQ(shown, QStringList{S("当前班级[初一1班]班级课表已锁定，操作被取消")});
    EXPECT_EQ(stored(), before);
    click(s, "解锁");
    EXPECT_FALSE(s->Grid->Locked());
}

TEST_F(AdjustViews, PrintSendsTheCategoryAndTheObjectsUnderTheNode)
{
    QString category;
    QList<int> ids;
    // Print calls land in this function instead of a printer. It keeps the template category and
    // the ids in the master table, and answers success to every call, including those it does not
    // look at. It refers to local variables of the test, so it is taken out again at the end.
    PrintRoute() = [&](TQMsgPack &rq, TQMsgPack &rs) {
        if (rq.AsString(QStringLiteral("cmd.apiname")) == QLatin1String("asPrintMSData")) {
            category = rq.AsString(QStringLiteral("cmd.TemplatCateg"));
            TQMemTable master;
            master.Assign(*rq.AsObject<TQMemTable>(QStringLiteral("cmd.dsOrder")));
            ids.clear();
            for (master.First(); !master.Eof(); master.Next())
                ids << master.FieldByName(QStringLiteral("id"))->AsInteger();
        }
        rs.SetBoolean(QStringLiteral("__result.result"), true);
    };
    auto *cv = open<Tfrmclassschedule>(101102);
    auto *tv = open<Tfrmteacherschedule>(101103);
    ASSERT_TRUE(cv && tv);
    // Both a single object and a group node are tried on each side. 初一 must give its two classes,
    // and 理科组 the three teachers 3002, 3004 and 3006.
    const struct {
        TAdjustView *view;
        TTimetableSide *side;
        const char *node;
        const char *category;
        QList<int> ids;
    } cases[] = {{cv, cv->ClassSide, "2班", "classtimetable", {2002}},
                 {cv, cv->ClassSide, "初一", "classtimetable", {2001, 2002}},
                 {tv, tv->TeacherSide, "教师2", "teachertimetable", {3002}},
                 {tv, tv->TeacherSide, "理科组", "teachertimetable", {3002, 3004, 3006}}};
    for (const auto &c : cases) {
        chooseNode(c.side, S(c.node));
        // Emptied before each click, so a print that never arrives leaves no category and fails
        // instead of passing on the previous one.
        category.clear();
        click(c.side, "打印");
        EXPECT_EQ(category, QString::fromLatin1(c.category)) << c.node;
        // Sorted in a copy, because the order in which the objects are sent is not part of what is
        // checked.
        QList<int> got = ids;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.ids) << c.node;
    }
    PrintRoute() = nullptr;
}

TEST_F(AdjustViews, SnapshotAsksThenCopiesTheStoredTimetable)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    // The cancelled attempt comes first, while the table is still empty, so a count of 0 shows
    // that nothing was copied. The second attempt then has to bring it to exactly 1.
    answer = ID::CANCEL;
    click(v, "保存快照");
    EXPECT_EQ(count(QStringLiteral("course_timetable_snapshot")), 0);
    answer = ID::OK;
    shown.clear();
    click(v, "保存快照");
    EXPECT_EQ(shown, (QStringList{S("确认要对前课表做快照吗？"), S("快照成功")}));
    EXPECT_EQ(count(QStringLiteral("course_timetable_snapshot")), 1);
}

TEST_F(AdjustViews, AMoveInTheTeacherViewMakesTheClassViewStaleAndItsUndoIsRefused)
{
    auto *cv = open<Tfrmclassschedule>(101102);
    ASSERT_NE(cv, nullptr);
    // The page index is kept so that the test can return to this same view later. Its undo history
    // is the point of the test.
    const int classPage = pages->SelectedIndex();
    TTimetableSide *cs = cv->ClassSide;
    TCellAt a, b;
    ASSERT_TRUE(swappable(cs->Grid, a, b));
    ASSERT_TRUE(cs->Grid->SwapCells(a.Cell, b.Cell));
    ASSERT_TRUE(cs->btnUndo->isEnabled());

    // The teacher of the lesson now at slot a moves it on the teacher view.
    auto *tv = open<Tfrmteacherschedule>(101103);
    ASSERT_NE(tv, nullptr);
    TTimetableSide *ts = tv->TeacherSide;
    // After the swap b's lesson stands in slot a. A lesson may have several teacher lines, and the
    // one with the lowest id is taken.
    const int teacherOfB =
        value(QStringLiteral("select teacher_id from course_class_hours_line where order_id=%1 order by id")
                  .arg(b.Lesson))
            .toInt();
    ASSERT_TRUE(ts->SelectObject(teacherOfB));
    ts->LoadLessons();
    // If no cell of the teacher grid matches the slot, from keeps lesson 0 and the assert after
    // the loop stops the test.
    TCellAt from;
    for (const TCellAt &c : cells(ts->Grid, false))
        if (c.Period == a.Period && c.Weekday == a.Weekday)
            from = c;
    ASSERT_EQ(from.Lesson, b.Lesson);
    bool moved = false;
    for (const TCellAt &to : cells(ts->Grid, false)) {
        int sw = 0, sp = 0, dw = 0, dp = 0;
        ts->Grid->MapCell(from.Cell.x(), from.Cell.y(), sw, sp);
        ts->Grid->MapCell(to.Cell.x(), to.Cell.y(), dw, dp);
        ts->Grid->CheckMoveAt(sw, sp, dw, dp);
        // The conditions run from left to right: a swap is tried only on another cell that the
        // check accepted. The loop ends at the first swap that succeeds, so one move is made.
        if (to.Cell != from.Cell && ts->Grid->DragAccept() && ts->Grid->SwapCells(from.Cell, to.Cell)) {
            moved = true;
            break;
        }
    }
    ASSERT_TRUE(moved);
    settle();
    const QMap<QString, int> afterTeacherMove = stored();
    // Slot a must really have changed hands, otherwise the undo further down would still fit and
    // nothing would be refused. RulesChanged then marks the class view as out of date while it is
    // not shown.
    ASSERT_NE(afterTeacherMove.value(key(2001, a.Period, a.Weekday)), b.Lesson);
    EXPECT_TRUE(cv->RulesChanged);

    // Shown again, the class view shows the move.
    pages->SelectPage(classPage);
    settle();
    EXPECT_FALSE(cv->RulesChanged);
    for (const TCellAt &c : cells(cs->Grid, false))
        EXPECT_EQ(afterTeacherMove.value(key(2001, c.Period, c.Weekday)), c.Lesson);
    shot(cv, "classschedule_after_teacher_move");

    // Its history survived the reload of the same class, but is stale now.
    ASSERT_TRUE(cs->btnUndo->isEnabled());
    QTest::mouseClick(cs->btnUndo, Qt::LeftButton);
    EXPECT_TRUE(cs->Grid->LastHint().contains(S("已在其他窗口修改，不能撤销，操作被取消")))
        << cs->Grid->LastHint().toStdString();
    EXPECT_FALSE(cs->btnUndo->isEnabled());
    EXPECT_EQ(cs->Grid->UndoStack().count(), 0);
    EXPECT_EQ(stored(), afterTeacherMove);
}

TEST_F(AdjustViews, ATeacherGridRefusesToSwapLessonsOfTwoClasses)
{
    auto *v = open<Tfrmclassteacherschedule>(101101);
    ASSERT_NE(v, nullptr);
    TTimetableSide *ts = v->TeacherSide;
    chooseNode(ts, S("教师2"));
    ASSERT_EQ(ts->ObjectId(), 3002);
    shot(v, "classteacherschedule");
    // Lesson 0 means not found yet, so the first cell of each lesson is kept. 5002 belongs to 初一1班
    // and 5008 to 初一2班, and teacher 3002 gives both.
    TCellAt ofClass1, ofClass2;
    for (const TCellAt &c : cells(ts->Grid)) {
        if (c.Lesson == 5002 && ofClass1.Lesson == 0)
            ofClass1 = c;
        if (c.Lesson == 5008 && ofClass2.Lesson == 0)
            ofClass2 = c;
    }
    ASSERT_TRUE(ofClass1.Lesson && ofClass2.Lesson);
    const QMap<QString, int> before = stored();
    int sw = 0, sp = 0, dw = 0, dp = 0;
    ts->Grid->MapCell(ofClass1.Cell.x(), ofClass1.Cell.y(), sw, sp);
    ts->Grid->MapCell(ofClass2.Cell.x(), ofClass2.Cell.y(), dw, dp);
    QString message;
    EXPECT_FALSE(ts->Grid->SwapLessons(sw, sp, dw, dp, true, message));
    // Only the end of the message is compared. What it says before that is left open.
    EXPECT_TRUE(message.endsWith(S("不属于同一班级，不能对调，操作被取消"))) << message.toStdString();
    EXPECT_EQ(stored(), before);
}

TEST_F(AdjustViews, AMoveOnOneGridOfTheDoubleViewShowsOnTheOther)
{
    auto *v = open<Tfrmclassteacherschedule>(101101);
    ASSERT_NE(v, nullptr);
    TTimetableSide *cs = v->ClassSide;
    TTimetableSide *ts = v->TeacherSide;
    TCellAt a, b;
    ASSERT_TRUE(swappable(cs->Grid, a, b));
    // The teacher side shows the teacher of the lesson moved.
    ASSERT_TRUE(cs->SelectLesson(a.Lesson));
    // Without this step the teacher grid might show somebody who does not give a's lesson, and the
    // moved lesson could not appear there.
    v->Follow->TeacherFollowsClass();
    const QMap<QString, int> before = stored();
    drag(cs->Grid, a.Cell, b.Cell);
    // The drag must have changed the file, or the search on the teacher grid below would prove
    // nothing. After it a's lesson has to stand in b's slot.
    ASSERT_NE(stored(), before);
    bool seen = false;
    for (const TCellAt &c : cells(ts->Grid))
        if (c.Period == b.Period && c.Weekday == b.Weekday)
            seen = c.Lesson == a.Lesson;
    EXPECT_TRUE(seen);
}

TEST_F(AdjustViews, TwoHundredRandomStepsLeaveTheFileAsBothGridsShowIt)
{
    auto *v = open<Tfrmclassteacherschedule>(101101);
    ASSERT_NE(v, nullptr);
    TTimetableSide *sides[] = {v->ClassSide, v->TeacherSide};
    const char *classes[] = {"1班", "2班"};
    const char *teachers[] = {"教师1", "教师2", "教师3", "教师4", "教师5", "教师6"};
    // The seed is fixed, so each run draws the same numbers and a failing sequence can be
    // repeated.
    QRandomGenerator random(20261215);
    int swaps = 0;
    for (int step = 0; step < 200; ++step) {
        TTimetableSide *s = sides[random.bounded(2)];
        // Two of the six outcomes are drags, so about 67 of 200 steps try one. Many are refused or
        // hit free cells, and swaps counts those that changed the file. The check for more than 10
        // afterwards guards against a run in which hardly anything moved.
        switch (random.bounded(6)) {
        case 0:
        case 1: { // a drag between two random cells
            const QList<TCellAt> all = cells(s->Grid, false);
            if (all.size() < 2)
                break;
            const TCellAt x = all.at(random.bounded(int(all.size())));
            const TCellAt y = all.at(random.bounded(int(all.size())));
            if (x.Cell == y.Cell)
                break;
            const QMap<QString, int> before = stored();
            drag(s->Grid, x.Cell, y.Cell);
            if (stored() != before)
                ++swaps;
            break;
        }
        case 2:
            // Undo and redo also come up when there is nothing to undo or redo, and the run has to
            // survive that too.
            s->Grid->UndoRedo(true);
            break;
        case 3:
            s->Grid->UndoRedo(false);
            break;
        case 4: { // the current lesson put into or taken out of a random cell
            const QList<TCellAt> all = cells(s->Grid, false);
            if (all.isEmpty())
                break;
            const TCellAt x = all.at(random.bounded(int(all.size())));
            int w = 0, p = 0;
            s->Grid->MapCell(x.Cell.x(), x.Cell.y(), w, p);
            s->Grid->PlaceAt(w, p, 2);
            break;
        }
        case 5: // another class or teacher
            if (s == v->ClassSide)
                chooseNode(s, S(classes[random.bounded(2)]));
            else
                chooseNode(s, S(teachers[random.bounded(6)]));
            break;
        }
    }
    EXPECT_GT(swaps, 10);
    settle();
    // Read once after the last step. Everything below only changes what is shown, so all
    // comparisons use this one state.
    const QMap<QString, int> file = stored();
    // Both grids as they stand, then every class and teacher, show the file.
    auto expectGridShowsFile = [&](TTimetableSide *s) {
        for (const TCellAt &c : cells(s->Grid, false)) {
            // The map is keyed by class, so a class grid can be looked up directly. A teacher grid
            // needs the join through the teacher lines, and a slot without a row counts as 0, the
            // value of a free cell.
            if (s->IsClassSide()) {
                EXPECT_EQ(file.value(key(s->ObjectId(), c.Period, c.Weekday)), c.Lesson);
                continue;
            }
            const QVariant inFile =
                value(QStringLiteral(
                          "select t.class_hours_id from course_timetable t join course_class_hours_line l on "
                          "l.order_id=t.class_hours_id where t.schedule_type=2 and l.teacher_id=%1 and "
                          "t.section_period_id=%2 and t.weekly_id=%3")
                          .arg(s->ObjectId())
                          .arg(c.Period)
                          .arg(c.Weekday));
            EXPECT_EQ(inFile.isValid() ? inFile.toInt() : 0, c.Lesson);
        }
    };
    // The grids are compared first as the steps left them. Choosing a node loads the grid anew,
    // which could hide a cell that had gone stale.
    expectGridShowsFile(v->ClassSide);
    expectGridShowsFile(v->TeacherSide);
    for (const char *c : classes) {
        chooseNode(v->ClassSide, S(c));
        expectGridShowsFile(v->ClassSide);
    }
    for (const char *t : teachers) {
        chooseNode(v->TeacherSide, S(t));
        expectGridShowsFile(v->TeacherSide);
    }
    // No teacher and no class stands in two lessons at one slot.
    EXPECT_EQ(value(QStringLiteral(
                        "select count(*) from (select l.teacher_id from course_timetable t join "
                        "course_class_hours_line l on l.order_id=t.class_hours_id where t.schedule_type=2 "
                        "group by l.teacher_id,t.section_period_id,t.weekly_id having count(*)>1)"))
                  .toInt(),
              0);
    // A class is stored in the row itself, so no join is needed here. The inner query keeps slots
    // with more than one row, and their number must be 0.
    EXPECT_EQ(value(QStringLiteral(
                        "select count(*) from (select class_id from course_timetable where "
                        "schedule_type=2 group by class_id,section_period_id,weekly_id having count(*)>1)"))
                  .toInt(),
              0);
}

TEST_F(AdjustViews, PlacingAFixedLessonLowersTheHoursLeftOnBothLists)
{
    auto *v = open<Tfrmclassteacherpreschedule>(100601);
    ASSERT_NE(v, nullptr);
    TTimetableSide *cs = v->ClassSide;
    TTimetableSide *ts = v->TeacherSide;
    const int lesson = cs->CurrentLesson();
    ASSERT_GT(lesson, 0);
    ASSERT_EQ(ts->CurrentLesson(), lesson);
    // Reads the weekly hours from the current record of a side's lesson list. In this view the
    // figure falls as hours are fixed: 5 at first, 4 after one placement, and 5 again after the
    // clear.
    auto regular = [](TTimetableSide *s) {
        return s->Lessons().FieldByName(QStringLiteral("weekly_class_hours"))->AsInteger();
    };
    EXPECT_EQ(regular(cs), 5);
    EXPECT_EQ(regular(ts), 5);
    // stored(2) is the scheduled timetable and stored(1) the fixed lessons. The two are compared
    // separately to show that fixing a lesson leaves the timetable alone.
    const QMap<QString, int> scheduled = stored(2);
    // A double click on the first free cell the lesson may take.
    TCellAt placed;
    for (const TCellAt &c : cells(cs->Grid, false)) {
        if (c.Lesson != 0)
            continue;
        int w = 0, p = 0;
        cs->Grid->MapCell(c.Cell.x(), c.Cell.y(), w, p);
        cs->Grid->PlaceAt(w, p, 2);
        // A placement that is refused leaves no key in the fixed lessons, and the loop goes on to
        // the next free cell. If no cell takes the lesson, placed keeps period 0 and the assert
        // below fails.
        if (stored(1).contains(key(2001, c.Period, c.Weekday))) {
            placed = c;
            break;
        }
    }
    ASSERT_GT(placed.Period, 0);
    EXPECT_EQ(stored(1).value(key(2001, placed.Period, placed.Weekday)), lesson);
    EXPECT_EQ(regular(cs), 4);
    EXPECT_EQ(regular(ts), 4);
    bool onTeacherGrid = false;
    for (const TCellAt &c : cells(ts->Grid))
        onTeacherGrid |= c.Period == placed.Period && c.Weekday == placed.Weekday && c.Lesson == lesson;
    EXPECT_TRUE(onTeacherGrid);
    EXPECT_EQ(stored(2), scheduled);
    shot(v, "classteacherpreschedule");

    // The same teacher's lesson in the other class at that slot is refused.
    chooseNode(cs, S("2班"));
    // Finds the lesson the same teacher gives in 初一2班: 5001 pairs with 5007, and otherwise the id
    // is six higher, as with 5002 and 5008.
    const int sameTeacher = lesson == 5001 ? 5007 : lesson + 6;
    ASSERT_TRUE(cs->SelectLesson(sameTeacher));
    for (const TCellAt &c : cells(cs->Grid, false))
        if (c.Period == placed.Period && c.Weekday == placed.Weekday) {
            int w = 0, p = 0;
            cs->Grid->MapCell(c.Cell.x(), c.Cell.y(), w, p);
            cs->Grid->PlaceAt(w, p, 2);
        }
    EXPECT_FALSE(stored(1).contains(key(2002, placed.Period, placed.Weekday)));
    EXPECT_TRUE(cs->Grid->LastHint().endsWith(S("，操作被取消"))) << cs->Grid->LastHint().toStdString();
    chooseNode(cs, S("1班"));

    // "清除当前" takes the class's fixed lessons out, the timetable stays.
    click(cs, "清除当前");
    // The map is empty for both classes, not just the one cleared, because the placement in 初一2班
    // had been refused.
    EXPECT_TRUE(stored(1).isEmpty());
    EXPECT_EQ(stored(2), scheduled);
    EXPECT_EQ(regular(cs), 5);
}

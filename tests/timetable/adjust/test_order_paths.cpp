// Every way the weekly timetable changes, with swaps and substitutions of
// days to come on file: after each change, SQL over the weekly rows and both
// order tables finds no teacher in two classes at one dated period and no
// order line pointing at a lesson that is not there, unless the user was
// asked and went on, and then the question named exactly those orders.
// Each order line has a day of its own, so the days a question names are
// the order lines it names.
#include "AdjustFixture.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/TimetableSnapshot.h"
#include "rules/prefix/DialogDriver.h"
#include "rules/prefix/TickToolDialog.h"
#include "schooldata/SchoolDataViews.h"
#include "schooldata/lists/ClassMergeInfo.h"
#include "schooldata/lists/ClassMerges.h"
#include "schooldata/plan/ClassHoursView.h"
#include "schooldata/plan/CopyClassHours.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/CourseTeacherPlaceInfo.h"
#include "schooldata/plan/PlanViews.h"
#include "shell/registry/ViewRegistry.h"
#include "support/OrderFaults.h"
#include "support/Screenshot.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/adjust/Snapshot.h"
#include "timetable/frmAutoCourseSchedule.h"
#include "timetable/orders/DatedTimetable.h"
#include "timetable/orders/OrderViews.h"
#include "timetable/orders/SwapView.h"
#include "timetable/orders/TakeoverList.h"
#include "timetable/orders/TakeoverView.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using TCell = std::tuple<int, int, int>; // class, period, weekday

class OrderPaths : public AdjustFixture
{
protected:
    void SetUp() override
    {
        AdjustFixture::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("create table timetable_kept as select * from course_timetable"));
    }

    // ---- the school as SQL reads it -------------------------------------------------
    std::map<TCell, int> week()
    {
        std::map<TCell, int> out;
        for (const QVariantList &r :
             rows(QStringLiteral("select class_id,section_period_id,weekly_id,class_hours_id from "
                                 "course_timetable where schedule_type=2 and class_hours_id>0")))
            out[{r[0].toInt(), r[1].toInt(), r[2].toInt()}] = r[3].toInt();
        return out;
    }
    QList<int> teachersOf(int lesson)
    {
        QList<int> out;
        for (const QVariantList &r :
             rows(QStringLiteral("select teacher_id from course_class_hours_line where order_id=%1")
                      .arg(lesson)))
            out << r[0].toInt();
        return out;
    }
    int classOf(int lesson)
    {
        return value(QStringLiteral("select class_id from course_class_hours where id=%1").arg(lesson))
            .toInt();
    }
    // The teachers of the slot in the weekly timetable.
    QSet<int> busyAt(int period, int weekday)
    {
        QSet<int> out;
        for (const auto &[cell, lesson] : week())
            if (std::get<1>(cell) == period && std::get<2>(cell) == weekday)
                for (int t : teachersOf(lesson))
                    out << t;
        return out;
    }

    // The days of the order lines found pointing at a lesson not there, and
    // of those booking a teacher into two classes at one period that day.
    QSet<QString> faultDays()
    {
        const TOrderFaults found = FindOrderFaults(con());
        EXPECT_TRUE(found.Read);
        return found.Days;
    }
    // The days the questions about orders named.
    QSet<QString> namedDays() const
    {
        QSet<QString> out;
        static const QRegularExpression day(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
        for (const QString &text : shown.filter(S("临时")))
            for (const QRegularExpressionMatch &m : day.globalMatch(text))
                out << m.captured();
        return out;
    }

    // ---- orders, one day each ---------------------------------------------------------
    QString nextDay() { return QDate::currentDate().addDays(++FDays).toString(QStringLiteral("yyyy-MM-dd")); }
    QString addCover(int lesson, int period, int weekday, int src, int dest)
    {
        const QString day = nextDay();
        ++FIds;
        exec(QStringLiteral("insert into course_timetable_takeover_order(id,name,takeover_time) "
                            "values(%1,'','%2');"
                            "insert into course_timetable_takeover_line(id,order_id,section_period_id,"
                            "weekly_id,class_hours_id,src_teacher_id,dest_teacher_id) "
                            "values(%1,%1,%3,%4,%5,%6,%7)")
                 .arg(FIds)
                 .arg(day)
                 .arg(period)
                 .arg(weekday)
                 .arg(lesson)
                 .arg(src)
                 .arg(dest));
        return day;
    }
    // A substitution of another class's lesson at the slot that books the
    // teacher there; false when no such lesson stands there.
    bool bookTeacher(int teacher, int classId, int period, int weekday, QString *day = nullptr)
    {
        if (busyAt(period, weekday).contains(teacher))
            return false;
        for (const auto &[cell, lesson] : week()) {
            const auto [c, p, w] = cell;
            if (c == classId || p != period || w != weekday || teachersOf(lesson).isEmpty())
                continue;
            const QString d = addCover(lesson, p, w, teachersOf(lesson).first(), teacher);
            if (day)
                *day = d;
            return true;
        }
        return false;
    }
    // A substitution of the lesson where it stands, by a teacher free there.
    bool coverWhereItStands(int lesson, int period, int weekday)
    {
        const QSet<int> busy = busyAt(period, weekday);
        for (int t = 3001; t <= 3006; ++t)
            if (!busy.contains(t)) {
                addCover(lesson, period, weekday, teachersOf(lesson).value(0), t);
                return true;
            }
        return false;
    }

    // The week and no order, as the school was scheduled.
    void reset(TAdjustView *v)
    {
        exec(QStringLiteral(
            "delete from course_timetable; insert into course_timetable select * from "
            "timetable_kept; delete from course_timetable_takeover_line;"
            "delete from course_timetable_takeover_order; delete from course_timetable_adjust_line;"
            "delete from course_timetable_adjust_order;"));
        if (v)
            v->ReloadAll();
    }

    // The other class has a lesson at the cell's slot.
    bool otherClassAt(int lesson, const TCellAt &c)
    {
        return week().count(TCell{classOf(lesson) == 2001 ? 2002 : 2001, c.Period, c.Weekday}) > 0;
    }

    // A lesson of the grid's class and a cell it may move to whose slot
    // a substitution can book one of the lesson's teachers at.
    bool moveIntoBooking(TScheduleGrid *grid, TCellAt &from, TCellAt &to, int &teacher)
    {
        const QList<TCellAt> all = cells(grid, false);
        for (const TCellAt &x : all)
            for (const TCellAt &y : all) {
                if (x.Lesson <= 0 || x.Lesson == y.Lesson)
                    continue;
                int sw = 0, sp = 0, dw = 0, dp = 0;
                grid->MapCell(x.Cell.x(), x.Cell.y(), sw, sp);
                grid->MapCell(y.Cell.x(), y.Cell.y(), dw, dp);
                grid->CheckMoveAt(sw, sp, dw, dp);
                if (!grid->DragAccept())
                    continue;
                if (!otherClassAt(x.Lesson, x) || !otherClassAt(x.Lesson, y))
                    continue;
                for (int t : teachersOf(x.Lesson)) {
                    if (y.Lesson > 0 && teachersOf(y.Lesson).contains(t))
                        continue;
                    if (busyAt(y.Period, y.Weekday).contains(t))
                        continue;
                    from = x;
                    to = y;
                    teacher = t;
                    return true;
                }
            }
        return false;
    }

    // Runs the change declined, then accepted: declined nothing changes and
    // no fault is found; accepted the faults found are those of the orders
    // named, and something was named.
    void declineThenAccept(const std::function<void()> &prepare, const std::function<void()> &act,
                           bool exactly = true)
    {
        prepare();
        ASSERT_TRUE(faultDays().isEmpty()) << faultDays().values().join(QLatin1Char(',')).toStdString();
        const std::map<TCell, int> before = week();
        answer = ID::NO;
        shown.clear();
        act();
        settle();
        EXPECT_FALSE(namedDays().isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(week() == before);
        EXPECT_TRUE(faultDays().isEmpty());

        prepare();
        answer = ID::YES;
        shown.clear();
        act();
        settle();
        const QSet<QString> named = namedDays(), faults = faultDays();
        EXPECT_FALSE(faults.isEmpty());
        if (exactly)
            EXPECT_EQ(faults, named) << shown.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(named.contains(faults)) << shown.join(QLatin1Char('|')).toStdString();
    }

    // ---- plan edits ----------------------------------------------------------------------
    // The plan as the school was scheduled.
    void keepPlan()
    {
        exec(QStringLiteral("create table plan_kept as select * from course_class_hours;"
                            "create table plan_lines_kept as select * from course_class_hours_line"));
    }
    void resetPlan()
    {
        reset(nullptr);
        exec(QStringLiteral(
            "delete from course_class_hours_line; insert into course_class_hours_line select * "
            "from plan_lines_kept; delete from course_class_hours; insert into "
            "course_class_hours select * from plan_kept"));
    }
    // The classes the teacher teaches at the slot in the weekly timetable.
    int classesTaught(int teacher, int period, int weekday)
    {
        int n = 0;
        for (const auto &[cell, lesson] : week())
            if (std::get<1>(cell) == period && std::get<2>(cell) == weekday &&
                teachersOf(lesson).contains(teacher))
                ++n;
        return n;
    }
    // The slots of the lesson in the weekly timetable.
    QList<TCell> slotsOf(int lesson)
    {
        QList<TCell> out;
        for (const auto &[cell, l] : week())
            if (l == lesson)
                out << cell;
        return out;
    }
    // A lesson of 2班 with one teacher, and another teacher: with `busy`
    // one teaching 1班 at one of its periods (`at`), else one free at all
    // of them while 1班 has a lesson at `at`.
    bool planTeacherCase(bool busy, int &lesson, int &teacher, TCell &at)
    {
        for (const auto &[cell, l] : week()) {
            if (std::get<0>(cell) != 2002 || teachersOf(l).size() != 1)
                continue;
            for (int t = 3001; t <= 3006; ++t) {
                if (teachersOf(l).contains(t))
                    continue;
                bool freeAtAll = true;
                for (const TCell &c : slotsOf(l))
                    freeAtAll &= classesTaught(t, std::get<1>(c), std::get<2>(c)) == 0;
                for (const TCell &c : slotsOf(l)) {
                    const TCell other{2001, std::get<1>(c), std::get<2>(c)};
                    if (!week().count(other))
                        continue;
                    if (busy ? !teachersOf(week().at(other)).contains(t) : !freeAtAll)
                        continue;
                    lesson = l;
                    teacher = t;
                    at = c;
                    return true;
                }
            }
        }
        return false;
    }

    // 1班 and 2班 lessons standing at one period, taught together by one
    // teacher as the merged class 9001; the teacher's name, empty when the
    // week has no such period.
    QString addSharedMerge()
    {
        int a = 0, b = 0;
        for (const auto &[cell, l] : week()) {
            const auto [classId, period, weekday] = cell;
            const TCell other{2002, period, weekday};
            if (classId == 2001 && teachersOf(l).size() == 1 && week().count(other) &&
                teachersOf(week().at(other)).size() == 1) {
                a = l;
                b = week().at(other);
                break;
            }
        }
        if (b <= 0)
            return QString();
        const int teacher = teachersOf(a).first();
        exec(QStringLiteral(
                 "update course_class_hours_line set teacher_id=%1 where order_id=%2;"
                 "insert into course_class_merge(id,name,merge_class_line,single_qty,sequence,active) "
                 "values(9001,'合','合',1,1,1);"
                 "insert into course_class_merge_line(id,order_id,class_hours_id) "
                 "values(9101,9001,%3),(9102,9001,%2)")
                 .arg(teacher)
                 .arg(b)
                 .arg(a));
        return value(QStringLiteral("select name from course_teacher where id=%1").arg(teacher)).toString();
    }

    int FDays = 0;
    int FIds = 9000;
};

} // namespace

TEST_F(OrderPaths, EveryChangeOfTheGridsAsksAboutTheOrdersItRunsInto)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    TScheduleGrid *g = s->Grid;

    {
        SCOPED_TRACE("drag");
        reset(v);
        TCellAt from, to;
        int teacher = 0;
        ASSERT_TRUE(moveIntoBooking(g, from, to, teacher));
        declineThenAccept(
            [&] {
                reset(v);
                ASSERT_TRUE(bookTeacher(teacher, 2001, to.Period, to.Weekday));
            },
            [&] { drag(g, from.Cell, to.Cell); });
    }

    {
        SCOPED_TRACE("take-out");
        reset(v);
        const TCellAt at = cells(g).first();
        declineThenAccept(
            [&] {
                reset(v);
                ASSERT_TRUE(coverWhereItStands(at.Lesson, at.Period, at.Weekday));
            },
            [&] {
                ASSERT_TRUE(s->SelectLesson(at.Lesson));
                int w = 0, p = 0;
                g->MapCell(at.Cell.x(), at.Cell.y(), w, p);
                g->PlaceAt(w, p, 2);
            });
    }

    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "撤销" : "恢复");
        reset(v);
        TCellAt from, to;
        int teacher = 0;
        ASSERT_TRUE(moveIntoBooking(g, from, to, teacher));
        // Undo puts the lesson back where it was, redo where it went.
        const TCellAt &target = undo ? from : to;
        declineThenAccept(
            [&] {
                reset(v);
                ASSERT_TRUE(g->SwapCells(from.Cell, to.Cell));
                if (!undo) {
                    ASSERT_TRUE(g->UndoRedo(true));
                }
                ASSERT_TRUE(bookTeacher(teacher, 2001, target.Period, target.Weekday));
            },
            [&] { QTest::mouseClick(undo ? s->btnUndo : s->btnRedo, Qt::LeftButton); });
    }

    for (const char *caption : {"清除当前", "清空所选"}) {
        SCOPED_TRACE(caption);
        reset(v);
        const TCellAt at = cells(g).first();
        declineThenAccept(
            [&] {
                reset(v);
                ASSERT_TRUE(coverWhereItStands(at.Lesson, at.Period, at.Weekday));
            },
            [&] {
                if (QString::fromUtf8(caption) == S("清空所选"))
                    WhenModalShows([](QDialog *d) {
                        auto *dialog = qobject_cast<TTickToolDialog *>(d);
                        ASSERT_NE(dialog, nullptr);
                        const int col = dialog->dscategory->FieldIndex(QStringLiteral("class_id"));
                        for (int r = 0; r < dialog->dscategory->RecordCount(); ++r)
                            if (dialog->dscategory->RowValue(r, col).toInt() == 2001)
                                dialog->TreeModel()->setData(dialog->TreeModel()->IndexOfTableRow(r),
                                                             Qt::Checked, Qt::CheckStateRole);
                        QTest::mouseClick(dialog->btnok, Qt::LeftButton);
                    });
                QTest::mouseClick(button(s, S(caption)), Qt::LeftButton);
            });
    }

    {
        SCOPED_TRACE("drag on the teacher view");
        auto *tv = open<Tfrmteacherschedule>(101103);
        ASSERT_NE(tv, nullptr);
        TScheduleGrid *tg = tv->TeacherSide->Grid;
        reset(tv);
        TCellAt from, to;
        int teacher = 0;
        ASSERT_TRUE(moveIntoBooking(tg, from, to, teacher));
        declineThenAccept(
            [&] {
                reset(tv);
                ASSERT_TRUE(bookTeacher(teacher, classOf(from.Lesson), to.Period, to.Weekday));
            },
            [&] { drag(tg, from.Cell, to.Cell); });
    }
}

TEST_F(OrderPaths, ARunOfSomeClassesAsksBeforeItWritesAWeekThatRunsIntoOrders)
{
    // 1班 is emptied; 教师1 covers 2班 wherever he is free. Wherever the run
    // puts his lessons of 1班, he is booked there by a substitution.
    auto prepare = [this] {
        reset(nullptr);
        exec(QStringLiteral("delete from course_timetable where schedule_type=2 and class_id=2001"));
        for (const auto &[cell, lesson] : week())
            bookTeacher(3001, 2001, std::get<1>(cell), std::get<2>(cell));
    };
    prepare();
    ASSERT_GT(count(QStringLiteral("course_timetable_takeover_line")), 3);

    {
        SCOPED_TRACE("重排");
        auto *v = open<Tfrmclassschedule>(101102);
        ASSERT_NE(v, nullptr);
        declineThenAccept(
            [&] {
                prepare();
                v->ReloadAll();
            },
            [&] { EXPECT_NE(v->Reschedule(), -1); }, false);
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=2 and class_id=2001 and class_hours_id>0")),
                  30);
    }
    {
        SCOPED_TRACE("开始排课");
        Tfrmautocourseschedule w;
        w.resize(1200, 760);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QModelIndexList hits = w.DBTree->model()->match(w.DBTree->model()->index(0, 0), Qt::DisplayRole,
                                                              S("1班"), 1, Qt::MatchRecursive);
        ASSERT_FALSE(hits.isEmpty());
        w.SetTicked(hits.first().data(TMemTreeModel::KeyRole).toString(), true);
        declineThenAccept(
            prepare, [&] { QTest::mouseClick(w.btnStartSchedule, Qt::LeftButton); }, false);
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=2 and class_id=2001 and class_hours_id>0")),
                  30);
    }
}

TEST_F(OrderPaths, ARestoredSnapshotNamesTheOrdersOfTheLessonsItMoves)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TRemoteApi api;
    int snapshot = 0;
    ASSERT_TRUE(SaveTimetableSnapshot(api, &snapshot));
    TScheduleGrid *g = v->ClassSide->Grid;
    TCellAt from, to;
    int teacher = 0;
    ASSERT_TRUE(moveIntoBooking(g, from, to, teacher));
    ASSERT_TRUE(g->SwapCells(from.Cell, to.Cell));
    exec(QStringLiteral(
        "drop table timetable_kept; create table timetable_kept as select * from course_timetable"));
    // The restore takes the lesson now at `to` away and puts it back at `from`.
    declineThenAccept(
        [&] {
            reset(v);
            ASSERT_TRUE(coverWhereItStands(from.Lesson, to.Period, to.Weekday));
        },
        [&] {
            WhenModalShows([](QDialog *d) {
                auto *view = qobject_cast<TfrmSnapshot *>(d);
                ASSERT_NE(view, nullptr);
                QTest::mouseClick(view->btnrestore, Qt::LeftButton);
            });
            QTest::mouseClick(button(v->ClassSide, S("快照管理")), Qt::LeftButton);
        });
}

TEST_F(OrderPaths, ARestoreFromTheAdjustmentViewShowsThereAtOnce)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TRemoteApi api;
    ASSERT_TRUE(SaveTimetableSnapshot(api));
    TScheduleGrid *g = v->ClassSide->Grid;
    TCellAt a, b;
    ASSERT_TRUE(swappable(g, a, b, true));
    ASSERT_TRUE(g->SwapCells(a.Cell, b.Cell));
    const QMap<QString, int> moved = stored();

    WhenModalShows([](QDialog *d) {
        auto *view = qobject_cast<TfrmSnapshot *>(d);
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view->btnrestore, Qt::LeftButton);
    });
    QTest::mouseClick(button(v->ClassSide, S("快照管理")), Qt::LeftButton);
    settle();
    const QMap<QString, int> restored = stored();
    ASSERT_NE(restored, moved);
    // The grid shows the restored week, and a move goes from there.
    for (const TCellAt &c : cells(g, false))
        EXPECT_EQ(restored.value(key(2001, c.Period, c.Weekday)), c.Lesson);
    EXPECT_EQ(restored.value(key(2001, a.Period, a.Weekday)), a.Lesson);
}

TEST_F(OrderPaths, AChangeOfCellsChangedUnderTheGridIsRefused)
{
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    TTimetableSide *s = v->ClassSide;
    TScheduleGrid *g = s->Grid;
    // A lesson, a free cell it may go to, and another lesson of the class.
    TCellAt a, free;
    for (const TCellAt &x : cells(g))
        for (const TCellAt &y : cells(g, false)) {
            int sw = 0, sp = 0, dw = 0, dp = 0;
            g->MapCell(x.Cell.x(), x.Cell.y(), sw, sp);
            g->MapCell(y.Cell.x(), y.Cell.y(), dw, dp);
            g->CheckMoveAt(sw, sp, dw, dp);
            if (a.Lesson == 0 && y.Lesson == 0 && g->DragAccept()) {
                a = x;
                free = y;
            }
        }
    ASSERT_GT(a.Lesson, 0);
    int other = 0;
    for (const TCellAt &c : cells(g))
        if (c.Lesson != a.Lesson)
            other = c.Lesson;
    // Another window puts the other lesson into the cell, unseen here.
    auto putUnseen = [&](const TCellAt &at) {
        exec(QStringLiteral("delete from course_timetable where schedule_type=2 and class_id=2001 and "
                            "section_period_id=%1 and weekly_id=%2;"
                            "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                            "class_hours_id) values(2,2001,%1,%2,%3)")
                 .arg(at.Period)
                 .arg(at.Weekday)
                 .arg(other));
    };
    auto doubleClick = [&](const TCellAt &at) {
        ASSERT_TRUE(s->SelectLesson(a.Lesson));
        int w = 0, p = 0;
        g->MapCell(at.Cell.x(), at.Cell.y(), w, p);
        g->PlaceAt(w, p, 2);
    };
    const struct {
        const char *what;
        const TCellAt *changed; // the cell the other window wrote
        std::function<void()> act;
    } cases[] = {
        // The lesson dragged onto a cell the grid shows free.
        {"drag", &free,
         [&] {
             putUnseen(free);
             drag(g, a.Cell, free.Cell);
         }},
        // The lesson taken out, then put back where the other lesson now stands.
        {"double click", &a,
         [&] {
             doubleClick(a);
             ASSERT_EQ(stored().value(key(2001, a.Period, a.Weekday)), 0);
             putUnseen(a);
             doubleClick(a);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset(v);
        c.act();
        settle();
        EXPECT_EQ(stored().value(key(2001, c.changed->Period, c.changed->Weekday)), other);
        EXPECT_TRUE(g->LastHint().contains(S("已在其他窗口修改"))) << g->LastHint().toStdString();
    }
}

namespace
{

// The order views open as pages too, each with its pending row made.
class OrderPathsWithOrders : public OrderPaths
{
protected:
    void SetUp() override
    {
        OrderPaths::SetUp();
        if (HasFatalFailure())
            return;
        RegisterOrderViews();
        RegisterTimetableQueryViews();
        RegisterAutoCourseScheduleView();
        RegisterPlanViews();
        RegisterSchoolDataViews();
    }

    // The date of the weekday row in the week `weeks` weeks from this one.
    static QDate nextWeek(int weeklyId, int weeks = 1)
    {
        return MondayOf(QDate::currentDate()).addDays(7 * weeks + DayOfWeekOf(weeklyId) - 1);
    }

    // A swap of two lessons of 1班 on one weekday, listed in 临时调课.
    bool listSwap(Tfrmcoursetimetableadjust *v, TCellAt &a, TCellAt &b)
    {
        EXPECT_TRUE(v->ClassSide->SelectObject(2001));
        v->ClassSide->LoadLessons();
        TScheduleGrid *g = v->ClassSide->Grid;
        for (const TCellAt &x : cells(g))
            for (const TCellAt &y : cells(g)) {
                if (x.Lesson == y.Lesson || x.Weekday != y.Weekday)
                    continue;
                int sw = 0, sp = 0, dw = 0, dp = 0;
                g->MapCell(x.Cell.x(), x.Cell.y(), sw, sp);
                g->MapCell(y.Cell.x(), y.Cell.y(), dw, dp);
                g->CheckMoveAt(sw, sp, dw, dp);
                if (!g->DragAccept())
                    continue;
                const int before = v->SwapList().Count();
                drag(g, x.Cell, y.Cell);
                settle();
                if (v->SwapList().Count() == before + 1) {
                    a = x;
                    b = y;
                    return true;
                }
            }
        return false;
    }

    // A lesson of 教师1 listed in 临时代课 on its weekday next week, with 教师3
    // to stand in.
    bool listCover(Tfrmcoursetimetabletakeover *v)
    {
        EXPECT_TRUE(v->TeacherSide->SelectObject(3001));
        v->TeacherSide->LoadLessons();
        const QList<TCellAt> all = cells(v->TeacherSide->Grid);
        if (all.isEmpty())
            return false;
        v->dpttakeover->setDate(nextWeek(all.first().Weekday));
        settle();
        click(v->TeacherSide->Grid, all.first().Cell, true);
        if (!v->dsmain->Active() || v->dsmain->RecordCount() == 0)
            return false;
        for (int r = 1; r <= v->dsmain->RecordCount(); ++r) {
            v->dsmain->SetRecNo(r);
            SetSubstitute(*v->dsmain, 3003, S("教师3"));
        }
        return true;
    }

    int orderRows()
    {
        int n = 0;
        for (const char *t : {"course_timetable_adjust_order", "course_timetable_adjust_line",
                              "course_timetable_takeover_order", "course_timetable_takeover_line"})
            n += count(QString::fromLatin1(t));
        return n;
    }
};

// The field of the view a user knows by its name.
QWidget *fieldNamed(QWidget *view, const QString &name)
{
    for (QWidget *w : view->findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)) && w->isVisible() &&
            w->accessibleName() == name)
            return w;
    return nullptr;
}

} // namespace

TEST_F(OrderPathsWithOrders, EnterInALocatorOrAnyFieldOfAViewPressesNoButton)
{
    const struct {
        int ViewId;
        const char *Field;
        const char *Text; // typed before Enter; null: the field keeps its text
        int Found;        // the object a side's locator finds, 0: not a side's
    } cases[] = {
        {101161, "定位", "2班", 2002},           // 临时调课, a swap listed
        {101161, "备注", "换课", 0},             // 临时调课
        {101161, "调课开始日期", nullptr, 0},    // 临时调课
        {101166, "教师定位", "教师6", 3006},     // 临时代课, a lesson listed
        {101166, "备注", "病假", 0},             // 临时代课
        {101101, "班级定位", "2班", 2002},       // 班级教师双表调课
        {101101, "教师定位", "教师6", 3006},     // 班级教师双表调课
        {101102, "班级定位", "2班", 2002},       // 班级单表调课
        {101103, "教师定位", "教师6", 3006},     // 教师单表调课
        {100601, "班级定位", "2班", 2002},       // 班级教师双表固排
        {100601, "教师定位", "教师6", 3006},     // 班级教师双表固排
        {100602, "班级定位", "2班", 2002},       // 班级单表固排
        {100603, "教师定位", "教师6", 3006},     // 教师单表固排
        {100691, "班级定位", "2班", 0},          // 全校自动排课
        {101141, "班级名称", "2班", 0},          // 班级课表查询
        {101142, "输入名称+回车", "教师6", 0},   // 教师课表查询
        {100111, "请输入名称/编码", "语文", 0},  // 教学授课计划
        {100111, "班级名称", "2班", 0},          // 教学授课计划
        {100102, "请输入名称/编码", "教师6", 0}, // 教师名单
        {100104, "请输入名称/编码", "2班", 0},   // 班级设置
    };
    // Each view as a page of the main window, as the menu opens it, and as
    // a window of its own, as a view opened modal is: a dialog window makes
    // its first button the default one.
    for (const bool window : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.ViewId << ' ' << c.Field << (window ? " window" : " page"));
            QWidget *view = OpenViewPage(c.ViewId);
            ASSERT_NE(view, nullptr);
            std::unique_ptr<QWidget> own;
            if (window) {
                own.reset(CreateViewForm(view->property("viewClass").toString(), c.ViewId));
                ASSERT_NE(own, nullptr);
                view = own.get();
                view->resize(1400, 800);
                view->show();
            } else {
                pages->activateWindow();
            }
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
            view->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
            settle();
            int pending = 0;
            if (auto *swaps = qobject_cast<Tfrmcoursetimetableadjust *>(view)) {
                swaps->ClearAll();
                TCellAt a, b;
                ASSERT_TRUE(listSwap(swaps, a, b));
                swaps->dptFrom->setDate(nextWeek(a.Weekday));
                swaps->dptTo->setDate(nextWeek(a.Weekday));
                pending = swaps->SwapList().Count();
            } else if (auto *covers = qobject_cast<Tfrmcoursetimetabletakeover *>(view)) {
                covers->ClearAll();
                ASSERT_TRUE(listCover(covers));
                pending = covers->dsmain->RecordCount();
            }
            const std::map<TCell, int> before = week();
            const int ordersBefore = orderRows();
            // Each button has had the focus a user's click gives it: on a page
            // the last one clicked is the default button.
            QStringList clicks;
            QList<QMetaObject::Connection> spies;
            for (QPushButton *b : view->findChildren<QPushButton *>()) {
                if (!b->isVisible())
                    continue;
                b->setFocus(Qt::MouseFocusReason);
                settle();
                spies << QObject::connect(b, &QPushButton::clicked, [&clicks, b] { clicks << b->text(); });
            }
            ASSERT_GT(spies.size(), 0);
            // A dialog a button opened is named and closed.
            QStringList dialogs;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    dialogs << d->windowTitle();
                    d->reject();
                }
            });
            watch.start(10);

            QWidget *field = fieldNamed(view, S(c.Field));
            ASSERT_NE(field, nullptr);
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(8, field->height() / 2));
            // As a click gives it, when the click went to a window not yet active.
            field->setFocus(Qt::MouseFocusReason);
            settle();
            ASSERT_TRUE(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
            if (c.Text)
                qobject_cast<QLineEdit *>(field)->setText(S(c.Text));
            shown.clear();
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused, Qt::Key_Return);
            settle();
            // The field keeps the focus, and Enter again goes where the first went.
            EXPECT_EQ(QApplication::focusWidget(), focused)
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                : "none")
                << ' '
                << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString()
                                                : std::string());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
            watch.stop();
            for (const QMetaObject::Connection &spy : spies)
                QObject::disconnect(spy);

            EXPECT_TRUE(clicks.isEmpty()) << clicks.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(week() == before);
            EXPECT_EQ(orderRows(), ordersBefore);
            if (auto *swaps = qobject_cast<Tfrmcoursetimetableadjust *>(view)) {
                EXPECT_EQ(swaps->SwapList().Count(), pending);
            }
            if (auto *covers = qobject_cast<Tfrmcoursetimetabletakeover *>(view)) {
                EXPECT_EQ(covers->dsmain->RecordCount(), pending);
            }
            if (c.Found) {
                auto *hand = qobject_cast<THandScheduleView *>(view);
                ASSERT_NE(hand, nullptr);
                TTimetableSide *side = S(c.Field) == S("教师定位") ? hand->TeacherSide : hand->ClassSide;
                ASSERT_NE(side, nullptr);
                EXPECT_EQ(side->ObjectId(), c.Found);
            }
        }
}

TEST_F(OrderPathsWithOrders, ClearingTheSwapListPutsTheGridBackOnTheStoredWeek)
{
    auto *v = open<Tfrmcoursetimetableadjust>(101161);
    ASSERT_NE(v, nullptr);
    TScheduleGrid *g = v->ClassSide->Grid;
    TCellAt a, b;
    ASSERT_TRUE(listSwap(v, a, b));
    QTest::mouseClick(v->btnClearAll, Qt::LeftButton);
    settle();
    EXPECT_EQ(v->SwapList().Count(), 0);
    // The grid holds what the week stores.
    const QMap<QString, int> rowsNow = stored();
    for (const TCellAt &c : cells(g, false))
        EXPECT_EQ(c.Lesson, rowsNow.value(key(2001, c.Period, c.Weekday))) << c.Period << '/' << c.Weekday;
    EXPECT_FALSE(v->ClassSide->btnUndo->isEnabled());

    // The same drag again lists the same swap, and it is stored as it stands.
    drag(g, a.Cell, b.Cell);
    settle();
    ASSERT_EQ(v->SwapList().Count(), 1);
    const TSwapLine line = v->SwapList().Lines().first();
    EXPECT_EQ(line.SrcLesson, a.Lesson);
    EXPECT_EQ(line.DestLesson, b.Lesson);
    v->dptFrom->setDate(nextWeek(a.Weekday));
    v->dptTo->setDate(nextWeek(a.Weekday));
    shown.clear();
    QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
    EXPECT_TRUE(shown.contains(S("生成调课成功"))) << shown.join(QLatin1Char('|')).toStdString();
    const QList<QVariantList> lines =
        rows(QStringLiteral("select src_section_period_id,src_weekly_id,src_class_hours_id,"
                            "dest_section_period_id,dest_weekly_id,dest_class_hours_id "
                            "from course_timetable_adjust_line"));
    ASSERT_EQ(lines.size(), 1);
    const std::map<TCell, int> w = week();
    const QVariantList &l = lines.first();
    EXPECT_EQ(w.at({2001, l[0].toInt(), l[1].toInt()}), l[2].toInt());
    EXPECT_EQ(w.at({2001, l[3].toInt(), l[4].toInt()}), l[5].toInt());
    EXPECT_TRUE(faultDays().isEmpty());
    EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order")), 1);
}

TEST_F(OrderPathsWithOrders, ASwapOnASpanWithoutItsWeekdayIsRefusedNamingTheSpansWeekdays)
{
    auto *v = open<Tfrmcoursetimetableadjust>(101161);
    ASSERT_NE(v, nullptr);
    TCellAt a, b;
    ASSERT_TRUE(listSwap(v, a, b));
    // The swap's day in two weeks, so that six days before it are still to come.
    const QDate on = nextWeek(a.Weekday, 2);
    const struct {
        QDate From, To;
    } cases[] = {
        {on.addDays(1), on.addDays(1)},
        {on.addDays(1), on.addDays(2)},
        {on.addDays(-6), on.addDays(-1)}, // six days, all but its own
        {on, on},                         // its own day: stored
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.From.toString().toStdString() << '~' << c.To.toString().toStdString());
        QStringList names;
        for (QDate d = c.From; d <= c.To; d = d.addDays(1))
            names << DayOfWeekName(d.dayOfWeek());
        std::sort(names.begin(), names.end(), [](const QString &x, const QString &y) {
            auto dow = [](const QString &n) {
                for (int i = 1; i <= 7; ++i)
                    if (DayOfWeekName(i) == n)
                        return i;
                return 0;
            };
            return dow(x) < dow(y);
        });
        const bool own = c.From <= on && on <= c.To;
        v->dptFrom->setDate(c.From);
        v->dptTo->setDate(c.To);
        shown.clear();
        QTest::mouseClick(v->btnMakeAdjustOrder, Qt::LeftButton);
        settle();
        if (own) {
            EXPECT_TRUE(shown.contains(S("生成调课成功"))) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order")), 1);
            EXPECT_TRUE(faultDays().isEmpty());
            continue;
        }
        const QString span = c.From.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('~') +
                             c.To.toString(QStringLiteral("yyyy-MM-dd"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(S("调课日期%1是%2，只能调%2的课").arg(span, names.join(S("、")))))
            << shown.first().toStdString();
        EXPECT_EQ(count(QStringLiteral("course_timetable_adjust_order")), 0);
        EXPECT_EQ(v->SwapList().Count(), 1);
    }
}

TEST_F(OrderPaths, APlanLineGivenToATeacherBusyAtOneOfItsPeriodsAsksFirst)
{
    RegisterSchoolDataViews();
    keepPlan();
    int lesson = 0, teacher = 0;
    TCell at;
    ASSERT_TRUE(planTeacherCase(true, lesson, teacher, at));
    const int before = teachersOf(lesson).first();
    const QString name =
        value(QStringLiteral("select name from course_teacher where id=%1").arg(teacher)).toString();
    const auto [classId, period, weekday] = at;
    ASSERT_EQ(classesTaught(teacher, period, weekday), 1);

    // 否: the plan stays, and the question named the teacher and the class.
    resetPlan();
    answer = ID::NO;
    shown.clear();
    giveLessonTo(lesson, teacher);
    EXPECT_EQ(teachersOf(lesson), QList<int>{before});
    EXPECT_EQ(classesTaught(teacher, period, weekday), 1);
    const QStringList asked = shown.filter(S("保存后课表会出现以下问题"));
    ASSERT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().contains(name)) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(S("1班"))) << asked.first().toStdString();

    // 是: saved, and the week holds what the question said.
    answer = ID::YES;
    shown.clear();
    giveLessonTo(lesson, teacher);
    EXPECT_EQ(teachersOf(lesson), QList<int>{teacher});
    EXPECT_EQ(classesTaught(teacher, period, weekday), 2);
    EXPECT_EQ(shown.filter(S("保存后课表会出现以下问题")).size(), 1)
        << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(OrderPaths, CopiedClassHoursCutBelowTheWeekAskFirst)
{
    // A 2班 lesson standing in the week that a copy of 1班's plan meets:
    // same course, no teacher or place texts, fewer weekly hours.
    int lesson = 0, source = 0;
    for (const auto &[cell, l] : week()) {
        if (std::get<0>(cell) != 2002)
            continue;
        source = value(QStringLiteral("select s.id from course_class_hours s join course_class_hours t on "
                                      "t.course_all_name=s.course_all_name where s.class_id=2001 and t.id=%1")
                           .arg(l))
                     .toInt();
        if (source > 0) {
            lesson = l;
            break;
        }
    }
    ASSERT_GT(lesson, 0);
    const int standing = int(slotsOf(lesson).size());
    const auto weekly = [&] {
        return value(QStringLiteral("select weekly_class_hours from course_class_hours where id=%1")
                         .arg(lesson))
            .toInt();
    };
    ASSERT_GT(standing, 0);
    ASSERT_GE(weekly(), standing);
    exec(QStringLiteral("update course_class_hours set teacher_all_name='',place_all_name='' where id=%1;"
                        "update course_class_hours set weekly_class_hours=%2 where id=%3")
             .arg(lesson)
             .arg(standing - 1)
             .arg(source));
    const int hours = weekly();
    const auto plan2 =
        rows(QStringLiteral("select * from course_class_hours where class_id=2002 order by id"));
    const auto lines2 = rows(QStringLiteral(
        "select l.* from course_class_hours_line l join course_class_hours h on h.id=l.order_id "
        "where h.class_id=2002 order by l.id"));
    // 复制课时 from 1班 to 2班 with 节数.
    auto copyTo2 = [&] {
        std::unique_ptr<Tfrmcopyclasshours> d(CreateForm<Tfrmcopyclasshours>());
        d->SetSourceClass(2001);
        d->LoadCopyTargets();
        d->show();
        const QModelIndex node =
            d->TreeModel()->IndexOfKey(d->dscategory->Lookup(S("class_id"), {2002}, S("id")));
        ASSERT_TRUE(node.isValid());
        d->TreeModel()->setData(node, Qt::Checked, Qt::CheckStateRole);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->RebuildPending(); }));
        d->chkweekly->setChecked(true);
        d->btnok->click();
    };

    // 否: nothing of 2班's plan changes, and the question named the lesson.
    answer = ID::NO;
    shown.clear();
    copyTo2();
    EXPECT_EQ(rows(QStringLiteral("select * from course_class_hours where class_id=2002 order by id")),
              plan2);
    EXPECT_EQ(rows(QStringLiteral("select l.* from course_class_hours_line l join course_class_hours h on "
                                  "h.id=l.order_id where h.class_id=2002 order by l.id")),
              lines2);
    EXPECT_EQ(weekly(), hours);
    const QStringList asked = shown.filter(S("保存后课表会出现以下问题"));
    ASSERT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().contains(S("排了%1节").arg(standing))) << asked.first().toStdString();
    EXPECT_TRUE(shown.filter(S("复制成功")).isEmpty());

    // 是: copied, the lesson's hours cut as the question said.
    answer = ID::YES;
    shown.clear();
    copyTo2();
    EXPECT_EQ(weekly(), standing - 1);
    EXPECT_EQ(shown.filter(S("保存后课表会出现以下问题")).size(), 1)
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.filter(S("复制成功")).size(), 1) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(OrderPaths, AMergeDeletedFromTheListAsksWhenItsMembersShareATeacherThere)
{
    const QString name = addSharedMerge();
    ASSERT_FALSE(name.isEmpty());
    // 确定要删除吗 answered 是; the week's question as `answer` says.
    TMessageWindows windows;
    windows.MessageBox = [&](const QString &text, const QString &, int) {
        shown << text;
        return int(ID::YES);
    };
    windows.TextWindow = [this](const QString &text, const QString &) { shown << text; };
    SetMessageWindows(windows);
    auto deleteMerge = [&] {
        std::unique_ptr<Tfrmselcourseclassmerge> list(CreateForm<Tfrmselcourseclassmerge>());
        list->show();
        list->Refresh();
        ASSERT_TRUE(list->MainData->Locate(QStringLiteral("id"), 9001));
        list->Actions.Call(QStringLiteral("asdelete"));
    };

    // 否: the merge and its lines stay, and the question named the teacher.
    answer = ID::NO;
    shown.clear();
    deleteMerge();
    EXPECT_EQ(count(QStringLiteral("course_class_merge"), QStringLiteral("id=9001")), 1);
    EXPECT_EQ(count(QStringLiteral("course_class_merge_line"), QStringLiteral("order_id=9001")), 2);
    const QStringList asked = shown.filter(S("保存后课表会出现以下问题"));
    ASSERT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().contains(name)) << asked.first().toStdString();

    // 是: deleted with its lines.
    answer = ID::YES;
    shown.clear();
    deleteMerge();
    EXPECT_EQ(count(QStringLiteral("course_class_merge"), QStringLiteral("id=9001")), 0);
    EXPECT_EQ(count(QStringLiteral("course_class_merge_line"), QStringLiteral("order_id=9001")), 0);
    EXPECT_EQ(shown.filter(S("保存后课表会出现以下问题")).size(), 1)
        << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(OrderPaths, AMergeSwitchedOffInItsEditorAsksOnceWhenItsMembersShareATeacherThere)
{
    const QString name = addSharedMerge();
    ASSERT_FALSE(name.isEmpty());
    // 编辑 in the merged-class list, 启用 unticked, 确认.
    auto switchOff = [&] {
        std::unique_ptr<Tfrmselcourseclassmerge> list(CreateForm<Tfrmselcourseclassmerge>());
        list->show();
        list->Refresh();
        ASSERT_TRUE(list->MainData->Locate(QStringLiteral("id"), 9001));
        bool edited = false;
        WhenModalShows([&](QDialog *d) {
            auto *editor = qobject_cast<Tfrmcourseclassmergeinfo *>(d);
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(editor->chkActive->isChecked());
            editor->chkActive->setChecked(false);
            QTest::mouseClick(editor->btnok, Qt::LeftButton);
            edited = true;
            // Left open by a 否: closed as a user would.
            if (editor->isVisible())
                editor->reject();
        });
        list->Actions.Call(QStringLiteral("asedit"));
        EXPECT_TRUE(edited);
    };
    const auto active = [this] {
        return value(QStringLiteral("select active from course_class_merge where id=9001")).toInt();
    };

    // 否: the merge stays on; one question, the week's, named the teacher.
    answer = ID::NO;
    shown.clear();
    switchOff();
    EXPECT_EQ(active(), 1);
    QStringList asked = shown.filter(S("保存后课表会出现以下问题"));
    ASSERT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().contains(name)) << asked.first().toStdString();
    EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();

    // 是: switched off, asked once.
    answer = ID::YES;
    shown.clear();
    switchOff();
    EXPECT_EQ(active(), 0);
    asked = shown.filter(S("保存后课表会出现以下问题"));
    EXPECT_EQ(asked.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(OrderPaths, AStoredTeacherClashIsShownCountedAndNotPlacedAgain)
{
    // The week after such a plan edit: 2班's lesson taught by a teacher who
    // teaches 1班 at one of its periods.
    int lesson = 0, teacher = 0;
    TCell at;
    ASSERT_TRUE(planTeacherCase(true, lesson, teacher, at));
    const auto [classId, period, weekday] = at;
    exec(QStringLiteral("update course_class_hours_line set teacher_id=%1 where order_id=%2")
             .arg(teacher)
             .arg(lesson));
    ASSERT_EQ(classesTaught(teacher, period, weekday), 2);

    // The adjustment grid of 2班 shows the stored lesson there, drawn as
    // a clash, counts it, and refuses to place it a second time.
    auto *v = open<Tfrmclassschedule>(101102);
    ASSERT_NE(v, nullptr);
    v->ReloadAll();
    TTimetableSide *s = v->ClassSide;
    const QModelIndexList hits = s->Tree->model()->match(s->Tree->model()->index(0, 0), Qt::DisplayRole,
                                                         S("2班"), 1, Qt::MatchRecursive);
    ASSERT_FALSE(hits.isEmpty());
    s->Tree->setCurrentIndex(hits.first());
    settle();
    ASSERT_EQ(s->ObjectId(), 2002);
    bool shownThere = false;
    TCellAt free;
    for (const TCellAt &c : cells(s->Grid, false)) {
        if (c.Period == period && c.Weekday == weekday)
            shownThere = c.Lesson == lesson;
        if (c.Lesson == 0 && free.Lesson == 0 && free.Period == 0 &&
            !week().count(TCell{2002, c.Period, c.Weekday}))
            free = c;
    }
    EXPECT_TRUE(shownThere);
    // Drawn as a clash: the cell is framed in red (and red all over while
    // not marked as the chosen lesson).
    const QImage picture = Screenshot::save(v, QStringLiteral("classschedule_clash"));
    EXPECT_TRUE(Screenshot::notBlank(picture));
    const QImage grid = s->Grid->viewport()->grab().toImage();
    for (const TCellAt &c : cells(s->Grid, false))
        if (c.Period == period && c.Weekday == weekday) {
            const QRect r = s->Grid->CellRect(c.Cell.x(), c.Cell.y());
            EXPECT_EQ(grid.pixelColor(r.left() + r.width() / 4, r.top() + 1), QColor(200, 40, 40));
        }
    const int classRows =
        count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=2 and class_id=2002 and "
                                                                 "class_hours_id>0"));
    EXPECT_TRUE(s->Grid->StatusText().contains(S("已排：%1 ").arg(classRows)))
        << s->Grid->StatusText().toStdString();
    const int total =
        value(QStringLiteral("select sum(weekly_class_hours+morning_weekly_class_hours+"
                             "evening_weekly_class_hours) from course_class_hours where class_id=2002"))
            .toInt();
    if (classRows >= total)
        EXPECT_FALSE(s->Grid->StatusText().contains(S("待排"))) << s->Grid->StatusText().toStdString();
    else
        EXPECT_TRUE(s->Grid->StatusText().contains(S("待排：%1 ").arg(total - classRows)))
            << s->Grid->StatusText().toStdString();

    const int planned =
        value(QStringLiteral("select weekly_class_hours from course_class_hours where id=%1").arg(lesson))
            .toInt();
    ASSERT_EQ(slotsOf(lesson).size(), planned);
    ASSERT_GT(free.Period, 0);
    if (s->SelectLesson(lesson)) {
        int w = 0, p = 0;
        s->Grid->MapCell(free.Cell.x(), free.Cell.y(), w, p);
        s->Grid->PlaceAt(w, p, 2);
        settle();
    }
    EXPECT_EQ(slotsOf(lesson).size(), planned);
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and class_id=2002 and class_hours_id>0")),
              classRows);
}

TEST_F(OrderPaths, APlanLineGivenToASubstituteOfADayToComeAsksFirst)
{
    RegisterSchoolDataViews();
    keepPlan();
    int lesson = 0, teacher = 0;
    TCell at;
    ASSERT_TRUE(planTeacherCase(false, lesson, teacher, at));
    const int before = teachersOf(lesson).first();
    const auto [classId, period, weekday] = at;
    declineThenAccept(
        [&] {
            resetPlan();
            ASSERT_TRUE(bookTeacher(teacher, classId, period, weekday));
        },
        [&] { giveLessonTo(lesson, teacher); });
    EXPECT_EQ(teachersOf(lesson), QList<int>{teacher});
    resetPlan();
    EXPECT_EQ(teachersOf(lesson), QList<int>{before});
}

// The demo school after a run, as an office runs a day of it: a swap of two
// lessons on one day, then a substitute for a lesson of another class in the
// swapped slot. The picker reads that day: the teacher the swap sends there
// is busy, the one it frees is offered.
#include "../DemoProgramTest.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/side/TimetableSide.h"
#include "shell/menu/MenuApi.h"
#include "shell/registry/ViewRegistry.h"
#include "timetable/frmAutoCourseSchedule.h"
#include "timetable/orders/SwapView.h"
#include "timetable/orders/TakeoverList.h"
#include "timetable/orders/TakeoverPicker.h"
#include "timetable/orders/TakeoverView.h"

#include <QAction>
#include <QDateEdit>
#include <QHash>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QTreeView>

namespace
{

// Literals holding Chinese text are decoded as UTF-8 here, so comparisons with the program's own
// strings don't depend on the locale.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class DemoDatedOrders : public DemoProgramTest
{
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be tested here before going on.
        if (HasFatalFailure())
            return;
        noteMessages();
    }
    void TearDown() override
    {
        // The hook is static and its lambda holds references to locals of the test body. Clearing
        // it here also covers a test that left early on a failed ASSERT.
        Tfrmcoursetimetabletakeover::BeforePickerShown = nullptr;
        DemoProgramTest::TearDown();
    }
    template <class T> T *open(int id)
    {
        // The cast gives null when the page is missing or of another type, so callers assert on
        // the result before using it.
        auto *view = qobject_cast<T *>(OpenViewPage(id));
        if (view) {
            // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function
            // that returns a value.
            EXPECT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 10000));
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return view;
    }
    // The grid cell (col, row) at the slot.
    static QPoint cellAt(TScheduleGrid *grid, int period, int weekday)
    {
        int w = 0, p = 0;
        // A slot the grid doesn't have gives (-1, -1). Otherwise the period and weekday become
        // data indexes first, and MapCell turns those into a column and row.
        if (!grid->GetCellData().FindCellIndexes(period, weekday, w, p))
            return QPoint(-1, -1);
        int col = 0, row = 0;
        grid->MapCell(w, p, col, row);
        return QPoint(col, row);
    }
};

// Lesson 0 means no lesson; the search below relies on this default to tell whether it has found
// anything.
struct TCell {
    int Class = 0, Period = 0, Weekday = 0, Lesson = 0;
};

} // namespace

TEST_F(DemoDatedOrders, ASubstituteInASwappedSlotIsChosenInThatDaysTimetable)
{
    // 开始排课 on every class.
    QAction *runItem = main->MenuApi().FindMenuItem(100691);
    ASSERT_NE(runItem, nullptr);
    runItem->trigger();
    QApplication::processEvents();
    Tfrmautocourseschedule *run = nullptr;
    // The lambda assigns run on each poll, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (run = main->findChild<Tfrmautocourseschedule *>()) && run->isVisible(); }, 10000));
    const QModelIndexList all = run->DBTree->model()->match(
        run->DBTree->model()->index(0, 0), Qt::DisplayRole, S("全部"), 1, Qt::MatchRecursive);
    ASSERT_FALSE(all.isEmpty());
    run->SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
    QTest::mouseClick(run->btnStartSchedule, Qt::LeftButton);
    // Waiting this way keeps events flowing while a modal window is up; five minutes is the limit
    // for the run.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 300000));

    // The weekly timetable with the teachers of each lesson.
    TRemoteApi api;
    api.ClearQuery();
    api.AddQueryWhere(S(" schedule_type = 2 and class_hours_id > 0 "));
    api.AddQueryModel(S("course.timetable.1"));
    api.AddQueryFields(S("class_id,section_period_id,weekly_id,class_hours_id,teacher_id,time_type"));
    TQMemTable rows;
    QString msg;
    ASSERT_TRUE(api.Query({&rows}, msg, false)) << msg.toStdString();
    QList<TCell> cells;
    QHash<QString, int> at; // "class/period/weekday" -> lesson
    QHash<int, QSet<int>> teachers;
    QHash<int, int> typeOf;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const TCell c{IntAt(rows, r, S("class_id")), IntAt(rows, r, S("section_period_id")),
                      IntAt(rows, r, S("weekly_id")), IntAt(rows, r, S("class_hours_id"))};
        const QString key = S("%1/%2/%3").arg(c.Class).arg(c.Period).arg(c.Weekday);
        // A slot can come back in several rows, for instance one per teacher. It enters cells
        // once, while the teachers of all its rows gather under the lesson.
        if (!at.contains(key))
            cells << c;
        at.insert(key, c.Lesson);
        teachers[c.Lesson].insert(IntAt(rows, r, S("teacher_id")));
        typeOf.insert(c.Period, IntAt(rows, r, S("time_type")));
    }
    ASSERT_GT(cells.size(), 100);

    auto *swap = open<Tfrmcoursetimetableadjust>(101161);
    ASSERT_NE(swap, nullptr);
    TScheduleGrid *grid = swap->ClassSide->Grid;
    // A in one class and B of the same class on the same weekday, X of
    // another class at B's slot; no two share a teacher; the grid takes it.
    TCell a, b, x;
    // For each pair p and q, the first o that fits on paper is the one tried on the grid; if the
    // grid refuses the move, the search goes on to the next q.
    for (const TCell &p : cells) {
        for (const TCell &q : cells) {
            if (q.Class != p.Class || q.Weekday != p.Weekday || q.Period == p.Period ||
                q.Lesson == p.Lesson || typeOf.value(q.Period) != typeOf.value(p.Period) ||
                teachers[p.Lesson].intersects(teachers[q.Lesson]))
                continue;
            for (const TCell &o : cells) {
                if (o.Class == p.Class || o.Period != q.Period || o.Weekday != q.Weekday ||
                    teachers[o.Lesson].intersects(teachers[p.Lesson]) ||
                    teachers[o.Lesson].intersects(teachers[q.Lesson]))
                    continue;
                if (!swap->ClassSide->SelectObject(p.Class))
                    break;
                // The class is selected and its lessons loaded before the cells are mapped, since
                // the positions and the move check are read from what the grid then holds.
                swap->ClassSide->LoadLessons();
                const QPoint from = cellAt(grid, p.Period, p.Weekday), to = cellAt(grid, q.Period, q.Weekday);
                int sw = 0, sp = 0, dw = 0, dp = 0;
                grid->MapCell(from.x(), from.y(), sw, sp);
                grid->MapCell(to.x(), to.y(), dw, dp);
                // CheckMoveAt works out the verdict that DragAccept reports, so the two must stay
                // in this order.
                grid->CheckMoveAt(sw, sp, dw, dp);
                if (grid->DragAccept()) {
                    a = p;
                    b = q;
                    x = o;
                }
                break;
            }
            if (x.Lesson > 0)
                break;
        }
        if (x.Lesson > 0)
            break;
    }
    ASSERT_GT(x.Lesson, 0);
    // A day to come on the swapped lessons' weekday.
    const QDate day = MondayOf(QDate::currentDate()).addDays(7 + DayOfWeekOf(a.Weekday) - 1);
    // The search stops right after the accepted check, so the grid still shows the class of a and
    // b and their cells can be mapped again.
    ASSERT_TRUE(grid->SwapCells(cellAt(grid, a.Period, a.Weekday), cellAt(grid, b.Period, b.Weekday)));
    // Both ends are the same date, which limits the swap to one day. With DayOfWeekOf giving 3, 7
    // + 3 - 1 = 9 days after this week's Monday is next week's Wednesday.
    swap->dptFrom->setDate(day);
    swap->dptTo->setDate(day);
    said.clear();
    ASSERT_TRUE(swap->MakeAdjustOrder()) << said.join(QLatin1Char('|')).toStdString();

    // 临时代课 for X that day: A's teacher is busy there, B's is free.
    auto *cover = open<Tfrmcoursetimetabletakeover>(101166);
    ASSERT_NE(cover, nullptr);
    // Taking begin() needs a non-empty set, which holds because each lesson in cells had a teacher
    // inserted with it. With several teachers, whichever comes first in the hash is used.
    const int replaced = *teachers[x.Lesson].begin();
    TTakeoverLesson item{x.Period, x.Weekday, x.Lesson, QString()};
    QString refusal;
    ASSERT_TRUE(AddTakeoverLesson(cover->Core(), *cover->dsmain, item, replaced, refusal));
    cover->dpttakeover->setDate(day);
    const int teacherA = *teachers[a.Lesson].begin(), teacherB = *teachers[b.Lesson].begin();
    // The question mark separates a teacher missing from the picker from one with an empty mark,
    // which is what B is expected to have.
    QString markA = S("?"), markB = S("?");
    QStringList refusals;
    // The hook runs before the picker is shown, so the zero timer puts the work off until events
    // are processed again. With the picker as context, the call is dropped if the picker is gone
    // by then.
    Tfrmcoursetimetabletakeover::BeforePickerShown = [&](Tfrmseltakeoverteacher *picker) {
        QTimer::singleShot(0, picker, [&, picker] {
            TQMemTable &t = *picker->MainData;
            for (int r = 0; r < t.RecordCount(); ++r) {
                if (IntAt(t, r, S("id")) == teacherA)
                    markA = TextAt(t, r, S("slot_info")).trimmed();
                if (IntAt(t, r, S("id")) == teacherB)
                    markB = TextAt(t, r, S("slot_info")).trimmed();
            }
            // A comes first because a refusal should leave the picker open for the next try, and
            // choosing B should then complete the selection.
            for (int teacher : {teacherA, teacherB})
                for (int r = 0; r < t.RecordCount(); ++r)
                    if (IntAt(t, r, S("id")) == teacher) {
                        // Record numbers count from 1 while r counts from 0, so row 0 is record 1.
                        t.SetRecNo(r + 1);
                        said.clear();
                        picker->SelectCurrent();
                        // Appending a list adds its elements, so a choice that raises no message
                        // adds nothing.
                        refusals << said;
                    }
        });
    };
    ASSERT_TRUE(cover->SelectSubstitute());
    EXPECT_EQ(markA, S("该节有课"));
    EXPECT_EQ(markB, QString());
    // One message in total means A was refused and B was taken silently. It is fatal because
    // first() below needs an element.
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains(S("该节已有课，不能代课"))) << refusals.first().toStdString();
    // The choice must have reached the lesson row added earlier, as that row is what the order is
    // made from.
    EXPECT_EQ(IntAt(*cover->dsmain, 0, S("takeover_teacher_id")), teacherB);
    said.clear();
    EXPECT_GT(cover->MakeOrder(), 0);
    EXPECT_EQ(said, QStringList{S("生成代课成功")});
}

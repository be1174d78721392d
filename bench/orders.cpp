// Swaps, substitutions and exams on the 72-class generated school, scheduled
// once. Each figure is the best of three runs.
//   exam grid build: a 7-day schedule of 3+3+3 sessions laid out and filled
//   with one grade's 63 items, then painted (target < 50 ms).
//   recorded swap: a lesson of the first class dragged onto another on the
//   swap view, checked, swapped and listed (target < 30 ms).
//   swap order of 50 lines: one batch, order and lines (target < 200 ms).
//   swap query over 10,000 lines: query, captions and grid (target < 500 ms).
//   substitute picker: the teachers of every group with their loads on the
//   weekday and their classes (target < 300 ms).
//   substitution order of 50 lines: one batch (target < 200 ms).
//   substitution query over 10,000 lines (target < 500 ms).
//   substitution view refresh: "临时代课" showing a teacher's week told to
//   refresh while nothing changed, before any order (target < 20 ms) and
//   again with the 10,050 swap lines of this week stored above (target <
//   200 ms).
//   bench_orders
#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/db/UniConnection.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "rules/side/TimetableSide.h"
#include "timetable/exam/ExamGrid.h"
#include "timetable/exam/frmCourseExamType.h"
#include "timetable/orders/AdjustOrderQueryView.h"
#include "timetable/orders/AdjustOrderWrite.h"
#include "timetable/orders/SwapView.h"
#include "timetable/orders/TakeoverList.h"
#include "timetable/orders/TakeoverPicker.h"
#include "timetable/orders/TakeoverQuery.h"
#include "timetable/orders/TakeoverView.h"

#include <QDateEdit>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
// Runs order and exam work against one generated school, whose project database the benches reach
// through connection 1. A bench prepares its data, times an action, checks that the action had a
// real result and prints a line. Missing a target only adds OVER to that line, while a failed
// setup or check returns false and ends in exit code 1. The benches that write insert rows with
// fixed ids, so each can run once per school. Their order matters too: the refresh is timed first
// without orders and last with the stored ones.
void report(const char *name, double ms, double target)
{
    std::printf("%-40s %8.2f ms  (target < %.0f ms)%s\n", name, ms, target, ms < target ? "" : "  OVER");
}

// Stores one exam schedule for the first grade, then times laying out and filling the grid. Making
// and showing the view belongs to the untimed preparation of each run.
bool RunExamGridBench(TScheduledSchool &school)
{
    TUniConnection &con = *school.Db().ProjectConnection(1);
    TSqlRows grades;
    QString msg;
    if (!con.QueryRows(QStringLiteral("select id from school_grade order by sequence,id limit 1"), grades,
                       &msg) ||
        grades.Rows.isEmpty()) {
        std::fprintf(stderr, "no grade: %s\n", qPrintable(msg));
        return false;
    }
    const int grade = grades.Rows.first().value(0).toInt();
    QString sql =
        QStringLiteral("insert into course_exam_schedule(id,name,start_date,end_date,days,morning_sessions,"
                       "afternoon_sessions,evening_sessions,active) values(1,'bench','2026-06-01',"
                       "'2026-06-07',7,3,3,3,1);");
    // The id runs on across the days as (day - 1) * 9 + session, so day 7, session 9 gets 63. The
    // marker %1 stands twice in the statement, and arg() replaces both, which makes the code of
    // that item E63.
    int id = 1;
    for (int day = 1; day <= 7; ++day)
        for (int session = 1; session <= 9; ++session, ++id)
            sql +=
                QStringLiteral("insert into course_exam_grade_schedule(id,order_id,grade_id,exam_day,"
                               "exam_session_id,code,start_time,end_time) values(%1,1,%2,%3,%4,'E%1','08:00',"
                               "'09:30');")
                    .arg(id)
                    .arg(grade)
                    .arg(day)
                    .arg(session);
    if (!con.ExecScript(sql, &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return false;
    }
    std::unique_ptr<Tfrmcourseexamtype> view;
    const double build = BestOf3(
        [&] {
            // Each run gets a fresh view, so the grid is never built over an earlier one. The new
            // view exists before the assignment destroys the old.
            view = std::make_unique<Tfrmcourseexamtype>();
            view->EnsureCreated();
            view->resize(1400, 1000);
            view->show();
            // Handles the pending show and layout events now, so that they do not fall into the
            // timed part.
            QApplication::processEvents();
        },
        [&] {
            TExamGrid &grid = *view->ExamGrid;
            // Seven days by nine sessions, split 3 + 3 + 3, from the start date; these must agree
            // with the schedule row inserted above.
            grid.Build(7, 9, 3, 3, 3, QDate(2026, 6, 1));
            view->FillCells(1, grade);
            // repaint() paints at once, where update() would only queue the painting and leave it
            // out of the time.
            grid.viewport()->repaint();
        });
    // The last item, day 7 and session 9, stands in column 8, row 9. Finding its code and times
    // there shows that the fill reached the end of the grid.
    const QString cell = view->ExamGrid->Cells(8, 9);
    if (cell != QStringLiteral("E63\r\n08:00~09:30")) {
        std::fprintf(stderr, "exam grid: last cell is \"%s\"\n", qPrintable(cell));
        return false;
    }
    report("exam grid build (7 days x 9 sessions)", build, 50);
    return true;
}
// Works in stages that build on each other: find two lessons that may be swapped, time the swap,
// save 50 lines made from it, then store 10,000 copies and time the query over them.
bool RunSwapBench(TScheduledSchool &school)
{
    auto view = std::make_unique<Tfrmcoursetimetableadjust>();
    view->EnsureCreated();
    view->resize(1400, 900);
    view->show();
    QApplication::processEvents();
    TScheduleGrid *grid = view->ClassSide->Grid;
    // Two cells the grid lets swap.
    QPoint from, to;
    bool found = false;
    // Tries every source cell against every target, leaving out column 0 and row 0. The test of
    // found in all four loops ends the search at the first pair that fits.
    for (int c = 1; c < grid->ColCount() && !found; ++c)
        for (int r = 1; r < grid->RowCount() && !found; ++r)
            for (int c2 = 1; c2 < grid->ColCount() && !found; ++c2)
                for (int r2 = 1; r2 < grid->RowCount() && !found; ++r2) {
                    // The mapped positions start at -1, so a cell that MapCell leaves unmapped is
                    // passed over. The ids in a and b must be positive and different, which drops
                    // empty cells and pairs holding the same lesson. The values in p and w are not
                    // used.
                    int sw = -1, sp = -1, dw = -1, dp = -1, p = 0, w = 0, a = 0, b = 0;
                    grid->MapCell(c, r, sw, sp);
                    grid->MapCell(c2, r2, dw, dp);
                    if (sw < 0 || sp < 0 || dw < 0 || dp < 0 ||
                        !grid->GetCellData().GetCellIds(sw, sp, p, w, a) ||
                        !grid->GetCellData().GetCellIds(dw, dp, p, w, b) || a <= 0 || b <= 0 || a == b)
                        continue;
                    // The check has to come first, as DragAccept() takes no cells and answers for
                    // the move just checked.
                    grid->CheckMoveAt(sw, sp, dw, dp);
                    if (grid->DragAccept()) {
                        // Keeps grid columns and rows, not the mapped positions, because SwapCells
                        // is called with grid cells.
                        from = QPoint(c, r);
                        to = QPoint(c2, r2);
                        found = true;
                    }
                }
    if (!found) {
        std::fprintf(stderr, "swap: no two lessons may be swapped\n");
        return false;
    }
    const double swap = BestOf3(
        [&] {
            // The same swap again each time: the last one is undone first.
            if (view->SwapList().Count() > 0)
                grid->UndoRedo(true);
        },
        [&] { grid->SwapCells(from, to); });
    // Each run undoes the swap before it, so one entry must be left however many runs were made.
    // Another count means that a swap or an undo did not take effect.
    if (view->SwapList().Count() != 1) {
        std::fprintf(stderr, "swap: %d rows listed\n", view->SwapList().Count());
        return false;
    }
    report("recorded swap", swap, 30);

    QList<TSwapLine> lines;
    // Copies the recorded swap 50 times and moves the source week on by i, so no two lines of the
    // order are equal: from week 3 they would run 3 to 52.
    for (int i = 0; i < 50; ++i) {
        TSwapLine l = view->SwapList().Lines().first();
        l.SrcWeeklyId += i;
        lines << l;
    }
    TRemoteApi api;
    QString msg;
    // No preparation here, so every run writes a further order. A result of zero or less is
    // printed as a failure, but the bench goes on.
    const double save = BestOf3(nullptr, [&] {
        if (SaveAdjustOrder(api, lines, QDate::currentDate(), QDate::currentDate().addDays(7), QString(), msg,
                            false) <= 0)
            std::fprintf(stderr, "swap order: %s\n", qPrintable(msg));
    });
    report("swap order of 50 lines", save, 200);

    // 10,000 lines in 100 orders of this month.
    TUniConnection &con = *school.Db().ProjectConnection(1);
    const TSwapLine &l = lines.first();
    const QDate today = QDate::currentDate();
    // One transaction holds all 10,100 inserts, 100 orders with 100 lines each, so they are not
    // committed one by one.
    QString sql = QStringLiteral("begin;");
    for (int o = 0; o < 100; ++o) {
        sql += QStringLiteral(
                   "insert into course_timetable_adjust_order(id,name,from_time,to_time,reg_operator_id,"
                   "remark) values(%1,'','%2','%2',0,'');")
                   .arg(900000 + o)
                   .arg(today.toString(QStringLiteral("yyyy-MM-dd")));
        // Every line repeats the unshifted swap. Each arg() fills the lowest marker left, so the
        // chain must keep the order of %1 to %11.
        for (int i = 0; i < 100; ++i)
            sql += QStringLiteral(
                       "insert into course_timetable_adjust_line(order_id,src_class_id,src_teacher_id,"
                       "src_section_period_id,src_weekly_id,src_class_hours_id,dest_class_id,"
                       "dest_teacher_id,dest_section_period_id,dest_weekly_id,dest_class_hours_id) "
                       "values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11);")
                       .arg(900000 + o)
                       .arg(l.SrcClassId)
                       .arg(l.SrcTeacherId)
                       .arg(l.SrcPeriodId)
                       .arg(l.SrcWeeklyId)
                       .arg(l.SrcLesson)
                       .arg(l.DestClassId)
                       .arg(l.DestTeacherId)
                       .arg(l.DestPeriodId)
                       .arg(l.DestWeeklyId)
                       .arg(l.DestLesson);
    }
    sql += QStringLiteral("commit;");
    if (!con.ExecScript(sql, &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return false;
    }
    auto query = std::make_unique<Tfrmcoursetimetableadjustquery>();
    query->EnsureCreated();
    query->resize(1400, 900);
    query->show();
    QApplication::processEvents();
    const double list = BestOf3(nullptr, [&] {
        query->BuildFilter();
        query->MainGrid->viewport()->repaint();
    });
    // A lower bound, not an exact count, because the orders saved in the timing above may be
    // listed as well.
    if (query->MainData->RecordCount() < 10000) {
        std::fprintf(stderr, "swap query: %d rows\n", query->MainData->RecordCount());
        return false;
    }
    report("swap query over 10,000 lines", list, 500);
    return true;
}
// Takes 50 placed lessons with their teachers from the timetable and uses them for the picker, for
// the saved order and for the bulk lines. It therefore needs a school that is already scheduled.
bool RunTakeoverBench(TScheduledSchool &school)
{
    TUniConnection &con = *school.Db().ProjectConnection(1);
    TSqlRows placed;
    QString msg;
    if (!con.QueryRows(
            QStringLiteral("select t.section_period_id,t.weekly_id,t.class_hours_id,l.teacher_id from "
                           "course_timetable t join course_class_hours_line l on l.order_id=t.class_hours_id "
                           "where t.schedule_type=2 and t.class_hours_id>0 limit 50"),
            placed, &msg) ||
        placed.Rows.size() < 50) {
        std::fprintf(stderr, "takeover: no timetable: %s\n", qPrintable(msg));
        return false;
    }
    // The columns are period, week, class hours and teacher, read below as 0 to 3. This row gives
    // the picker its period and week, and its teacher is the substitute on every line. It is a
    // reference, so placed must stay unchanged.
    const QVariantList &first = placed.Rows.first();
    Tfrmseltakeoverteacher picker;
    picker.EnsureCreated();
    // Period and week are set before LoadGroups() is timed, since the picker's loads depend on the
    // weekday.
    picker.SectionPeriodId = first.value(0).toInt();
    picker.WeeklyId = first.value(1).toInt();
    const double pick = BestOf3(nullptr, [&] { picker.LoadGroups(); });
    if (picker.MainData->RecordCount() == 0) {
        std::fprintf(stderr, "takeover picker: no teachers\n");
        return false;
    }
    report("substitute picker with loads", pick, 300);

    TQMemTable list;
    DefineTakeoverList(list);
    list.Open();
    // Values go in by position, so they must match the fields that DefineTakeoverList sets up:
    // value 3 of the row is the teacher replaced, value 3 of the first row the substitute.
    for (const QVariantList &r : placed.Rows)
        list.AppendRecord({0, r.value(0), r.value(1), r.value(2), 0, r.value(3), first.value(3)});
    TRemoteApi api;
    const double save = BestOf3(nullptr, [&] {
        if (SaveTakeoverOrder(api, QDate::currentDate(), QStringLiteral("bench"), QString(), list) <= 0)
            std::fprintf(stderr, "takeover order not written\n");
    });
    report("substitution order of 50 lines", save, 200);

    // 10,000 lines in 100 orders of this month.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString sql = QStringLiteral("begin;");
    for (int o = 0; o < 100; ++o) {
        sql += QStringLiteral(
                   "insert into course_timetable_takeover_order(id,name,takeover_time,reg_operator_id,"
                   "takeover_reason,remark) values(%1,'','%2',0,'bench','');")
                   .arg(910000 + o)
                   .arg(today);
        for (int i = 0; i < 100; ++i) {
            const QVariantList &r = placed.Rows.at(i % placed.Rows.size());
            sql += QStringLiteral(
                       "insert into course_timetable_takeover_line(order_id,section_period_id,weekly_id,"
                       "class_hours_id,src_teacher_id,dest_teacher_id) values(%1,%2,%3,%4,%5,%6);")
                       .arg(910000 + o)
                       .arg(r.value(0).toInt())
                       .arg(r.value(1).toInt())
                       .arg(r.value(2).toInt())
                       .arg(r.value(3).toInt())
                       .arg(first.value(3).toInt());
        }
    }
    sql += QStringLiteral("commit;");
    if (!con.ExecScript(sql, &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return false;
    }
    auto query = std::make_unique<Tfrmcoursetimetabletakeoverquery>();
    query->EnsureCreated();
    query->resize(1400, 900);
    query->show();
    QApplication::processEvents();
    const double listed = BestOf3(nullptr, [&] {
        // The query and an immediate repaint are timed together, so the figure covers what the
        // user waits for.
        query->BuildFilter();
        query->MainGrid->viewport()->repaint();
    });
    if (query->MainData->RecordCount() < 10000) {
        std::fprintf(stderr, "takeover query: %d rows\n", query->MainData->RecordCount());
        return false;
    }
    report("substitution query over 10,000 lines", listed, 500);
    return true;
}
// The view open on its first teacher, refreshed as another view's notice
// refreshes it when nothing of the timetable changed.
bool RunTakeoverRefreshBench(const char *name, double target)
{
    auto view = std::make_unique<Tfrmcoursetimetabletakeover>();
    view->EnsureCreated();
    view->resize(1400, 900);
    view->show();
    QApplication::processEvents();
    // With no teacher shown the refresh would have no week to look at, and its time would mean
    // nothing.
    if (!view->Loaded() || view->TeacherSide->ObjectId() <= 0) {
        std::fprintf(stderr, "substitution view: no teacher shown\n");
        return false;
    }
    const double refresh = BestOf3(nullptr, [&] {
        // The notice is only queued here. sendPostedEvents() delivers it at once, and only to this
        // view, so the refresh itself falls inside the timed run.
        PostToView(QPointer<QObject>(view.get()), ViewCode::Reload);
        QCoreApplication::sendPostedEvents(view.get());
    });
    report(name, refresh, target);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScheduledSchool school;
    QString msg;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    std::printf("school: %d classes written in %lld ms, scheduled in %lld ms (%d lesson-periods placed)\n",
                school.Classes(), qlonglong(school.WriteMs()), qlonglong(school.ScheduleMs()),
                school.Placed());
    bool ok = true;
    // The call stands before && ok, so each bench runs even after an earlier one failed; the other
    // way round, the first failure would skip the rest.
    ok = RunTakeoverRefreshBench("substitution view refresh, no order", 20) && ok;
    ok = RunExamGridBench(school) && ok;
    ok = RunSwapBench(school) && ok;
    ok = RunTakeoverBench(school) && ok;
    // Has to follow the swap bench, whose stored lines are the load that this second figure
    // measures.
    ok = RunTakeoverRefreshBench("substitution view refresh, 10,050 swaps", 200) && ok;
    return ok ? 0 : 1;
}

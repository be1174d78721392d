/*
 * Times the timetable grid step by step on the schedule the project already holds. One core, one
 * grid and the variables lesson, sw and sp serve all the steps, so their order matters: showObject
 * picks the lesson from which the marks and move tests start, and the class must be the last
 * object shown before the move test and the drop. The drops come last because they change the
 * timetable the other figures are measured on.
 */
#include "support/ScheduleGridBench.h"

#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"

#include "core/db/UniConnection.h"
#include "grids/course/CourseCellData.h"
#include "grids/course/CourseGrid.h"
#include "grids/rules/DisableRules.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"
#include "shell/exchange/frmImportByXLS.h"

#include <QApplication>

#include <cstdio>
#include <memory>

void RunScheduleGridBench(TScheduledSchool &school)
{
    // One placed lesson supplies both ids, so the class grid and the teacher grid each have at
    // least this lesson to show. Without such a row both ids are 0.
    TSqlRows ids;
    school.Db().ProjectConnection(1)->QueryRows(
        QStringLiteral(
            "select t.class_id, l.teacher_id from course_timetable t join course_class_hours_line l"
            " on l.order_id=t.class_hours_id where t.schedule_type=2 and t.class_hours_id>0 and"
            " l.teacher_id>0 limit 1"),
        ids);
    const int classId = ids.Rows.value(0).value(0).toInt();
    const int teacherId = ids.Rows.value(0).value(1).toInt();
    std::unique_ptr<TScheduleCore> core;
    // Each run loads into a new core, built outside the timing; the core of the last run is the
    // one the grid then shows.
    const double load =
        BestOf3([&] { core = std::make_unique<TScheduleCore>(); }, [&] { core->LoadTimetable(); });

    // Declared after the core, so it is destroyed first and the plain pointer it is given stays
    // valid for its whole life.
    TScheduleGrid grid;
    grid.resize(1000, 640);
    grid.SetScheduleCore(core.get());
    grid.SetScheduleMode(ScheduleMode::Scheduled);
    grid.SetShowTotals(true);
    // Shown before anything is timed, because repaint() does nothing on a hidden widget and the
    // figures would lack the painting.
    grid.show();
    QApplication::processEvents();
    // The first lesson cell of the class in a regular period and its lesson.
    int lesson = 0, sw = 0, sp = 0;
    auto firstLesson = [&] {
        for (const auto &[key, cell] : grid.GetCellData().Cells()) {
            int timeType = 0;
            // FindCellIndexes stands last in the test, so it fills sw and sp only for a cell that
            // already has a lesson and a time type from 2 to 4. If no cell fits, `lesson` keeps
            // its former value.
            grid.GetCellData().GetPeriodInfo(cell->SectionPeriodId, timeType);
            if (cell->ClassHoursId > 0 && timeType >= 2 && timeType <= 4 &&
                grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, sw, sp)) {
                lesson = cell->ClassHoursId;
                return;
            }
        }
    };
    auto showObject = [&](int kind, int id) {
        grid.SetObjectKind(kind);
        grid.ObjectId = id;
        grid.BuildLayout();
        if (kind == ScheduleObject::Class)
            grid.LoadClassTimetable(id);
        else
            grid.LoadTeacherTimetable(id);
        firstLesson();
        int col = 0, row = 0;
        grid.MapCell(sw, sp, col, row);
        grid.SetCurrentCell(col, row);
    };
    auto loadWithMarks = [&](int kind, int id) {
        if (kind == ScheduleObject::Class) {
            grid.LoadClassTimetable(id);
            grid.MarkCandidateCells(lesson);
            grid.ShowClassStatus(id);
        } else {
            grid.LoadTeacherTimetable(id);
            grid.MarkCandidateCells(lesson);
            grid.ShowTeacherStatus(id);
        }
        // repaint() paints at once, inside the measured time; update() would only queue the
        // painting for later.
        grid.viewport()->repaint();
    };
    showObject(ScheduleObject::Teacher, teacherId);
    const double teacherLoad = BestOf3({}, [&] { loadWithMarks(ScheduleObject::Teacher, teacherId); });
    showObject(ScheduleObject::Class, classId);
    const double classLoad = BestOf3({}, [&] { loadWithMarks(ScheduleObject::Class, classId); });

    int tested = 0, accepted = 0;
    const double moveTest = BestOf3({}, [&] {
        // Reset in each run, so the printed counts are those of one pass over the cells and not of
        // three.
        tested = accepted = 0;
        for (const auto &[key, cell] : grid.GetCellData().Cells()) {
            int dw = 0, dp = 0;
            if (!grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, dw, dp))
                continue;
            // CheckMoveAt leaves its verdict in the grid, where DragAccept reads it, so the two
            // calls must stay together. The lesson's own cell is among the targets tested.
            grid.CheckMoveAt(sw, sp, dw, dp);
            ++tested;
            accepted += grid.DragAccept() ? 1 : 0;
        }
    });

    // Each run drops the class's first lesson on the first cell that takes it.
    QPoint from, to;
    bool found = false;
    const double drop = BestOf3(
        [&] {
            // The drop of the previous run has changed the grid, so the lesson and its target are
            // looked up anew. This search is preparation and stays out of the time.
            firstLesson();
            found = false;
            for (const auto &[key, cell] : grid.GetCellData().Cells()) {
                int dw = 0, dp = 0;
                if (!grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, dw, dp))
                    continue;
                grid.CheckMoveAt(sw, sp, dw, dp);
                if (!grid.DragAccept())
                    continue;
                int c = 0, r = 0;
                grid.MapCell(sw, sp, c, r);
                // Taken before the next MapCell call, which writes the target's place into the
                // same c and r.
                from = QPoint(c, r);
                grid.MapCell(dw, dp, c, r);
                to = QPoint(c, r);
                found = true;
                break;
            }
        },
        [&] {
            // With no accepted target a run measures the repaint alone, and the printed line then
            // says that no drop was found.
            if (found)
                grid.SwapCells(from, to);
            grid.viewport()->repaint();
        });

    std::printf("timetable grid, class %d and teacher %d, %d cells:\n", classId, teacherId,
                int(grid.GetCellData().Cells().size()));
    std::printf("  LoadTimetable            %7.2f ms  (target < 400 ms; %d rows left out)\n", load,
                int(core->DroppedRows().size()));
    std::printf("  class load, marks, status %6.2f ms  (target < 50 ms)\n", classLoad);
    std::printf("  teacher load, marks, status %4.2f ms  (target < 50 ms)\n", teacherLoad);
    std::printf("  move test over %d cells   %6.2f ms  (target < 30 ms; %d accepted)\n", tested, moveTest,
                accepted);
    std::printf("  drop, write and repaint  %7.2f ms  (target < 30 ms; %s)\n", drop,
                found ? "accepted" : "no accepted drop found");
}

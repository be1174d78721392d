// What the week gate costs the writes of a scheduled school: a drag on the
// timetable grid from the drop to the row stored (one lesson of a class
// moved by the command document the grid sends), a write that touches no
// table of the week (a course's short name), one of a table the week reads
// (a teacher's code: the teacher's classes are audited), and every row of
// the week written in one transaction, as a scheduling run writes it. Each
// is timed with the program's gate on the project connection and with
// none, on the wall clock and in processor time (the wall clock may be
// mostly the disk's syncs); each figure is the best of several runs. A
// sample school holds no timetable: schedule a copy first, e.g. for the
// 89-class 7-day one
//   bench_scheduling_job ../shared/sample-schools/pbs.qvx --out /tmp/pbs-run.qvx
//   bench_week_gate /tmp/pbs-run.qvx
// Without a file the generated 72-class school is made and scheduled.
#include "support/BenchSchool.h"

#include "core/api/QMsgPack.h"
#include "core/audit/WeekGate.h"
#include "core/client/DBClient.h"
#include "core/db/UniConnection.h"
#include "core/notice/Messages.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"
#include "grids/schedule/ScheduleGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace
{

constexpr int kRuns = 9;

// The processor time of the program so far: a write's wall clock is mostly
// the disk's syncs, the same with the gate and without.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The best of kRuns runs with the gate and of kRuns without, wall clock and
// processor time, taken in turns so that neither side has the warmer cache.
struct TTimes {
    double Gate = 1e12, Bare = 1e12, GateCpu = 1e12, BareCpu = 1e12;
    bool Ok = true;
};
TTimes bestOf(TUniConnection &con, TWeekGate *gate, const std::function<void()> &prepare,
              const std::function<bool()> &run)
{
    TTimes t;
    for (int i = 0; i < 2 * kRuns; ++i) {
        const bool on = i % 2 == 0;
        con.SetTransactionHook(on ? gate : nullptr);
        if (prepare)
            prepare();
        const double cpu = cpuMs();
        QElapsedTimer clock;
        clock.start();
        t.Ok = run() && t.Ok;
        const double ms = clock.nsecsElapsed() / 1e6;
        const double cpuSpent = cpuMs() - cpu;
        (on ? t.Gate : t.Bare) = std::min(on ? t.Gate : t.Bare, ms);
        (on ? t.GateCpu : t.BareCpu) = std::min(on ? t.GateCpu : t.BareCpu, cpuSpent);
    }
    con.SetTransactionHook(gate);
    return t;
}

// The grid over one class of the scheduled week, and a drop of its first
// lesson in a regular period onto the first cell that takes it.
class TDrag
{
public:
    explicit TDrag(int classId)
    {
        m_core.LoadTimetable();
        m_grid.resize(1000, 640);
        m_grid.SetScheduleCore(&m_core);
        m_grid.SetScheduleMode(ScheduleMode::Scheduled);
        m_grid.show();
        QApplication::processEvents();
        m_grid.SetObjectKind(ScheduleObject::Class);
        m_grid.ObjectId = classId;
        m_grid.BuildLayout();
        m_grid.LoadClassTimetable(classId);
    }
    // Finds the drop; false when no lesson of the class can move.
    bool Prepare()
    {
        int sw = 0, sp = 0;
        bool have = false;
        for (const auto &[key, cell] : m_grid.GetCellData().Cells()) {
            int timeType = 0;
            m_grid.GetCellData().GetPeriodInfo(cell->SectionPeriodId, timeType);
            if (cell->ClassHoursId > 0 && timeType >= 2 && timeType <= 4 &&
                m_grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, sw, sp)) {
                have = true;
                break;
            }
        }
        if (!have)
            return false;
        for (const auto &[key, cell] : m_grid.GetCellData().Cells()) {
            int dw = 0, dp = 0;
            if (!m_grid.GetCellData().FindCellIndexes(cell->SectionPeriodId, cell->WeeklyId, dw, dp))
                continue;
            m_grid.CheckMoveAt(sw, sp, dw, dp);
            if (!m_grid.DragAccept())
                continue;
            int c = 0, r = 0;
            m_grid.MapCell(sw, sp, c, r);
            m_from = QPoint(c, r);
            m_grid.MapCell(dw, dp, c, r);
            m_to = QPoint(c, r);
            return true;
        }
        return false;
    }
    bool Drop() { return m_grid.SwapCells(m_from, m_to); }

private:
    TScheduleCore m_core;
    TScheduleGrid m_grid;
    QPoint m_from, m_to;
};

bool run(TUniConnection &con)
{
    TWeekGate *gate = TWeekGate::Of(con);
    if (!gate) {
        std::fprintf(stderr, "the project connection has no week gate\n");
        return false;
    }
    TSqlRows r;
    QString msg;
    if (!con.QueryRows(
            QStringLiteral("select t.class_id, l.teacher_id, (select count(*) from course_timetable "
                           "where schedule_type=2), l.course_id from course_timetable t join "
                           "course_class_hours_line l on l.order_id=t.class_hours_id where "
                           "t.schedule_type=2 and t.class_hours_id>0 and l.teacher_id>0 limit 1"),
            r, &msg) ||
        r.Rows.isEmpty()) {
        std::fprintf(stderr, "no scheduled lesson %s\n", qPrintable(msg));
        return false;
    }
    const int classId = r.Rows.first().value(0).toInt();
    const int teacherId = r.Rows.first().value(1).toInt();
    const int weekRows = r.Rows.first().value(2).toInt();
    const int courseId = r.Rows.first().value(3).toInt();

    struct TFigure {
        const char *Name;
        std::function<void()> Prepare;
        std::function<bool()> Run;
    };
    TDrag drag(classId);
    // A field of one record written by a command document, a new value each time.
    int code = 0;
    auto update = [&code](const char *model, int id, const char *field) {
        TQMsgPack doc;
        doc.SetInteger(QStringLiteral("TotalGroup"), 1);
        doc.SetString(QStringLiteral("Group1.modename"), QString::fromLatin1(model));
        doc.SetString(QStringLiteral("Group1.method"), QStringLiteral("cmd.update"));
        doc.SetInteger(QStringLiteral("Group1.id"), id);
        doc.SetString(QStringLiteral("Group1.where"), QStringLiteral("id=%1").arg(id));
        doc.SetString(QStringLiteral("Group1.data.") + QString::fromLatin1(field),
                      QStringLiteral("B%1").arg(++code));
        QString m;
        return DBCommand(doc, m, true, false) > 0;
    };
    const QList<TFigure> figures{
        {"grid drag, drop to stored", [&] { drag.Prepare(); }, [&] { return drag.Drop(); }},
        {"a course's short name (no table of the week)",
         {},
         [&] { return update("course.course", courseId, "short_name"); }},
        {"a teacher's code (the teacher's classes)",
         {},
         [&] { return update("course.teacher", teacherId, "code"); }},
        {"every row of the week in one transaction",
         {},
         [&] {
             QString m;
             return con.StartTransaction(&m) &&
                    con.Exec(QStringLiteral("update course_timetable set is_locked=1-is_locked where "
                                            "schedule_type=2"),
                             &m) &&
                    con.Commit(&m);
         }},
    };
    std::printf("class %d, teacher %d, %d rows of the scheduled week; best of %d runs\n", classId, teacherId,
                weekRows, kRuns);
    std::printf("  %-46s %21s %21s\n", "", "gate: wall, cpu", "no gate: wall, cpu");
    for (const TFigure &f : figures) {
        const qint64 audits = gate->AuditedCommits();
        const TTimes t = bestOf(con, gate, f.Prepare, f.Run);
        std::printf("  %-46s %7.2f ms %7.2f ms %7.2f ms %7.2f ms  (%lld audited%s)\n", f.Name, t.Gate,
                    t.GateCpu, t.Bare, t.BareCpu, static_cast<long long>(gate->AuditedCommits() - audits),
                    t.Ok ? "" : "; a run failed");
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMessageWindows quiet;
    quiet.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
    quiet.TextWindow = [](const QString &t, const QString &) { std::fprintf(stderr, "%s\n", qPrintable(t)); };
    SetMessageWindows(quiet);
    return RunOnBenchSchool(argc, argv, [](TUniConnection &con) { return run(con); });
}

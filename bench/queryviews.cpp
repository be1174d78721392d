// Opening the timetable views a school reads every day, on a large school:
// 教师课表查询, 班级课表查询, 全校教师总表, 班级教师双表调课 and 教师单表调课
// from their creation to the first paint at the size of the main window's
// page on a 1366 x 768 screen (all of it on the GUI thread, so the window
// stands still that long), then the same after 教学授课计划 was opened once,
// and a repaint of the whole-school table. The school is the generated
// 72-class one, scheduled first, or a scheduled project file (a copy is
// opened). Each figure is the best of three runs; "first" is the first of
// them, the view's first open in the program. A sample school holds no
// timetable: schedule a copy first, e.g. for the 89-class 7-day one
//   bench_scheduling_job ../shared/sample-schools/pbs.qvx --out /tmp/pbs-run.qvx
//   bench_queryviews /tmp/pbs-run.qvx
//   bench_queryviews [<project file>]
#include "support/BenchSchool.h"
#include "support/BestOf3.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "schooldata/plan/ClassHoursView.h"
#include "shell/baseforms/BaseForm.h"
#include "timetable/TimetableQueryView.h"
#include "timetable/TimetableSheet.h"
#include "timetable/adjust/AdjustViews.h"
#include "timetable/stats/SchoolHoursViews.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace
{

// The page of the main window on a 1366 x 768 screen.
const QSize kPage(1358, 620);

// The processor time of the program so far: on a busy machine the wall
// clock counts other programs too.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct TOpen {
    double Wall = 0, Cpu = 1e12;
    double First = 0; // the first of the three: the view's first open in the program
};

// Creation to the first paint; the view goes after the clock stops.
template <class T> TOpen openMs(QApplication &app, int &rows)
{
    TOpen o;
    std::unique_ptr<T> view;
    o.Wall = BestOf3([&] { view.reset(); },
                     [&] {
                         const double cpu = cpuMs();
                         QElapsedTimer wall;
                         wall.start();
                         view.reset(CreateForm<T>());
                         view->resize(kPage);
                         view->show();
                         app.processEvents();
                         view->repaint();
                         o.Cpu = std::min(o.Cpu, cpuMs() - cpu);
                         if (o.First == 0)
                             o.First = wall.nsecsElapsed() / 1e6;
                     });
    if constexpr (std::is_base_of_v<TTimetableQueryView, T>)
        rows = view->Sheet->RowCount();
    else if constexpr (std::is_base_of_v<THandScheduleView, T>)
        rows = (view->ClassSide ? view->ClassSide : view->TeacherSide)->Lessons().RecordCount();
    else
        rows = view->MainData->RecordCount();
    return o;
}

void print(const char *what, const TOpen &o)
{
    if (o.First > 0)
        std::printf("%-36s %8.1f ms (processor %8.1f ms, first %8.1f ms)\n", what, o.Wall, o.Cpu, o.First);
    else
        std::printf("%-36s %8.1f ms (processor %8.1f ms)\n", what, o.Wall, o.Cpu);
}

bool run(QApplication &app)
{
    int teacherRows = 0, classRows = 0, tableRows = 0;
    const TOpen teacher = openMs<Tfrmteacherschedulequery>(app, teacherRows);
    const TOpen classes = openMs<Tfrmclassschedulequery>(app, classRows);
    const TOpen table = openMs<Tfrmschoolteacherhourscount>(app, tableRows);
    int bothRows = 0, teacherSideRows = 0;
    const TOpen both = openMs<Tfrmclassteacherschedule>(app, bothRows);
    const TOpen teacherSide = openMs<Tfrmteacherschedule>(app, teacherSideRows);
    {
        // Once opened, the teaching plan leaves its models and fonts behind.
        std::unique_ptr<Tfrmcourseclasshours> plan(CreateForm<Tfrmcourseclasshours>());
        plan->resize(kPage);
        plan->show();
        app.processEvents();
    }
    int rows = 0;
    const TOpen teacherAfter = openMs<Tfrmteacherschedulequery>(app, rows);
    const TOpen tableAfter = openMs<Tfrmschoolteacherhourscount>(app, rows);
    std::unique_ptr<Tfrmschoolteacherhourscount> shown(CreateForm<Tfrmschoolteacherhourscount>());
    shown->resize(kPage);
    shown->show();
    app.processEvents();
    TOpen repaint;
    repaint.Wall = BestOf3([&] {
        const double cpu = cpuMs();
        shown->repaint();
        repaint.Cpu = std::min(repaint.Cpu, cpuMs() - cpu);
    });
    std::printf("教师课表查询 (%d sheet rows), 班级课表查询 (%d sheet rows), 全校教师总表 (%d teachers)\n",
                teacherRows, classRows, tableRows);
    print("教师课表查询 open:", teacher);
    print("班级课表查询 open:", classes);
    print("全校教师总表 open:", table);
    print("班级教师双表调课 open:", both);
    print("教师单表调课 open:", teacherSide);
    print("after 教学授课计划, 教师课表查询 open:", teacherAfter);
    print("after 教学授课计划, 全校教师总表 open:", tableAfter);
    print("全校教师总表 repaint:", repaint);
    return teacherRows > 0 && classRows > 0 && tableRows > 0 && bothRows > 0 && teacherSideRows > 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMessageWindows quiet;
    quiet.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
    quiet.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(quiet);
    return RunOnBenchSchool(argc, argv, [&app](TUniConnection &) { return run(app); });
}

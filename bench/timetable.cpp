// Timetable sheets of a 72-class school (6 grades of 12 classes, 5 days of
// 8 periods, every slot taught): class and teacher sheets with their view,
// the lesson highlight, the workbook export and the print tables; then the
// demo project: its creation (template copy, open, generated school written)
// and a run of the automatic-scheduling window on it, from 开始排课 to the
// end of the run; then hand adjustment on the scheduled 72-class school of
// bench/support: opening the class-and-teacher view, a drag checked and
// written, an undo, the reload a view makes when shown after another view's
// change, and 重排 of one class. Each figure is the best of three runs.
//   bench_timetable
#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "core/xls/WorkbookHooks.h"
#include "core/xls/XLShelper.h"
#include "engine/job/SampleSchool.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleGrid.h"
#include "support/BestOf3.h"
#include "support/ScheduledSchool.h"
#include "timetable/TimetableGrid.h"
#include "timetable/TimetablePrint.h"
#include "timetable/TimetableSheet.h"
#include "timetable/TimetableSheetView.h"
#include "timetable/adjust/AdjustViews.h"
#include "timetable/frmAutoCourseSchedule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// The size of the data follows from these: 6 * 12 = 72 classes, 72 * 8 = 576 class-hours rows and
// 72 * 5 * 8 = 2880 timetable rows.
constexpr int kGrades = 6, kClassesPerGrade = 12, kCourses = 8, kTeachers = 150;

// Builds one script with fixed ids, parents before the rows that name them. Courses start at 3001,
// teachers at 4001, classes at 2001 and class hours at 6001, and later statements compute these
// ids instead of looking them up. The timetable is written directly, with no scheduling run.
QString schoolSql()
{
    QString sql = QStringLiteral("insert into school_department(id,name) values(1001,'中学部');"
                                 "insert into course_teacher_group(id,name) values(7001,'教研组');"
                                 "update school_section_period set active=1 where id=101;");
    const char *const courses[kCourses] = {"语文", "数学", "英语", "物理", "化学", "历史", "地理", "体育"};
    for (int c = 0; c < kCourses; ++c)
        sql += QStringLiteral("insert into course_course(id,name) values(%1,'%2');")
                   .arg(3001 + c)
                   .arg(QString::fromUtf8(courses[c]));
    for (int t = 0; t < kTeachers; ++t)
        sql +=
            QStringLiteral(
                "insert into course_teacher(id,name,teacher_group_id,sequence) values(%1,'教师%2',7001,%2);")
                .arg(4001 + t)
                .arg(t + 1);
    // Eight periods for the eight steps of the loop over p below. Period 101 is among them, which
    // is why the script's first lines set it active.
    const int periods[] = {101, 201, 202, 203, 204, 301, 302, 303};
    // Both run on across the grades. Each class takes a block of eight class-hours ids, one per
    // course: class 2001 has 6001 to 6008, class 2002 has 6009 to 6016.
    int hours = 6001, cls = 2001;
    for (int g = 0; g < kGrades; ++g) {
        sql += QStringLiteral("insert into school_grade(id,name,dept_id) values(%1,'%2年级',1001);")
                   .arg(1001 + g)
                   .arg(g + 1);
        for (int k = 0; k < kClassesPerGrade; ++k, ++cls) {
            sql += QStringLiteral("insert into school_class(id,name,complete_name,grade_id,sequence) "
                                  "values(%1,'%2班','%3年级%2班',%4,%1);")
                       .arg(cls)
                       .arg(k + 1)
                       .arg(g + 1)
                       .arg(1001 + g);
            for (int c = 0; c < kCourses; ++c) {
                // In a given slot all classes have the same course, and as 7 and 150 share no
                // factor, the 72 classes get 72 different teachers, so nobody teaches two classes
                // at once. For class 2001 and course 0, 14007 % 150 = 57 gives teacher 4058, whose
                // name ends in 58. Changing a factor or kTeachers can break this.
                const int teacher = 4001 + (cls * 7 + c * 13) % kTeachers;
                sql +=
                    QStringLiteral(
                        "insert into "
                        "course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours) "
                        "values(%1,%2,(select name from course_course where id=%3),'教师%4',5);"
                        "insert into course_class_hours_line(order_id,course_id,teacher_id) "
                        "values(%1,%3,%5);")
                        .arg(hours + c)
                        .arg(cls)
                        .arg(3001 + c)
                        .arg(teacher - 4000)
                        .arg(teacher);
            }
            // Over the eight periods of a day, (d + p) % 8 takes each value once, so each course
            // is taught once a day and five times a week, which agrees with the 5 weekly hours
            // written above. Day 1 starts with course 1 and ends with course 0.
            for (int d = 1; d <= 5; ++d)
                for (int p = 0; p < 8; ++p)
                    sql += QStringLiteral("insert into "
                                          "course_timetable(schedule_type,class_id,section_period_id,weekly_"
                                          "id,class_hours_id) "
                                          "values(2,%1,%2,%3,%4);")
                               .arg(cls)
                               .arg(periods[p])
                               .arg(d)
                               .arg(hours + (d + p) % kCourses);
            hours += kCourses;
        }
    }
    return sql;
}

// The demo as the program makes it: a template copy opened on slot 1 and
// the generated small school written into it.
bool createDemo(TDBControl &dc, const QString &path, double &writeMs)
{
    QString msg;
    // Slot 1 holds the large school before the first run and the previous demo after that. From
    // here on the large school is no longer open, so whatever reads it has to come earlier.
    dc.CloseProjectDatabase(1);
    bool ok = CreateProjectFromTemplate(path, msg) && dc.OpenProjectDatabase(path, 1, msg);
    if (ok) {
        const schoolgen::TSchoolParams params = schoolgen::SmallSchool();
        engine::TClassManager school;
        schoolgen::GenerateSchool(params, school);
        QElapsedTimer t;
        // Generating the school is left out of writeMs, though it is part of the demo creation
        // time that main measures around this function.
        t.start();
        ok = WriteSampleSchool(params, school, msg);
        // Keeps the smallest time over the calls; the caller starts it at a value no real run
        // reaches.
        writeMs = std::min(writeMs, t.nsecsElapsed() / 1e6);
    }
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
    return ok;
}

// 全部 ticked, then 开始排课 to the end of the run (the dialog ends itself).
double windowRun(QApplication &app, bool &ok)
{
    TMessageWindows answers; // the run's closing message answered at once
    answers.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
    answers.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(answers);
    TSettings::Load();
    Tfrmautocourseschedule window;
    window.resize(1200, 760);
    window.show();
    app.processEvents();
    // MatchRecursive without another match flag compares the whole text exactly and searches all
    // levels of the tree; the search stops at the first hit.
    const QModelIndexList all = window.DBTree->model()->match(
        window.DBTree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("全部"), 1, Qt::MatchRecursive);
    ok &= !all.isEmpty();
    if (!all.isEmpty())
        window.SetTicked(all.first().data(TMemTreeModel::KeyRole).toString(), true);
    // The same window and project serve all three runs, so the second and third start with the
    // timetable the run before them left.
    const double ms = BestOf3([&] { ok &= window.StartSchedule() == QDialog::Accepted; });
    // Takes the automatic answers away again; adjustment installs its own.
    SetMessageWindows({});
    return ms;
}

// Two cells of the grid with different lessons that may change places.
bool swappableCells(TScheduleGrid &grid, QPoint &a, QPoint &b)
{
    // First collects the cells that hold a lesson, then tries them in pairs until the grid accepts
    // one. If none is accepted, a and b stay as the caller had them.
    QList<QPoint> full;
    for (int c = 1; c < grid.ColCount(); ++c)
        for (int r = 1; r < grid.RowCount(); ++r) {
            // w and p start at -1, so a cell for which MapCell sets no indexes fails the test
            // below.
            int w = -1, p = -1, period = 0, weekday = 0, lesson = 0;
            grid.MapCell(c, r, w, p);
            if (w >= 0 && p >= 0 && grid.GetCellData().GetCellIds(w, p, period, weekday, lesson) &&
                lesson > 0)
                full << QPoint(c, r);
        }
    // Both orders of a pair are tried, since the check runs from a source to a target. In the
    // worst case 40 filled cells mean 40 * 39 = 1560 checks.
    for (const QPoint &x : full)
        for (const QPoint &y : full) {
            if (x == y)
                continue;
            int sw = 0, sp = 0, dw = 0, dp = 0;
            grid.MapCell(x.x(), x.y(), sw, sp);
            grid.MapCell(y.x(), y.y(), dw, dp);
            grid.CheckMoveAt(sw, sp, dw, dp);
            if (grid.DragAccept()) {
                a = x;
                b = y;
                return true;
            }
        }
    return false;
}

// The class-and-teacher adjustment view on the scheduled 72-class school.
bool adjustment(QApplication &app)
{
    // Has its own control, project and temporary folder, and moves the program's data root there.
    // It must outlive the views below, which work on its project.
    TScheduledSchool school;
    QString msg;
    if (!school.Make(msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return false;
    }
    TMessageWindows answers;
    answers.MessageBox = [](const QString &, const QString &, int) { return int(ID::OK); };
    answers.TextWindow = [](const QString &, const QString &) {};
    SetMessageWindows(answers);
    TSettings::Load();
    bool ok = true;
    // Each run builds and destroys a whole view. An object id above 0 shows that the class side
    // really opened on a class and not empty.
    const double openMs = BestOf3([&] {
        Tfrmclassteacherschedule view;
        view.resize(1400, 800);
        view.show();
        app.processEvents();
        ok &= view.ClassSide->ObjectId() > 0;
    });
    // One more view, outside the timing, stays open for the remaining figures; `grid` refers into
    // it.
    Tfrmclassteacherschedule view;
    view.resize(1400, 800);
    view.show();
    app.processEvents();
    TScheduleGrid &grid = *view.ClassSide->Grid;
    QPoint a, b;
    ok &= swappableCells(grid, a, b);
    // Each run exchanges the two cells again.
    const double dragMs = BestOf3([&] { ok &= grid.SwapCells(a, b); });
    // Timed by hand so that the swap each undo needs stays outside the clock. The undo puts the
    // cells back, so the next pass starts from the same state.
    double undoMs = 1e12;
    for (int i = 0; i < 3; ++i) {
        ok &= grid.SwapCells(a, b);
        QElapsedTimer t;
        t.start();
        ok &= grid.UndoRedo(true);
        undoMs = std::min(undoMs, t.nsecsElapsed() / 1e6);
    }
    // Handling the events inside the run makes the layout and painting queued by the reload count
    // as well.
    const double reloadMs = BestOf3([&] {
        view.ReloadAll();
        app.processEvents();
    });
    // Comes last because rescheduling the class may move the lessons at a and b, on which the
    // drags and the undo depend.
    const double rescheduleMs = BestOf3([&] { ok &= view.Reschedule() == QDialog::Accepted; });
    SetMessageWindows({});
    std::printf("adjustment view open, %d classes:   %8.1f ms\n", school.Classes(), openMs);
    std::printf("drag checked and written:           %8.1f ms\n", dragMs);
    std::printf("undo of a drag:                      %8.1f ms\n", undoMs);
    std::printf("reload when shown after a change:   %8.1f ms\n", reloadMs);
    std::printf("重排 of one class:                  %8.1f ms\n", rescheduleMs);
    return ok;
}

} // namespace

// The steps share slot 1, so their order is fixed: the sheets are measured on the large school,
// the demo then takes its place, the window run needs that demo, and the adjustment works on a
// project of its own. A failed step after the setup clears `ok` but lets the other figures print;
// the exit code is then 1.
int main(int argc, char **argv)
{
    // Must be set before the application is constructed, since Qt chooses its platform plugin
    // there; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString path = dir.filePath(QStringLiteral("large.qvx"));
    QString msg;
    if (!CreateProjectFromTemplate(path, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    TDBControl dc;
    InstallMainClientParsers(dc);
    if (!dc.OpenProjectDatabase(path, 1, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    if (!dc.ProjectConnection(1)->ExecScript(schoolSql(), &msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    TSettings::Load();
    TWorkbookDialogs hooks;
    // Answers as if the exported workbook had been opened, so that no spreadsheet program starts
    // during the timing.
    hooks.OpenFile = [](const QString &) { return true; };
    SetWorkbookDialogs(hooks);

    TRemoteApi api;
    TTimetableSheet sheet;
    TTimetableSheetView view(&sheet);
    view.resize(1200, 800);
    view.show();
    TQMemTable weekdays, periods, cellData;
    TTimetableGridOptions classes;
    classes.KeyField = QStringLiteral("class_id");
    classes.Show.Course = classes.Show.Teacher = true;
    TTimetableGridOptions teachers;
    teachers.KeyField = QStringLiteral("teacher_id");
    teachers.Show.Course = teachers.Show.Class = true;
    teachers.AllLessonsInSlot = true;

    bool ok = true;
    const double classMs = BestOf3([&] {
        ok &= BuildTimetableGrid(sheet, api, weekdays, periods, cellData, classes);
        app.processEvents();
    });
    // Noted now, because the teacher build below refills the same sheet. The highlight and the
    // export of the class sheet must come before that build for the same reason.
    const int classRows = sheet.RowCount();
    sheet.SetCurrentCell(6, 3);
    const double highlightMs = BestOf3([&] {
        // Uses the cellData of the last class build together with the current cell set above;
        // after the teacher build, both would describe another sheet.
        HighlightLessonCells(sheet, cellData);
        app.processEvents();
    });
    TXLShelper book;
    book.Folder = dir.path();
    const double exportMs =
        BestOf3([&] { ok &= ExportTimetableGrid(QStringLiteral("班级课程表"), sheet, book); });
    const double teacherMs = BestOf3([&] {
        ok &= BuildTimetableGrid(sheet, api, weekdays, periods, cellData, teachers);
        app.processEvents();
    });
    const int teacherRows = sheet.RowCount();
    TTimetablePrintOptions print;
    print.KeyField = QStringLiteral("class_id");
    print.Show.Course = print.Show.Teacher = true;
    const double printMs = BestOf3([&] {
        // New tables in each run, so none starts with the rows of the one before.
        TQMemTable master, detail;
        ok &= BuildTimetablePrintTables(api, print, master, detail);
    });
    std::printf("class sheet, 72 classes (%d rows):   %8.1f ms\n", classRows, classMs);
    std::printf("teacher sheet, %d teachers (%d rows): %8.1f ms\n", kTeachers, teacherRows, teacherMs);
    std::printf("highlight:                          %8.1f ms\n", highlightMs);
    std::printf("export of the class sheet:          %8.1f ms\n", exportMs);
    std::printf("class print tables:                 %8.1f ms\n", printMs);

    int demoNo = 0;
    double writeMs = 1e12;
    // Each run makes a file of its own, demo1 to demo3, so no copy meets an existing project. The
    // last one stays open on slot 1 for the window run.
    const double demoMs = BestOf3(
        [&] { ok &= createDemo(dc, dir.filePath(QStringLiteral("demo%1.qvx").arg(++demoNo)), writeMs); });
    auto number = [&](const char *sql) {
        TSqlRows r;
        dc.ProjectConnection(1)->QueryRows(QString::fromUtf8(sql), r);
        // No row, or a sum over no rows, which SQL gives as null, reads as 0.
        return r.Rows.isEmpty() ? 0 : r.Rows.first().value(0).toInt();
    };
    const int planned =
        number("select sum(weekly_class_hours+morning_weekly_class_hours+evening_weekly_class_hours) "
               "from course_class_hours");
    const double runMs = windowRun(app, ok);
    // Counted after all three runs, so this is the result of the last one and not necessarily of
    // the fastest.
    const int placed =
        number("select count(*) from course_timetable where schedule_type=2 and class_hours_id>0");
    std::printf("demo creation, 12 classes:          %8.1f ms (the school's one document %.1f ms)\n", demoMs,
                writeMs);
    std::printf("window run on the demo:             %8.1f ms (%d of %d lesson-periods placed)\n", runMs,
                placed, planned);
    // The demo is closed first, as the adjustment opens its own project on slot 1 through another
    // control.
    dc.CloseProjectDatabase(1);
    ok &= adjustment(app);
    return ok ? 0 : 1;
}

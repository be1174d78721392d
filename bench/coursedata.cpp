// Course data services at the size of a large school, headless:
//  - a 3,000-row list-layout plan of a generated school, written as a
//    workbook, read back and imported into a fresh project, then imported
//    again (nothing to write the second time);
//  - snapshot save and restore of the generator's large school timetable.
// Prints the minimum of three runs of each.
//
//   bench_coursedata
#include "engine/sample/SchoolGenerator.h"

#include "core/AppPaths.h"
#include "core/data/QMemTable.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"
#include "core/service/DBControl.h"
#include "core/xls/XLShelper.h"
#include "coursedata/TeachingPlanImport.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "coursedata/TimetableSnapshot.h"
#include "engine/rules/ClassInfo.h"
#include "engine/rules/ClassManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

namespace
{

// Decodes the engine's strings as UTF-8, so Chinese names survive the change of type.
QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

// One plan row of the list layout, columns 1 to 20.
using TPlanRow = QStringList;

// The school's lessons as list-layout rows: one row per class and course,
// the first teacher of each lesson, a teaching group per course.
std::vector<TPlanRow> PlanRows(const engine::TClassManager &s, size_t limit)
{
    std::vector<TPlanRow> rows;
    // The limit is tested here as well as after each row, because the inner break leaves only the
    // current class.
    for (int ci = 0; ci < s.GetClassCount() && rows.size() < limit; ++ci) {
        int32_t classId = 0;
        engine::TClassInfo *info = nullptr;
        s.GetClassIdByIndex(ci, classId);
        s.TryGetClassInfo(classId, info);
        // Started anew for each class: a course counts once per class but may appear in many
        // classes.
        std::set<std::string> courses;
        for (int32_t lesson : info->LessonOrder) {
            const engine::TCourseInfo *li = s.FindLessonInfo(lesson);
            const engine::TIntSet *teachers = s.FindLessonTeachers(lesson);
            // The insert has to stay last in this condition. A lesson without teachers is skipped
            // before it can claim the course name, so a later lesson of the same course with a
            // teacher still gets its row.
            if (!li || !teachers || teachers->Count() == 0 || !courses.insert(li->CourseName).second)
                continue;
            const auto entry = info->Entries.at(lesson);
            engine::TConsecutiveReq req;
            s.TryGetConsecutiveReq(lesson, req);
            int32_t place = 0;
            s.TryGetLessonPlace(lesson, place);
            const std::string teacher = s.TeacherNames.at(*teachers->begin());
            const auto placeName = s.PlaceNames.find(place);
            // The twenty values follow the order of the titles in WriteWorkbook, and main uses the
            // same positions as field numbers. A block length is given only when there are blocks,
            // and a capacity only when there is a place. The last column is computed before the
            // row is added, so the first row gets 1.
            rows.push_back({QStringLiteral("本部"),
                            Q(info->GradeName),
                            Q(info->ClassName),
                            QString(),
                            Q(li->CourseName),
                            Q(teacher),
                            Q(li->CourseName) + QStringLiteral("组"),
                            QString::number(entry.RegularHours),
                            QString::number(req.RegularBlocks),
                            QString::number(req.RegularBlocks > 0 ? req.RegularBlockLength : 0),
                            QString::number(entry.MorningHours),
                            QString(),
                            QString(),
                            QString::number(entry.EveningHours),
                            QString(),
                            QString(),
                            QString(),
                            placeName == s.PlaceNames.end() ? QString() : Q(placeName->second),
                            placeName == s.PlaceNames.end() ? QString() : QStringLiteral("1"),
                            QString::number(rows.size() + 1)});
            if (rows.size() == limit)
                break;
        }
    }
    return rows;
}

// Row 0 holds the titles, so plan row r goes to sheet row r + 1. Empty values are left out and
// their cells are never created.
bool WriteWorkbook(const std::vector<TPlanRow> &rows, const QString &path)
{
    // The order must match the values built in PlanRows; the loop below counts on exactly twenty
    // titles.
    static const char *const titles[] = {
        "学部",         "年级",         "班级",     "班主任", "课程名称",     "教师",         "教研组",
        "周课时",       "连堂次数",     "连堂节数", "早读",   "早读连堂次数", "早读连堂节数", "晚修",
        "晚修连堂次数", "晚修连堂节数", "单双周",   "场地",   "班级容量",     "排序"};
    TXLShelper xls;
    xls.AddSheet(QStringLiteral("授课计划"));
    for (int c = 0; c < 20; ++c)
        xls.SetCellValue(0, c, QString::fromUtf8(titles[c]), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                xls.SetCellValue(int(r) + 1, c, rows[r][c], 0);
    // With a fixed name set, the workbook goes to the path that main reads back.
    xls.FixedFileMode = true;
    xls.FixedFileName = path;
    return xls.SaveToFile();
}

// Runs `work` three times, each after `prepare`; answers the shortest time
// in milliseconds, or -1 when a run failed.
double MinOfThree(const std::function<bool()> &prepare, const std::function<bool()> &work)
{
    // A value below zero means that no run has finished yet, which no measured time can be. Runs
    // of 12, 10 and 11 ms leave 12, then 10, then 10.
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        // Runs before the timer starts, so its cost is not in the figure. One failure here or in
        // the work ends the series and drops the earlier times.
        if (!prepare())
            return -1;
        QElapsedTimer t;
        t.start();
        if (!work())
            return -1;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// A fresh project file from the template, opened on slot 1.
struct TProject {
    std::unique_ptr<TDBControl> Control;
    bool Open(const QString &path)
    {
        // The previous control is released before its file is removed, since a file still open
        // cannot be deleted on every platform. On the first call there is neither a control nor a
        // file, and both steps do nothing.
        Control.reset();
        QFile::remove(path);
        QString msg;
        if (!CreateProjectFromTemplate(path, msg)) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            return false;
        }
        Control = std::make_unique<TDBControl>();
        // The parsers are installed on each new control before its project is opened.
        InstallMainClientParsers(*Control);
        if (!Control->OpenProjectDatabase(path, 1, msg)) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            return false;
        }
        return true;
    }
};

// MinOfThree passes on only success or failure, so the details of an import are kept here. Each
// import overwrites them, and main must read the counts of one series before it starts the next.
TPlanImportResult LastImport;

// Stores its result before testing it, so LastImport also describes a failed import. At most the
// first three errors are printed.
bool Import(const TQMemTable &table, const char *what)
{
    TRemoteApi api;
    const TPlanImportResult r = ImportTeachingPlan(api, table, nullptr);
    LastImport = r;
    if (!r.Ok)
        std::fprintf(stderr, "%s failed: %s %s\n", what, qPrintable(r.Message),
                     qPrintable(r.Errors.mid(0, 3).join(QStringLiteral("; "))));
    return r.Ok;
}

// Fills every cell of the large school's week with a lesson of its class
// (markers on the first period), locks every fifth class, teacher and place.
bool FillTimetable(TUniConnection &con, const engine::TClassManager &s)
{
    // The whole week is collected into one script and one transaction, so the many inserts do not
    // each commit on their own.
    QString sql = QStringLiteral("begin;");
    // Takes as many course periods as the generated school has in a day. If the project has fewer,
    // only those are filled.
    TSqlRows periods;
    QString msg;
    if (!con.QueryRows(
            QStringLiteral("select id from school_section_period where is_course=1 and section_index>0 "
                           "order by time_type,section_index limit %1")
                .arg(s.PeriodsPerDay),
            periods, &msg))
        return false;
    TSqlRows lessons;
    if (!con.QueryRows(QStringLiteral("select class_id,id from course_class_hours order by class_id,id"),
                       lessons, &msg))
        return false;
    // Only classes that have lessons get an entry here, so the remainder by the list's size
    // further down never divides by zero.
    QMap<int, QList<int>> byClass;
    for (const auto &r : lessons.Rows)
        byClass[r.value(0).toInt()] << r.value(1).toInt();
    for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
        for (int day = 1; day <= s.DayCount; ++day)
            for (int p = 0; p < periods.Rows.size(); ++p) {
                // Neighbouring periods get neighbouring lessons, and each day starts one further
                // on. With 10 lessons, day 2 and p = 3 take the lesson at index 5, while day 5 and
                // p = 7 wrap round to index 2.
                const int lesson = p == 0 ? -1 : it.value().value((day + p) % it.value().size());
                sql += QStringLiteral("insert into course_timetable(schedule_type,class_id,section_period_id,"
                                      "weekly_id,class_hours_id) values(2,%1,%2,%3,%4);")
                           .arg(it.key())
                           .arg(periods.Rows[p].value(0).toInt())
                           .arg(day)
                           .arg(lesson);
            }
    // Classes and teachers are chosen by id, so 5, 10 and 15 are locked. The update of places has
    // no condition and locks them all.
    sql += QStringLiteral("update school_class set is_locked=1 where id%5=0;"
                          "update course_teacher set is_locked=1 where id%5=0;"
                          "update course_place set is_locked=1;commit;");
    return con.ExecScript(sql, &msg);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString projectPath = dir.filePath(QStringLiteral("bench.qvx"));
    TProject project;

    // ---- the 3,000-row plan ----
    schoolgen::TSchoolParams big = schoolgen::LargeSchool();
    // 3,000 rows from 240 classes need 12.5 different courses per class on average. A school with
    // fewer gives a shorter plan, which is why the real row count is printed.
    big.Classes = 240;
    big.ClassesPerGrade = 30;
    engine::TClassManager bigSchool;
    schoolgen::GenerateSchool(big, bigSchool);
    const std::vector<TPlanRow> rows = PlanRows(bigSchool, 3000);
    const QString book = dir.filePath(QStringLiteral("plan.xlsx"));
    QElapsedTimer t;
    t.start();
    if (!WriteWorkbook(rows, book)) {
        std::fprintf(stderr, "writing the workbook failed\n");
        return 1;
    }
    const double writeMs = double(t.nsecsElapsed()) / 1e6;
    TQMemTable table;
    int kind = 0;
    QString msg;
    t.restart();
    // The reader reports which layout it found. Any kind but the list layout counts as a failure,
    // since the import below is meant to measure that one.
    if (!ReadTeachingPlanFile(book, table, kind, msg) || kind != TeachingPlanKind::List) {
        std::fprintf(stderr, "reading the workbook failed: %s\n", qPrintable(msg));
        return 1;
    }
    const double readMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("plan: %zu rows; workbook written in %.0f ms, read in %.0f ms (%d rows)\n", rows.size(),
                writeMs, readMs, table.RecordCount());

    // Every run gets a newly created project, so each of the three imports has the whole plan to
    // write. Creating it is outside the timed part.
    const double importMs =
        MinOfThree([&]() { return project.Open(projectPath); }, [&]() { return Import(table, "import"); });
    // Read now, because the re-import below replaces LastImport.
    const int planRows = LastImport.AddedOf(QStringLiteral("course.class.hours"));
    const int lines = LastImport.AddedOf(QStringLiteral("course.class.hours.line"));
    // Nothing is prepared here: the runs work on the project as the last import left it, which
    // already holds the plan.
    const double reimportMs = MinOfThree([]() { return true; }, [&]() { return Import(table, "re-import"); });
    std::printf("import added %d plan rows and %d lines; the re-import wrote %s\n", planRows, lines,
                LastImport.Wrote() ? "something (fault)" : "nothing");
    std::printf("import into a fresh project: %.0f ms (min of 3, limit 2000)\n", importMs);
    std::printf("re-import of the same plan:  %.0f ms (min of 3, limit 2000)\n", reimportMs);

    // ---- snapshots of the large school ----
    engine::TClassManager large;
    const schoolgen::TSchoolParams params = schoolgen::LargeSchool();
    schoolgen::GenerateSchool(params, large);
    // Starts from an empty project again, so the 240-class plan does not mix with the large
    // school's.
    if (!project.Open(projectPath))
        return 1;
    TQMemTable largePlan;
    CreateTeachingPlanTable(largePlan, TeachingPlanKind::List);
    // The limit is set far above the expected size, so the school's whole plan is taken. The rows
    // go straight into the table without a workbook.
    for (const TPlanRow &r : PlanRows(large, 100000)) {
        largePlan.Append();
        for (int c = 0; c < r.size(); ++c)
            if (!r[c].isEmpty())
                largePlan.Field(c)->SetAsString(r[c]);
        largePlan.Post();
    }
    // The import has to come first, because FillTimetable takes its lessons from the
    // course_class_hours rows in the project.
    if (!Import(largePlan, "large school") || !FillTimetable(*project.Control->ProjectConnection(1), large))
        return 1;
    int snapshot = 0;
    TRemoteApi api;
    // All three saves write their id to the same variable. The restore and the cell count below
    // use what the last one left there, so neither makes sense before a save has succeeded.
    const double saveMs =
        MinOfThree([]() { return true; }, [&]() { return SaveTimetableSnapshot(api, &snapshot); });
    const double restoreMs = MinOfThree(
        []() { return true; }, [&]() { return RestoreTimetableSnapshot(api, snapshot, nullptr, false); });
    TSqlRows cells;
    project.Control->ProjectConnection(1)->QueryRows(
        QStringLiteral("select count(*) from course_timetable_snapshot_line where order_id=%1").arg(snapshot),
        cells, &msg);
    std::printf("large school: %d classes, %d cells per snapshot\n", large.GetClassCount(),
                cells.Rows.isEmpty() ? 0 : cells.Rows.first().value(0).toInt());
    std::printf("snapshot save:    %.0f ms (min of 3, limit 500)\n", saveMs);
    std::printf("snapshot restore: %.0f ms (min of 3, limit 500)\n", restoreMs);
    // MinOfThree gives -1 for a failed series. It is judged only here, so the other figures are
    // still printed before the program ends with 1.
    const bool ok = importMs >= 0 && reimportMs >= 0 && saveMs >= 0 && restoreMs >= 0;
    // Closes the project while the temporary folder and the application object still exist.
    project.Control.reset();
    return ok ? 0 : 1;
}

// The automatic scheduling job end to end, headless, as the automatic-
// scheduling window runs it: load from the project file, search, write the
// timetable. Prints load, search and write times, peak memory, the penalty
// of the best timetable and the placed against the planned lesson-periods.
//
//   bench_scheduling_job [small|medium|large|all|<project file>] [--random] [--out FILE]
//                        [--unplaced] [--help]
//
// A size makes a project file from a generated school through the template
// database and command documents, as a user's data would arrive. A project
// file is copied to a temporary folder first: the run writes its timetable
// into the copy, never into the user's file.
#include "generator/SchoolGenerator.h"

#include "core/AppPaths.h"
#include "core/db/DBControl.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace
{

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

bool Send(TRemoteApi &api, const char *what)
{
    if (api.GetGroupCount() == 0)
        return true;
    QString msg;
    if (api.Execute(msg, true, false, false) > 0)
        return true;
    std::fprintf(stderr, "writing %s failed: %s\n", what, qPrintable(msg));
    return false;
}

// Writes the generated school into the open project, kind by kind, each in
// its own command batch.
bool WriteSchool(const schoolgen::TSchoolParams &p, const engine::TClassManager &s)
{
    TRemoteApi api;
    // Periods per part of the day, and the period rows to match.
    api.ResetRequest();
    const std::pair<const char *, int> settings[] = {{"asmorningsessioncountselfstudy", p.MorningReading},
                                                     {"asmorningsessioncount", p.Morning},
                                                     {"asafternoonsessioncount", p.Afternoon},
                                                     {"aseveningsessioncount", p.Evening},
                                                     {"aseveningsessioncountselfstudy", p.NightStudy},
                                                     {"asweektype", -1}};
    for (const auto &[key, value] : settings) {
        api.AddGroup(QStringLiteral("res.config"));
        api.AddUpdate(QStringLiteral("keyname='%1'").arg(QLatin1String(key)));
        api.SetDataString(QStringLiteral("keyvalue"),
                          value < 0 ? QStringLiteral("weekly") : QString::number(value));
    }
    const int counts[] = {p.MorningReading, p.Morning, p.Afternoon, p.Evening, p.NightStudy};
    std::vector<int> periodIds; // generator period j -> section period id
    for (int type = 1; type <= 5; ++type)
        for (int i = 1; i <= 8; ++i) {
            const int id = type * 100 + i;
            if ((type == 1 || type == 5) && i > 6)
                continue;
            const bool active = i <= counts[type - 1];
            if (active)
                periodIds.push_back(id);
            api.AddGroup(QStringLiteral("school.section.period"));
            api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
            api.SetDataInt(QStringLiteral("active"), active ? 1 : 0);
        }
    if (!Send(api, "settings"))
        return false;
    auto periodId = [&](int period) { return periodIds.at(size_t(period - 1)); };

    // Department, grades and classes.
    api.ResetRequest();
    api.AddGroup(QStringLiteral("school.department"));
    api.AddInsert(900);
    api.SetDataString(QStringLiteral("name"), QStringLiteral("本部"));
    std::map<std::string, int> grades;
    for (int ci = 0; ci < s.GetClassCount(); ++ci) {
        int32_t classId = 0;
        engine::TClassInfo *info = nullptr;
        s.GetClassIdByIndex(ci, classId);
        s.TryGetClassInfo(classId, info);
        if (!grades.count(info->GradeName)) {
            const int gradeId = 901 + int(grades.size());
            grades[info->GradeName] = gradeId;
            api.AddGroup(QStringLiteral("school.grade"));
            api.AddInsert(gradeId);
            api.SetDataString(QStringLiteral("name"), Q(info->GradeName));
            api.SetDataInt(QStringLiteral("dept_id"), 900);
            api.SetDataInt(QStringLiteral("sequence"), gradeId);
        }
        api.AddGroup(QStringLiteral("school.class"));
        api.AddInsert(classId);
        api.SetDataString(QStringLiteral("name"), Q(info->ClassName));
        api.SetDataString(QStringLiteral("complete_name"), Q(info->ClassName));
        api.SetDataInt(QStringLiteral("grade_id"), grades[info->GradeName]);
        api.SetDataInt(QStringLiteral("sequence"), ci);
    }
    if (!Send(api, "classes"))
        return false;

    // Courses, teachers and places.
    std::map<int32_t, int32_t> lessonCourse;
    std::map<int32_t, std::string> courseNames;
    for (const auto &[key, lessons] : s.TeacherCourseLessons)
        for (int32_t l : lessons) {
            lessonCourse[l] = key.CourseId;
            courseNames[key.CourseId] = s.FindLessonInfo(l)->CourseName;
        }
    api.ResetRequest();
    for (const auto &[id, name] : courseNames) {
        api.AddGroup(QStringLiteral("course.course"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), Q(name));
    }
    for (const auto &[id, name] :
         std::map<int32_t, std::string>(s.TeacherNames.begin(), s.TeacherNames.end())) {
        api.AddGroup(QStringLiteral("course.teacher"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), Q(name));
    }
    for (const auto &[id, name] : s.PlaceNames) {
        api.AddGroup(QStringLiteral("course.place"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), Q(name));
    }
    if (!Send(api, "courses, teachers and places"))
        return false;

    // The teaching plan: one record per lesson with one line per teacher.
    api.ResetRequest();
    std::vector<int32_t> lessons;
    for (const auto &[lesson, entry] : s.GetLessonEntryMap())
        lessons.push_back(lesson);
    std::sort(lessons.begin(), lessons.end());
    for (int32_t lesson : lessons) {
        engine::TCourseEntry entry;
        s.TryGetCourseEntry(lesson, entry);
        const engine::TCourseInfo *info = s.FindLessonInfo(lesson);
        int32_t classId = 0, place = 0;
        s.TryGetLessonClass(lesson, classId);
        s.TryGetLessonPlace(lesson, place);
        engine::TConsecutiveReq req;
        s.TryGetConsecutiveReq(lesson, req);
        api.AddGroup(QStringLiteral("course.class.hours"), QStringLiteral("one2many"));
        api.AddInsert(lesson);
        api.SetDataInt(QStringLiteral("class_id"), classId);
        api.SetDataString(QStringLiteral("course_all_name"), Q(info->CourseName));
        api.SetDataString(QStringLiteral("teacher_all_name"), Q(info->TeacherNames));
        api.SetDataString(QStringLiteral("place_all_name"), Q(info->PlaceNames));
        api.SetDataInt(QStringLiteral("weekly_class_hours"), entry.RegularHours);
        api.SetDataInt(QStringLiteral("morning_weekly_class_hours"), entry.MorningHours);
        api.SetDataInt(QStringLiteral("evening_weekly_class_hours"), entry.EveningHours);
        api.SetDataInt(QStringLiteral("continuous_count"), req.RegularBlocks);
        api.SetDataInt(QStringLiteral("continuous_qty"), req.RegularBlocks > 0 ? req.RegularBlockLength : 0);
        api.AddSubGroup(QStringLiteral("course.class.hours.line"), QStringLiteral("order_id"));
        if (const engine::TIntSet *teachers = s.FindLessonTeachers(lesson))
            for (int32_t t : *teachers) {
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("course_id"), lessonCourse[lesson]);
                api.SetSubRecordInt(QStringLiteral("teacher_id"), t);
                api.SetSubRecordInt(QStringLiteral("place_id"), place);
            }
    }
    if (!Send(api, "the teaching plan"))
        return false;

    // Merged-class groups and cross-class chains.
    api.ResetRequest();
    for (int32_t id : s.MergedGroupOrder) {
        const engine::TMergedGroup *g = s.FindMergedGroup(id);
        api.AddGroup(QStringLiteral("course.class.merge"), QStringLiteral("one2many"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), QStringLiteral("合班%1").arg(id));
        api.SetDataInt(QStringLiteral("single_qty"), g->RegularSingles);
        api.SetDataInt(QStringLiteral("continuous_count"), g->RegularBlocks);
        api.SetDataInt(QStringLiteral("continuous_qty"), g->RegularBlockLength);
        api.AddSubGroup(QStringLiteral("course.class.merge.line"), QStringLiteral("order_id"));
        for (int32_t l : g->Members) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("class_hours_id"), l);
        }
    }
    for (int32_t id : s.CrossClassGroupOrder) {
        const engine::TCrossClassConsecutive *g = s.FindCrossGroup(id);
        api.AddGroup(QStringLiteral("course.cross.class.consecutive"), QStringLiteral("one2many"));
        api.AddInsert(id);
        api.SetDataString(QStringLiteral("name"), QStringLiteral("跨班连堂%1").arg(id));
        api.SetDataInt(QStringLiteral("continuous_count"), g->RegularChains);
        api.AddSubGroup(QStringLiteral("course.cross.class.consecutive.line"), QStringLiteral("order_id"));
        int seq = 0;
        for (int32_t l : g->Members) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("class_hours_id"), l);
            api.SetSubRecordInt(QStringLiteral("sequence"), ++seq);
        }
    }
    if (!Send(api, "groups"))
        return false;

    // Rules: the school meeting, teachers' free afternoons, one class at a
    // time in each lab, teachers' daily limits.
    api.ResetRequest();
    for (int d = 1; d <= s.DayCount; ++d)
        for (int per = 1; per <= s.PeriodsPerDay; ++per)
            if (s.IsSchoolForbidden(d, per)) {
                api.AddGroup(QStringLiteral("course.disable.line"));
                api.AddInsert();
                api.SetDataInt(QStringLiteral("order_id"), 1);
                api.SetDataInt(QStringLiteral("section_period_id"), periodId(per));
                api.SetDataInt(QStringLiteral("weekly_id"), d);
                api.SetDataInt(QStringLiteral("is_schedule"), 1);
            }
    int ruleId = 20000;
    for (const auto &[teacher, name] :
         std::map<int32_t, std::string>(s.TeacherNames.begin(), s.TeacherNames.end())) {
        const engine::TIntSet *own = nullptr;
        if (!s.TryGetTeacherLessons(teacher, own) || own->Count() == 0)
            continue;
        std::vector<std::pair<int, int>> cells;
        for (int d = 1; d <= s.DayCount; ++d)
            for (int per = 1; per <= s.PeriodsPerDay; ++per) {
                int32_t rule = 0, kind = 0;
                if (s.GetForbiddenReason(*own->begin(), d, per, rule, kind) &&
                    kind == engine::RuleKind::TeacherDisable)
                    cells.push_back({d, per});
            }
        if (!cells.empty()) {
            api.AddGroup(QStringLiteral("course.disable"), QStringLiteral("one2many"));
            api.AddInsert(++ruleId);
            api.SetDataString(QStringLiteral("name"), Q(name) + QStringLiteral("禁排"));
            api.SetDataInt(QStringLiteral("disable_type"), engine::RuleKind::TeacherDisable);
            api.AddSubGroup(QStringLiteral("course.disable.object"), QStringLiteral("order_id"));
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("teacher_id"), teacher);
            api.AddSubGroup(QStringLiteral("course.disable.line"), QStringLiteral("order_id"));
            for (const auto &[d, per] : cells) {
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("section_period_id"), periodId(per));
                api.SetSubRecordInt(QStringLiteral("weekly_id"), d);
                api.SetSubRecordInt(QStringLiteral("is_schedule"), 1);
            }
        }
        const engine::TLimitKey key{engine::RuleKind::TeacherLimit, teacher};
        auto caps = s.LimitDayCaps.find(key);
        if (caps != s.LimitDayCaps.end() && caps->second.count(0)) {
            api.AddGroup(QStringLiteral("course.limit"), QStringLiteral("one2many"));
            api.AddInsert(++ruleId);
            api.SetDataString(QStringLiteral("name"), Q(name) + QStringLiteral("每日上限"));
            api.SetDataInt(QStringLiteral("limit_type"), engine::RuleKind::TeacherLimit);
            api.SetDataInt(QStringLiteral("weekly_max_count"), caps->second.at(0));
            api.AddSubGroup(QStringLiteral("course.limit.object"), QStringLiteral("order_id"));
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("teacher_id"), teacher);
            api.AddSubGroup(QStringLiteral("course.limit.line"), QStringLiteral("order_id"));
            for (int d = 1; d <= s.DayCount; ++d) {
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("weekly_id"), d);
                api.SetSubRecordInt(QStringLiteral("is_limit"), 1);
            }
        }
    }
    for (const auto &[place, name] : s.PlaceNames) {
        api.AddGroup(QStringLiteral("course.mutex"), QStringLiteral("one2many"));
        api.AddInsert(++ruleId);
        api.SetDataString(QStringLiteral("name"), Q(name) + QStringLiteral("互斥"));
        api.SetDataInt(QStringLiteral("mutex_type"), engine::RuleKind::PlaceMutex);
        api.SetDataInt(QStringLiteral("is_global"), 1);
        api.AddSubGroup(QStringLiteral("course.mutex.object"), QStringLiteral("order_id"));
        api.AddSubRecordInsert();
        api.SetSubRecordInt(QStringLiteral("place_id"), place);
    }
    return Send(api, "rules");
}

long PeakMemoryKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int RunJob(TDBControl &dc, const QString &label, bool fixedTake, bool listUnplaced)
{
    TAutoScheduler job;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    job.SetAllRuleSwitches(true);
    job.MorningSelfStudyEnabled = job.RegularEnabled = job.EveningSelfStudyEnabled = true;
    TUniConnection *con = dc.ProjectConnection(1);
    if (!con) {
        std::fprintf(stderr, "no project open\n");
        return 1;
    }
    TSqlRows rows;
    con->QueryRows(
        QStringLiteral("select id from school_class where active=1 and is_locked=0 order by sequence,id"),
        rows);
    for (const QVariantList &r : rows.Rows)
        job.AddClass(r.value(0).toInt());

    QElapsedTimer clock;
    qint64 searchStart = -1, writeStart = -1, writeEnd = -1;
    job.OnProgress = [&](int, int stage) {
        if (stage == 0 && searchStart < 0)
            searchStart = clock.elapsed();
        if (stage == 5)
            writeStart = clock.elapsed();
        if (stage == 6)
            writeEnd = clock.elapsed();
    };
    if (qEnvironmentVariableIsSet("CS_BENCH_GENERATIONS"))
        job.Driver.OnGeneration = [](int g, double best) { std::fprintf(stderr, "generation %d best %.0f\n", g, best); };
    clock.start();
    job.Execute(fixedTake);
    const qint64 total = clock.elapsed();

    TSqlRows planned, placed;
    con->QueryRows(QStringLiteral("select coalesce(sum(weekly_class_hours+morning_weekly_class_hours+"
                                  "evening_weekly_class_hours),0) from course_class_hours"),
                   planned);
    con->QueryRows(
        QStringLiteral("select count(*) from course_timetable where schedule_type=2 and class_hours_id>0"),
        placed);
    const engine::TIndividual *best = job.Driver.GetBest();
    std::printf(
        "%-8s classes %4lld  load %7lld ms  search %7lld ms  write %6lld ms  total %7lld ms  peak %7ld KB  "
        "penalty %8d  placed %5d / planned %5d  generations %3d\n",
        qPrintable(label), qlonglong(rows.Rows.size()), qlonglong(searchStart),
        qlonglong(writeStart - searchStart), qlonglong(writeEnd - writeStart), qlonglong(total),
        PeakMemoryKb(), best ? best->Fitness : -1, placed.Rows.value(0).value(0).toInt(),
        int(planned.Rows.value(0).value(0).toDouble()), job.Driver.Generation);
    if (!job.LastSaveMessage.isEmpty())
        std::fprintf(stderr, "%s: writing the timetable failed: %s\n", qPrintable(label),
                     qPrintable(job.LastSaveMessage));
    if (listUnplaced) {
        TSqlRows missing;
        con->QueryRows(QStringLiteral(
                           "select h.id, h.weekly_class_hours+h.morning_weekly_class_hours+h.evening_weekly_class_hours,"
                           " (select count(*) from course_timetable t where t.schedule_type=2 and"
                           " t.class_hours_id=h.id), h.continuous_count, h.continuous_qty,"
                           " (select m.order_id from course_class_merge_line m where m.class_hours_id=h.id limit 1),"
                           " h.teacher_all_name from course_class_hours h"),
                       missing);
        for (const QVariantList &r : missing.Rows)
            if (r.value(2).toInt() < r.value(1).toInt())
                std::printf("  unplaced lesson %d: %d of %d placed (blocks %d x %d, merged group %d, %s)\n",
                            r.value(0).toInt(), r.value(2).toInt(), r.value(1).toInt(), r.value(3).toInt(),
                            r.value(4).toInt(), r.value(5).toInt(), qPrintable(r.value(6).toString()));
    }
    return writeEnd >= 0 && job.LastSaveMessage.isEmpty() ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString what = QStringLiteral("small");
    QString out;
    bool fixedTake = true, listUnplaced = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("usage: bench_scheduling_job [small|medium|large|all|<project file>] [options]\n"
                        "  small|medium|large|all  generated schools of 72, 150, 300 classes (default small)\n"
                        "  <project file>          a .qvx project; the run works on a copy\n"
                        "  --random                random take instead of the fixed seed\n"
                        "  --out FILE              keep the written project as FILE (one school only)\n"
                        "  --unplaced              list the lessons left with periods unplaced\n"
                        "  --help                  this list\n"
                        "environment: CS_BENCH_GENERATIONS=1 prints the best penalty of every generation\n");
            return 0;
        }
        if (a == QLatin1String("--random")) {
            fixedTake = false;
        } else if (a == QLatin1String("--unplaced")) {
            listUnplaced = true;
        } else if (a == QLatin1String("--out")) {
            if (++i >= argc) {
                std::fprintf(stderr, "--out needs a file name\n");
                return 1;
            }
            out = QString::fromLocal8Bit(argv[i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "unknown option %s (see --help)\n", qPrintable(a));
            return 1;
        } else {
            what = a;
        }
    }
    // Copies the written project out once its connection is closed.
    auto keep = [&out](TDBControl &dc, const QString &path) {
        dc.CloseProjectDatabase(1);
        if (out.isEmpty())
            return 0;
        QFile::remove(out);
        if (!QFile::copy(path, out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        return 0;
    };
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    QStringList sizes;
    if (what == QLatin1String("all"))
        sizes = {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    else if (what == QLatin1String("small") || what == QLatin1String("medium") ||
             what == QLatin1String("large"))
        sizes = {what};
    int rc = 0;
    if (sizes.isEmpty()) {
        // The run writes its timetable: work on a copy, never on the user's file.
        const QString copy = dir.filePath(QStringLiteral("project.qvx"));
        if (!QFile::copy(what, copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(what));
            return 1;
        }
        TDBControl dc;
        InstallMainClientParsers(dc);
        QString msg;
        if (!dc.OpenProjectDatabase(copy, 1, msg)) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            return 1;
        }
        const int ran = RunJob(dc, QStringLiteral("file"), fixedTake, listUnplaced);
        return ran | keep(dc, copy);
    }
    if (!out.isEmpty() && sizes.size() > 1) {
        std::fprintf(stderr, "--out keeps one school: name one size\n");
        return 1;
    }
    for (const QString &size : sizes) {
        const schoolgen::TSchoolParams params = size == QLatin1String("large")    ? schoolgen::LargeSchool()
                                                : size == QLatin1String("medium") ? schoolgen::MediumSchool()
                                                                                  : schoolgen::SmallSchool();
        engine::TClassManager generated;
        schoolgen::GenerateSchool(params, generated);
        const QString path = dir.filePath(size + QStringLiteral(".qvx"));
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
        if (!WriteSchool(params, generated))
            return 1;
        rc |= RunJob(dc, size, fixedTake, listUnplaced);
        rc |= keep(dc, path);
    }
    return rc;
}

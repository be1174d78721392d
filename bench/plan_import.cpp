// The one-key import of a large teaching plan, as the menu command runs it:
// a CSV of 40,000 list-layout rows (2,000 new classes, 2,900 teachers; a
// header of 20 titles and 12 cells a row, 480,020 cells) read and imported
// on the task runner behind the progress dialog into a fresh project.
// Prints the peak memory of a whole import (target: under 250 MB), then
// stops the import by SIGTERM at 0.8, 1.2, 1.5 and 2.0 s, by 取消任务 at
// 1.7 s, and by either at 40 to 80 per cent of the whole import's time (in its
// write): the time from the stop to the end and what the file holds after.
// Each run is a process of its own, so that its peak is its own. The
// class-hours check that follows a successful import is not run, but by
// "check": the whole import, then the check timed on its own.
//
//   bench_plan_import [rows]
//   bench_plan_import --write plan.csv [rows]   (the plan alone, to profile
//   bench_plan_import --run plan.csv full 0      or import by hand)
//   bench_plan_import --run plan.csv check 0
#include "core/AppPaths.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/remote/RemoteApi.h"
#include "core/service/DBControl.h"
#include "core/startup/QuitOnSignal.h"
#include "core/ui/TaskDialog.h"
#include "engine/job/SchedulerQueries.h"
#include "schooldata/plan/OneKeyImport.h"
#include "support/ProcessPerRun.h"
#include "support/ProcessStatus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int kClassesPerGrade = 100;
constexpr int kCoursesPerClass = 20;
constexpr int kTeachersPerCourse = 145;

const char *const kCourses[kCoursesPerClass] = {"语文", "数学", "英语", "物理", "化学", "生物", "历史",
                                                "地理", "政治", "体育", "音乐", "美术", "信息", "通用",
                                                "心理", "书法", "劳动", "科学", "阅读", "写作"};

// The plan: `rows` rows of 20 courses per class, each course taught by one
// of its 145 teachers; a class's teacher is its 语文 teacher.
bool WriteCsv(const QString &path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text =
        QStringLiteral("学部,年级,班级,班主任,课程名称,教师,教研组,周课时,连堂次数,连堂节数,早读,"
                       "早读连堂次数,早读连堂节数,晚修,晚修连堂次数,晚修连堂节数,单双周,场地,"
                       "班级容量,排序\n")
            .toUtf8();
    for (int r = 0; r < rows; ++r) {
        const int cls = r / kCoursesPerClass, course = r % kCoursesPerClass;
        const int grade = cls / kClassesPerGrade;
        const auto teacher = [&](int k) {
            return QStringLiteral("教师%1").arg(k + kCoursesPerClass * ((cls * 7) % kTeachersPerCourse), 4,
                                                10, QLatin1Char('0'));
        };
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7组,%8,%9,%10,%11,0\n")
                    .arg(grade < 10 ? QStringLiteral("初中部") : QStringLiteral("高中部"))
                    .arg(QStringLiteral("%1年级").arg(grade + 1))
                    .arg(QStringLiteral("%1班").arg(cls % kClassesPerGrade + 1))
                    .arg(teacher(0))
                    .arg(QString::fromUtf8(kCourses[course]))
                    .arg(teacher(course))
                    .arg(QString::fromUtf8(kCourses[course]))
                    .arg(course < 3 ? 5 : 2)
                    .arg(course < 3 ? 1 : 0)
                    .arg(course < 3 ? 2 : 0)
                    .arg(course < 2 ? 1 : 0)
                    .toUtf8();
        if (text.size() > (1 << 20)) {
            f.write(text);
            text.clear();
        }
    }
    return f.write(text) == text.size() && f.flush();
}

int Count(TUniConnection &con, const char *table)
{
    TSqlRows r;
    QString msg;
    con.QueryRows(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)), r, &msg);
    return r.Rows.isEmpty() ? -1 : r.Rows.first().value(0).toInt();
}

// The menu command's hooks but for the file dialog; the class-hours check
// that follows a successful import is a step of its own and not run.
void UseWorkbook(TOneKeyImport &importer, const QString &csv)
{
    importer.Hooks.ShowSchoolSettings = [] { return true; };
    importer.Hooks.ChooseWorkbook = [csv] { return csv; };
    importer.Hooks.CollectClassHours = nullptr;
}

// The class-hours check over what the import wrote, as the import runs it
// but for the window: its time, its lines and a hash of them.
QByteArray TimeClassHoursCheck()
{
    TRemoteApi api;
    QStringList lines;
    QElapsedTimer t;
    t.start();
    const bool read = CollectClassHoursProblems(api, lines);
    const double s = t.nsecsElapsed() / 1e9;
    const QByteArray hash =
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("check %1 s | read %2 | %3 lines, sha256 %4 | peak %5 MB\n")
        .arg(s, 7, 'f', 2)
        .arg(read ? 1 : 0)
        .arg(lines.size())
        .arg(QString::fromLatin1(hash.left(16)))
        .arg(StatusKb("VmHWM:") / 1024)
        .toUtf8();
}

// One import into a fresh project; `how` (the first argument) is "full",
// "term", "cancel" or "check" (a full import, then the class-hours check
// timed), `at` (the second) the seconds into the import when it is
// stopped. Prints one line.
int RunOne(const QString &csv, const QStringList &args)
{
    const QString how = args.value(0);
    const double at = args.value(1).toDouble();
    QTemporaryDir dir;
    AppPaths::setRoot(dir.path());
    const QString path = dir.filePath(QStringLiteral("plan.qvx"));
    QString msg;
    auto dc = std::make_unique<TDBControl>();
    InstallMainClientParsers(*dc);
    if (!CreateProjectFromTemplate(path, msg) || !dc->OpenProjectDatabase(path, 1, msg)) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return 1;
    }
    TUniConnection &con = *dc->ProjectConnection(1);
    const int plansBefore = Count(con, "course_class_hours");
    QuitOnTerminationSignals();
    const qint64 baseKb = StatusKb("VmHWM:");

    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> stoppedAt{0};
    const auto stamp = [&stoppedAt] { stoppedAt = Clock::now().time_since_epoch().count(); };
    const int delayMs = int(at * 1000);
    std::thread signaller;
    TOneKeyImport importer;
    UseWorkbook(importer, csv);
    if (how == QLatin1String("term")) {
        signaller = std::thread([&stamp, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            stamp();
            ::kill(::getpid(), SIGTERM);
        });
    } else if (how == QLatin1String("cancel")) {
        QTimer::singleShot(delayMs, [&] {
            stamp();
            if (importer.Dialog())
                importer.Dialog()->btnCancel->click();
        });
    }
    QElapsedTimer t;
    t.start();
    const int result = importer.Run();
    const double runS = t.nsecsElapsed() / 1e9;
    if (signaller.joinable())
        signaller.join();
    const int classes = Count(con, "school_class"), teachers = Count(con, "course_teacher");
    const int plans = Count(con, "course_class_hours"), lines = Count(con, "course_class_hours_line");
    const QByteArray checked =
        how == QLatin1String("check") && result == QDialog::Accepted ? TimeClassHoursCheck() : QByteArray();
    dc.reset();
    const double stopToEnd = stoppedAt ? std::chrono::duration<double>(Clock::now().time_since_epoch() -
                                                                       Clock::duration(stoppedAt.load()))
                                             .count()
                                       : 0;
    std::printf(
        "%-6s %4.1f s | run %5.2f s, result %2d | stop to end %5.2f s | peak %4lld MB (start %3lld MB) | "
        "plan rows %5d (before %d), lines %5d, classes %4d, teachers %4d | %s\n",
        qPrintable(how), at, runS, result, stopToEnd, StatusKb("VmHWM:") / 1024, baseKb / 1024, plans,
        plansBefore, lines, classes, teachers,
        qPrintable(importer.Outcome().section(QLatin1Char('\n'), 0, 0)));
    std::fputs(checked.constData(), stdout);
    std::fflush(stdout);
    return 0;
}

// The whole import, then the stops: at fixed times first, then at
// fractions of the whole import's time, so that some land in the write
// whatever the machine's speed.
int RunStops(const QString &csv, int rows)
{
    std::printf("plan: %d rows, %lld bytes\n", rows, QFile(csv).size());
    std::fflush(stdout);
    QList<QPair<QString, double>> runs = {{QStringLiteral("full"), 0},   {QStringLiteral("term"), 0.8},
                                          {QStringLiteral("term"), 1.2}, {QStringLiteral("term"), 1.5},
                                          {QStringLiteral("term"), 2.0}, {QStringLiteral("cancel"), 1.7}};
    int failed = 0;
    for (int i = 0; i < runs.size(); ++i) {
        bool ok = false;
        const QByteArray out = RunInOwnProcess(csv, {runs[i].first, QString::number(runs[i].second)}, &ok);
        if (!ok)
            ++failed;
        if (i == 0) {
            const double whole = out.mid(out.indexOf("run ") + 4).trimmed().split(' ').value(0).toDouble();
            for (double part : {0.4, 0.55, 0.7, 0.8})
                runs << qMakePair(part < 0.7 ? QStringLiteral("term") : QStringLiteral("cancel"),
                                  whole * part);
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return ProcessPerRunMain(argc, argv,
                             {.DefaultCount = 40000,
                              .InputName = QStringLiteral("plan.csv"),
                              .WriteWhat = "plan",
                              .Write = WriteCsv,
                              .RunOne = RunOne,
                              .RunAll = RunStops});
}

// The automatic scheduling job end to end, headless, as the automatic-
// scheduling window runs it: load from the project file, search, write the
// timetable. Prints load, search (with the exact stage's share and the
// conflicts its solver went through) and write times, peak memory, the
// penalty of the best timetable, the placed against the planned
// lesson-periods, and what the checker of written weeks reads back
// from the rows: placed against planned and the count of each rule broken
// ("forbidden 0 overcap 0 …"), last the lessons standing twice on a day they
// could have avoided ("clumps 0").
//
//   bench_scheduling_job [small|medium|large|all|senior|<project file>] [--random] [--seed N] [--threads N]
//   [--out FILE]
//                        [--fet FILE] [--unplaced] [--log] [--tight] [--variants LIST] [--planted]
//                        [--classes N] [--shared-teacher N] [--used-cells P]
//                        [--class-rule N:P,...] [--short-lesson K]
//                        [--zero-slack] [--school N] [--short-teacher] [--fix N] [--fix-seed S] [--help]
//
// A size makes a project file from a generated school through the template
// database and command documents, as a user's data would arrive; --tight
// makes the school's tight variants instead. A project file is copied to a
// temporary folder first: the run writes its timetable into the copy, never
// into the user's file.
#include "engine/job/SampleSchool.h"
#include "engine/sample/SchoolGenerator.h"
#include "support/FixedPeriods.h"
#include "support/PeerSchoolWriter.h"

#include "core/AppPaths.h"
#include "core/audit/WrittenCheck.h"
#include "core/audit/WrittenClumpCauses.h"
#include "core/audit/WrittenSql.h"
#include "core/db/TemplateProject.h"
#include "core/db/UniConnection.h"
#include "core/parser/MainClientParser.h"
#include "core/service/DBControl.h"
#include "core/startup/ProcessMemory.h"
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"
#include "support/WholeSchoolRequest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{

// The high-water mark of the whole process, in kilobytes on Linux. It never falls, so when several
// sizes run in one process, a later line also carries the peak of the earlier schools.
long PeakMemoryKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// What the command line sets for a run, passed unchanged to RunJob for each school. The defaults
// give the fixed take, no extra listings and no periods fixed beforehand.
struct TRunOptions {
    // Goes into the request; --random turns it off.
    bool FixedTake = true;
    bool ListUnplaced = false;
    bool ClumpCauses = false;
    bool PrintLog = false;
    // Kept apart from Seed because 0 is itself a seed the user may ask for.
    bool HasSeed = false;
    uint32_t Seed = 0;
    int Threads = 0; // 0: one per usable core
    // periods fixed by hand at random open cells before the run
    int Fix = 0;
    uint32_t FixSeed = 1;
};

// Schedules the project open in slot 1 of dc and prints its figures. Returns 1 when the job could
// not be started, 2 when the timetable was not written to the end, 0 otherwise. Lessons left
// unplaced or rules found broken do not change the result; they show in the printed line.
int RunJob(TDBControl &dc, const QString &label, const TRunOptions &opt)
{
    TAutoScheduler job;
    TScheduleRequest request;
    TStringLogMemo memo;
    job.SetLogMemo(&memo);
    // Both the callback and the job's log memo lead into the same object, whose lines are printed
    // after the figures. Without --log the callback stays unset.
    if (opt.PrintLog)
        job.OnLog = [&memo](const QString &text) { memo.AppendLine(text); };
    job.Driver.HasSeed = opt.HasSeed;
    job.Driver.Seed = opt.Seed;
    job.Worker.BuildThreads = opt.Threads;
    TUniConnection *con = dc.ProjectConnection(1);
    if (!con) {
        std::fprintf(stderr, "no project open\n");
        return 1;
    }
    // The fixed rows have to be in the project before the job loads it. A negative count means
    // failure; a smaller count than asked for is accepted, and the printed line says how many were
    // fixed.
    if (opt.Fix > 0) {
        QString msg;
        const int fixed = FixRandomPeriods(*con, opt.Fix, opt.FixSeed, msg);
        if (fixed < 0) {
            std::fprintf(stderr, "fixing periods failed: %s\n", qPrintable(msg));
            return 1;
        }
        std::printf("fixed %d periods by hand (seed %u)\n", fixed, opt.FixSeed);
    }
    // --log shows the solver's figures too
    QString requestMsg;
    if (!WholeSchoolRequest(*con, request, opt.PrintLog, requestMsg)) {
        std::fprintf(stderr, "the classes could not be read: %s\n", qPrintable(requestMsg));
        return 1;
    }

    QElapsedTimer clock;
    // -1 means the stage was not reached. The return value relies on this for writeEnd.
    qint64 searchStart = -1, writeStart = -1, writeEnd = -1;
    // Turns stage reports into times. The first stage 0 ends the load and is kept, as later
    // reports of it are ignored; 5 begins the write and 6 ends it. Reports at 120, 2120 and 2200
    // ms give load 120, search 2000 and write 80.
    job.OnProgress = [&](int, int stage) {
        if (stage == 0 && searchStart < 0)
            searchStart = clock.elapsed();
        if (stage == 5)
            writeStart = clock.elapsed();
        if (stage == 6)
            writeEnd = clock.elapsed();
    };
    // Setting the variable is enough, whatever its value. The lines go to stderr, away from the
    // result line.
    if (qEnvironmentVariableIsSet("CS_BENCH_GENERATIONS"))
        job.Driver.OnGeneration = [](int g, double best) {
            std::fprintf(stderr, "generation %d best %.0f\n", g, best);
        };
    // Set after WholeSchoolRequest has filled the request and before SetRequest hands it to the
    // job.
    request.FixedTake = opt.FixedTake;
    job.SetRequest(request);
    // Started right before Execute, so reading the class list and fixing periods count toward
    // neither the load nor the total.
    clock.start();
    job.Execute();
    const qint64 total = clock.elapsed();

    // Sums the three kinds of weekly hours over the class lessons. The coalesce matters for a
    // project without lessons, where sum gives null.
    TSqlRows planned;
    con->QueryRows(QStringLiteral("select coalesce(sum(weekly_class_hours+morning_weekly_class_hours+"
                                  "evening_weekly_class_hours),0) from course_class_hours"),
                   planned);
    // The written rows, read once as numbers and sorted here: the count of
    // placed periods and an FNV-1a hash over them (equal hashes, equal
    // timetables), so the bench's own reading weighs little beside the job.
    std::vector<std::array<qint64, 4>> written;
    QString readMsg;
    if (!written::Each(*con,
                       "select class_id, section_period_id, weekly_id, class_hours_id from course_timetable "
                       "where schedule_type=2",
                       readMsg, [&](const written::TColumns &r) {
                           written.push_back({r.Int(0), r.Int(1), r.Int(2), r.Int(3)});
                       }))
        std::fprintf(stderr, "%s: the written rows could not be read: %s\n", qPrintable(label),
                     qPrintable(readMsg));
    // The database promises no row order, and the hash depends on order. Sorting makes equal
    // timetables give equal hashes.
    std::sort(written.begin(), written.end());
    int placed = 0;
    unsigned long long hash = 1469598103934665603ull;
    for (const auto &r : written) {
        // A row without a lesson (class_hours_id 0) is not counted as placed but still enters the
        // hash.
        placed += r[3] > 0;
        for (qint64 v : r) {
            // The unsigned product wraps at 64 bits, which the language defines, so the value can
            // be compared between runs and machines.
            hash ^= quint64(v);
            hash *= 1099511628211ull;
        }
    }
    // Periods written, as the job's log and the checker count them: a block
    // standing apart is written (and named by the checker's "blocks").
    const engine::TIndividual *best = job.Driver.GetBest();
    // The written week read back by the checker, apart from the engine.
    written::TRunRules checked;
    // The checker must judge daily repeats by the setting the job ran under, or it would report
    // lessons the request allowed.
    checked.DailyDuplicate = request.Options.DailyDuplicateCourse;
    const written::TWrittenReport week = written::CheckWrittenWeek(*con, checked);
    // The line shows two counts side by side: placed / planned from the bench's own queries and
    // checked from the checker's reading. The time of the exact stage is a share of the search,
    // not an addition to it.
    std::printf(
        "%-8s classes %4lld  load %7lld ms  search %7lld ms  exact %6lld ms %8lld conflicts  write %6lld ms  "
        "total %7lld ms  "
        "peak %7ld KB  penalty %8d  placed %5d / planned %5d  generations %3d  seed %u  threads %d  hash "
        "%016llx  checked %d / %d  %s\n",
        qPrintable(label), qlonglong(request.Classes.size()), qlonglong(searchStart),
        qlonglong(writeStart - searchStart), qlonglong(job.Worker.ExactStageTime.count()),
        qlonglong(job.Worker.ExactStageWork), qlonglong(writeEnd - writeStart), qlonglong(total),
        PeakMemoryKb(), best ? best->Fitness : -1, placed, int(planned.Rows.value(0).value(0).toDouble()),
        job.Driver.Generation, job.Driver.UsedSeed, job.Worker.ChildThreads(), hash, week.Placed,
        week.Planned, qPrintable(week.Counts()));
    if (!week.Error.isEmpty())
        std::fprintf(stderr, "%s: the checker could not read the week: %s\n", qPrintable(label),
                     qPrintable(week.Error));
    // With --unplaced, what the checker finds, one line each.
    if (opt.ListUnplaced)
        for (const written::TViolation &v : week.Violations)
            std::printf("  %s: %s\n", written::RuleName(v.Rule), qPrintable(v.Text));
    // With --clump-causes, why each clump stayed, and a tally.
    if (opt.ClumpCauses) {
        // The same rules as in the check above are passed on, so the explanations refer to the
        // clumps that check counted.
        std::vector<written::TClumpCause> causes;
        QString msg;
        if (!written::ExplainClumps(*con, checked, causes, msg))
            std::fprintf(stderr, "%s: the clumps could not be read: %s\n", qPrintable(label),
                         qPrintable(msg));
        // The map is ordered by cause, so the tally lines come in the same order from run to run.
        std::map<QString, int> tally;
        for (const written::TClumpCause &c : causes) {
            ++tally[c.Cause];
            std::printf("  clump: %s: %s\n", qPrintable(c.Cause), qPrintable(c.Text));
        }
        for (const auto &[cause, n] : tally)
            std::printf("  clumps by cause: %4d %s\n", n, qPrintable(cause));
    }
    if (opt.PrintLog)
        for (const QString &line : memo.Lines())
            std::printf("  | %s\n", qPrintable(line));
    if (!job.LastSaveMessage.isEmpty())
        std::fprintf(stderr, "%s: writing the timetable failed: %s\n", qPrintable(label),
                     qPrintable(job.LastSaveMessage));
    if (opt.ListUnplaced) {
        // Compares each lesson's planned hours with its written rows. A lesson planned for 5 with
        // 3 rows is listed as 3 of 5 placed. A lesson outside a merge has null for its group,
        // which prints as 0.
        TSqlRows missing;
        con->QueryRows(
            QStringLiteral(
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
    // The lessons whose blocks do not stand whole, with their cells.
    if (opt.ListUnplaced)
        for (const engine::TBrokenBlock &b : job.BrokenBlocks) {
            // The cells come from the best timetable in memory, not from the written rows. A
            // lesson with no slots of this type there leaves the text empty.
            std::string cells;
            if (const engine::TSlotSet *standing =
                    best ? best->TryGetLessonTypeSlots(b.LessonId, b.Type) : nullptr)
                for (const engine::TTimeSlot &s : *standing)
                    cells += " " + s.Text();
            std::printf("  broken blocks of lesson %d: %d of %d blocks of %d whole, %d periods not counted "
                        "(merged group %d), at%s\n",
                        b.LessonId, b.Whole, b.Blocks, b.Length, b.Periods, b.GroupId, cells.c_str());
        }
    // Success needs both signs: the write stage reported its end and the save left no message.
    return writeEnd >= 0 && job.LastSaveMessage.isEmpty() ? 0 : 2;
}

// The project file as its first open leaves it (brought up to the current
// template, its id counters in step), made once per file in the bench's
// data folder: each run then times the job as a school runs it day to day,
// not the one-time upgrade of the file.
QString UpToDateCopy(const QString &source, QString &msg)
{
    // The cache name is a hash over path, size and modification time. An edited project thus gets
    // a new name and a new copy, while an unchanged one is found again; copies under older names
    // remain in the folder.
    const QFileInfo info(source);
    const QByteArray key = QCryptographicHash::hash((info.absoluteFilePath() + QString::number(info.size()) +
                                                     QString::number(info.lastModified().toMSecsSinceEpoch()))
                                                        .toUtf8(),
                                                    QCryptographicHash::Sha1);
    const QString folder = AppPaths::root() + QStringLiteral("/projects");
    const QString cached =
        folder + QLatin1Char('/') + QString::fromLatin1(key.toHex()) + QStringLiteral(".qvx");
    // The cached copy was completed in an earlier run, as the file gets this name in the last
    // step.
    if (QFileInfo::exists(cached))
        return cached;
    QDir().mkpath(folder);
    const QString aside = cached + QStringLiteral(".new");
    // Clears what a broken-off run may have left, because QFile::copy refuses to overwrite a file.
    QFile::remove(aside);
    if (!QFile::copy(source, aside)) {
        msg = QStringLiteral("cannot copy %1").arg(source);
        return QString();
    }
    {
        // Opening is what brings the file up to date. The block closes the project and destroys
        // the control before the rename, so the file is no longer in use when it moves.
        TDBControl dc;
        InstallMainClientParsers(dc);
        if (!dc.OpenProjectDatabase(aside, 1, msg)) {
            QFile::remove(aside);
            return QString();
        }
        dc.CloseProjectDatabase(1);
    }
    // Renaming comes last: an upgrade that stops halfway leaves a file ending in .new, which the
    // test for a cached copy does not accept.
    if (!QFile::rename(aside, cached)) {
        QFile::remove(aside);
        msg = QStringLiteral("cannot write %1").arg(cached);
        return QString();
    }
    return cached;
}

} // namespace

int main(int argc, char **argv)
{
    TuneProcessMemory(); // as the program's main does
    QCoreApplication app(argc, argv);
    // Either a size name or a project path; which of them it is gets decided after the options are
    // read.
    QString what = QStringLiteral("small");
    QString out, peer;
    TRunOptions opt;
    bool tight = false, planted = false, zeroSlack = false, shortTeacher = false;
    // The starting values stand for not asked for: 0 leaves the generator's parameter off or at
    // the size's own, usedCells 100 and school 1 are the plain school. The check for project files
    // compares against these values, so a changed default has to be changed there too.
    int classes = 0, sharedTeacher = 0, usedCells = 100, school = 1, ruleClasses = 0, shortLesson = 0;
    std::vector<int> rulePeriods;
    std::string variants = "all";
    // Options are read from left to right, and a repeated one replaces the earlier value. An
    // option with a value moves i past it, so the value is not taken for an option or a file name.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf(
                "usage: bench_scheduling_job [small|medium|large|all|senior|<project file>] [options]\n"
                "  small|medium|large|all  generated schools of 12, 36, 72 classes (default small)\n"
                "  senior                  the senior high school of 15 classes laid out from a complete\n"
                "                          week (six days, blocks, a lab, fixed lessons, a weekday rule)\n"
                "  <project file>          a .qvx project; the run works on a copy\n"
                "  --random                random take instead of the fixed seed (the line says the\n"
                "                          seed it used)\n"
                "  --seed N                start the search from seed N (repeats a --random run)\n"
                "  --threads N             build and search on N threads (default one per usable core)\n"
                "  --out FILE              keep the written project as FILE (one school only)\n"
                "  --fet FILE              also write the generated school as the peer engine's input\n"
                "                          FILE, with the same hard rules (one size only)\n"
                "  --unplaced              list the lessons left with periods unplaced and the rules the\n"
                "                          checker of the written week finds broken\n"
                "  --clump-causes          why each clump of the written week stayed, and a tally\n"
                "  --log                   print the job's log, the pre-run check's lines included\n"
                "  --tight                 the sizes' tight variants: teachers near full load, an\n"
                "                          afternoon off, many double periods, many merged pairs\n"
                "  --variants LIST         only these tight variants: teachers,afternoon,blocks,merged\n"
                "                          or all (implies --tight)\n"
                "  --planted               the tight variants laid out from a complete week first, so\n"
                "                          every one is known to fit (implies --tight)\n"
                "  --classes N             the generated school with N classes of its size's make\n"
                "  --shared-teacher N      N small classes more, two periods each, one teacher for all\n"
                "  --used-cells P          each class's plan fills P %% of its regular cells\n"
                "  --class-rule N:P,...    a class rule closes regular periods P,... of every day to\n"
                "                          the first N classes; every plan fits them, so the other\n"
                "                          classes have spare cells\n"
                "  --short-lesson K        a lesson rule leaves the first class's maths K periods more\n"
                "                          than its daily maximum lets the week hold\n"
                "  --zero-slack            two teachers of three teach only in the cells the planted\n"
                "                          week gives them (implies --planted)\n"
                "  --school N              the generated school of seed N (default 1)\n"
                "  --short-teacher         senior: one teacher with few free cells has a cell fewer\n"
                "                          than periods\n"
                "  --fix N                 N single periods fixed by hand first (schedule_type 1 rows),\n"
                "                          each at a random cell the rules leave open\n"
                "  --fix-seed S            the picks of --fix from seed S (default 1)\n"
                "  --help                  this list\n"
                "environment: CS_BENCH_GENERATIONS=1 prints the best penalty of every generation\n");
            return 0;
        }
        if (a == QLatin1String("--random")) {
            opt.FixedTake = false;
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            // ok stays false when no value follows, so a missing value and a malformed one end in
            // the same message. The bound keeps the number within 32 bits: 4294967296 is refused
            // instead of being cut to 0.
            const qulonglong seed = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).toULongLong(&ok) : 0;
            if (!ok || seed > 0xFFFFFFFFull) {
                std::fprintf(stderr, "--seed needs a number from 0 to 4294967295\n");
                return 1;
            }
            ++i;
            opt.HasSeed = true;
            opt.Seed = uint32_t(seed);
        } else if (a == QLatin1String("--threads")) {
            bool ok = false;
            const int threads = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).toInt(&ok) : 0;
            // 0 is refused here because inside TRunOptions it means one thread per usable core;
            // leaving the option out gives that.
            if (!ok || threads < 1) {
                std::fprintf(stderr, "--threads needs a number from 1 up\n");
                return 1;
            }
            ++i;
            opt.Threads = threads;
        } else if (a == QLatin1String("--fix") || a == QLatin1String("--fix-seed")) {
            bool ok = false;
            const qulonglong n = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).toULongLong(&ok) : 0;
            // The two options share the parsing but not the limit: a count of periods stops at
            // 10000 and so fits an int, a seed may use 32 bits.
            if (!ok || n > (a == QLatin1String("--fix") ? 10000ull : 0xFFFFFFFFull)) {
                std::fprintf(stderr, "%s needs a number\n", qPrintable(a));
                return 1;
            }
            ++i;
            if (a == QLatin1String("--fix"))
                opt.Fix = int(n);
            else
                opt.FixSeed = uint32_t(n);
        } else if (a == QLatin1String("--class-rule")) {
            // N:P,... — the classes, then the periods
            const QStringList parts =
                i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(':')) : QStringList();
            // For 16:7,8 the parts are 16 and 7,8, giving ruleClasses 16 and rulePeriods 7 and 8.
            // A missing value or a second colon fails the size test, and parts is not indexed
            // then.
            bool ok = parts.size() == 2;
            ruleClasses = ok ? parts[0].toInt(&ok) : 0;
            rulePeriods.clear();
            // The list is split once, before the loop starts. An empty piece, as in 7,,8 or after
            // a bare 16:, does not convert and makes the option fail.
            for (const QString &period : ok ? parts[1].split(QLatin1Char(',')) : QStringList()) {
                bool fine = false;
                rulePeriods.push_back(period.toInt(&fine));
                ok = ok && fine && rulePeriods.back() >= 1;
            }
            if (!ok || ruleClasses < 1) {
                std::fprintf(stderr, "--class-rule needs classes and periods, e.g. 16:7,8\n");
                return 1;
            }
            ++i;
        } else if (a == QLatin1String("--classes") || a == QLatin1String("--shared-teacher") ||
                   a == QLatin1String("--used-cells") || a == QLatin1String("--school") ||
                   a == QLatin1String("--short-lesson")) {
            bool ok = false;
            const int n = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).toInt(&ok) : 0;
            // The number of classes and the school's seed start at 1; the other three accept 0.
            // Only the percentage stops at 100.
            const int least = a == QLatin1String("--classes") || a == QLatin1String("--school") ? 1 : 0;
            const int most = a == QLatin1String("--used-cells") ? 100 : 10000;
            if (!ok || n < least || n > most) {
                std::fprintf(stderr, "%s needs a number from %d to %d\n", qPrintable(a), least, most);
                return 1;
            }
            // The conditional below yields a variable, not a value, and n is assigned to it.
            // usedCells is its last branch, so an option added to the test above needs a branch of
            // its own or it would land there.
            ++i;
            (a == QLatin1String("--classes")          ? classes
             : a == QLatin1String("--shared-teacher") ? sharedTeacher
             : a == QLatin1String("--school")         ? school
             : a == QLatin1String("--short-lesson")   ? shortLesson
                                                      : usedCells) = n;
        } else if (a == QLatin1String("--clump-causes")) {
            opt.ClumpCauses = true;
        } else if (a == QLatin1String("--unplaced")) {
            opt.ListUnplaced = true;
        } else if (a == QLatin1String("--log")) {
            opt.PrintLog = true;
        } else if (a == QLatin1String("--tight") || a == QLatin1String("--variants")) {
            if (a == QLatin1String("--variants")) {
                if (++i >= argc) {
                    std::fprintf(stderr, "--variants needs a list\n");
                    return 1;
                }
                variants = argv[i];
            }
            // A trial run on throwaway parameters, so that an unknown name is reported now and not
            // after a school has been started. A plain --tight leaves a list given earlier as it
            // is.
            schoolgen::TSchoolParams probe;
            if (!schoolgen::SetTightVariants(probe, variants)) {
                std::fprintf(stderr, "unknown tight variant in %s (see --help)\n", variants.c_str());
                return 1;
            }
            tight = true;
        } else if (a == QLatin1String("--planted")) {
            // The implications are set here: planted needs tight, and zeroSlack below needs both.
            // The later checks and the label rely on this chain.
            planted = tight = true;
        } else if (a == QLatin1String("--zero-slack")) {
            zeroSlack = planted = tight = true;
        } else if (a == QLatin1String("--short-teacher")) {
            shortTeacher = true;
        } else if (a == QLatin1String("--out") || a == QLatin1String("--fet")) {
            if (++i >= argc) {
                std::fprintf(stderr, "%s needs a file name\n", qPrintable(a));
                return 1;
            }
            (a == QLatin1String("--out") ? out : peer) = QString::fromLocal8Bit(argv[i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "unknown option %s (see --help)\n", qPrintable(a));
            return 1;
        } else {
            // The last plain argument wins. A word that is no size name is taken for a project
            // file, so a mistyped smal ends with the message that it cannot be copied.
            what = a;
        }
    }
    // Copies the written project out once its connection is closed. A
    // scratch copy, deleted as the bench ends, is let go without the close's
    // statistics (the program gathers them once a session, as it closes the
    // project): their write and its syncs served nothing and, on a busy
    // disk, took as long as brazil's whole run.
    auto keep = [&out](TDBControl &dc, const QString &path) {
        // Returns 0 or 1 to be joined with the job's own result by the callers.
        if (out.isEmpty()) {
            dc.SetProjectConnected(false, 1);
            return 0;
        }
        // The copy needs a closed database, so that what the connection still holds has reached
        // the file.
        dc.CloseProjectDatabase(1);
        // QFile::copy does not replace an existing file, so an earlier result has to go first.
        QFile::remove(out);
        if (!QFile::copy(path, out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        return 0;
    };
    // Declared ahead of the database controls below. Locals are destroyed in reverse order, so the
    // connections are gone before the folder is deleted with the files in it.
    QTemporaryDir dir;
    // A project file is scheduled as an installed program does it: the side
    // databases and the installation's key stay between runs, in a data
    // folder of the bench's own. Generated schools start from nothing.
    const bool projectFile = what != QLatin1String("all") && what != QLatin1String("small") &&
                             what != QLatin1String("medium") && what != QLatin1String("large") &&
                             what != QLatin1String("senior");
    // Has to be set before the first use of the data folder: UpToDateCopy keeps its cache under
    // this root, and the databases are opened after it.
    AppPaths::setRoot(projectFile ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                        QStringLiteral("/courseschedule-bench")
                                  : dir.path());
    // Stays empty for a project file; the code below tells the two ways apart by this.
    QStringList sizes;
    if (what == QLatin1String("all"))
        sizes = {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    else if (what == QLatin1String("small") || what == QLatin1String("medium") ||
             what == QLatin1String("large") || what == QLatin1String("senior"))
        sizes = {what};
    int rc = 0;
    // These options shape the generator's school and would have no effect on a finished project,
    // so they are refused instead of being ignored.
    if (sizes.isEmpty() && (tight || classes > 0 || sharedTeacher > 0 || usedCells < 100 || school != 1 ||
                            ruleClasses > 0 || shortLesson > 0 || shortTeacher || !peer.isEmpty())) {
        std::fprintf(stderr,
                     "--tight, --classes, --shared-teacher, --used-cells, --class-rule, --short-lesson, "
                     "--school, --short-teacher and --fet make generated schools: name a size, not a project "
                     "file\n");
        return 1;
    }
    // --zero-slack has set planted too, so it is refused together with these options as well.
    if (planted && (ruleClasses > 0 || shortLesson > 0)) {
        std::fprintf(stderr, "--class-rule and --short-lesson are not for planted schools\n");
        return 1;
    }
    if (sizes.isEmpty()) {
        // The run writes its timetable: work on a copy, never on the user's file.
        QString msg;
        // Two copies are made: the cached one, already upgraded, and a scratch one from it. The
        // run thus leaves neither the user's file nor the cached one changed, and the next run
        // starts from the same state.
        const QString upToDate = UpToDateCopy(what, msg);
        if (upToDate.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            return 1;
        }
        // A scratch copy needs no sync to disk (a file copy syncs it).
        const QString copy = dir.filePath(QStringLiteral("project.qvx"));
        // With an error code argument the copy reports failure through its result instead of
        // throwing.
        std::error_code copied;
        if (!std::filesystem::copy_file(QFile::encodeName(upToDate).constData(),
                                        QFile::encodeName(copy).constData(), copied)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(what));
            return 1;
        }
        TDBControl dc;
        // The parsers are installed before the project is opened, here as in the other places that
        // open one.
        InstallMainClientParsers(dc);
        if (!dc.OpenProjectDatabase(copy, 1, msg)) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            return 1;
        }
        const int ran = RunJob(dc, QStringLiteral("file"), opt);
        // ran is computed before keep closes the project. The two results are joined bit by bit: a
        // failed write (2) and a failed copy (1) give exit code 3.
        return ran | keep(dc, copy);
    }
    // The loop would write each size to the same file name, and the last would replace the others.
    if ((!out.isEmpty() || !peer.isEmpty()) && sizes.size() > 1) {
        std::fprintf(stderr, "--out and --fet keep one school: name one size\n");
        return 1;
    }
    // Each size goes through the same steps: generate in memory, make an empty project from the
    // template, open it, write the school, run the job. A failure while preparing ends the program
    // at once; a failed job is noted in rc and the next size still runs.
    for (const QString &size : sizes) {
        const uint32_t seed = uint32_t(school);
        schoolgen::TSchoolParams params = size == QLatin1String("senior")  ? schoolgen::SeniorHighSchool(seed)
                                          : size == QLatin1String("large") ? schoolgen::LargeSchool(seed)
                                          : size == QLatin1String("medium") ? schoolgen::MediumSchool(seed)
                                                                            : schoolgen::SmallSchool(seed);
        // Applied to the size's own parameters before the single options, so that a value such as
        // --classes has the last word.
        if (tight)
            schoolgen::SetTightVariants(params, variants);
        // 0 means not given, and the size keeps its own number of classes.
        if (classes > 0)
            params.Classes = classes;
        params.SharedTeacherClasses = sharedTeacher;
        params.UsedCellsPercent = usedCells;
        params.PlantedTimetable = planted;
        params.ZeroSlackTeachers = zeroSlack;
        params.ClassRuleClasses = ruleClasses;
        params.ClassRulePeriods = rulePeriods;
        params.ShortLessonPeriods = shortLesson;
        params.ShortTeacher = shortTeacher;
        engine::TClassManager generated;
        schoolgen::GenerateSchool(params, generated);
        if (!peer.isEmpty()) {
            bench::TPeerSchoolCounts counts;
            std::string error;
            // Written from the same generated object that goes into the project below, so both
            // engines are given the same school.
            if (!bench::WritePeerSchool(generated, QFile::encodeName(peer).toStdString(), counts, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            std::printf("peer input %s: activities %d, lesson-periods %d of planned %d\n", qPrintable(peer),
                        counts.Activities, counts.Periods, counts.Planned);
        }
        // Named after the size, so with all the three projects lie side by side in the temporary
        // folder.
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
        if (!WriteSampleSchool(params, generated, msg)) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            return 1;
        }
        // The label puts the strongest variant first, since zeroSlack implies planted and planted
        // implies tight: zsmall, psmall, tsmall or plain small. Testing tight first would hide the
        // other two.
        rc |= RunJob(dc,
                     (zeroSlack ? QStringLiteral("z")
                      : planted ? QStringLiteral("p")
                      : tight   ? QStringLiteral("t")
                                : QString()) +
                         size,
                     opt);
        rc |= keep(dc, path);
    }
    // The joined results of the schools run: 0 when each was scheduled, written and, where asked
    // for, copied.
    return rc;
}

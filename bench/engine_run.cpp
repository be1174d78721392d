// Runs the whole scheduling search on generated schools of three sizes and
// prints, per size: wall time, peak memory, best penalty, lesson-periods
// planned and placed.
//   bench_engine_run [--sequential] [--threads N] [--seed N] [--sizes small,medium,large] [--classes N,...]
//                    [--tight] [--variants LIST] [--planted] [--unplaced] [--help]
// --classes runs schools of the large school's make with N classes each;
// --tight runs their tight variants (72, 150 and 300 classes unless --classes
// says otherwise), --variants only the named ones; --planted lays those out
// from a complete week first, so each is known to fit.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/Fitness.h"
#include "engine/search/ScheduleGA.h"
#include "engine/timetable/Individual.h"

namespace
{

// Linux gives this in kilobytes. It is the highest value of the whole process and never falls, so
// a small school run after a larger one shows at least the larger one's peak.
long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What the best timetable still lacks, lesson by lesson, with what binds it:
// its merged group, blocks or chain, and how much of the week its teachers
// and its class have free in the type.
void ListUnplaced(const engine::TClassManager &store, const engine::TIndividual &best)
{
    using namespace engine;
    for (TPeriodType type : kScheduledTypes) {
        // A type without periods in this school has no valid range and is skipped.
        const int32_t first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
        if (first < 1 || last < first)
            continue;
        // The cells of the type in one week, the most a teacher can be busy: 5 days of 8 periods
        // give 40.
        const int32_t cells = store.DayCount * (last - first + 1);
        for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
            int32_t classId;
            TClassInfo *info = nullptr;
            if (!store.GetClassIdByIndex(ci, classId) || !store.TryGetClassInfo(classId, info))
                continue;
            for (int32_t lesson : info->LessonOrder) {
                const int32_t missing = best.GetUnplacedCount(lesson, type);
                if (missing <= 0)
                    continue;
                const TLessonFacts *f = store.FindLessonFacts(lesson);
                TConsecutiveReq req;
                const int32_t blocks = store.TryGetConsecutiveReq(lesson, req) ? GetReqBlocks(type, req) : 0;
                // Only a gene of 0 counts as free. Any other value, negative ones included, means
                // the cell is taken.
                int32_t classFree = 0;
                for (int32_t d = 1; d <= store.DayCount; ++d)
                    for (int32_t p = first; p <= last; ++p)
                        classFree += best.GetGene(classId, d, p) == 0 ? 1 : 0;
                std::printf(
                    "  type %d class %d lesson %d missing %d merged %d cross %d blocks %d class-free %d",
                    int(type), classId, lesson, missing, f ? f->MergedGroup : 0, f ? f->CrossGroup : 0,
                    blocks, classFree);
                // A lesson without facts has its groups printed as 0 above and gets no teacher
                // part.
                if (f && f->Teachers)
                    for (int32_t t : *f->Teachers) {
                        // Counts cells and not lessons: a teacher with two lessons in the same
                        // cell is busy once there, so the figure cannot exceed the cells of the
                        // week.
                        int32_t busy = 0;
                        for (int32_t d = 1; d <= store.DayCount; ++d)
                            for (int32_t p = first; p <= last; ++p)
                                busy += best.TeacherLoad.LessonsAt(t, d, p) > 0 ? 1 : 0;
                        std::printf(" teacher %d busy %d/%d", t, busy, cells);
                    }
                std::printf("\n");
            }
        }
    }
}

// Each call builds its own store, worker and search, so no timetable passes from one size to the
// next. The store and the worker are declared before the search that holds pointers to them and
// therefore outlive it.
void RunSize(const char *label, const schoolgen::TSchoolParams &params, int threads, bool unplaced)
{
    engine::TClassManager store;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(params, store);
    engine::TScheduleWorker worker;
    // 0 leaves the choice to the worker. The result line prints the number it reports, not the one
    // asked for.
    worker.BuildThreads = threads;
    engine::TScheduleGA ga;
    ga.SetRuleStore(&store);
    ga.SetWorker(&worker);
    ga.SetFixedTake(true);
    int generations = 0;
    // Only the presence of the variable counts, so CS_BENCH_GENERATIONS=0 turns the trace on as
    // well. The trace goes to stderr and leaves the result lines on stdout unmixed.
    const bool trace = std::getenv("CS_BENCH_GENERATIONS") != nullptr;
    ga.OnGeneration = [&](int g, double best) {
        generations = g;
        if (trace)
            std::fprintf(stderr, "generation %d best %.0f\n", g, best);
    };
    // stages 1 to 2 are the building of the initial timetables
    std::chrono::steady_clock::time_point buildStart, buildEnd;
    // A stage reported again overwrites its time. If neither stage is reported, both times keep
    // their zero value and the building time prints as 0.
    ga.OnProgress = [&](int, int stage) {
        if (stage == 1)
            buildStart = std::chrono::steady_clock::now();
        else if (stage == 2)
            buildEnd = std::chrono::steady_clock::now();
    };

    // The school is generated before the clock starts, so the wall time covers the search alone,
    // building included.
    const auto started = std::chrono::steady_clock::now();
    ga.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // There may be no best timetable. The line is then still printed, with penalty -1, nothing
    // placed and the hash at its starting value.
    const engine::TIndividual *best = ga.GetBest();
    long placed = 0;
    if (best)
        for (int32_t g : best->Genes)
            if (g > 0)
                ++placed;
    // the periods of a block not standing whole are not placed
    if (best)
        placed -= engine::CountBrokenBlockPeriods(engine::FindBrokenBlocks(*best));
    const double building = std::chrono::duration<double>(buildEnd - buildStart).count();
    // FNV-1a over the best timetable's genes: equal hashes, equal timetables.
    unsigned long long hash = 1469598103934665603ull;
    if (best)
        for (int32_t g : best->Genes) {
            // Each step takes in a whole gene, and the conversion keeps it to 32 bits, so -1
            // enters as FFFFFFFF. The order of the genes matters: the same lessons in other cells
            // give another hash.
            hash ^= uint32_t(g);
            hash *= 1099511628211ull;
        }
    std::printf("%-7s classes=%-3d teachers=%-4d lessons=%-5d wall=%.2fs (building %.2fs) peak_rss=%.1fMB "
                "best_penalty=%d generations=%d planned=%d placed=%ld threads=%d hash=%016llx\n",
                label, summary.Classes, summary.Teachers, summary.Lessons, seconds, building,
                PeakRssKb() / 1024.0, best ? best->Fitness : -1, generations, summary.PlannedPeriods, placed,
                worker.ChildThreads(), hash);
    if (unplaced && best)
        ListUnplaced(store, *best);
    // Shows each result as soon as it is ready, even when the output goes to a file or a pipe and
    // the next size takes long.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Stays 0 unless --threads or --sequential is given. A typed 0, a negative number or a word
    // becomes 1.
    int threads = 0;
    uint32_t seed = 1;
    std::string sizes = "small,medium,large";
    std::string classes;
    bool tight = false, planted = false, unplaced = false;
    std::string variants = "all";
    // The options act in the order given, and those that choose other schools clear the named
    // sizes. So "--sizes small --classes 72" runs only the 72 classes, while "--classes 72 --sizes
    // small" runs both. An option whose value is missing at the end of the line falls through to
    // the unknown option message.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
                "usage: bench_engine_run [options]\n"
                "  --sizes small,medium,large  generated schools of 12, 36, 72 classes (default all three)\n"
                "  --classes N,...             schools of the large school's make with N classes each\n"
                "  --tight                     their tight variants instead: teachers near full load, an\n"
                "                              afternoon off, many double periods, many merged pairs\n"
                "                              (72, 150 and 300 classes unless --classes is given)\n"
                "  --variants LIST             only these tight variants: teachers,afternoon,blocks,merged\n"
                "                              or all (implies --tight)\n"
                "  --planted                   the tight schools laid out from a complete week first, so\n"
                "                              every one is known to fit (implies --tight)\n"
                "  --seed N                    the school generator's seed (default 1)\n"
                "  --sequential                build and search on one thread (--threads 1)\n"
                "  --threads N                 build and search on N threads (default one per usable core)\n"
                "  --unplaced                  list the lessons the best timetable lacks, with their\n"
                "                              groups, blocks and their teachers' busy cells\n"
                "  --help                      this list\n"
                "environment: CS_BENCH_GENERATIONS=1 prints the best penalty of every generation\n");
            return 0;
        }
        if (!std::strcmp(argv[i], "--tight") || (!std::strcmp(argv[i], "--variants") && i + 1 < argc)) {
            if (!std::strcmp(argv[i], "--variants"))
                variants = argv[++i];
            // A throwaway set of parameters that serves to test the list of variants now, so a
            // misspelt name stops the program before any long run.
            schoolgen::TSchoolParams probe;
            if (!schoolgen::SetTightVariants(probe, variants)) {
                std::fprintf(stderr, "unknown tight variant in %s (see --help)\n", variants.c_str());
                return 1;
            }
            tight = true;
            sizes.clear();
        } else if (!std::strcmp(argv[i], "--planted")) {
            // Leaves the variants alone, so --planted without --variants uses all of them.
            planted = tight = true;
            sizes.clear();
        } else if (!std::strcmp(argv[i], "--sequential"))
            threads = 1;
        else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--unplaced"))
            unplaced = true;
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc)
            sizes = argv[++i];
        else if (!std::strcmp(argv[i], "--classes") && i + 1 < argc) {
            classes = argv[++i];
            sizes.clear();
        } else {
            std::fprintf(stderr, "unknown option %s (see --help)\n", argv[i]);
            return 1;
        }
    }
    // Applied after all options are read, so a --classes given before or after --tight wins over
    // this list.
    if (tight && classes.empty())
        classes = "72,150,300";
    // Cuts the list at its commas. For "72,150,300" the start moves from 0 to 3 to 7, and the last
    // item, with no comma after it, moves it to the end. A comma at the very end adds no item.
    for (size_t at = 0; at < classes.size();) {
        const size_t comma = classes.find(',', at);
        const std::string item =
            classes.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        schoolgen::TSchoolParams params = schoolgen::LargeSchool(seed);
        // An empty or unreadable item counts as 0 and is raised to 1, so "72,,150" also runs a
        // school of one class.
        params.Classes = std::max(1, std::atoi(item.c_str()));
        // The answer needs no test here, because the list was checked while the options were read.
        if (tight)
            schoolgen::SetTightVariants(params, variants);
        params.PlantedTimetable = planted;
        // The label tells the make: n72 is the plain school, t72 the tight one and p72 the planted
        // one. The temporary string lives until the call returns, so the pointer stays valid
        // throughout the run.
        RunSize(((planted ? "p" : tight ? "t" : "n") + item).c_str(), params, threads, unplaced);
        at = comma == std::string::npos ? classes.size() : comma + 1;
    }
    // Sizes are looked up by name within the text, so they run from small to large in whatever
    // order they were typed. A name not known here runs nothing, and neither does the text emptied
    // by the options above.
    if (sizes.find("small") != std::string::npos)
        RunSize("small", schoolgen::SmallSchool(seed), threads, unplaced);
    if (sizes.find("medium") != std::string::npos)
        RunSize("medium", schoolgen::MediumSchool(seed), threads, unplaced);
    if (sizes.find("large") != std::string::npos)
        RunSize("large", schoolgen::LargeSchool(seed), threads, unplaced);
    return 0;
}

#include "engine/search/ExactStage.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/ExactClauses.h"
#include "engine/search/ExactEncoding.h"
#include "engine/search/Fitness.h"
#include "engine/search/KnownLeast.h"
#include "engine/search/LessonUnits.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

using TClock = std::chrono::steady_clock;

// Weeks of more classes than this are tried whole on a tenth of the work
// first (a week just built on a fourth: its parts gain little, and a
// 72-class week without slack settles whole on just over a tenth), then
// mended a few classes at a time.
constexpr size_t kNeighbourhoodFrom = 40;
constexpr int64_t kPartShare = 10;
constexpr int64_t kWholeWeekShare = 4;
// Small parts with a small budget each mend more for the same work than
// larger ones (measured on a 72-class week without slack).
constexpr size_t kNeighbourhoodClasses = 6;
// A trial's copy is mended on the class and its short merged groups' classes
// alone: on pbs the wider parts cost 350-450 M instructions more a mend and
// finished the same trials.
constexpr size_t kQuickPartClasses = 1;
constexpr int64_t kNeighbourhoodConflicts = 1000;
// Measured on 200 conflicts: the spreading of the 15-class senior high
// school and of a 16-class school settles on up to 2 500 freed cells; a
// 12-class school's 4 100 and a 24-class school's 6 800 never did.
constexpr int64_t kSpreadCellsPerConflict = 20;
// What the spreading leaves clumped is then tried a class at a time with
// the one sharing most teachers with it (wider parts took 5-10 % more of a
// run for a few clumps more), on as much work again. A part is held to
// kSpreadPartCells freed cells: a 12- to 36-class school's parts take
// 150-350, egs's (ten periods a day, blocks of four) 450-800, and those
// cost more than the rest of its run without taking its clumps apart.
constexpr size_t kSpreadPartClasses = 2;
constexpr int64_t kSpreadPartsWork = 1;
constexpr int64_t kSpreadPartCells = 400;
// Where the pairs leave no more than kSpreadFewClumps, each clumped lesson
// is solved again with the classes its teachers teach (a unit moves to a
// day where its teacher is busy in a class no pair held), on as much work
// again; where those are more than kSpreadLessonClasses, its pair with its
// merged group's classes (a group's unit moves only where every class of
// it has the day). On 15-class schools that took the last few apart, on
// parts of 200-1 150 cells. Where more are left the parts cost more than
// they take apart: egs's pairs leave 22 (its pairs of up to 800 cells:
// 37 % more of its run, for two clumps); with five, 3-7 % more of a 12-
// and a 36-class school's runs.
constexpr int32_t kSpreadFewClumps = 4;
constexpr size_t kSpreadLessonClasses = 6;
constexpr int64_t kSpreadLessonCells = 2000;
// A part of the week is solved only while its problem stays this small:
// the solver keeps every clause with its watches (about 100 bytes each,
// the clauses it learns on top), so memory, not the conflicts, bounds the
// whole week of a large school. A 72-class week without slack takes 160 k
// variables and 800 k clauses; pbs's 89 classes with every teacher in
// most of them 280 k and 6 M, past a gigabyte.
constexpr int64_t kMostCells = 40000;
constexpr int32_t kMostVariables = 250000;
constexpr int64_t kMostClauses = 1500000;

void AddClass(std::vector<int32_t> &classes, int32_t classId)
{
    if (std::find(classes.begin(), classes.end(), classId) == classes.end())
        classes.push_back(classId);
}

// Calls `visit` with every lesson a teacher of the lesson teaches and every
// member of its merged group (a lesson may come more than once).
template <typename TVisit> void ForEachLessonRelatedTo(const TClassManager &rs, int32_t lesson, TVisit visit)
{
    if (const TIntSet *teachers = rs.FindLessonTeachers(lesson))
        for (int32_t t : *teachers) {
            const TIntSet *taught = nullptr;
            if (rs.TryGetTeacherLessons(t, taught) && taught)
                for (int32_t other : *taught)
                    visit(other);
        }
    int32_t group = 0;
    if (rs.TryGetLessonMergedGroup(lesson, group))
        if (const TMergedGroup *g = rs.FindMergedGroup(group))
            for (int32_t m : g->Members)
                visit(m);
}

// The same for each of the class's lessons.
template <typename TVisit>
void ForEachRelatedLesson(const TClassManager &rs, const TClassInfo &info, TVisit visit)
{
    for (int32_t lesson : info.LessonOrder)
        ForEachLessonRelatedTo(rs, lesson, visit);
}

// The classes and every class the teachers of the lessons teach, and the
// classes of their merged groups' members; only run classes.
std::vector<int32_t> WidenAround(const TClassManager &rs, const std::vector<int32_t> &classes,
                                 const std::vector<int32_t> &lessons)
{
    std::vector<int32_t> out = classes;
    auto addLessonClass = [&](int32_t lesson) {
        int32_t classId = 0;
        if (rs.TryGetLessonClass(lesson, classId) && rs.IsRunClass(classId))
            AddClass(out, classId);
    };
    for (int32_t lesson : lessons)
        ForEachLessonRelatedTo(rs, lesson, addLessonClass);
    return out;
}

// Around every lesson of the classes.
std::vector<int32_t> Widen(const TClassManager &rs, const std::vector<int32_t> &classes)
{
    std::vector<int32_t> lessons;
    for (int32_t classId : classes) {
        TClassInfo *info = nullptr;
        if (rs.TryGetClassInfo(classId, info))
            lessons.insert(lessons.end(), info->LessonOrder.begin(), info->LessonOrder.end());
    }
    return WidenAround(rs, classes, lessons);
}

// The class, the classes of the merged groups of its `short` lessons (a
// group's period is placed with all its members or not at all), and the
// classes that share most teachers with it (merged groups count as shared
// lessons), up to `most` beyond the groups' in all, in a fixed order.
std::vector<int32_t> Around(const TClassManager &rs, int32_t classId, size_t most,
                            const std::vector<int32_t> &shortLessons)
{
    std::map<int32_t, int32_t> shared;
    TClassInfo *info = nullptr;
    if (!rs.TryGetClassInfo(classId, info))
        return {classId};
    auto note = [&](int32_t lesson) {
        int32_t other = 0;
        if (rs.TryGetLessonClass(lesson, other) && other != classId && rs.IsRunClass(other))
            ++shared[other];
    };
    ForEachRelatedLesson(rs, *info, note);
    std::vector<std::pair<int32_t, int32_t>> order(shared.begin(), shared.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    std::vector<int32_t> out{classId};
    for (int32_t lesson : shortLessons) {
        int32_t group = 0, other = 0;
        if (const TMergedGroup *g =
                rs.TryGetLessonMergedGroup(lesson, group) ? rs.FindMergedGroup(group) : nullptr)
            for (int32_t m : g->Members)
                if (rs.TryGetLessonClass(m, other) && rs.IsRunClass(other))
                    AddClass(out, other);
    }
    most += out.size() - 1;
    for (const auto &[other, n] : order)
        if (out.size() < most)
            AddClass(out, other);
    return out;
}

// Penalty terms a kept answer may not make worse.
struct TBreaks {
    std::array<int32_t, 6> Terms;
    explicit TBreaks(const TIndividual &ind) : Terms(RuleBreakTerms(ind)) {}
    bool NoWorseThan(const TBreaks &o) const
    {
        for (size_t i = 0; i < Terms.size(); ++i)
            if (Terms[i] > o.Terms[i])
                return false;
        return true;
    }
};

} // namespace

int32_t CountMissingPeriods(const TIndividual &ind, std::span<const TPeriodType> types)
{
    const TClassManager &rs = *ind.RuleStore;
    int32_t missing = 0;
    for (int32_t lesson : rs.RunLessonsInRegistryOrder())
        for (TPeriodType t : types)
            missing += std::max(0, ind.GetUnplacedCount(lesson, t));
    return missing + CountBrokenBlockPeriods(FindBrokenBlocks(ind));
}

int32_t RunExactStage(TIndividual &best, std::span<const TPeriodType> types,
                      const TExactStageOptions &options)
{
    if (!best.RuleStore || options.Conflicts <= 0)
        return 0;
    const TClassManager &rs = *best.RuleStore;
    auto log = [&](const std::string &text) {
        if (options.Log)
            options.Log(text);
    };
    // A lesson the pre-run check finds short goes in like any other, up to
    // the periods the check leaves room for.
    TPeriodTypeSet typeSet;
    for (TPeriodType t : types)
        typeSet.Include(t);
    const std::vector<TPlanShortfall> shortfalls = FindPlanShortfalls(rs, typeSet);
    auto reachable = [&](int32_t lesson, TPeriodType t) {
        TCourseEntry entry;
        int32_t n = rs.TryGetCourseEntry(lesson, entry) ? GetEntryHours(t, entry) : 0;
        for (const TPlanShortfall &s : shortfalls)
            if (s.LessonId == lesson && s.Type == t)
                n -= s.Missing();
        return n;
    };
    // lessons below what they can reach or with a block not whole
    auto findShortLessons = [&](const TIndividual &week) {
        std::vector<int32_t> found;
        for (int32_t lesson : rs.RunLessonsInRegistryOrder())
            for (TPeriodType t : types)
                if (week.CountLessonTypeSlots(lesson, t) < reachable(lesson, t))
                    AddClass(found, lesson);
        for (const TBrokenBlock &b : FindBrokenBlocks(week))
            AddClass(found, b.LessonId);
        return found;
    };
    auto classesOf = [&](const std::vector<int32_t> &lessons) {
        std::vector<int32_t> found;
        for (int32_t lesson : lessons)
            if (int32_t classId = 0; rs.TryGetLessonClass(lesson, classId) && rs.IsRunClass(classId))
                AddClass(found, classId);
        return found;
    };
    const std::vector<int32_t> shortClasses = classesOf(findShortLessons(best));
    if (shortClasses.empty())
        return 0;
    // Leaving out only what the pre-run check proves no week places, the
    // week places all any week can: nothing to solve.
    if (LeavesOutOnlyLeast(best, types, options.LeastMissing)) {
        log("精确排课: 未排的节次均为排课前检查所列，无须求解");
        if (options.Optimal)
            *options.Optimal = true;
        return 0;
    }

    const TClock::time_point started = TClock::now();
    const TClock::time_point deadline = started + options.TimeLimit;
    const std::function<bool()> stop = [&rs]() { return rs.IsCancelled(); };
    auto elapsed = [&]() {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - started).count());
    };
    int64_t spent = 0;                // conflicts of all steps so far
    int64_t work = options.Conflicts; // what all steps may take
    struct TAddWork {
        int64_t &Spent;
        int64_t *Work;
        ~TAddWork()
        {
            if (Work)
                *Work += Spent;
        }
    } addWork{spent, options.Work};
    auto solve = [&](TExactClauses &clauses, const std::vector<int32_t> &goals,
                     int64_t most = std::numeric_limits<int64_t>::max()) {
        const int64_t before = clauses.Conflicts();
        const TExactClauses::TAnswer answer =
            clauses.Solve(goals, std::min(most, work - spent), deadline, stop);
        spent += clauses.Conflicts() - before;
        return answer;
    };
    auto stopped = [&]() {
        log(rs.IsCancelled()            ? "精确排课已取消"
            : TClock::now() >= deadline ? "精确排课在时限内未找到解"
                                        : "精确排课在求解量上限内未找到解");
        return 0;
    };
    std::vector<int32_t> all;
    for (int32_t ci = 0; ci < rs.GetClassCount(); ++ci)
        if (int32_t classId = 0; rs.GetClassIdByIndex(ci, classId) && rs.IsRunClass(classId))
            all.push_back(classId);
    int32_t missingBefore = CountMissingPeriods(best, types);
    TBreaks breaksBefore(best);
    // The last step opens the cells the classes gave up (see SurplusCells.h);
    // they close again unless the answer is kept.
    TClassManager &store = *best.RuleStore;
    std::vector<std::pair<int32_t, std::vector<TByteArray>>> reopened;
    std::unique_ptr<TIndividual> open;
    struct TCloseAgain {
        TClassManager &Store;
        std::vector<std::pair<int32_t, std::vector<TByteArray>>> &Cells;
        std::vector<std::pair<int32_t, std::vector<TByteArray>>> *Kept;
        bool Keep = false;
        ~TCloseAgain()
        {
            if (!Keep)
                for (const auto &[classId, cells] : Cells)
                    Store.AddSpareCells(classId, cells);
            else if (Kept)
                Kept->insert(Kept->end(), Cells.begin(), Cells.end());
        }
    } closeAgain{store, reopened, options.Reopened};
    // The answer is kept only when it places more and breaks nothing.
    auto keepSolved = [&](std::unique_ptr<TIndividual> solved) {
        solved->Fitness = CalcFitness(*solved);
        const int32_t missingAfter = CountMissingPeriods(*solved, types);
        if (missingAfter >= missingBefore || solved->Fitness >= best.Fitness ||
            !TBreaks(*solved).NoWorseThan(breaksBefore)) {
            log("精确排课的解未通过检查，保留原课表");
            return 0;
        }
        closeAgain.Keep = true;
        best.CopyFrom(*solved);
        log(StrFormat("精确排课多排入%d节", int(missingBefore - missingAfter)));
        return missingBefore - missingAfter;
    };
    auto keep = [&](const TExactEncoding &encoding, TExactClauses &clauses) {
        return keepSolved(encoding.Decode(clauses));
    };
    const TIndividual *from = &best;
    const std::function<bool()> late = [&]() { return stop() || TClock::now() >= deadline; };
    // Writes the part's clauses while they stay within the memory bound;
    // `tooLarge` says when the bound, not the run's end, stopped them.
    bool tooLarge = false;
    auto write = [&](TExactEncoding &encoding, TExactClauses &clauses) {
        encoding.MakeCells(clauses, kMostCells);
        // the cells tell before a clause is written
        tooLarge = encoding.CellCount() > kMostCells;
        if (tooLarge)
            return false;
        const std::function<bool()> full = [&]() {
            tooLarge = encoding.CellCount() > kMostCells || clauses.VarCount() > kMostVariables ||
                       clauses.ClauseCount() > kMostClauses;
            return tooLarge || late();
        };
        return encoding.Write(clauses, full) && !full();
    };
    auto sayTooLarge = [&](size_t classes, const TExactEncoding &encoding, const TExactClauses &clauses) {
        log(StrFormat(
            "精确排课: %d个班级的规模超出内存上限(已有%d个课位, %d个变量, %lld个子句), 改为分块求解",
            int(classes), int(encoding.CellCount()), int(clauses.VarCount()),
            (long long)clauses.ClauseCount()));
    };
    // Where the week has no complete answer the goals are asked instead of
    // written, and those the solver names are lowered a period at a time
    // until the rest has one.
    auto placeWhatFits = [&](const std::vector<int32_t> &classes) {
        TExactClauses clauses;
        TExactEncoding encoding(*from, classes, types, shortfalls);
        if (!write(encoding, clauses)) {
            if (!tooLarge)
                return stopped();
            sayTooLarge(classes.size(), encoding, clauses);
            return 0;
        }
        TExactClauses::TAnswer answer = solve(clauses, encoding.Assumptions());
        while (answer == TExactClauses::TAnswer::NoAnswer && encoding.LowerFailedGoal(clauses))
            answer = solve(clauses, encoding.Assumptions());
        if (answer == TExactClauses::TAnswer::Stopped)
            return stopped();
        // settled: a later try would find no more
        if (options.Impossible)
            *options.Impossible = true;
        if (answer == TExactClauses::TAnswer::NoAnswer)
            return 0;
        // The goals lowered one by one may give up more than needed: what
        // the answer gives up in all is bounded one lower at a time, every
        // goal free, until no answer is left.
        const std::vector<int32_t> shortLits = encoding.ShortfallLiterals();
        auto givenUp = [&]() {
            return int32_t(std::count_if(shortLits.begin(), shortLits.end(),
                                         [&](int32_t lit) { return clauses.IsTrue(lit); }));
        };
        // An answer that leaves out only what the pre-run check proves no
        // week places needs no bound below it: none has an answer.
        std::unique_ptr<TIndividual> solved = encoding.Decode(clauses);
        int32_t cost = givenUp(), givenUpPeriods = encoding.GivenUp(clauses);
        bool proven = LeavesOutOnlyLeast(*solved, types, options.LeastMissing);
        const std::vector<int32_t> atLeast = proven ? std::vector<int32_t>() : clauses.Count(shortLits, cost);
        while (cost > 0 && !proven) {
            answer = solve(clauses, {-atLeast[size_t(cost - 1)]});
            if (answer == TExactClauses::TAnswer::Solved) {
                solved = encoding.Decode(clauses);
                cost = givenUp();
                givenUpPeriods = encoding.GivenUp(clauses);
                proven = LeavesOutOnlyLeast(*solved, types, options.LeastMissing);
            } else {
                proven = answer == TExactClauses::TAnswer::NoAnswer;
                if (!proven)
                    break;
            }
        }
        proven = proven || cost == 0;
        log(StrFormat("精确排课: 少排%d节后有解, 冲突%lld次, 用时%dms", int(givenUpPeriods),
                      (long long)clauses.Conflicts(), elapsed()));
        const int32_t solvedFitness = CalcFitness(*solved);
        const int32_t gained = keepSolved(std::move(solved));
        // no week gives up less: the best, kept or the search's own, is the result
        if (proven && options.Optimal && best.Fitness <= solvedFitness)
            *options.Optimal = true;
        return gained;
    };
    // capped: the last step ran out of `most`, not of the stage's work
    bool capped = false;
    TExactClauses::TLength length = TExactClauses::TLength::Short;
    // One step on the classes, its goals at their targets as rules: the
    // stage's answer, or none when the part has no answer. Its clauses are
    // gone before a wider step, or the search for what fits, writes its own.
    auto solveStep = [&](int step, const std::vector<int32_t> &classes,
                         int64_t most) -> std::optional<int32_t> {
        TExactClauses clauses(length);
        TExactEncoding encoding(*from, classes, types, shortfalls);
        if (!write(encoding, clauses)) {
            if (!tooLarge)
                return stopped();
            // mended a few classes at a time instead
            sayTooLarge(classes.size(), encoding, clauses);
            capped = true;
            return 0;
        }
        // Every goal at its target is a rule here: a week without slack is
        // then settled by propagation alone.
        for (int32_t goal : encoding.Assumptions())
            clauses.Add({goal});
        const int64_t spentBefore = spent;
        const TExactClauses::TAnswer answer = solve(clauses, {}, most);
        capped = answer == TExactClauses::TAnswer::Stopped && most < work - spentBefore && !late();
        log(StrFormat(
            "精确排课第%d步: %d个班级, %d门课程, %d个课位, %d个变量, %lld个子句, 冲突%lld次, 用时%dms", step,
            int(classes.size()), int(encoding.FreedLessonCount()), int(encoding.CellCount()),
            int(clauses.VarCount()), (long long)clauses.ClauseCount(), (long long)clauses.Conflicts(),
            elapsed()));
        if (answer == TExactClauses::TAnswer::Stopped)
            return capped ? 0 : stopped();
        if (answer == TExactClauses::TAnswer::Solved)
            return keep(encoding, clauses);
        return std::nullopt;
    };
    // The pre-run check proves that every week leaves out more than the
    // plan shortfalls the targets allow for (blocks the fixed periods leave
    // no free half-day for): the whole week at its targets has no answer,
    // and is not written only to find that out.
    const bool knownLoss = LeastBeyondShortfalls(types, options.LeastMissing, shortfalls);
    // Solves the classes, wider step by step while that has no answer.
    auto solveWider = [&](std::vector<int32_t> classes, int64_t most) -> int32_t {
        for (int step = 1;; ++step) {
            if (!knownLoss || classes.size() < all.size())
                if (const std::optional<int32_t> done = solveStep(step, classes, most))
                    return *done;
            // no answer in this part of the week: free more of it
            std::vector<int32_t> wider = Widen(rs, classes);
            if (wider.size() == classes.size())
                wider = all;
            if (wider.size() == classes.size()) {
                if (!open)
                    for (int32_t classId : all)
                        if (std::vector<TByteArray> cells = store.ReopenClassCells(classId); !cells.empty())
                            reopened.emplace_back(classId, std::move(cells));
                if (open || reopened.empty()) {
                    log("精确排课: 全部班级无解");
                    const int32_t placed = placeWhatFits(classes);
                    capped = tooLarge;
                    return placed;
                }
                open = best.Clone();
                for (const auto &[classId, cells] : reopened)
                    for (const TByteArray &c : cells)
                        if (open->GetGene(classId, c[0], c[1]) == -2)
                            open->SetGeneAt(classId, c[0], c[1], 0, false);
                from = open.get();
                log(StrFormat("精确排课: %d个班级收回让出的空余课时", int(reopened.size())));
            }
            classes = std::move(wider);
        }
    };
    const std::vector<int32_t> classes = options.WholeWeek ? all : Widen(rs, shortClasses);
    // A week near complete is settled whole at once; a large one the solver
    // cannot settle on a tenth of the work, or any part too large for the
    // memory bound, is mended a few classes at a time: each short class
    // with the classes it shares most teachers with, the rest of the week
    // held, an answer kept when it places more there.
    const bool large = classes.size() > kNeighbourhoodFrom;
    const int32_t gained =
        options.PartsOnly
            ? 0
            : solveWider(classes, large
                                      ? options.Conflicts / (options.WholeWeek ? kWholeWeekShare : kPartShare)
                                      : std::numeric_limits<int64_t>::max());
    if (!capped && !options.PartsOnly)
        return gained;
    const bool wholeTooLarge = tooLarge || options.PartsOnly;
    int32_t mended = gained;
    int32_t missingNow = CountMissingPeriods(best, types);
    TBreaks breaksNow(best);
    // The part's answer from `week`, when it places more and breaks nothing.
    auto mendPart = [&](const std::vector<int32_t> &part,
                        const TIndividual &week) -> std::unique_ptr<TIndividual> {
        TExactClauses clauses;
        TExactEncoding encoding(week, part, types, shortfalls);
        if (!write(encoding, clauses))
            return nullptr;
        // a literal per period given up, unweighted: the count stays small
        std::vector<int32_t> shortLits = encoding.ShortfallLiterals();
        std::sort(shortLits.begin(), shortLits.end());
        shortLits.erase(std::unique(shortLits.begin(), shortLits.end()), shortLits.end());
        if (solve(clauses, encoding.FromWeek(), kNeighbourhoodConflicts) != TExactClauses::TAnswer::Solved)
            return nullptr;
        const int32_t now = int32_t(std::count_if(shortLits.begin(), shortLits.end(),
                                                  [&](int32_t lit) { return clauses.IsTrue(lit); }));
        if (now == 0)
            return nullptr;
        const std::vector<int32_t> atLeast = clauses.Count(shortLits, now);
        if (solve(clauses, {-atLeast[size_t(now - 1)]}, kNeighbourhoodConflicts) !=
            TExactClauses::TAnswer::Solved)
            return nullptr;
        std::unique_ptr<TIndividual> solved = encoding.Decode(clauses);
        solved->Fitness = CalcFitness(*solved);
        if (CountMissingPeriods(*solved, types) >= missingNow || solved->Fitness >= best.Fitness ||
            !TBreaks(*solved).NoWorseThan(breaksNow))
            return nullptr;
        return solved;
    };
    // The same with the cells the part's classes gave up open: a lesson a
    // fixed period's teacher crowds out may need them. They stay open only
    // when the answer is kept.
    auto mendPartOpen = [&](const std::vector<int32_t> &part,
                            bool &openedAny) -> std::unique_ptr<TIndividual> {
        std::vector<std::pair<int32_t, std::vector<TByteArray>>> opened;
        for (int32_t classId : part)
            if (std::vector<TByteArray> cells = store.ReopenClassCells(classId); !cells.empty())
                opened.emplace_back(classId, std::move(cells));
        openedAny = !opened.empty();
        if (opened.empty())
            return nullptr;
        std::unique_ptr<TIndividual> week = best.Clone();
        for (const auto &[classId, cells] : opened)
            for (const TByteArray &c : cells)
                if (week->GetGene(classId, c[0], c[1]) == -2)
                    week->SetGeneAt(classId, c[0], c[1], 0, false);
        std::unique_ptr<TIndividual> solved = mendPart(part, *week);
        if (!solved)
            for (const auto &[classId, cells] : opened)
                store.AddSpareCells(classId, cells);
        else if (options.Reopened)
            options.Reopened->insert(options.Reopened->end(), opened.begin(), opened.end());
        return solved;
    };
    for (bool better = true; better && !late() && spent < work;) {
        better = false;
        std::vector<int32_t> shortLessons = findShortLessons(best);
        bool stale = false;
        for (int32_t classId : classesOf(shortLessons)) {
            if (late() || spent >= work)
                break;
            // a part mended before may have placed this class's lessons too
            // (a merged group's members are short together)
            if (stale)
                shortLessons = findShortLessons(best);
            stale = false;
            std::vector<int32_t> own;
            for (int32_t lesson : shortLessons)
                if (int32_t c = 0; rs.TryGetLessonClass(lesson, c) && c == classId)
                    own.push_back(lesson);
            if (own.empty())
                continue;
            // A trial's copy a few merged periods short is mended on the
            // groups' classes alone; one whose class is short of its own
            // lessons (a block its free runs no longer hold) needs the
            // classes its teachers teach too.
            const bool quick = options.PartsOnly && std::any_of(own.begin(), own.end(), [&](int32_t lesson) {
                                   int32_t group = 0;
                                   return rs.TryGetLessonMergedGroup(lesson, group);
                               });
            const std::vector<int32_t> part =
                Around(rs, classId, quick ? kQuickPartClasses : kNeighbourhoodClasses, own);
            // A trial's copy opens the part's given-up cells at once: the
            // merged runs it leaves short need them, and the part held to
            // its cells first only doubles the work.
            bool openedAny = false;
            std::unique_ptr<TIndividual> solved;
            if (options.PartsOnly)
                solved = mendPartOpen(part, openedAny);
            if (!solved && !openedAny && !late() && spent < work)
                solved = mendPart(part, best);
            // a part whose given-up cells the whole week reopened keeps them closed here
            if (!solved && !options.PartsOnly && !late() && spent < work && reopened.empty())
                solved = mendPartOpen(part, openedAny);
            if (late())
                return mended + stopped();
            if (!solved)
                continue;
            const int32_t missingAfter = CountMissingPeriods(*solved, types);
            best.CopyFrom(*solved);
            mended += missingNow - missingAfter;
            missingNow = missingAfter;
            breaksNow = TBreaks(best);
            better = stale = true;
        }
    }
    log(StrFormat("精确排课分块: 多排入%d节, 冲突%lld次, 用时%dms", int(mended - gained), (long long)spent,
                  elapsed()));
    // What is left is solved whole on the rest of the work and the long
    // solve's, measured against the mended week: filling the last periods
    // of a week without slack takes moves across more classes than a part
    // holds. A week too large to write whole is not tried again.
    work += std::max<int64_t>(0, options.LongSolveConflicts);
    if (wholeTooLarge || findShortLessons(best).empty() || late() || spent >= work)
        return mended;
    missingBefore = missingNow;
    breaksBefore = breaksNow;
    length = TExactClauses::TLength::Long;
    return mended + solveWider(classes, std::numeric_limits<int64_t>::max());
}

int32_t SpreadByExactStage(TIndividual &best, std::span<const TPeriodType> types,
                           const TExactStageOptions &options)
{
    if (!best.RuleStore || options.Conflicts <= 0 || best.RuleStore->DailyDuplicateCourse)
        return 0;
    const TClassManager &rs = *best.RuleStore;
    std::vector<int32_t> classes = ClassesWithClumps(best, types);
    if (classes.empty())
        return 0;
    TPeriodTypeSet typeSet;
    for (TPeriodType t : types)
        typeSet.Include(t);
    // found once a part gets as far as its clauses: a week too large to
    // spread (egs) stops before, and the search costs it 2 M instructions
    std::optional<std::vector<TPlanShortfall>> shortfalls;
    const TClock::time_point deadline = TClock::now() + options.TimeLimit;
    const std::function<bool()> late = [&]() { return rs.IsCancelled() || TClock::now() >= deadline; };
    const int32_t before = CountClumps(best, types);
    std::unique_ptr<TIndividual> kept;
    int32_t keptClumps = before;
    int64_t left = options.Conflicts;
    // Spreading has a small share of work: a problem of more freed cells
    // than kSpreadCellsPerConflict for each conflict of it does not settle
    // in that share, and writing its clauses out would cost more than the run.
    const int64_t cellCap = options.Conflicts * kSpreadCellsPerConflict;
    enum class TTried { Solved, NoAnswer, Stuck, Useless, TooLarge, Stopped };
    // Lessons a part leaves clumped for want of days (the last part tried).
    std::vector<int32_t> stuck;
    // `whole`: the part is tried only when it may take every clump apart.
    // The cells a class alone freed (its part tried before): a wider part
    // whose classes took more than it may is not made, and one that takes
    // more with the cells its other classes find is not made whole.
    std::map<int32_t, int64_t> classCells;
    auto trySpread = [&](const std::vector<int32_t> &classes, bool whole, int64_t most,
                         const std::map<int32_t, int64_t> *least = nullptr) {
        TExactClauses clauses(TExactClauses::TLength::Near);
        TExactEncoding encoding(best, classes, types, {});
        encoding.SpreadLessons();
        encoding.MakeCells(clauses, most, least);
        if (classes.size() == 1)
            classCells[classes.front()] = encoding.CellCount();
        if (late())
            return TTried::Stopped;
        if (encoding.CellCount() > most)
            return TTried::TooLarge;
        // what the part cannot take apart is known before its clauses are written
        TExactEncoding::TSpreadReach reach = encoding.SpreadReach();
        stuck = std::move(reach.Stuck);
        if (reach.Clumps == 0)
            return TTried::Useless;
        if (whole && !stuck.empty())
            return TTried::Stuck;
        if (!shortfalls)
            shortfalls = FindPlanShortfalls(rs, typeSet);
        encoding.SetShortfalls(*shortfalls);
        if (!encoding.Write(clauses, late))
            return TTried::Stopped;
        // Begun at the week as it stands, the solver takes its clumps apart
        // near it; held there all the way it keeps returning to them. On 40
        // runs of a 16-class school half the work held left 57 clumps, none
        // of it 278, all of it 178.
        clauses.Prefer(encoding.FromWeek(), left / 2);
        const TExactClauses::TAnswer answer =
            clauses.Solve({}, left, deadline, [&rs]() { return rs.IsCancelled(); });
        left -= clauses.Conflicts();
        if (options.Work)
            *options.Work += clauses.Conflicts();
        if (answer == TExactClauses::TAnswer::Stopped)
            return TTried::Stopped;
        if (answer != TExactClauses::TAnswer::Solved)
            return TTried::NoAnswer;
        std::unique_ptr<TIndividual> solved = encoding.Decode(clauses);
        solved->Fitness = CalcFitness(*solved);
        const int32_t after = CountClumps(*solved, types);
        if (after < keptClumps && solved->Fitness <= best.Fitness &&
            CountMissingPeriods(*solved, types) <= CountMissingPeriods(best, types) &&
            TBreaks(*solved).NoWorseThan(TBreaks(best))) {
            kept = std::move(solved);
            keptClumps = after;
        }
        return TTried::Solved;
    };
    // The classes holding clumps, tried first where they may take every
    // clump apart. Where they have no answer alone, or the teachers'
    // lessons in other classes leave a lesson too few days to spread over,
    // once more with the classes their teachers teach: first those of the
    // lessons left clumped, then those of every lesson. A part that cannot
    // take every clump apart is tried last, when no wider one helped.
    const TTried first = trySpread(classes, true, cellCap);
    auto keepPart = [&]() {
        if (kept) {
            best.CopyFrom(*kept);
            kept.reset();
        }
    };
    // What is still clumped at the end: each class with the class sharing
    // most teachers with it, the rest of the week held. A unit goes to a
    // day of its own there where a teacher's lesson in the other class makes
    // way, which one class's row cannot ask of it (a lesson of one double
    // and two singles would otherwise keep its singles side by side).
    // (no more than the parts' work settles either)
    const int64_t partCells =
        std::min(kSpreadPartCells, options.Conflicts * kSpreadPartsWork * kSpreadCellsPerConflict);
    auto spreadAround = [&]() {
        left += options.Conflicts * kSpreadPartsWork;
        for (int32_t classId : ClassesWithClumps(best, types)) {
            if (keptClumps == 0 || left <= 0)
                break;
            const std::vector<int32_t> part = Around(rs, classId, kSpreadPartClasses, {});
            int64_t known = 0;
            for (int32_t c : part)
                if (const auto it = classCells.find(c); it != classCells.end())
                    known += it->second;
            if (known > partCells)
                continue;
            if (trySpread(part, false, partCells, &classCells) == TTried::Stopped)
                break;
            keepPart();
        }
        if (keptClumps > kSpreadFewClumps)
            return before - keptClumps;
        left = std::max<int64_t>(left, 0) + options.Conflicts;
        const int64_t lessonCells = std::min(kSpreadLessonCells, cellCap);
        for (int32_t classId : ClassesWithClumps(best, types)) {
            TClassInfo *info = nullptr;
            if (!rs.TryGetClassInfo(classId, info))
                continue;
            for (int32_t lesson : info->LessonOrder) {
                if (keptClumps == 0 || left <= 0)
                    return before - keptClumps;
                if (std::none_of(types.begin(), types.end(),
                                 [&](TPeriodType t) { return CountLessonClumps(best, lesson, t) > 0; }))
                    continue;
                const std::vector<int32_t> wide = WidenAround(rs, {classId}, {lesson});
                TTried tried = wide.size() <= kSpreadLessonClasses ? trySpread(wide, false, lessonCells)
                                                                   : TTried::TooLarge;
                if (tried == TTried::TooLarge)
                    if (const std::vector<int32_t> narrow = Around(rs, classId, kSpreadPartClasses, {lesson});
                        narrow != wide)
                        tried = trySpread(narrow, false, lessonCells);
                if (tried == TTried::Stopped)
                    return before - keptClumps;
                keepPart();
            }
        }
        return before - keptClumps;
    };
    // Too many cells to write at once (a larger school): each class alone,
    // the rest of the week held, takes apart what its own row can, while
    // the work lasts.
    if (first == TTried::TooLarge) {
        for (int32_t classId : classes) {
            if (keptClumps == 0 || left <= 0 || trySpread({classId}, false, cellCap) == TTried::Stopped)
                break;
            keepPart();
        }
        return spreadAround();
    }
    const bool deferred = first == TTried::Stuck;
    std::vector<std::vector<int32_t>> wider;
    if (first == TTried::Stuck || first == TTried::Useless)
        wider.push_back(WidenAround(rs, classes, stuck));
    if (first != TTried::Stopped)
        wider.push_back(Widen(rs, classes));
    std::vector<int32_t> last = classes;
    for (const std::vector<int32_t> &part : wider) {
        if (keptClumps == 0 || left <= 0 || part.size() == last.size())
            continue;
        last = part;
        if (const TTried tried = trySpread(part, false, cellCap);
            tried == TTried::Stopped || tried == TTried::TooLarge)
            break;
    }
    if (deferred && !kept && left > 0)
        trySpread(classes, false, cellCap);
    keepPart();
    return spreadAround();
}

} // namespace engine

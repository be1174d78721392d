#pragma once
// The school implementation of the search's problem interface: it builds the
// initial timetables greedily, pass by pass, and scores them with the penalty
// calculation. Crossover and mutation make new timetables out of built ones
// and repair them, so the search can improve on the greedy builds.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/rules/PlanShortfall.h"
#include "engine/rules/TimeModel.h"
#include "engine/search/ExactStage.h"
#include "engine/search/GeneWorker.h"
#include "engine/search/TightTeachers.h"

namespace engine
{

class TEjectionCache;

class TScheduleWorker : public TGeneWorker
{
public:
    static constexpr int kSampleCount = 50;
    // The first samples are also tried repaired: when one reaches the
    // driver's end (often on a school the build nearly fits) the run ends
    // there. A trial takes up to kFinishPasses repairs and goes on after the
    // first only when that brought the penalty under 1/kCloseShare of the
    // build's.
    // A copy left within kFinishNear of no penalty (about four periods) with
    // only its own lessons short is then stirred up to kFinishStirs times.
    // A copy a few merged periods short (within kFinishNearMerged), or
    // further than kFinishNear with no more than kFewShortLessons lessons
    // short (blocks, mostly, that a few fixed periods leave no whole
    // half-day for: the repair's moves rarely free one), is mended exactly
    // instead (see MendNearest) and kept when that falls short: when no
    // trial reaches the end, the nearest kept one is stirred up to
    // kNearestStirs times before the other samples are built (a few lessons
    // fixed by hand can leave every trial a merged period short, and the
    // generations after take ten times as long).
    static constexpr int kFinishTrials = 8;
    static constexpr int kFinishPasses = 4;
    static constexpr int32_t kCloseShare = 20;
    static constexpr int32_t kFinishNear = 210;
    static constexpr int kFinishStirs = 12;
    static constexpr int32_t kFinishNearMerged = 1000;
    static constexpr int32_t kFewShortLessons = 3;
    static constexpr int kNearestStirs = 96;
    // The mending of such a copy takes this share of the stage's work.
    static constexpr int64_t kTrialMendShare = 10;
    // Only a week of at most kWholeWeekCells cells its lessons may take is
    // tried exactly at once (see WholeWeekAfterSamples): the clauses grow
    // with them.
    static constexpr int64_t kWholeWeekCells = 40000;
    // A week larger than that is mended a few classes at a time, cheaply
    // while it leaves out no more than this many periods: the stage is then
    // tried at the end of the first generation that gets there.
    static constexpr int32_t kFewToMend = 8;
    // The long solve of such a week may take this many times the stage's
    // work (72-class weeks without slack settled in 1.6-2.3 times).
    static constexpr int64_t kLongSolveWork = 3;

    // Receives the run's log lines (the auto-schedule window's memo); may be empty.
    std::function<void(const std::string &)> LogTarget;
    // Receives the exact stage's solver figures (its steps, variables,
    // clauses, conflicts and times); empty: they are not shown.
    std::function<void(const std::string &)> SolverLogTarget;
    // Threads that build the samples: 0 = one per core, 1 = one after another.
    // From one seed the result is the same either way.
    int BuildThreads = 0;
    // The search runs on one thread until it has run this long: most schools
    // are done sooner, and for them the other threads' start, their own notes
    // of the rules and the samples they build past the first one at the end
    // cost more than they give.
    std::chrono::milliseconds SerialStart{150};
    // When the first samples, this many, tried repaired, all stay short,
    // the exact stage is tried on the whole week at once (on half its work,
    // and a long solve of a large week: see kLongSolveWork) before the rest
    // are built: a week that tight takes the search many generations, where
    // the solver settles it in one go. 0: never.
    int WholeWeekAfterSamples = 3;
    // The solver's work the exact last stage may take, in conflicts (see
    // ExactStage.h); 0 leaves it out. Its try during the search takes a
    // fourth of it.
    int64_t ExactStageConflicts = TExactStageOptions{}.Conflicts;
    // A far limit in time on each try, against a machine far slower than
    // the work allows for.
    std::chrono::milliseconds ExactStageTimeLimit = TExactStageOptions{}.TimeLimit;
    // The least periods per type no week places, as the pre-run check
    // proves them (see LeastMissingPeriods in BlockRoom.h; empty: not
    // known). A timetable that leaves out no more and breaks no rule is at
    // the run's end whatever its penalty (a block's periods standing apart
    // cost more than leaving them out, yet are written).
    std::vector<int32_t> LeastMissing;
    // The time the exact stage took in this run, tries included, and the
    // conflicts it went through.
    std::chrono::milliseconds ExactStageTime{0};
    int64_t ExactStageWork = 0;

    // Output and saving are the base worker's.
    int32_t Fitness(TIndividual &individual) override;
    void InitPopulation(TPopulationList &population) override;
    // The child takes each class's week from one parent or the other; what
    // then clashes is left out and placed again by the repair.
    void Crossover(TIndividual &parent1, TIndividual &parent2, TIndividual &child) override;
    // A few lessons of one class leave their cells and are placed again.
    void Mutate(TIndividual &child) override;
    // The same for the given class.
    void MutateClass(TIndividual &child, int32_t classId) const;
    // One until the run is SerialStart old, then UsableThreads.
    int ChildThreads() const override;
    // A lesson the search left out takes back the cells its class gave up
    // (see SurplusCells.h) and the repair tries it there; then the classes
    // of the lessons still short are laid out again whole (see
    // ClassRowsResolve.h), and last the exact stage solves the part of the
    // week that holds them. Each is kept when the timetable gains.
    void FinishBest(TIndividual &best) override;
    bool FinishEarly(TIndividual &best) override;
    // A lesson standing twice on a day while it has a day of its own left
    // is spread there: by moves inside its class's row (see LessonSpread.h),
    // then by the exact stage on the classes still holding one, on a
    // kSpreadWorkShare-th of its work.
    void SpreadBest(TIndividual &best) override;
    static constexpr int64_t kSpreadWorkShare = 500;
    // At once when a lesson left out is a teacher's without a cell to spare,
    // or a week too large to solve whole leaves out at most kFewToMend periods.
    bool WantsEarlyFinish(const TIndividual &best) override;
    // Whether the run's lessons may take more than kWholeWeekCells cells of
    // an empty week, all lessons together (counted no further than that).
    // Counted again only after the rule store opened or closed a cell.
    bool WeekTooLargeToSolveWhole();
    // Places missing lesson-periods by chains of moves inside their class's
    // row, then by the ejection search across classes; each move through the
    // builder's checks. Answers the periods placed. `finishing`: a trial
    // that may end the run, whose merged groups' broken runs get every
    // group, a deeper search and days of their own (see kFinishGroupRuns).
    int32_t Repair(TIndividual &ind, bool finishing = false) const;

    void Log(const std::string &text) const;

    // One timetable built from empty, every pass in order.
    void BuildIndividual(TIndividual &ind) const;

    // ---- given cells ---------------------------------------------------
    void MarkForbiddenCells(TIndividual &ind) const;
    void PlaceKeptLessons(TIndividual &ind) const;
    void PlaceFixedLessons(TIndividual &ind) const;
    void DuplicateMorningReading(TIndividual &ind, TPeriodType type) const;

    // ---- groups and blocks ---------------------------------------------
    void PlaceMergedGroups(TIndividual &ind, TPeriodType type) const;
    void PlaceCrossClassChains(TIndividual &ind, TPeriodType type) const;
    void PlaceConsecutiveBlocks(TIndividual &ind, TPeriodType type) const;
    // The listed lessons' blocks of three periods or more, the lesson with
    // the fewest places to spare first; what stays missing is left in the list.
    void PlaceLongBlocksFirst(TIndividual &ind, TPeriodType type, std::vector<TConsecutiveStat> &list) const;

    // ---- single periods ------------------------------------------------
    void SpreadMorningReading(TIndividual &ind) const;
    void PlaceBlockLessonSingles(TIndividual &ind, TPeriodType type) const;
    void PlaceByPriority(TIndividual &ind, TPeriodType type, bool restrictedOnly) const;
    void RotateTeachers(TIndividual &ind, TPeriodType type) const;

    // ---- fill what is left ----------------------------------------------
    void PlaceSorted(TIndividual &ind, TPeriodType type) const;
    void FinalSweep(TIndividual &ind, TPeriodType type) const;

    // ---- statistics of the single-period passes ---------------------------
    std::vector<TSingleStat> GetOpenLessonStats(const TIndividual &ind, TPeriodType type) const;
    std::vector<TSingleStat> GetRestrictedLessonStats(const TIndividual &ind, TPeriodType type,
                                                      int32_t quarter, int32_t third) const;
    std::vector<TSingleStat> GetBlockLessonStats(const TIndividual &ind, TPeriodType type) const;

    // One period of the lesson on the day; counter grows by one when placed.
    bool PlaceSinglePeriod(TIndividual &ind, int32_t lessonId, int32_t day, TPeriodType type,
                           int32_t &counter) const;

private:
    // Made for the run's rules when the samples are built; the repairs of
    // all generations share it.
    std::shared_ptr<TEjectionCache> ejectionCache_;
    // Per period type, merged group -> the classes it silences (see
    // SilencedClasses.h), noted when the samples are built; most groups
    // have none and are not listed.
    std::array<std::unordered_map<int32_t, std::vector<int32_t>>, kPeriodTypeCount> silenced_;
    void NoteSilencedClasses();
    // The run's teachers without a cell to spare, found when first asked.
    std::unique_ptr<TTightTeachers> tightTeachers_;
    // The exact stage found that the run's week has no complete answer.
    bool exactImpossible_ = false;
    // At the driver's end, or leaving out only LeastMissing.
    bool AtEnd(const TIndividual &ind) const;

    std::chrono::steady_clock::time_point started_;

    // Checks the classes laid out again at the end of the search may make,
    // per lesson-period missing and in all.
    static constexpr int64_t kResolveStepsPerPeriod = 200000;
    static constexpr int kResolveSteps = 3000000;
    void ReopenSurplusCells(TIndividual &best);
    void ResolveShortClasses(TIndividual &best) const;
    // The exact stage with the given work; counted into ExactStageTime
    // and ExactStageWork.
    int32_t RunExact(TIndividual &best, int64_t conflicts, bool wholeWeek = false);
    // The exact stage on the whole week, from the best sample built; a
    // sample it completes or improves takes that sample's place. True when
    // the week is then complete.
    bool SolveWholeWeek(TPopulationList &population);
    // The count behind WeekTooLargeToSolveWhole.
    bool CountWeekTooLarge() const;
    // Its last answer and the rule store's cell revision it was counted at
    // (none: not counted in this run).
    bool weekTooLarge_ = false;
    std::optional<uint64_t> weekSizeRevision_;
    // The period types the rule store uses and the request enables.
    std::vector<TPeriodType> ScheduledTypes() const;

    // Threads the run may take: BuildThreads, or one per core.
    int UsableThreads() const;
    // Builds samples `from` up to `to` one after another (while the run is
    // young); answers the next one to build (kSampleCount: all done, or one
    // at the end was built).
    int BuildSamplesInOrder(TPopulationList &population, int from, int to, bool whileYoung) const;
    // The same on threads; answers as BuildSamplesInOrder.
    int BuildSamplesInParallel(TPopulationList &population, int threads, int from, int to) const;
    // In order while the run is young, then on threads.
    int BuildSamples(TPopulationList &population, int threads, int from, int to) const;
    TIndividual *BuildSample(int index) const;
    // The built sample repaired on a copy, when that reaches the end; else
    // null (and a copy a few merged periods short is kept in nearest_).
    std::unique_ptr<TIndividual> TryFinish(const TIndividual &built, int index) const;
    // The trial's copy a few merged periods short (in nearest_), mended
    // exactly a few classes at a time: a merged run may need other groups'
    // periods moved off a whole afternoon of its classes, which no repair's
    // moves find. True, and `sample` the mended copy, when that reaches the
    // end; else the rule store is left as it was.
    bool MendNearest(int index, TIndividual *&sample) const;
    // Up to `stirs` times: a few lessons of a class that is short leave and
    // the repair places them again; a stir that does no worse is kept. The
    // stirred copy when it reaches the end, else null.
    std::unique_ptr<TIndividual> Stir(std::unique_ptr<TIndividual> copy, int stirs) const;
    // The trials' copies a few merged periods short, by sample (each
    // written by the thread that builds its sample).
    mutable std::vector<std::unique_ptr<TIndividual>> nearest_;
    // The nearest kept copy stirred; when it reaches the end it takes its
    // sample's place. True then.
    bool StirNearest(TPopulationList &population);
    mutable bool samplesThreadsShortSaid_ = false;
    bool IsTypeEnabled(TPeriodType type) const;
    // The run's classes with a lesson short of periods or of whole blocks.
    std::vector<int32_t> PenalizedClasses(const TIndividual &ind) const;
    // The run's lessons short of periods or of whole blocks.
    int32_t PenalizedLessons(const TIndividual &ind) const;
    // The lessons of the run's classes, classes in registry order.
    std::vector<int32_t> RunLessonsInRegistryOrder() const;
    void PlaceLessonList(TIndividual &ind, const std::vector<TSingleStat> &list, TPeriodType type) const;
};

} // namespace engine

#include "engine/builder/ScheduleWorker.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

#include "engine/base/EngineFormat.h"
#include "engine/base/EngineRandom.h"
#include "engine/base/ThreadHeap.h"
#include "engine/base/ThreadStart.h"
#include "engine/base/UsableCores.h"
#include "engine/builder/ClassRowsResolve.h"
#include "engine/builder/LessonSpread.h"
#include "engine/builder/RowRelocation.h"
#include "engine/builder/TiedMembers.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/SilencedClasses.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/EjectionSearch.h"
#include "engine/search/ExactStage.h"
#include "engine/search/Fitness.h"
#include "engine/search/KnownLeast.h"
#include "engine/search/LessonUnits.h"
#include "engine/search/ScheduleGA.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{
// While a sample is built on a helper thread its log lines wait here and are
// passed on in sample order afterwards, as if the samples were built in turn.
thread_local std::vector<std::string> *t_logBuffer = nullptr;
} // namespace

int32_t TScheduleWorker::Fitness(TIndividual &individual)
{
    return CalcFitness(individual);
}

void TScheduleWorker::Log(const std::string &text) const
{
    if (t_logBuffer) {
        t_logBuffer->push_back(text);
        return;
    }
    if (LogTarget)
        LogTarget(text);
}

void TScheduleWorker::InitPopulation(TPopulationList &population)
{
    for (TIndividual *ind : population)
        delete ind;
    population.clear();
    ejectionCache_.reset();
    tightTeachers_.reset();
    exactImpossible_ = false;
    if (!RuleStore)
        return;
    ejectionCache_ = NewEjectionCache(*RuleStore);
    NoteSilencedClasses();
    int32_t kept = 0;
    for (const auto &[lesson, types] : RuleStore->PlacedSlots)
        if (!types.IsEmpty())
            ++kept;
    Log(StrFormat("载入已排课：%d", kept));
    Log(FixedTake ? "排课引擎采用规则：固定取数" : "排课引擎采用规则：随机取数");

    // the run's week is counted afresh: the enabled types may differ
    weekSizeRevision_.reset();
    started_ = std::chrono::steady_clock::now();
    const int threads = UsableThreads();
    nearest_.clear();
    nearest_.resize(kFinishTrials);
    samplesThreadsShortSaid_ = false;
    const int first = std::clamp(WholeWeekAfterSamples, 0, kSampleCount);
    int next = BuildSamplesInOrder(population, 0, first, false);
    if (first > 0 && next == first && SolveWholeWeek(population))
        next = kSampleCount;
    if (next < kFinishTrials)
        next = BuildSamples(population, threads, next, kFinishTrials);
    if (next == kFinishTrials && StirNearest(population))
        next = kSampleCount;
    nearest_.clear();
    if (next < kSampleCount)
        BuildSamples(population, threads, next, kSampleCount);
    // A sample that leaves out only what the pre-run check proves no week
    // places is the run's result, though its penalty is above the check's
    // floor (its blocks' periods standing apart): the driver ends there.
    const TIndividual *least = nullptr;
    for (const TIndividual *ind : population)
        if (ind->Fitness > EndFitness && (!least || ind->Fitness < least->Fitness) && AtEnd(*ind))
            least = ind;
    if (least) {
        EndFitness = least->Fitness;
        if (Owner)
            Owner->NoteCheckedFloor(least->Fitness);
    }
}

int TScheduleWorker::BuildSamples(TPopulationList &population, int threads, int from, int to) const
{
    const int next = BuildSamplesInOrder(population, from, to, threads > 1);
    return next < to ? BuildSamplesInParallel(population, threads, next, to) : next;
}

bool TScheduleWorker::StirNearest(TPopulationList &population)
{
    // the lowest penalty first, the earliest sample of it; each copy gets
    // a trial's stirs while the whole allowance lasts (some copies stay
    // stuck where another, further off, comes through)
    std::vector<int> order;
    for (int i = 0; i < int(nearest_.size()) && size_t(i) < population.size(); ++i)
        if (nearest_[size_t(i)])
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return nearest_[size_t(a)]->Fitness < nearest_[size_t(b)]->Fitness;
    });
    int left = kNearestStirs;
    for (int pick : order) {
        if (left <= 0)
            break;
        const int stirs = std::min(kFinishStirs, left);
        left -= stirs;
        // its own draws, the same on any number of threads
        RandSeed(BaseSeed + uint32_t(kSampleCount + pick));
        if (std::unique_ptr<TIndividual> done = Stir(std::move(nearest_[size_t(pick)]), stirs)) {
            delete population[size_t(pick)];
            population[size_t(pick)] = done.release();
            return true;
        }
    }
    return false;
}

void TScheduleWorker::NoteSilencedClasses()
{
    const TClassManager &rs = *RuleStore;
    for (auto &byGroup : silenced_)
        byGroup.clear();
    for (TPeriodType type : ScheduledTypes())
        for (int32_t groupId : rs.MergedGroupOrder)
            if (const TMergedGroup *g = rs.FindMergedGroup(groupId))
                if (std::vector<int32_t> classes = ClassesSilencedBy(rs, *g, type); !classes.empty())
                    silenced_[size_t(type)].emplace(groupId, std::move(classes));
}

bool TScheduleWorker::SolveWholeWeek(TPopulationList &population)
{
    if (population.empty() || ExactStageConflicts < 2 || exactImpossible_ || WeekTooLargeToSolveWhole())
        return false;
    // the first of the lowest penalty, as the driver picks its best
    TIndividual *&from =
        *std::min_element(population.begin(), population.end(),
                          [](const TIndividual *a, const TIndividual *b) { return a->Fitness < b->Fitness; });
    std::unique_ptr<TIndividual> solved = from->Clone();
    if (RunExact(*solved, ExactStageConflicts / 2, true) > 0) {
        solved->Fitness = CalcFitness(*solved);
        if (solved->Fitness < from->Fitness) {
            delete from;
            from = solved.release();
        }
    }
    // at the end also when the stage shows that no week places more
    return AtEnd(*from);
}

bool TScheduleWorker::AtEnd(const TIndividual &ind) const
{
    return ind.Fitness <= EndFitness ||
           (!LeastMissing.empty() && LeavesOutOnlyLeast(ind, ScheduledTypes(), LeastMissing));
}

bool TScheduleWorker::WeekTooLargeToSolveWhole()
{
    const uint64_t revision = RuleStore->CellRevision();
    if (weekSizeRevision_ != revision) {
        weekTooLarge_ = CountWeekTooLarge();
        weekSizeRevision_ = revision;
    }
    return weekTooLarge_;
}

bool TScheduleWorker::CountWeekTooLarge() const
{
    const TClassManager &rs = *RuleStore;
    const std::vector<TPeriodType> types = ScheduledTypes();
    // every cell of every lesson's types first: a week under the bound even
    // so needs no check of its cells
    int64_t bound = 0;
    for (TPeriodType type : types) {
        const int32_t first = rs.GetFirstPeriodIndex(type), last = rs.GetLastPeriodIndex(type);
        const int64_t perLesson =
            first >= 1 && last >= first ? int64_t(std::max(rs.DayCount, 0)) * (last - first + 1) : 0;
        for (int32_t lesson : RunLessonsInRegistryOrder())
            if (int32_t hours = 0; rs.GetLessonTypeHours(lesson, type, hours) && hours > 0)
                bound += perLesson;
    }
    if (bound <= kWholeWeekCells)
        return false;
    TIndividual blank(RuleStore);
    MarkForbiddenCells(blank);
    int64_t cells = 0;
    for (TPeriodType type : types) {
        const int32_t first = rs.GetFirstPeriodIndex(type), last = rs.GetLastPeriodIndex(type);
        for (int32_t lesson : RunLessonsInRegistryOrder()) {
            int32_t hours = 0;
            if (!rs.GetLessonTypeHours(lesson, type, hours) || hours <= 0)
                continue;
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = first; p >= 1 && p <= last; ++p)
                    cells += blank.CanPlace(lesson, d, p, true, true) ? 1 : 0;
            if (cells > kWholeWeekCells)
                return true;
        }
    }
    return false;
}

TIndividual *TScheduleWorker::BuildSample(int index) const
{
    auto ind = std::make_unique<TIndividual>(RuleStore);
    ind->SampleId = index + 1;
    BuildIndividual(*ind);
    ind->Fitness = CalcFitness(*ind);
    if (index < kFinishTrials)
        if (std::unique_ptr<TIndividual> done = TryFinish(*ind, index))
            ind = std::move(done);
    return ind.release();
}

std::unique_ptr<TIndividual> TScheduleWorker::TryFinish(const TIndividual &built, int index) const
{
    if (EndFitness == std::numeric_limits<int32_t>::min() || AtEnd(built))
        return nullptr;
    // Repaired on a copy: the sample itself stays as built unless the copy
    // reaches the end, so the population (and the search after it) is what
    // the builds alone make.
    std::unique_ptr<TIndividual> copy = built.Clone();
    for (int pass = 0; pass < kFinishPasses; ++pass) {
        rowrepair::BeginPinNotes(*copy);
        Repair(*copy, true);
        const int32_t before = copy->Fitness;
        const int32_t fitness = copy->Fitness = CalcFitness(*copy);
        if (AtEnd(*copy))
            return copy;
        // Only a build that one repair brings close to complete is worth
        // more passes; each further pass must still gain.
        const bool close = fitness <= built.Fitness / kCloseShare;
        const bool gained = fitness < before;
        copy->Fitness = std::min(fitness, before);
        if (!close || !gained)
            break;
    }
    // A copy a few periods from complete, its own lessons short and no
    // merged group, is stirred here; one a few merged periods short, or a
    // few blocks, waits to be mended exactly, and until every trial has had
    // its turn.
    const bool merged = MergedGroupPenalty(*copy) != 0;
    if (!merged && copy->Fitness <= kFinishNear)
        return Stir(std::move(copy), kFinishStirs);
    if (copy->Fitness <= kFinishNearMerged && index >= 0 && size_t(index) < nearest_.size() &&
        (merged || PenalizedLessons(*copy) <= kFewShortLessons))
        nearest_[size_t(index)] = std::move(copy);
    return nullptr;
}

bool TScheduleWorker::MendNearest(int index, TIndividual *&sample) const
{
    if (index < 0 || size_t(index) >= nearest_.size() || !nearest_[size_t(index)] ||
        ExactStageConflicts < kTrialMendShare)
        return false;
    std::unique_ptr<TIndividual> mended = nearest_[size_t(index)]->Clone();
    std::vector<std::pair<int32_t, std::vector<TByteArray>>> reopened;
    TExactStageOptions options;
    options.Conflicts = ExactStageConflicts / kTrialMendShare;
    options.TimeLimit = ExactStageTimeLimit;
    options.PartsOnly = true;
    options.Reopened = &reopened;
    if (RunExactStage(*mended, ScheduledTypes(), options) > 0) {
        mended->Fitness = CalcFitness(*mended);
        if (AtEnd(*mended)) {
            delete sample;
            sample = mended.release();
            nearest_[size_t(index)].reset();
            return true;
        }
    }
    // short still: the store is as the trials after it read it
    for (const auto &[classId, cells] : reopened)
        RuleStore->AddSpareCells(classId, cells);
    return false;
}

std::unique_ptr<TIndividual> TScheduleWorker::Stir(std::unique_ptr<TIndividual> copy, int stirs) const
{
    for (int step = 0; step < stirs; ++step) {
        const std::vector<int32_t> classes = PenalizedClasses(*copy);
        if (classes.empty())
            break;
        std::unique_ptr<TIndividual> stirred = copy->Clone();
        MutateClass(*stirred, classes[size_t(Random(int32_t(classes.size())))]);
        stirred->Fitness = CalcFitness(*stirred);
        if (AtEnd(*stirred))
            return stirred;
        if (stirred->Fitness <= copy->Fitness)
            copy = std::move(stirred);
    }
    return nullptr;
}

int32_t TScheduleWorker::PenalizedLessons(const TIndividual &ind) const
{
    std::vector<int32_t> lessons;
    const std::vector<TPeriodType> types = ScheduledTypes();
    for (int32_t lesson : RunLessonsInRegistryOrder())
        if (std::any_of(types.begin(), types.end(),
                        [&](TPeriodType type) { return ind.GetUnplacedCount(lesson, type) > 0; }))
            lessons.push_back(lesson);
    for (const TBrokenBlock &b : FindBrokenBlocks(ind))
        if (std::find(lessons.begin(), lessons.end(), b.LessonId) == lessons.end())
            lessons.push_back(b.LessonId);
    return int32_t(lessons.size());
}

std::vector<int32_t> TScheduleWorker::PenalizedClasses(const TIndividual &ind) const
{
    const TClassManager &rs = *RuleStore;
    std::vector<int32_t> classes;
    auto note = [&](int32_t lesson) {
        int32_t classId = 0;
        if (rs.TryGetLessonClass(lesson, classId) && rs.IsRunClass(classId) &&
            std::find(classes.begin(), classes.end(), classId) == classes.end())
            classes.push_back(classId);
    };
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (int32_t lesson : RunLessonsInRegistryOrder())
        for (TPeriodType type : kScheduledTypes)
            if (active.Contains(type) && IsTypeEnabled(type) && ind.GetUnplacedCount(lesson, type) > 0) {
                note(lesson);
                break;
            }
    for (const TBrokenBlock &b : FindBrokenBlocks(ind))
        note(b.LessonId);
    return classes;
}

int TScheduleWorker::BuildSamplesInOrder(TPopulationList &population, int from, int to, bool whileYoung) const
{
    // The first build may still mark surplus cells in the rule store; after
    // it the store is only read, so later samples can share it on threads.
    for (int i = from; i < to; ++i) {
        if (whileYoung && i > 0 && ChildThreads() > 1)
            return i;
        RandSeed(BaseSeed + uint32_t(i));
        population.push_back(BuildSample(i));
        if (AtEnd(*population.back()) || MendNearest(i, population.back()))
            return kSampleCount;
    }
    return to;
}

int TScheduleWorker::BuildSamplesInParallel(TPopulationList &population, int threads, int from, int to) const
{
    std::vector<uint32_t> seeds(kSampleCount, 0);
    for (int i = from; i < to; ++i)
        seeds[size_t(i)] = BaseSeed + uint32_t(i);

    std::vector<TIndividual *> built(kSampleCount, nullptr);
    std::vector<std::vector<std::string>> logs(kSampleCount);
    std::vector<std::exception_ptr> errors(kSampleCount);
    std::vector<uint32_t> states(kSampleCount, 0);
    // The first sample at the driver's end is the result whatever the
    // samples after it hold: those are not built (or not kept), so the
    // population is the same on any number of threads.
    std::atomic<int> firstAtEnd{to};
    std::atomic<int> nextIndex{from};
    // Any marking of given-up cells a build would do happens here, before
    // the threads share the store to read.
    RuleStore->FillSurplusCells();
    auto work = [&]() {
        AdviseThreadHeapPages();
        for (;;) {
            const int i = nextIndex.fetch_add(1);
            if (i >= to || i > firstAtEnd.load(std::memory_order_relaxed))
                return;
            t_logBuffer = &logs[size_t(i)];
            try {
                RandSeed(seeds[size_t(i)]);
                built[size_t(i)] = BuildSample(i);
                states[size_t(i)] = GetRandSeed();
                if (AtEnd(*built[size_t(i)])) {
                    int seen = firstAtEnd.load();
                    while (i < seen && !firstAtEnd.compare_exchange_weak(seen, i)) {
                    }
                }
            } catch (...) {
                errors[size_t(i)] = std::current_exception();
            }
            t_logBuffer = nullptr;
        }
    };
    {
        std::vector<std::jthread> pool;
        const int helpers = std::min(threads, to - from);
        const int started = StartThreads(pool, helpers, work);
        // said once for all the samples, however many rounds build them
        if (started < helpers && !samplesThreadsShortSaid_) {
            samplesThreadsShortSaid_ = true;
            ThreadsShort(helpers, started);
        }
        // No helper at all: the samples are built here, as the helpers would.
        if (started == 0)
            work();
    }
    // A trial's copy a few merged periods short is mended here, in order,
    // as it is when the samples are built in order: the mending may reopen
    // given-up cells in the store the threads read.
    int end = firstAtEnd.load();
    for (int i = from; i < std::min(end, to) && !errors[size_t(i)]; ++i)
        if (built[size_t(i)] && MendNearest(i, built[size_t(i)])) {
            end = i;
            break;
        }
    // The generator continues as it would after building the last kept
    // sample here.
    const int last = std::min(end, to - 1);
    RandSeed(states[size_t(last)]);
    std::exception_ptr failure;
    for (int i = from; i <= last; ++i) {
        for (const std::string &line : logs[size_t(i)])
            Log(line);
        if (errors[size_t(i)] && !failure)
            failure = errors[size_t(i)];
    }
    if (failure) {
        for (TIndividual *ind : built)
            delete ind;
        std::rethrow_exception(failure); // the sample's own exception, not its pointer
    }
    for (int i = from; i < to; ++i) {
        if (i <= last)
            population.push_back(built[size_t(i)]);
        else
            delete built[size_t(i)];
    }
    return end < to ? kSampleCount : to;
}

void TScheduleWorker::FinishBest(TIndividual &best)
{
    if (!RuleStore || best.Fitness <= EndFitness)
        return;
    ReopenSurplusCells(best);
    if (best.Fitness > EndFitness)
        ResolveShortClasses(best);
    if (best.Fitness > EndFitness && ExactStageConflicts > 0)
        RunExact(best, ExactStageConflicts);
}

void TScheduleWorker::SpreadBest(TIndividual &best)
{
    if (!RuleStore)
        return;
    const std::vector<TPeriodType> types = ScheduledTypes();
    const int32_t clumps = CountClumps(best, types);
    if (clumps == 0)
        return;
    // first the moves inside a class's row; what they leave is solved
    // exactly, on a small share of the stage's work and only in a week small
    // enough to solve at once (the clumps are counted first: they are cheaper
    // to count than the week's cells); moves through other classes come
    // last, as they leave the exact step less to free
    if (SpreadLessons(best, types, false) == clumps)
        return;
    if (ExactStageConflicts < kSpreadWorkShare || WeekTooLargeToSolveWhole()) {
        SpreadLessons(best, types);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    TExactStageOptions options;
    options.Conflicts = ExactStageConflicts / kSpreadWorkShare;
    options.TimeLimit = ExactStageTimeLimit;
    options.Work = &ExactStageWork;
    if (SpreadByExactStage(best, types, options) > 0)
        best.Fitness = CalcFitness(best);
    ExactStageTime +=
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    SpreadLessons(best, types);
}

int32_t TScheduleWorker::RunExact(TIndividual &best, int64_t conflicts, bool wholeWeek)
{
    if (exactImpossible_)
        return 0;
    const auto started = std::chrono::steady_clock::now();
    TExactStageOptions options;
    options.Conflicts = conflicts;
    options.TimeLimit = ExactStageTimeLimit;
    options.Work = &ExactStageWork;
    options.Log = [this](const std::string &text) {
        if (SolverLogTarget)
            SolverLogTarget(text);
    };
    options.Impossible = &exactImpossible_;
    options.LeastMissing = LeastMissing;
    bool optimal = false;
    options.Optimal = &optimal;
    options.WholeWeek = wholeWeek;
    // A large week just built that its parts leave short is solved whole
    // once, in a long solve: a week without slack is settled only so, and
    // the search after a week left short costs more.
    if (wholeWeek)
        options.LongSolveConflicts = ExactStageConflicts * kLongSolveWork;
    const int32_t gained = RunExactStage(best, ScheduledTypes(), options);
    // No week places more: the search ends at this penalty, as at the
    // pre-run check's floor (the driver's own bound, for this run).
    if (optimal) {
        best.Fitness = CalcFitness(best);
        EndFitness = std::max(EndFitness, best.Fitness);
        if (Owner)
            Owner->NoteProvenFloor(best.Fitness);
    }
    ExactStageTime +=
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return gained;
}

// The exact stage on a fourth of its work: an answer it keeps places more,
// and one it cannot find leaves everything as it was.
bool TScheduleWorker::FinishEarly(TIndividual &best)
{
    if (!RuleStore || best.Fitness <= EndFitness || ExactStageConflicts < 4)
        return false;
    if (RunExact(best, ExactStageConflicts / 4) <= 0)
        return best.Fitness <= EndFitness;
    // the ejection search's notes of the rules may hold reopened cells
    ejectionCache_ = NewEjectionCache(*RuleStore);
    return true;
}

bool TScheduleWorker::WantsEarlyFinish(const TIndividual &best)
{
    if (!RuleStore || best.Fitness <= EndFitness || ExactStageConflicts < 4)
        return false;
    // a few fixed periods of a large school are settled here, not after
    // generations without gain
    if (WeekTooLargeToSolveWhole() && CountMissingPeriods(best, ScheduledTypes()) <= kFewToMend)
        return true;
    if (!tightTeachers_)
        tightTeachers_ = std::make_unique<TTightTeachers>(*RuleStore, ScheduledTypes());
    return tightTeachers_->TeachAShortLesson(best);
}

std::vector<TPeriodType> TScheduleWorker::ScheduledTypes() const
{
    std::vector<TPeriodType> types;
    const TPeriodTypeSet active = RuleStore->GetActivePeriodTypes();
    for (TPeriodType type : kScheduledTypes)
        if (active.Contains(type) && IsTypeEnabled(type))
            types.push_back(type);
    return types;
}

void TScheduleWorker::ResolveShortClasses(TIndividual &best) const
{
    const std::vector<TPeriodType> types = ScheduledTypes();
    // the work grows with what is left to gain, up to a bound
    const std::vector<int32_t> lessons = RunLessonsInRegistryOrder();
    int64_t missing = 0;
    for (int32_t lesson : lessons)
        missing += MissingPeriods(best, lesson, types);
    if (missing == 0)
        return;
    std::unique_ptr<TIndividual> copy = best.Clone();
    const int32_t gained = ResolveShortLessons(
        *copy, types, lessons, int(std::min(int64_t(kResolveSteps), missing * kResolveStepsPerPeriod)));
    if (gained <= 0)
        return;
    copy->Fitness = CalcFitness(*copy);
    if (copy->Fitness >= best.Fitness)
        return;
    Log(StrFormat("未排完课程所在班级重新排列，多排入%d节", int(gained)));
    best.CopyFrom(*copy);
}

void TScheduleWorker::ReopenSurplusCells(TIndividual &best)
{
    TClassManager &rs = *RuleStore;
    const std::vector<TPeriodType> types = ScheduledTypes();
    std::vector<std::pair<int32_t, std::vector<TByteArray>>> reopened; // class, its cells
    std::unique_ptr<TIndividual> copy; // made when a class takes its cells back
    for (int32_t lesson : RunLessonsInRegistryOrder()) {
        int32_t classId = 0;
        if (!rs.TryGetLessonClass(lesson, classId) ||
            std::any_of(reopened.begin(), reopened.end(),
                        [classId](const auto &r) { return r.first == classId; }))
            continue;
        const bool isShort = std::any_of(types.begin(), types.end(), [&](TPeriodType type) {
            return best.GetUnplacedCount(lesson, type) > 0;
        });
        if (!isShort)
            continue;
        std::vector<TByteArray> cells = rs.ReopenClassCells(classId);
        if (cells.empty())
            continue;
        if (!copy)
            copy = best.Clone();
        for (const TByteArray &c : cells)
            if (copy->GetGene(classId, c[0], c[1]) == -2)
                copy->SetGeneAt(classId, c[0], c[1], 0, false);
        reopened.emplace_back(classId, std::move(cells));
    }
    if (reopened.empty())
        return;
    Log(StrFormat("未排完课程的%d个班级收回让出的空余课时", int(reopened.size())));
    // the ejection search's notes of the rules hold the closed cells
    ejectionCache_ = NewEjectionCache(rs);
    Repair(*copy);
    copy->Fitness = CalcFitness(*copy);
    if (copy->Fitness < best.Fitness) {
        best.CopyFrom(*copy);
        return;
    }
    for (const auto &[classId, cells] : reopened)
        rs.AddSpareCells(classId, cells);
    // the notes of the reopened cells are void again
    ejectionCache_ = NewEjectionCache(rs);
}

int TScheduleWorker::UsableThreads() const
{
    // the rule store's diagnostics sink is not made for several threads
    if (RuleStore && RuleStore->LogEnabled())
        return 1;
    return BuildThreads > 0 ? BuildThreads : UsableCores();
}

int TScheduleWorker::ChildThreads() const
{
    const int threads = UsableThreads();
    if (threads <= 1 || std::chrono::steady_clock::now() - started_ < SerialStart)
        return 1;
    return threads;
}

bool TScheduleWorker::IsTypeEnabled(TPeriodType type) const
{
    switch (type) {
    case ptMorningReading:
        return RuleStore->MorningSelfStudyEnabled;
    case ptRegular:
        return RuleStore->RegularEnabled;
    case ptNightStudy:
        return RuleStore->EveningSelfStudyEnabled;
    default:
        return false;
    }
}

std::vector<int32_t> TScheduleWorker::RunLessonsInRegistryOrder() const
{
    return RuleStore->RunLessonsInRegistryOrder();
}

void TScheduleWorker::BuildIndividual(TIndividual &ind) const
{
    TClassManager &rs = *RuleStore;
    rs.FillSurplusCells();
    MarkForbiddenCells(ind);
    PlaceKeptLessons(ind);
    PlaceFixedLessons(ind);
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type) || !IsTypeEnabled(type))
            continue;
        PlaceTiedMembers(ind, type);
        if (rs.DailyDuplicateCourse)
            DuplicateMorningReading(ind, type);
        if (rs.TeacherRotation && type == ptRegular) {
            PlaceByPriority(ind, type, true);
            RotateTeachers(ind, type);
            continue;
        }
        PlaceMergedGroups(ind, type);
        PlaceCrossClassChains(ind, type);
        PlaceConsecutiveBlocks(ind, type);
        if (type == ptMorningReading)
            SpreadMorningReading(ind);
        PlaceBlockLessonSingles(ind, type);
        PlaceByPriority(ind, type, false);
        PlaceSorted(ind, type);
        FinalSweep(ind, type);
    }
}

void TScheduleWorker::MarkForbiddenCells(TIndividual &ind) const
{
    const TClassManager &rs = *RuleStore;
    for (int32_t ci = 0; ci < rs.GetClassCount(); ++ci) {
        int32_t classId = 0;
        if (!rs.GetClassIdByIndex(ci, classId))
            continue;
        for (int32_t d = 1; d <= rs.DayCount; ++d)
            for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
                if (rs.IsSchoolForbidden(d, p))
                    ind.SetGeneAt(classId, d, p, -1, false);
                if (rs.IsClassForbidden(classId, d, p))
                    ind.SetGeneAt(classId, d, p, -2, false);
            }
    }
}

void TScheduleWorker::PlaceKeptLessons(TIndividual &ind) const
{
    const TClassManager &rs = *RuleStore;
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type))
            continue;
        for (const auto &[lesson, types] : rs.PlacedSlots) {
            int32_t classId = 0;
            if (!rs.TryGetLessonClass(lesson, classId))
                continue;
            const TSlotSet *slots = types.Find(type);
            if (!slots)
                continue;
            for (const TTimeSlot &s : *slots)
                if (ind.CanPlace(lesson, s.Day, s.Period, true, false))
                    ind.PlaceLesson(lesson, s.Day, s.Period, true);
        }
    }
}

void TScheduleWorker::PlaceFixedLessons(TIndividual &ind) const
{
    const TClassManager &rs = *RuleStore;
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    TSlotSet slots;
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type))
            continue;
        for (const auto &entry : rs.FixedSlots) {
            const int32_t lesson = entry.first;
            int32_t classId = 0;
            if (!rs.TryGetLessonClass(lesson, classId))
                continue;
            slots.Clear();
            if (!rs.GetFixedSlots(lesson, type, slots))
                continue;
            for (const TTimeSlot &s : slots)
                if (ind.CanPlace(lesson, s.Day, s.Period, true, false))
                    ind.PlaceLesson(lesson, s.Day, s.Period, true);
        }
    }
}

void TScheduleWorker::DuplicateMorningReading(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    if (type != ptRegular || !rs.GetActivePeriodTypes().Contains(ptMorningReading))
        return;
    const int32_t lastMorning = rs.GetLastPeriodIndex(ptMorningReading);
    const int32_t firstRegular = rs.GetFirstPeriodIndex(ptRegular);
    if (lastMorning + 1 != firstRegular)
        return;
    for (int32_t ci = 0; ci < rs.GetClassCount(); ++ci) {
        int32_t classId = 0;
        if (!rs.GetClassIdByIndex(ci, classId))
            continue;
        for (int32_t d = 1; d <= rs.DayCount; ++d) {
            const int32_t g = ind.GetGene(classId, d, lastMorning);
            if (g > 0 && ind.GetGene(classId, d, firstRegular) == 0 &&
                ind.CanPlace(g, d, firstRegular, true, true))
                ind.PlaceLesson(g, d, firstRegular, true);
        }
    }
}

} // namespace engine

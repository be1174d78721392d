#include "engine/search/ScheduleGA.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "engine/base/EngineFormat.h"
#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

std::string ClassNameOf(const std::exception &e)
{
    const char *raw = typeid(e).name();
    int status = 0;
    char *name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string text = (status == 0 && name) ? name : raw;
    std::free(name);
    return text;
}

// A timetable in which no cell was ever written: not a result of any build.
bool IsBlank(const TIndividual &ind)
{
    return std::all_of(ind.Genes.begin(), ind.Genes.end(), [](int32_t g) { return g == 0; });
}

// Uniform in [0, 1), one draw of the engine's generator.
double RandomUnit()
{
    constexpr int32_t kScale = 1 << 30;
    return double(Random(kScale)) / double(kScale);
}

} // namespace

TScheduleGA::TScheduleGA() : ownWorker_(std::make_unique<TGeneWorker>())
{
    Worker = ownWorker_.get();
}

TScheduleGA::~TScheduleGA()
{
    FreePopulation();
    ClearPool();
}

void TScheduleGA::FreePopulation()
{
    std::lock_guard<std::recursive_mutex> guard(PopulationLock);
    for (TIndividual *ind : Population)
        delete ind;
    Population.clear();
    Best = nullptr;
    BestIndex = -1;
}

void TScheduleGA::SetRuleStore(TClassManager *ruleStore)
{
    RuleStore = ruleStore;
}

void TScheduleGA::SetWorker(TGeneWorker *worker)
{
    Worker = worker ? worker : ownWorker_.get();
    Worker->RuleStore = RuleStore;
    Worker->Owner = this;
}

void TScheduleGA::SetScheduleLog(bool on)
{
    LogEnabled = on;
    Log(StrFormat("Schedule log %s", on ? "enabled" : "disabled"));
}

void TScheduleGA::SetObjectPool(bool on)
{
    if (on != PoolEnabled) {
        PoolEnabled = on;
        if (!on)
            ClearPool();
    }
    Log(StrFormat("Object Pool %s", on ? "Enabled" : "Disabled"));
}

void TScheduleGA::SetFixedTake(bool on)
{
    // The generator's state belongs to a thread and Run may run on another
    // one (the job's task thread): Run seeds it where the search runs.
    FixedTake = on;
    if (Worker)
        Worker->FixedTake = on;
    Log(StrFormat("固定取数: %s", on ? "启用" : "禁用"));
}

TIndividual *TScheduleGA::GetBest() const
{
    if (BestIndex != -1 && BestIndex < static_cast<int>(Population.size()))
        return Population[size_t(BestIndex)];
    return nullptr;
}

int TScheduleGA::PoolCount() const
{
    return static_cast<int>(Pool.size());
}

void TScheduleGA::Log(const std::string &text)
{
    if (LogEnabled && OnLog)
        OnLog(text);
}

void TScheduleGA::DoProgress(int stage)
{
    if (OnProgress)
        OnProgress(kMaxStage, stage);
}

void TScheduleGA::DoUpdateState(TIndividual &ind)
{
    if (OnUpdateState)
        OnUpdateState(ind);
}

bool TScheduleGA::IsCancelled() const
{
    return RuleStore ? RuleStore->IsCancelled() : false;
}

void TScheduleGA::ResolveHooks()
{
    TGeneWorker *w = Worker;
    initOp_ = OnInitPopulation ? OnInitPopulation : [w](TPopulationList &list) { w->InitPopulation(list); };
    fitnessOp_ = OnFitness ? OnFitness : [w](TIndividual &ind) { return w->Fitness(ind); };
    crossoverOp_ = OnCrossover ? OnCrossover : [w](TIndividual &a, TIndividual &b, TIndividual &c) {
        w->Crossover(a, b, c);
    };
    mutateOp_ = OnMutate ? OnMutate : [w](TIndividual &c) { w->Mutate(c); };
}

void TScheduleGA::Reset()
{
    std::lock_guard<std::recursive_mutex> guard(PopulationLock);
    FreePopulation();
    TargetFitness = 0;
    Generation = 0;
    NoImproveCount = 0;
    LastBestFitness = 2147483647;
    Cancelled = false;
    Failed = OutOfMemory = false;
    ProvenFloor = -1;
    floorByCheck_ = false;
    bestHistory_.clear();
}

bool TScheduleGA::ReachedEnd()
{
    if (Best->Fitness <= TargetFitness) {
        Log("提前终止: 达到目标适应度 " + std::to_string(TargetFitness));
        return true;
    }
    // The pre-run check's floor is a bound no timetable gets under: a best
    // on it is the result, however many generations would follow.
    if (Best->Fitness <= FloorFitness) {
        Log("提前终止: 余下的罚分均为排课前检查所列 " + std::to_string(Best->Fitness));
        return true;
    }
    if (Best->Fitness <= ProvenFloor) {
        Log((floorByCheck_ ? "提前终止: 未排的节次均为排课前检查所列，任何课表都排不进 "
                           : "提前终止: 精确排课表明余下的节次任何课表都排不进 ") +
            std::to_string(Best->Fitness));
        return true;
    }
    return false;
}

bool TScheduleGA::CannotGain()
{
    const int32_t best = Best->Fitness;
    bestHistory_.push_back(best);
    if (GainWindow > 0 && bestHistory_.size() > size_t(GainWindow)) {
        const int32_t before = bestHistory_[bestHistory_.size() - 1 - size_t(GainWindow)];
        if (double(before - best) < MinRelativeGain * double(before)) {
            Log(StrFormat("提前终止: 近%d代罚分下降不足%.0f%%", GainWindow, MinRelativeGain * 100));
            return true;
        }
    }
    return false;
}

void TScheduleGA::InitializePopulation()
{
    FreePopulation();
    ClearPool();
    initOp_(Population);
    // A build may stop at its first timetable at the end (the last built, or
    // one the exact stage completed): that one is the result.
    const bool endedEarly = std::any_of(Population.begin(), Population.end(),
                                        [this](const TIndividual *ind) { return AtTarget(ind->Fitness); });
    if (static_cast<int>(Population.size()) == kPopulationSize || endedEarly) {
        FindBest();
        Log("InitializePopulation finished");
    } else {
        Log("种群初始化失败：种群大小不等于" + std::to_string(kPopulationSize));
    }
}

int TScheduleGA::Tournament()
{
    const int n = static_cast<int>(Population.size());
    if (n == 0)
        throw std::out_of_range("List index (0) out of bounds");
    int pick = Random(n);
    for (int k = 0; k < 2; ++k) {
        const int other = Random(n);
        if (Population[size_t(other)]->Fitness < Population[size_t(pick)]->Fitness)
            pick = other;
    }
    return pick;
}

void TScheduleGA::KeepElites(TPopulationList &next, int count)
{
    TPopulationList sorted(Population.begin(), Population.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TIndividual *a, const TIndividual *b) { return a->Fitness < b->Fitness; });
    const int n = std::min(count, static_cast<int>(sorted.size()));
    for (int i = 0; i < n; ++i) {
        if (TIndividual *spare = TakeSpare()) {
            spare->CopyFrom(*sorted[size_t(i)]);
            next.push_back(spare);
        } else {
            next.push_back(sorted[size_t(i)]->Clone().release());
        }
    }
}

TIndividual *TScheduleGA::AcquireIndividual()
{
    if (!PoolEnabled)
        return new TIndividual(RuleStore);
    std::lock_guard<std::mutex> guard(PoolLock);
    if (Pool.empty())
        return new TIndividual(RuleStore);
    TIndividual *ind = Pool.back();
    Pool.pop_back();
    ind->Reset(RuleStore);
    return ind;
}

void TScheduleGA::ReleaseIndividual(TIndividual *ind)
{
    if (ind && ind != Best)
        RecycleIndividual(ind);
}

void TScheduleGA::RecycleIndividual(TIndividual *ind)
{
    if (keepSpares_ && !PoolEnabled && spares_.size() < size_t(kPopulationSize)) {
        spares_.push_back(ind);
        return;
    }
    if (PoolEnabled) {
        std::lock_guard<std::mutex> guard(PoolLock);
        if (static_cast<int>(Pool.size()) < PoolCapacity) {
            Pool.push_back(ind);
            return;
        }
    }
    delete ind;
}

void TScheduleGA::ClearPool()
{
    std::lock_guard<std::mutex> guard(PoolLock);
    for (TIndividual *ind : Pool)
        delete ind;
    Pool.clear();
    for (TIndividual *ind : spares_)
        delete ind;
    spares_.clear();
}

TIndividual *TScheduleGA::TakeSpare()
{
    if (spares_.empty())
        return nullptr;
    TIndividual *ind = spares_.back();
    spares_.pop_back();
    return ind;
}

bool TScheduleGA::AtTarget(int32_t fitness) const
{
    // Penalties are never negative nor below the pre-run check's floor: no
    // child after one without any, or on the floor, can be better, so the
    // first such child is the best the generation can give (and the run's
    // result).
    return (fitness <= TargetFitness && fitness <= 0) || fitness <= FloorFitness || fitness <= ProvenFloor;
}

int32_t TScheduleGA::CallFitness(TIndividual &ind)
{
    return fitnessOp_(ind);
}

void TScheduleGA::FindBest()
{
    std::lock_guard<std::recursive_mutex> guard(PopulationLock);
    Best = nullptr;
    BestIndex = -1;
    for (size_t i = 0; i < Population.size(); ++i)
        if (!Best || Population[i]->Fitness < Best->Fitness) {
            Best = Population[i];
            BestIndex = static_cast<int>(i);
        }
}

void TScheduleGA::KeepBest(TPopulationList &next)
{
    if (BestIndex == -1 || BestIndex >= static_cast<int>(Population.size()))
        return;
    TIndividual *best = Population[size_t(BestIndex)];
    if (std::find(next.begin(), next.end(), best) != next.end())
        return;
    if (static_cast<int>(next.size()) < kPopulationSize) {
        next.push_back(best);
        return;
    }
    size_t worst = 0;
    for (size_t i = 1; i < next.size(); ++i)
        if (next[i]->Fitness > next[worst]->Fitness)
            worst = i;
    TIndividual *displaced = next[worst];
    next[worst] = best;
    ReleaseIndividual(displaced);
}

void TScheduleGA::SwapPopulation(TPopulationList &next)
{
    std::lock_guard<std::recursive_mutex> guard(PopulationLock);
    TPopulationList old;
    old.swap(Population);
    Population.assign(next.begin(), next.end());
    // only the best can have been carried over; every other one leaves
    for (TIndividual *ind : old)
        if (std::find(Population.begin(), Population.end(), ind) == Population.end())
            RecycleIndividual(ind);
    next.clear();
    FindBest();
}

void TScheduleGA::ProduceChildren(TPopulationList &next)
{
    if (!OnCrossover && !OnMutate && !OnFitness && Worker && Worker->ChildThreads() > 0) {
        ProduceChildrenPlanned(next, Worker->ChildThreads());
        return;
    }
    const int wanted = kPopulationSize - static_cast<int>(next.size());
    for (int k = 0; k < wanted; ++k) {
        Cancelled = IsCancelled();
        if (Cancelled)
            break;
        const int p1 = Tournament();
        const int p2 = Tournament();
        TIndividual *child = AcquireIndividual();
        try {
            crossoverOp_(*Population[size_t(p1)], *Population[size_t(p2)], *child);
            if (RandomUnit() < kMutationRate)
                mutateOp_(*child);
            // A child that crossover and mutation left without a single
            // written cell is no timetable: it must never become the best
            // one, or a run would save an empty timetable over a built one.
            child->Fitness = CallFitness(*child);
            if (IsBlank(*child))
                child->Fitness = std::numeric_limits<int32_t>::max();
            next.push_back(child);
        } catch (...) {
            ReleaseIndividual(child);
        }
    }
}

void TScheduleGA::ProduceChildrenPlanned(TPopulationList &next, int threads)
{
    // Every draw of the generation is taken here, in order: the parents, the
    // mutation and a seed per child. The children are then made on any number
    // of threads, each from its own seed, and come out the same either way.
    struct TChildPlan {
        int Parent1 = 0, Parent2 = 0;
        bool Mutate = false;
        uint32_t Seed = 0;
        TIndividual *Child = nullptr;
        bool Made = false;
        std::exception_ptr Error;
    };
    const int wanted = kPopulationSize - static_cast<int>(next.size());
    if (wanted <= 0)
        return;
    std::vector<TChildPlan> plans(static_cast<size_t>(wanted));
    for (TChildPlan &plan : plans) {
        plan.Parent1 = Tournament();
        plan.Parent2 = Tournament();
        plan.Mutate = RandomUnit() < kMutationRate;
        plan.Seed = uint32_t(Random(2147483647));
        plan.Child = PoolEnabled ? AcquireIndividual() : TakeSpare();
    }
    // The first child that reaches the target is the run's result whatever
    // the children after it hold, so those are not made; a kept best at the
    // target comes before every child, and then none is made.
    const bool keptAtTarget = std::any_of(next.begin(), next.end(),
                                          [this](const TIndividual *ind) { return AtTarget(ind->Fitness); });
    std::atomic<int> firstAtTarget{keptAtTarget ? -1 : wanted};
    std::atomic<int> nextIndex{0};
    auto work = [&]() {
        for (;;) {
            const int i = nextIndex.fetch_add(1);
            if (i >= wanted || i > firstAtTarget.load(std::memory_order_relaxed) || IsCancelled())
                return;
            TChildPlan &plan = plans[size_t(i)];
            try {
                // allocated here, off the serial part, when no spare was left
                if (!plan.Child)
                    plan.Child = new TIndividual(RuleStore);
                RandSeed(plan.Seed);
                TIndividual &child = *plan.Child;
                Worker->Crossover(*Population[size_t(plan.Parent1)], *Population[size_t(plan.Parent2)],
                                  child);
                if (plan.Mutate)
                    Worker->Mutate(child);
                child.Fitness = Worker->Fitness(child);
                if (IsBlank(child))
                    child.Fitness = std::numeric_limits<int32_t>::max();
                plan.Made = true;
                if (AtTarget(child.Fitness)) {
                    int seen = firstAtTarget.load();
                    while (i < seen && !firstAtTarget.compare_exchange_weak(seen, i)) {
                    }
                }
            } catch (...) {
                plan.Error = std::current_exception();
            }
        }
    };
    const uint32_t after = GetRandSeed();
    if (threads <= 1) {
        work();
    } else {
        if (!childPool_ || childPool_->Asked() != threads) {
            childPool_ = std::make_unique<TWorkerPool>(threads);
            if (childPool_->Size() < threads)
                Worker->ThreadsShort(threads, childPool_->Size());
        }
        childPool_->RunOnAll(work);
    }
    RandSeed(after);
    Cancelled = IsCancelled();
    const int last = firstAtTarget.load();
    for (int i = 0; i < wanted; ++i) {
        TChildPlan &plan = plans[size_t(i)];
        if (!plan.Child)
            continue;
        if (Cancelled || plan.Error || !plan.Made || i > last) {
            ReleaseIndividual(plan.Child);
            continue;
        }
        next.push_back(plan.Child);
    }
}

void TScheduleGA::Run()
{
    DoProgress(0);
    Reset();
    ResolveHooks();
    // Every draw of the run follows from one seed: the fixed one, the given
    // one, or one taken from the clock.
    if (HasSeed)
        UsedSeed = Seed;
    else if (FixedTake)
        UsedSeed = kFixedSeed;
    else {
        Randomize();
        UsedSeed = GetRandSeed();
    }
    RandSeed(UsedSeed);
    if (Worker) {
        Worker->BaseSeed = UsedSeed;
        // what AtTarget accepts, as one bound
        Worker->EndFitness = std::max(std::min(TargetFitness, int32_t(0)), FloorFitness);
    }
    // The worker's crossover starts each child as a copy of its parent, so
    // a spare's old cells never reach a child.
    keepSpares_ =
        !OnCrossover && !OnMutate && !OnFitness && Worker && Worker->RuleStore && Worker->ChildThreads() > 0;
    if (!RuleStore || RuleStore->GetClassCount() == 0) {
        Log("班级配置错误: 未找到有效班级");
        return;
    }
    DoProgress(1);
    // The child threads end with the run, however it ends.
    struct TPoolEnd {
        std::unique_ptr<TWorkerPool> &Pool;
        ~TPoolEnd() { Pool.reset(); }
    } poolEnd{childPool_};
    const auto started = std::chrono::steady_clock::now();
    Log("开始初始化数据....");
    try {
        InitializePopulation();
        DoProgress(2);
        Cancelled = IsCancelled();
        if (Cancelled)
            return;
        // An initial best already on the pre-run check's floor needs no
        // generation at all (one at the target ends in the first, which
        // then makes no child).
        const bool ended = BestIndex != -1 && Best->Fitness > TargetFitness && ReachedEnd();
        bool triedEarly = false;
        while (!ended && Generation < kMaxGenerations && !Cancelled && NoImproveCount < StagnationLimit) {
            Cancelled = IsCancelled();
            ++Generation;
            TPopulationList next;
            KeepElites(next, kEliteCount);
            DoProgress(3);
            try {
                ProduceChildren(next);
            } catch (...) {
                // the next generation is not ours yet: free what it holds
                for (TIndividual *ind : next)
                    if (ind != Best)
                        delete ind;
                throw;
            }
            DoProgress(4);
            FindBest();
            KeepBest(next);
            SwapPopulation(next);
            if (OnGeneration && BestIndex != -1)
                OnGeneration(Generation, double(Best->Fitness));
            if (BestIndex != -1) {
                if (ReachedEnd())
                    break;
                if (Best->Fitness < LastBestFitness)
                    NoImproveCount = 0;
                else
                    ++NoImproveCount;
                LastBestFitness = Best->Fitness;
                if (!triedEarly && (NoImproveCount == EarlyFinishStall || Worker->WantsEarlyFinish(*Best))) {
                    triedEarly = true;
                    if (Worker->FinishEarly(*Best) && ReachedEnd())
                        break;
                }
                if (CannotGain())
                    break;
            }
            if (Generation % 10 == 0 && BestIndex != -1)
                Log(StrFormat("代数:%-4d | 适应度:%-6d | 连续未改进:%-2d", Generation, Best->Fitness,
                              NoImproveCount));
        }
        if (Cancelled)
            return;
        if (BestIndex != -1 && !AtTarget(Best->Fitness))
            Worker->FinishBest(*Best);
        if (BestIndex != -1)
            Worker->SpreadBest(*Best);
        Log("正在输出最佳课程表...");
        if (BestIndex != -1 && OutputEnabled)
            Worker->OutputBest(*Best);
        DoProgress(5);
        Log("正在更新排课状态...");
        if (Cancelled)
            return;
        if (BestIndex != -1)
            DoUpdateState(*Best);
        if (Cancelled)
            return;
        Log("正在保存课程表...");
        if (BestIndex != -1)
            Worker->SaveBest(*Best);
        DoProgress(6);
        const auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                .count();
        Log("优化完成，总耗时: " +
            StrFormat("%02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60), int(secs % 60)));
    } catch (const std::bad_alloc &) {
        // the caller says so once; logging here could fail again
        Failed = OutOfMemory = true;
    } catch (const std::exception &e) {
        Failed = true;
        Log(std::string("运行异常: ") + e.what() + " | 类型: " + ClassNameOf(e));
    }
}

} // namespace engine

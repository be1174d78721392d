#pragma once
// The search driver: a generational search over candidate timetables. It
// knows nothing about schools; every problem step goes through TGeneWorker.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/search/GeneWorker.h"
#include "engine/search/WorkerPool.h"

namespace engine
{

class TScheduleGA
{
public:
    // Fixed sizes of the search (constants of Run).
    static constexpr int kPopulationSize = 50;
    static constexpr int kEliteCount = 2;
    static constexpr double kMutationRate = 0.15;
    static constexpr int kMaxGenerations = 100;
    static constexpr int kMaxStage = 6;
    static constexpr uint32_t kFixedSeed = 12345;

    TScheduleGA();
    ~TScheduleGA();
    TScheduleGA(const TScheduleGA &) = delete;
    TScheduleGA &operator=(const TScheduleGA &) = delete;

    int Generation = 0;
    TClassManager *RuleStore = nullptr; // not owned
    TGeneWorker *Worker = nullptr;      // the own base worker until SetWorker
    bool OutputEnabled = false;
    std::function<void(int maxStage, int stage)> OnProgress;
    std::function<void(TIndividual &)> OnUpdateState;
    TPopulationList Population; // owns its members
    TIndividual *Best = nullptr;
    int BestIndex = -1;
    std::function<void(TPopulationList &)> OnInitPopulation;
    std::function<int32_t(TIndividual &)> OnFitness;
    std::function<void(TIndividual &, TIndividual &, TIndividual &)> OnCrossover;
    std::function<void(TIndividual &)> OnMutate;
    std::function<void(int generation, double bestFitness)> OnGeneration;
    std::function<void(const std::string &)> OnLog;
    bool FixedTake = false;
    // A given seed replaces both the fixed and the clock's seed; UsedSeed is
    // the one the last run started from, so any run can be repeated.
    bool HasSeed = false;
    uint32_t Seed = 0;
    uint32_t UsedSeed = 0;
    bool Cancelled = false;
    // The last run ended on a raise: its best is not a result. OutOfMemory
    // when an allocation failed.
    bool Failed = false;
    bool OutOfMemory = false;
    int StagnationLimit = 10;
    // Generations without a better best before the worker's early finish
    // is tried (once per run; 0: never).
    int EarlyFinishStall = 3;
    int32_t TargetFitness = 0;
    // The search ends when it cannot gain: at once when the best penalty is
    // down to FloorFitness (what the pre-run check shows no timetable can
    // avoid), or once it fell by less than MinRelativeGain of itself over
    // the last GainWindow generations.
    int32_t FloorFitness = 0;
    // A floor the worker found in this run: its exact stage showed that no
    // week places more than a best of this penalty, or the best leaves out
    // only what the pre-run check proves no week places (-1: none yet).
    int32_t ProvenFloor = -1;
    // The worker's best at ProvenFloor leaves out only what the pre-run
    // check proves: the end says so instead of naming the exact stage.
    void NoteCheckedFloor(int32_t fitness) { NoteFloor(fitness, true); }
    void NoteProvenFloor(int32_t fitness) { NoteFloor(fitness, false); }
    int GainWindow = 10;
    double MinRelativeGain = 0.01;
    int NoImproveCount = 0;
    int32_t LastBestFitness = 2147483647;
    int PoolCapacity = 200;
    bool LogEnabled = false;
    bool PoolEnabled = false;

    void SetRuleStore(TClassManager *ruleStore);
    void SetWorker(TGeneWorker *worker);
    void SetScheduleLog(bool on);
    void SetObjectPool(bool on);
    void SetFixedTake(bool on);
    void Run();
    TIndividual *GetBest() const;
    int PoolCount() const;

private:
    void NoteFloor(int32_t fitness, bool byCheck)
    {
        if (fitness > ProvenFloor) {
            ProvenFloor = fitness;
            floorByCheck_ = byCheck;
        }
    }
    bool floorByCheck_ = false;
    void Reset();
    // The best is at the target or the floor (with its log line).
    bool ReachedEnd();
    // True (with its log line) when the gain window above ends the search.
    bool CannotGain();
    void ResolveHooks();
    void InitializePopulation();
    bool IsCancelled() const;
    int Tournament();
    void KeepElites(TPopulationList &next, int count);
    TIndividual *AcquireIndividual();
    // Back to the pool, or freed; the current best is never released.
    void ReleaseIndividual(TIndividual *ind);
    void RecycleIndividual(TIndividual *ind);
    void ClearPool();
    // A spare timetable, or null when none is left.
    TIndividual *TakeSpare();
    // At the target and without penalty: no timetable can do better, so
    // the first child that reaches it ends the run.
    bool AtTarget(int32_t fitness) const;
    int32_t CallFitness(TIndividual &ind);
    void FindBest();
    void KeepBest(TPopulationList &next);
    void SwapPopulation(TPopulationList &next);
    void ProduceChildren(TPopulationList &next);
    void ProduceChildrenPlanned(TPopulationList &next, int threads);
    void Log(const std::string &text);
    void DoProgress(int stage);
    void DoUpdateState(TIndividual &ind);
    void FreePopulation();

    std::unique_ptr<TGeneWorker> ownWorker_;
    std::vector<int32_t> bestHistory_; // the best penalty after each generation
    std::recursive_mutex PopulationLock;
    std::mutex PoolLock;
    std::vector<TIndividual *> Pool;
    // Timetables that left the population, kept as the next generation's
    // children while the worker makes them (each child is first overwritten
    // by a copy of its parent): no allocation in the generation's serial part.
    std::vector<TIndividual *> spares_;
    bool keepSpares_ = false;
    // The threads that make the children, for one run.
    std::unique_ptr<TWorkerPool> childPool_;
    std::function<int32_t(TIndividual &)> fitnessOp_;
    std::function<void(TPopulationList &)> initOp_;
    std::function<void(TIndividual &, TIndividual &, TIndividual &)> crossoverOp_;
    std::function<void(TIndividual &)> mutateOp_;
};

} // namespace engine

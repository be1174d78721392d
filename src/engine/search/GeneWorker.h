#pragma once
// The problem interface of the search driver: every step that depends on the
// school (building, scoring, reporting and saving timetables) goes through it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

class TClassManager;
class TIndividual;
class TScheduleGA;

using TPopulationList = std::vector<TIndividual *>;

class TGeneWorker
{
public:
    TGeneWorker() = default;
    virtual ~TGeneWorker() = default;
    TGeneWorker(const TGeneWorker &) = delete;
    TGeneWorker &operator=(const TGeneWorker &) = delete;

    // The driver it serves and the rule store of the run (set by SetWorker).
    TScheduleGA *Owner = nullptr;
    TClassManager *RuleStore = nullptr;
    // Reproducible random sequence ("固定取数").
    bool FixedTake = false;
    // The seed the initial samples are built from (sample i from BaseSeed + i);
    // the driver sets it to the seed of its run, so one seed repeats a run.
    uint32_t BaseSeed = 12345;
    // The driver's end: a timetable at or under this penalty is the run's
    // result, so the initial build may stop at the first such one.
    int32_t EndFitness = -2147483647 - 1;
    // Stores the best individual; may be empty.
    std::function<bool(TIndividual &)> OnSaveBest;
    // Told (on the run's thread) when fewer threads could be started than
    // the run asked for; the run goes on with those that did. May be empty.
    std::function<void(const std::string &text)> OnThreadsShort;
    // Says ThreadsShortText through OnThreadsShort.
    void ThreadsShort(int wanted, int started) const;

    // Penalty of an individual. A worker that does not score answers the
    // worst value, so an unscored individual never wins a comparison.
    virtual int32_t Fitness(TIndividual &individual);
    // Fills the list with the initial individuals (the list owns them).
    virtual void InitPopulation(TPopulationList &population);
    virtual void Crossover(TIndividual &parent1, TIndividual &parent2, TIndividual &child);
    virtual void Mutate(TIndividual &child);
    virtual void OutputBest(TIndividual &individual);
    virtual bool SaveBest(TIndividual &individual);
    // A last try on the search's best before it is output and saved; it may
    // change the rules of the run (the search is over).
    virtual void FinishBest(TIndividual &) {}
    // The very last step on the search's best, whatever its penalty: what
    // it places stays placed and no rule it keeps is broken.
    virtual void SpreadBest(TIndividual &) {}
    // A try, while the search stalls, to complete its best at once; true
    // when the best is complete. A failed try leaves the best and the rules
    // as they were, so the search goes on as without it.
    virtual bool FinishEarly(TIndividual &) { return false; }
    // The early finish is worth trying now, before the search stalls.
    virtual bool WantsEarlyFinish(const TIndividual &) { return false; }
    // Threads on which the driver may make children at once with this
    // worker's own crossover, mutation and scoring; 0: the driver's plain
    // order, one child after another.
    virtual int ChildThreads() const { return 0; }
};

} // namespace engine

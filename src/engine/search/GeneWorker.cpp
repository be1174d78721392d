/*
 * Default steps of the search driver's problem interface: scoring gives the worst value, building,
 * crossover, mutation and output do nothing, and saving and thread reports go to callbacks when
 * these are set.
 */
#include "engine/search/GeneWorker.h"

#include <limits>

#include "engine/base/ThreadStart.h"

namespace engine
{

int32_t TGeneWorker::Fitness(TIndividual &)
{
    return std::numeric_limits<int32_t>::max();
}

void TGeneWorker::ThreadsShort(int wanted, int started) const
{
    if (OnThreadsShort)
        OnThreadsShort(ThreadsShortText(wanted, started));
}

void TGeneWorker::InitPopulation(TPopulationList &) {}

void TGeneWorker::Crossover(TIndividual &, TIndividual &, TIndividual &) {}

void TGeneWorker::Mutate(TIndividual &) {}

void TGeneWorker::OutputBest(TIndividual &) {}

bool TGeneWorker::SaveBest(TIndividual &individual)
{
    // Without a callback nothing is stored, hence false.
    return OnSaveBest ? OnSaveBest(individual) : false;
}

} // namespace engine

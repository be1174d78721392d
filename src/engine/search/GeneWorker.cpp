#include "engine/search/GeneWorker.h"

#include <limits>

namespace engine
{

int32_t TGeneWorker::Fitness(TIndividual &)
{
    return std::numeric_limits<int32_t>::max();
}

void TGeneWorker::InitPopulation(TPopulationList &) {}

void TGeneWorker::Crossover(TIndividual &, TIndividual &, TIndividual &) {}

void TGeneWorker::Mutate(TIndividual &) {}

void TGeneWorker::OutputBest(TIndividual &) {}

bool TGeneWorker::SaveBest(TIndividual &individual)
{
    return OnSaveBest ? OnSaveBest(individual) : false;
}

} // namespace engine

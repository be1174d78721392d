#pragma once
// Places a missing lesson-period by swapping what stands at two cells of the
// week (or two runs of cells of one length, for a block): the lessons that
// keep it out of one cell go to the other, whatever stands in their way
// there comes back, and so on until nothing more clashes. A teacher who may
// teach only where she teaches now (no free cell to spare) keeps her cells,
// since both are hers, so the chain can run through many such teachers
// where moves into free cells find none. Every lesson of the chain leaves
// first and comes back through the builder's checks; a chain that any check
// refuses, that meets a lesson which must stay, or that grows too long is
// taken back whole.

#include <cstdint>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;

// Lesson-periods gained in the type; `steps` bounds the chains tried. The
// missing periods of merged groups and cross-class chains are left to their
// own repairs (a merged group in the way crosses whole, a chain stays).
// Draws nothing from the random generator.
int32_t PlaceBySlotSwaps(TIndividual &ind, TPeriodType type, int steps);

} // namespace engine

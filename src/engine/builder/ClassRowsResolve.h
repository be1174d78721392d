#pragma once
// Lays a few classes' weeks out again as one small exact problem: every
// period of those classes that may move leaves its cell (a block whole, a
// merged group's single period from every member's row), and the periods
// that left, with the classes' missing ones, go back by a search that takes
// the period with the fewest cells left next and steps back when one has
// none. A teacher or class with no cell to spare must fill each of its open
// cells, so the search fails as soon as one has fewer open cells than
// periods, and branches on its cell with the fewest ways to fill it. It
// restarts with a growing bound, the periods that failed most going first.
// Every cell passes the builder's checks; chains, groups' runs, locked
// lessons and the school's fixed and kept cells stay where they stand.

#include <cstdint>
#include <span>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;

// True when the classes end with fewer periods missing in the types than
// they had, every period that left placed again; otherwise the timetable is
// put back as it was. The checks the search makes come off `steps`.
bool ResolveClassRows(TIndividual &ind, std::span<const TPeriodType> types, std::span<const int32_t> classIds,
                      int &steps);

// The lesson's periods missing in the types.
int32_t MissingPeriods(const TIndividual &ind, int32_t lesson, std::span<const TPeriodType> types);

// Each of the lessons still short (groups and chains aside) has its class
// and the classes of its teachers laid out again, round after round while
// a round gains; answers the lesson-periods gained. Draws nothing from the
// random generator.
int32_t ResolveShortLessons(TIndividual &ind, std::span<const TPeriodType> types,
                            std::span<const int32_t> lessons, int steps);

} // namespace engine

#pragma once
// A local search that places missing lesson-periods by pushing what stands in
// the way out to be placed again in its turn: a missing merged group's
// period, a block or a single period goes to the slot where the fewest
// lesson-periods block it (its classes' cells, lessons of its teachers or
// places), those leave, and the search goes on with whatever is then
// missing. Every placement passes the builder's checks. The timetable ends
// at the best state the search saw: never fewer placed periods than before.

#include <cstdint>
#include <memory>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TClassManager;
class TIndividual;
class TEjectionCache;

// What the search looks up of lessons and units in the rules alone (cells
// closed to a lesson, its notes, the lessons sharing its teachers), kept for
// a whole run and shared by the threads that repair at once. Valid while the
// rules stay as they are.
std::shared_ptr<TEjectionCache> NewEjectionCache(const TClassManager &rules);

// Lesson-periods gained in the type; `steps` bounds the placements tried.
// Uses the engine's random generator of the calling thread. A cache made
// for other rules is not used. With `roam` > 0 a search that has fallen
// more than that many lesson-periods behind its best state goes back to it
// and goes on from there, allowed twice as far the next time.
int32_t PlaceByEjection(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache = nullptr,
                        int32_t roam = 0);

} // namespace engine

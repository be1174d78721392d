#pragma once
// Gives merged groups back the runs (blocks) they must keep. When a group's
// run stands in the way of another lesson, the ejection search lifts it
// whole and, when it then fits nowhere whole, puts it back period by
// period; the builder places a group it found no room for the same way. So
// a group may keep all its periods but fewer whole runs than it must. A run
// goes to adjacent cells on one day where every member's class, teachers
// and one-class places may take it: the group's loose periods move in, what
// stands in the way leaves (whole units; never the school's fixed cells,
// kept or locked lessons, nor a cross-class chain) and is placed again. The
// run stays only when no more lesson-periods are missing than before and
// the penalty is lower; otherwise the timetable is put back exactly as it
// was.

#include <cstddef>
#include <cstdint>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;
class TEjectionCache;

// How hard one pass tries: the groups short of runs it takes up, and the
// ejection steps for each lesson-period lifted for a run (most go straight
// back, the search only finishes what they leave). Each group's try runs a
// search and scores the whole timetable: the light default suits the
// repair of every child of every generation. With OwnDays a run goes to a
// day without the group's other runs where one is open, as the builder
// lays them out, rather than to the cheapest cells beside one.
struct TGroupRunEffort {
    size_t Groups = 3;
    int32_t StepsPerLifted = 3;
    bool OwnDays = false;
};

// Lesson-periods gained (a restored run may gain none and still stay);
// `steps` bounds each ejection search it runs. Draws on the engine's random
// generator of the calling thread; when nothing stays the generator is left
// as it was found.
int32_t RestoreGroupRuns(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache = nullptr,
                         TGroupRunEffort effort = {});

} // namespace engine

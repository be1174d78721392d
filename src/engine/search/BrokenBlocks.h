#pragma once
// The blocks of a candidate timetable that do not stand whole: a lesson's
// own blocks, and those of a merged group told for each of its members.
// Their periods count as not placed, in the penalty and in the job's report.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;

struct TBrokenBlock {
    int32_t LessonId = 0;
    TPeriodType Type = ptRegular;
    int32_t GroupId = 0; // the merged group whose blocks these are, else 0
    int32_t Blocks = 0;  // wanted
    int32_t Whole = 0;   // standing whole
    int32_t Length = 0;
    int32_t Periods = 0; // placed periods that count as not placed
};

// Every lesson (and every merged-group member) of the run's classes missing
// blocks in a scheduled type that has periods placed, in lesson order.
std::vector<TBrokenBlock> FindBrokenBlocks(const TIndividual &ind);
// The same for the lessons the filter keeps (by lesson id), run or not.
std::vector<TBrokenBlock> FindBrokenBlocks(const TIndividual &ind, const std::function<bool(int32_t)> &keep);

// Placed periods of all lessons that count as not placed.
int32_t CountBrokenBlockPeriods(const std::vector<TBrokenBlock> &broken);

} // namespace engine

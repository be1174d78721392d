#pragma once
// The search's last stage: when its best timetable still leaves periods out
// beyond what the pre-run check names, the part of the week that holds them
// (the classes still short and every class their teachers teach, wider
// step by step while that has no answer) is solved exactly by a SAT solver,
// the rest of the week held as it stands. Where the whole week has no
// complete answer, the lessons that make it so give up a period at a time,
// then as few periods in all as any week must, and everything else is
// placed. The answer goes through the same penalty
// as every other timetable and is kept only when it places more and breaks
// nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/PeriodType.h"
#include "engine/rules/TimeModel.h"

namespace engine
{

class TIndividual;

struct TExactStageOptions {
    // The solver's work all the steps together may take, in conflicts: the
    // stage ends alike on any machine, however busy.
    int64_t Conflicts = 100000;
    // Only a far limit against a stage that runs away on a slow machine;
    // the run's cancel flag stops it at once.
    std::chrono::milliseconds TimeLimit{std::chrono::minutes(10)};
    std::function<void(const std::string &)> Log;
    // Set when the whole week, every class freed and the given-up cells
    // open, has no complete answer and the stage has placed what fits: it
    // is not tried again.
    bool *Impossible = nullptr;
    // Set when the stage shows that no week places more than the best does
    // when it returns: the periods it leaves out are those no week holds.
    bool *Optimal = nullptr;
    // The conflicts the stage went through are added here.
    int64_t *Work = nullptr;
    // Every run class freed at once, from the first step: for a week just
    // built, whose cells are worth no more than a first guess.
    bool WholeWeek = false;
    // Work beyond Conflicts for the last step of a week mended a few classes
    // at a time, which solves it whole in a long solve: a large week the
    // parts leave short is settled only so.
    int64_t LongSolveConflicts = 0;
    // Only mended a few classes at a time, never solved whole: for a
    // trial's copy, cheaply.
    bool PartsOnly = false;
    // The given-up cells the kept answer reopened in the rule store, by
    // class, added here: a caller that drops the answer closes them again.
    std::vector<std::pair<int32_t, std::vector<TByteArray>>> *Reopened = nullptr;
    // The least periods per type no week places (see LeastMissingPeriods
    // in BlockRoom.h; empty: not known). A week leaving out no more and
    // breaking no rule places all any week can: the stage does not solve it,
    // and stops bounding what an answer gives up once the answer is such a week.
    std::vector<int32_t> LeastMissing;
};

// Periods the stage placed (best is changed only then); `types` are the
// types the run schedules.
int32_t RunExactStage(TIndividual &best, std::span<const TPeriodType> types,
                      const TExactStageOptions &options);

// On a week that leaves out nothing the stage would chase: the classes
// where a lesson stands twice on a day it could have avoided are solved
// again with every lesson's units on days of their own (see
// LessonUnits.h), the rest of the week held, and with them, where a lesson
// has too few days open for that, the classes of the teachers keeping it
// from them. The answer is kept only when it has fewer such clumps, places
// as much and breaks nothing; a part of the week with no such answer is
// left as it stands, one that can take no clump apart is not solved.
// Answers the clumps taken apart.
int32_t SpreadByExactStage(TIndividual &best, std::span<const TPeriodType> types,
                           const TExactStageOptions &options);

// Planned periods of the run's lessons not placed, a broken block's periods
// counted as not placed.
int32_t CountMissingPeriods(const TIndividual &ind, std::span<const TPeriodType> types);

} // namespace engine

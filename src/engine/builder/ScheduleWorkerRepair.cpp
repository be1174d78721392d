// The search's own steps for the school: crossover mixes the classes' weeks
// of two timetables, mutation moves a few lessons; both end with the repair,
// which places missing lesson-periods by moving lessons out of the way: in
// chains inside a class's row (single lessons, whole blocks) first, then by
// the ejection search across classes, which also places merged groups'
// periods, and last by swapping what stands at two cells; every move goes
// through the builder's checks.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/builder/RowRelocation.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/builder/SlotSwapChain.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/search/ChainRepair.h"
#include "engine/search/EjectionSearch.h"
#include "engine/search/GroupRunRepair.h"
#include "engine/timetable/Individual.h"

namespace engine
{

using namespace rowrepair;

namespace
{

// How many moves one missing period may try before it is given up; with
// the chains' depth it bounds the repair's time.
constexpr int kMoveBudget = 1500;
// All the moves one repair may try: a timetable far from complete is left
// to later generations rather than held up here.
constexpr int kRepairBudget = 40000;
// Placements the ejection search may try in one repair of one period type.
constexpr int kEjectionSteps = 8000;
// Chain links and checks the swaps of two cells may try in one repair of
// one period type.
constexpr int kSwapSteps = 4000;
// A trial's repair (see Repair): every group short of runs, more room for
// the search to place back what a run lifted, and runs on days of their
// own. A large school's streams (five classes, three runs of three
// periods) lose their last runs to lifted lessons the light repair cannot
// place back: its trials stalled a few runs short, and the run built and
// repaired one trial after another.
constexpr TGroupRunEffort kFinishGroupRuns{SIZE_MAX, 6, true};
// How far (lesson-periods) a trial's ejection search may fall behind its
// best state before it goes back there. On a large school the long search
// of a trial's first pass often came within a few periods of complete and
// then wandered off for good; going back saves many a trial.
constexpr int32_t kFinishRoam = 250;

} // namespace

int32_t TScheduleWorker::Repair(TIndividual &ind, bool finishing) const
{
    const TClassManager &rs = *RuleStore;
    BeginPinNotes(ind);
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    int32_t placed = 0;
    int remaining = kRepairBudget;
    // Each attempt's moves count against the repair's whole budget.
    auto budget = [&remaining](TRepairContext &c) {
        c.Budget = std::min(kMoveBudget, remaining);
        return c.Budget > 0;
    };
    auto spent = [&remaining](const TRepairContext &c, int given) {
        remaining -= given - std::max(c.Budget, 0);
    };
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type) || !IsTypeEnabled(type))
            continue;
        TRepairContext c{ind, rs, rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type), 0, {}};
        if (c.First < 1 || c.Last < c.First)
            continue;
        thread_local std::vector<int32_t> openCells;
        const size_t classes = size_t(std::max(rs.GetClassCount(), 0));
        openCells.assign(classes * (size_t(std::max(rs.DayCount, 0)) + 1), -1);
        for (int32_t lesson : RunLessonsInRegistryOrder()) {
            int32_t classId = 0, classIndex = 0, group, n;
            if (!rs.TryGetLessonClass(lesson, classId) || !rs.TryGetClassIndex(classId, classIndex))
                continue;
            // Group members are placed with their group, never one by one.
            if (rs.TryGetLessonMergedGroup(lesson, group) && rs.GetMergedGroupRequired(group, type, n))
                continue;
            if (rs.TryGetLessonCrossGroup(lesson, group))
                continue;
            int32_t missing = ind.GetUnplacedCount(lesson, type);
            if (missing <= 0)
                continue;
            // What the week cannot hold is not chased (the pre-run check names it).
            missing = std::min(missing, WeekRoom(c, lesson, classId, classIndex, openCells) -
                                            ind.CountLessonTypeSlots(lesson, type));
            for (; missing > 0; --missing) {
                if (!budget(c))
                    break;
                const int given = c.Budget;
                c.Journal.clear();
                const bool ok = Relocate(c, lesson, rs.GetGeneIndex(classIndex, 1, 1), type, kChainDepth);
                spent(c, given);
                if (!ok)
                    break;
                ++placed;
            }
        }
        // What the chains above could not place, and the merged groups'
        // periods: the search that pushes whole units out of the way across
        // classes.
        placed +=
            PlaceByEjection(ind, type, kEjectionSteps, ejectionCache_.get(), finishing ? kFinishRoam : 0);
        // Both leave cross-class chains alone: a missing one is placed whole.
        placed += PlaceMissingChains(ind, type, kEjectionSteps, ejectionCache_.get());
        // Blocks the moves above took apart, or never found room for.
        placed += RestoreBlocks(ind, type, kEjectionSteps, ejectionCache_.get());
        // The same for merged groups' runs.
        placed += RestoreGroupRuns(ind, type, kEjectionSteps, ejectionCache_.get(),
                                   finishing ? kFinishGroupRuns : TGroupRunEffort{});
        // What is still missing: the lessons in its way swap cells with
        // those of another cell, which suits teachers without a free cell.
        placed += PlaceBySlotSwaps(ind, type, kSwapSteps);
    }
    return placed;
}

void TScheduleWorker::Crossover(TIndividual &parent1, TIndividual &parent2, TIndividual &child)
{
    if (!RuleStore)
        return;
    const TClassManager &rs = *RuleStore;
    child.CopyFrom(parent1);
    child.SampleId = 0;
    BeginPinNotes(child);
    // Each class's week from one parent or the other: the rows taken from
    // the second parent are emptied of their movable lessons and filled
    // again with that parent's lessons where they still fit.
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    // Both timetables are laid out over the store: a class's cells are read
    // straight from their genes (as GetGene would, 0 outside them).
    auto geneAt = [](const TIndividual &ind, int32_t index) {
        return index >= 0 && size_t(index) < ind.Genes.size() ? ind.Genes[size_t(index)] : 0;
    };
    for (int32_t classId : rs.RunClassOrder) {
        if (Random(2) == 0)
            continue;
        int32_t classIndex;
        if (classId < 1 || !rs.TryGetClassIndex(classId, classIndex))
            continue;
        for (TPeriodType type : kScheduledTypes) {
            if (!active.Contains(type) || !IsTypeEnabled(type))
                continue;
            TRepairContext c{child, rs, rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type), 0, {}};
            if (c.First < 1 || c.Last < c.First)
                continue;
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = c.First; p <= c.Last; ++p) {
                    const int32_t index = p <= rs.PeriodsPerDay ? rs.GetGeneIndex(classIndex, d, p) : -1;
                    const int32_t g = geneAt(child, index);
                    if (g > 0 && g != geneAt(parent2, index) && !IsPinned(c, g, d, p, type))
                        child.SetGene(index, 0, false);
                }
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = c.First; p <= c.Last; ++p) {
                    const int32_t index = p <= rs.PeriodsPerDay ? rs.GetGeneIndex(classIndex, d, p) : -1;
                    const int32_t g = geneAt(parent2, index);
                    if (g <= 0 || geneAt(child, index) != 0 || IsPinned(c, g, d, p, type) ||
                        child.GetUnplacedCount(g, type) <= 0)
                        continue;
                    if (Fits(c, g, d, p))
                        child.PlaceLesson(g, d, p, false);
                }
        }
    }
    Repair(child);
}

void TScheduleWorker::Mutate(TIndividual &child)
{
    if (!RuleStore)
        return;
    const TClassManager &rs = *RuleStore;
    if (rs.RunClassOrder.empty())
        return;
    MutateClass(child, rs.RunClassOrder[size_t(Random(int32_t(rs.RunClassOrder.size())))]);
}

void TScheduleWorker::MutateClass(TIndividual &child, int32_t classId) const
{
    const TClassManager &rs = *RuleStore;
    BeginPinNotes(child);
    // A few lessons of the class leave their cells; the repair places them
    // again, elsewhere where the checks allow.
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type) || !IsTypeEnabled(type))
            continue;
        TRepairContext c{child, rs, rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type), 0, {}};
        if (c.First < 1 || c.Last < c.First)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t d = Random(rs.DayCount) + 1;
            const int32_t p = c.First + Random(c.Last - c.First + 1);
            const int32_t g = child.GetGene(classId, d, p);
            if (g > 0 && !IsPinned(c, g, d, p, type))
                child.SetGeneAt(classId, d, p, 0, false);
        }
    }
    Repair(child);
}

} // namespace engine

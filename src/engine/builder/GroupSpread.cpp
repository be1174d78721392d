#include "engine/builder/GroupSpread.h"

#include <algorithm>
#include <memory>

#include "engine/builder/GeneJournal.h"
#include "engine/builder/LessonSpread.h"
#include "engine/builder/RowRelocation.h"
#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/search/Fitness.h"
#include "engine/search/LessonUnits.h"
#include "engine/timetable/Individual.h"
#include "engine/timetable/IndividualFacts.h"
#include "engine/timetable/RunNumbering.h"

namespace engine
{

namespace
{

// The checks the pass may spend on one type: a group's period tries each
// cell of the days without it, and the pass stays a few milliseconds long.
constexpr int kGroupBudget = 20000;

// A merged group the pass may move: its members and their classes, in step.
struct TGroup {
    int32_t Id = 0;
    std::vector<int32_t> Members;
    std::vector<int32_t> Classes;
    std::vector<int32_t> ClassSet; // the classes, sorted
    std::vector<int32_t> Rows;     // each class's first cell, in step
    int32_t Runs = 0;              // whole runs it must keep in the type
    int32_t Length = 1;            // periods a run
};

class TGroupSpreader
{
public:
    TGroupSpreader(TIndividual &ind, TPeriodType type, TGeneJournal &journal,
                   std::unordered_map<int32_t, int32_t> &clumps)
        : ind_(ind), rs_(*ind.RuleStore),
          type_(type), c_{ind,          rs_, rs_.GetFirstPeriodIndex(type), rs_.GetLastPeriodIndex(type),
                          kGroupBudget, {}},
          journal_(journal), clumps_(clumps), numbering_(ind.FittingNumbering())
    {
    }

    int32_t Run()
    {
        if (c_.First < 1 || c_.Last < c_.First)
            return 0;
        int32_t moved = 0;
        for (int32_t groupId : rs_.MergedGroupOrder) {
            if (c_.Budget <= 0)
                break;
            const TGroup *g = Loaded(groupId);
            // a clump counted is one a day without the group takes, also
            // for a group of more periods than days; each move kept takes one
            // clump of the group apart
            if (!g || Clumps(g->Members.front()) == 0)
                continue;
            while (Clumps(g->Members.front()) > 0 && c_.Budget > 0 && MoveOne(*g))
                ++moved;
        }
        return moved;
    }

private:
    int32_t Index(int32_t classId, int32_t day, int32_t period) const
    {
        return ind_.GetGeneIndex(classId, day, period);
    }

    int32_t Gene(int32_t classId, int32_t day, int32_t period) const
    {
        return ind_.Genes[size_t(Index(classId, day, period))];
    }

    // The cell of the group's i-th class, off the row found when it was
    // loaded: the moves ask the member classes' cells at every slot they try.
    int32_t Index(const TGroup &g, size_t i, int32_t day, int32_t period) const
    {
        return g.Rows[i] + (day - 1) * ind_.Periods() + period - 1;
    }

    void Set(int32_t index, int32_t value) { journal_.Write(index, value, false); }

    // Every write since `mark` taken back, the last first.
    void Undo(size_t mark) { journal_.Rollback(mark); }

    int32_t Clumps(int32_t lesson) const
    {
        auto it = clumps_.find(lesson);
        return it == clumps_.end() ? 0 : it->second;
    }

    // The group the lesson stands in for the type, 0 for none; asked once
    // a lesson, as the cells of every member class ask it of their lessons.
    int32_t GroupOf(int32_t lesson)
    {
        const int32_t i = numbering_ && lesson > 0 ? numbering_->Lessons->IndexOf(lesson) : -1;
        if (i >= 0 && groupOf_.empty())
            groupOf_.assign(size_t(numbering_->Lessons->Size()), -1);
        if (i >= 0 && groupOf_[size_t(i)] >= 0)
            return groupOf_[size_t(i)];
        const TMergedGroup *g = RequiredMergedGroup(rs_, lesson, type_);
        const int32_t group = g ? g->GroupId : 0;
        if (i >= 0)
            groupOf_[size_t(i)] = group;
        return group;
    }

    // A group of the run's classes that the type requires, none of its
    // members locked or in a cross-class chain; null for another. Each is
    // described once.
    const TGroup *Loaded(int32_t groupId)
    {
        auto [it, added] = loaded_.try_emplace(groupId);
        if (added && !Load(groupId, it->second))
            it->second.Id = 0;
        return it->second.Id != 0 ? &it->second : nullptr;
    }

    bool Load(int32_t groupId, TGroup &g) const
    {
        int32_t required = 0;
        const TMergedGroup *group = rs_.FindMergedGroup(groupId);
        if (!group || group->Members.IsEmpty() || !rs_.GetMergedGroupRequired(groupId, type_, required) ||
            required <= 0)
            return false;
        g.Id = groupId;
        g.Runs = group->GetBlocks(type_);
        g.Length = group->GetBlockLength(type_);
        for (int32_t m : group->Members) {
            int32_t classId = 0, chain = 0;
            if (!rs_.TryGetLessonClass(m, classId) || !rs_.IsRunClass(classId) || rs_.IsLessonLocked(m) ||
                rs_.TryGetLessonCrossGroup(m, chain))
                return false;
            g.Members.push_back(m);
            g.Classes.push_back(classId);
            g.Rows.push_back(ind_.GetGeneIndex(classId, 1, 1));
        }
        g.ClassSet = g.Classes;
        std::sort(g.ClassSet.begin(), g.ClassSet.end());
        return true;
    }

    bool StandsAt(const TGroup &g, int32_t day, int32_t period) const
    {
        return std::all_of(g.Members.begin(), g.Members.end(),
                           [&](int32_t m) { return ind_.IsLessonAt(m, day, period); });
    }

    bool OnDay(const TGroup &g, int32_t day) const
    {
        return std::any_of(g.Members.begin(), g.Members.end(),
                           [&](int32_t m) { return ind_.HasLessonOnDay(m, day, type_); });
    }

    // A cell of the group's the school fixed or an earlier run kept.
    bool Held(const TGroup &g, int32_t day, int32_t period)
    {
        return std::any_of(g.Members.begin(), g.Members.end(),
                           [&](int32_t m) { return rowrepair::IsKeptOrFixedAt(c_, m, day, period); });
    }

    // The group's whole runs in the type, as its run repair counts them;
    // `loose` receives its cells outside them.
    int32_t Runs(const TGroup &g, std::vector<TTimeSlot> *loose) const
    {
        const TTypeSlotMap *map = ind_.TryGetMergedGroupSlots(g.Id);
        const TSlotSet *slots = map ? map->Find(type_) : nullptr;
        if (!slots)
            return 0;
        if (g.Runs <= 0 || g.Length < 2) {
            if (loose)
                loose->assign(slots->Items().begin(), slots->Items().end());
            return 0;
        }
        return CountWholeBlocks(rs_, slots->Items(), g.Length, loose);
    }

    // One single period of the group off a day that holds more of it.
    bool MoveOne(const TGroup &g)
    {
        std::vector<TTimeSlot> loose;
        Runs(g, &loose);
        const TSlotSet *slots = ind_.TryGetLessonTypeSlots(g.Members.front(), type_);
        if (!slots)
            return false;
        for (const TTimeSlot &from : loose) {
            const auto onDay = std::count_if(slots->Items().begin(), slots->Items().end(),
                                             [&](const TTimeSlot &s) { return s.Day == from.Day; });
            if (onDay > 1 && StandsAt(g, from.Day, from.Period) && !Held(g, from.Day, from.Period) &&
                Attempt(g, from))
                return true;
            if (c_.Budget <= 0)
                break;
        }
        return false;
    }

    // The period at `from` lifted and put whole into a cell of a day
    // without the group; kept when the group has fewer clumps and no lesson
    // moved on the way more, and no group fewer whole runs.
    bool Attempt(const TGroup &g, const TTimeSlot &from)
    {
        const size_t mark = journal_.Size();
        const int32_t runs = Runs(g, nullptr);
        for (size_t i = 0; i < g.Members.size(); ++i)
            Set(Index(g, i, from.Day, from.Period), 0);
        const size_t lifted = journal_.Size();
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (d == from.Day || OnDay(g, d))
                continue;
            for (int32_t p = c_.First; p <= c_.Last && c_.Budget > 0; ++p) {
                --c_.Budget;
                if (Take(g, from, d, p) && Keeps(g, runs, mark))
                    return true;
                Undo(lifted);
            }
        }
        Undo(mark);
        return false;
    }

    // The group into the cell of every member class: free, or its lesson
    // moved on in its own class (a block it needs whole, one a move), or,
    // where another group of the same classes holds it, that group into the
    // cell the group left.
    bool Take(const TGroup &g, const TTimeSlot &from, int32_t day, int32_t period)
    {
        traded_ = nullptr;
        block_ = TRun();
        int32_t other = 0;
        std::vector<std::pair<int32_t, int32_t>> moving; // lesson, class
        for (size_t i = 0; i < g.Members.size(); ++i) {
            const int32_t gene = ind_.Genes[size_t(Index(g, i, day, period))];
            if (gene == 0)
                continue;
            if (gene < 0)
                return false;
            if (const int32_t group = GroupOf(gene); group > 0) {
                if (other != 0 && other != group)
                    return false;
                other = group;
                continue;
            }
            int32_t chain = 0;
            if (rs_.TryGetLessonCrossGroup(gene, chain))
                return false;
            if (rowrepair::IsPinned(c_, gene, day, period, type_)) {
                if (block_.Lesson != 0 || !WholeBlockAt(gene, g.Classes[i], day, period))
                    return false;
                continue;
            }
            moving.emplace_back(gene, g.Classes[i]);
        }
        if (other != 0)
            return moving.empty() && block_.Lesson == 0 && Trade(g, from, other, day, period);
        leaving_.clear();
        for (const auto &[lesson, classId] : moving)
            leaving_.push_back(lesson);
        if (block_.Lesson != 0)
            leaving_.push_back(block_.Lesson);
        if (!MayStand(g.Members, day, period))
            return false;
        for (const auto &[lesson, classId] : moving)
            Set(Index(classId, day, period), 0);
        for (int32_t p = block_.Start; block_.Lesson != 0 && p < block_.Start + block_.Length; ++p)
            Set(Index(block_.Class, day, p), 0);
        if (!Place(g, day, period))
            return false;
        for (const auto &[lesson, classId] : moving)
            if (!Rehome(lesson, classId))
                return false;
        return block_.Lesson == 0 || RehomeBlock();
    }

    // The lesson's cell at the slot stands in one of its blocks, whole, of
    // the length it needs and neither fixed nor kept: noted in `block_`.
    bool WholeBlockAt(int32_t lesson, int32_t classId, int32_t day, int32_t period)
    {
        int32_t group = 0;
        const TLessonUnits u = GetLessonUnits(rs_, lesson, type_);
        if (u.Blocks == 0 || rs_.TryGetLessonMergedGroup(lesson, group))
            return false;
        int32_t start = period, end = period;
        while (start > c_.First && ind_.IsLessonAt(lesson, day, start - 1))
            --start;
        while (end < c_.Last && ind_.IsLessonAt(lesson, day, end + 1))
            ++end;
        if (end - start + 1 != u.Length)
            return false;
        for (int32_t p = start; p <= end; ++p)
            if (rowrepair::IsKeptOrFixedAt(c_, lesson, day, p))
                return false;
        block_ = {lesson, classId, start, u.Length, CountLessonBlocks(ind_, lesson, type_, u.Length)};
        return true;
    }

    // The block of `block_`, lifted for the group, whole into cells of its
    // class on a day that takes it without a clump: free, or held by lessons
    // free to move alone that move on to free cells of the class.
    bool RehomeBlock()
    {
        const TRun &b = block_;
        const bool spreads = WantsSpread(rs_, b.Lesson, type_);
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (spreads && ind_.HasLessonOnDay(b.Lesson, d, type_))
                continue;
            for (int32_t p = c_.First; p + b.Length - 1 <= c_.Last && c_.Budget > 0; ++p) {
                --c_.Budget;
                if (!rs_.LastAmFirstPmConsecutive &&
                    rs_.GetFinePeriodType(p) != rs_.GetFinePeriodType(p + b.Length - 1))
                    continue;
                const size_t mark = journal_.Size();
                displaced_.clear();
                bool ok = true;
                for (int32_t k = p; k < p + b.Length && ok; ++k) {
                    const int32_t gene = Gene(b.Class, d, k);
                    int32_t chain = 0;
                    ok = gene == 0 ||
                         (gene > 0 && GroupOf(gene) == 0 && !rs_.TryGetLessonCrossGroup(gene, chain) &&
                          !rowrepair::IsPinned(c_, gene, d, k, type_));
                    if (ok && gene > 0) {
                        displaced_.push_back(gene);
                        Set(Index(b.Class, d, k), 0);
                    }
                }
                for (int32_t k = p; k < p + b.Length && ok; ++k)
                    if ((ok = rowrepair::Fits(c_, b.Lesson, d, k)))
                        Set(Index(b.Class, d, k), b.Lesson);
                for (size_t i = 0; i < displaced_.size() && ok; ++i)
                    ok = Rehome(displaced_[i], b.Class, 0);
                if (ok)
                    return true;
                Undo(mark);
            }
        }
        return false;
    }

    // Another group standing in every member class's cell, and in no other
    // class, trades cells with the group.
    bool Trade(const TGroup &g, const TTimeSlot &from, int32_t groupId, int32_t day, int32_t period)
    {
        traded_ = Loaded(groupId);
        if (!traded_ || traded_->ClassSet != g.ClassSet || !StandsAt(*traded_, day, period) ||
            Held(*traded_, day, period)) {
            traded_ = nullptr;
            return false;
        }
        const TGroup &y = *traded_;
        leaving_ = y.Members;
        if (!MayStand(g.Members, day, period))
            return false;
        leaving_ = g.Members;
        if (!MayStand(y.Members, from.Day, from.Period))
            return false;
        tradedRuns_ = Runs(y, nullptr);
        if (tradedRuns_ > 0 && RunsAfterTrade(y, TTimeSlot(day, period), from) < tradedRuns_)
            return false;
        for (size_t i = 0; i < y.Members.size(); ++i)
            Set(Index(y, i, day, period), 0);
        return Place(g, day, period) && Place(y, from.Day, from.Period);
    }

    // The group's whole runs with its cell `left` moved to `taken`, before
    // either is written.
    int32_t RunsAfterTrade(const TGroup &g, const TTimeSlot &left, const TTimeSlot &taken)
    {
        const TSlotSet *slots = ind_.TryGetMergedGroupSlots(g.Id)->Find(type_);
        cells_.assign(slots->Items().begin(), slots->Items().end());
        cells_.erase(std::remove(cells_.begin(), cells_.end(), left), cells_.end());
        cells_.insert(std::upper_bound(cells_.begin(), cells_.end(), taken), taken);
        return CountWholeBlocks(rs_, cells_, g.Length);
    }

    // What the group's check at the slot would say before a cell is written
    // (it fails far more often than not): no rule closes the slot to the
    // lessons (sorted), and no lesson of it meets them through a teacher, a
    // place or an exclusion, the lessons leaving it (`leaving_`) apart.
    bool MayStand(const std::vector<int32_t> &lessons, int32_t day, int32_t period)
    {
        --c_.Budget;
        for (int32_t m : lessons) {
            int32_t ruleId = 0, kind = 0;
            if (rs_.GetForbiddenReason(m, day, period, ruleId, kind))
                return false;
        }
        together_ = lessons;
        together_.insert(together_.end(), leaving_.begin(), leaving_.end());
        std::sort(together_.begin(), together_.end());
        return !rs_.HasMutexConflictBeside(ind_.SlotLessons, lessons, together_, day, period);
    }

    // Every member into its free cell at the slot, through the builder's
    // group check and each member's own checks.
    bool Place(const TGroup &g, int32_t day, int32_t period)
    {
        if (!ind_.CanPlaceGroupAt(g.Id, day, period))
            return false;
        for (size_t i = 0; i < g.Members.size(); ++i) {
            const int32_t m = g.Members[i];
            if (ind_.Genes[size_t(Index(g, i, day, period))] != 0 ||
                ind_.ExceedsTeacherDailyLimitAt(m, day, period, true) || !rowrepair::Fits(c_, m, day, period))
                return false;
            Set(Index(g, i, day, period), m);
        }
        return true;
    }

    // A lesson just pushed out of its cell into a free cell of its class,
    // on a day that takes it without a clump; failing that (`depth` 1), into
    // the cell of a lesson of the class that moves on to a free cell in turn
    // (in a full week the free cell is most often the one the group left).
    bool Rehome(int32_t lesson, int32_t classId, int depth = 1)
    {
        const bool spreads = WantsSpread(rs_, lesson, type_);
        for (int round = 0; round <= depth; ++round)
            for (int32_t d = 1; d <= rs_.DayCount; ++d) {
                if (spreads && ind_.HasLessonOnDay(lesson, d, type_))
                    continue;
                for (int32_t p = c_.First; p <= c_.Last && c_.Budget > 0; ++p) {
                    const int32_t at = Index(classId, d, p), other = ind_.Genes[size_t(at)];
                    if (round == 0
                            ? other == 0 && rowrepair::Fits(c_, lesson, d, p)
                            : other > 0 && other != lesson && TradeInClass(lesson, classId, d, p, other)) {
                        if (round == 0)
                            Set(at, lesson);
                        return true;
                    }
                }
            }
        return false;
    }

    // The lesson into the cell of `other`, a lesson of the class free to
    // move alone, which moves on to a free cell of the class.
    bool TradeInClass(int32_t lesson, int32_t classId, int32_t day, int32_t period, int32_t other)
    {
        int32_t chain = 0;
        if (GroupOf(other) != 0 || rs_.TryGetLessonCrossGroup(other, chain) ||
            rowrepair::IsPinned(c_, other, day, period, type_))
            return false;
        const size_t mark = journal_.Size();
        const int32_t at = Index(classId, day, period);
        Set(at, 0);
        if (rowrepair::Fits(c_, lesson, day, period)) {
            Set(at, lesson);
            if (Rehome(other, classId, 0))
                return true;
        }
        Undo(mark);
        return false;
    }

    // The group has fewer clumps, no lesson written since `mark` more, and
    // neither the group nor the one it traded with fewer whole runs.
    bool Keeps(const TGroup &g, int32_t runs, size_t mark)
    {
        if (Runs(g, nullptr) < runs || (traded_ && Runs(*traded_, nullptr) < tradedRuns_) ||
            (block_.Lesson != 0 &&
             CountLessonBlocks(ind_, block_.Lesson, type_, block_.Length) < block_.Whole))
            return false;
        return MoveTakesClumpApart(ind_, type_, journal_, mark, g.Members.front(), clumps_);
    }

    TIndividual &ind_;
    const TClassManager &rs_;
    TPeriodType type_;
    rowrepair::TRepairContext c_;
    TGeneJournal &journal_;
    std::unordered_map<int32_t, int32_t> &clumps_;
    std::unordered_map<int32_t, TGroup> loaded_; // Loaded's groups, 0 for one it may not move
    std::shared_ptr<const TRunNumbering> numbering_;
    std::vector<int32_t> groupOf_; // GroupOf's answers by lesson index, -1 not asked
    // A block of a member class's lesson moving whole for the group.
    struct TRun {
        int32_t Lesson = 0, Class = 0, Start = 0, Length = 0;
        int32_t Whole = 0; // the lesson's whole blocks before
    } block_;
    std::vector<int32_t> displaced_;          // RehomeBlock's
    const TGroup *traded_ = nullptr;          // the group the current move trades cells with, if any
    int32_t tradedRuns_ = 0;                  // its whole runs before the trade
    std::vector<int32_t> leaving_, together_; // MayStand's lessons
    std::vector<TTimeSlot> cells_;            // RunsAfterTrade's
};

} // namespace

int32_t SpreadMergedGroups(TIndividual &ind, TPeriodType type, TGeneJournal &journal,
                           std::unordered_map<int32_t, int32_t> &clumps)
{
    if (!ind.RuleStore || ind.RuleStore->DailyDuplicateCourse || ind.RuleStore->MergedGroupOrder.empty())
        return 0;
    const TClassManager &rs = *ind.RuleStore;
    const bool grouped = std::any_of(clumps.begin(), clumps.end(), [&](const auto &c) {
        int32_t group = 0;
        return c.second > 0 && rs.TryGetLessonMergedGroup(c.first, group);
    });
    if (!grouped)
        return 0;
    const size_t mark = journal.Size();
    const std::unordered_map<int32_t, int32_t> counted = clumps;
    const int32_t fitness = CalcFitness(ind);
    const int32_t moved = TGroupSpreader(ind, type, journal, clumps).Run();
    if (moved == 0 || CalcFitness(ind) <= fitness)
        return moved;
    journal.Rollback(mark);
    clumps = counted;
    return 0;
}

} // namespace engine

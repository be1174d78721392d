#include "engine/builder/ClassRowsResolve.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "engine/builder/GeneJournal.h"
#include "engine/builder/RowRelocation.h"
#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// Checks one neighbourhood's search may make.
constexpr int kStepsPerResolve = 400000;

// Periods of one lesson still to place, all of one length (a block or a
// single period); equal periods take their cells in ascending order, so no
// order of them is tried twice.
struct TItem {
    int32_t Lesson = 0;
    int32_t Row = 0;
    int32_t Length = 1;
    int32_t Count = 0;
    int32_t MinStart = 0; // cell offset the next one starts at or after
    // A merged group's single period: every member, each in its row, at once.
    int32_t Group = 0;
    std::vector<std::pair<int32_t, int32_t>> Members; // lesson, row
    int32_t First = 0, Last = 0;                      // of its period type
    // Lesson-periods one of them holds.
    int32_t Periods() const { return Length * std::max(int32_t(Members.size()), int32_t(1)); }
};

class TRowsResolve
{
public:
    TRowsResolve(TIndividual &ind, int &steps) : ind_(ind), rs_(*ind.RuleStore), budget_(steps), journal_(ind)
    {
    }

    bool Run(std::span<const TPeriodType> types, std::span<const int32_t> classIds)
    {
        rowrepair::BeginPinNotes(ind_);
        // All the types at once: a lesson's periods of every type share its
        // daily maximum and its teachers' daily limits.
        for (TPeriodType type : types) {
            const int32_t first = rs_.GetFirstPeriodIndex(type), last = rs_.GetLastPeriodIndex(type);
            if (first >= 1 && last >= first)
                ranges_.push_back(TRange{type, rowrepair::TRepairContext{ind_, rs_, first, last, 0, {}}});
        }
        const int32_t missingBefore = MissingInClasses(classIds);
        for (const TRange &r : ranges_)
            for (int32_t classId : classIds)
                Lift(r, classId);
        for (const TRange &r : ranges_)
            for (int32_t classId : classIds)
                NoteMissing(r, classId);
        // Periods with fewer cells open than they need from the start stay
        // out: the rest is placed whole when the classes end with fewer
        // periods missing than they had.
        int32_t left = 0, out = 0;
        levels_.assign(1, std::vector<std::vector<int32_t>>(items_.size()));
        for (size_t i = 0; i < items_.size(); ++i) {
            TItem &it = items_[i];
            for (int32_t start : AllStarts(it))
                if (Fits(it, start))
                    levels_[0][i].push_back(start);
            const int32_t fit = std::min(it.Count, int32_t(levels_[0][i].size()));
            out += (it.Count - fit) * it.Periods();
            it.Count = fit;
            left += fit;
        }
        bool done = left == 0 && out < missingBefore;
        if (left > 0 && out < missingBefore) {
            levels_.resize(size_t(left) + 2);
            for (auto &level : levels_)
                level.resize(items_.size());
            NoteOwners();
            weights_.assign(items_.size(), 1);
            // Restarts with a growing bound, the items that failed most
            // weighing more each time: a wrong early choice is not
            // searched under for the whole budget.
            for (long bound = kFirstBound; !done && budget_ > 0; bound += bound / 2) {
                skipsLeft_ = missingBefore - 1 - out;
                nodes_ = 0;
                nodeBound_ = bound;
                bounded_ = false;
                lastLength_ = 0;
                done = Search(1, left);
                if (!bounded_)
                    break;
            }
        }
        if (!done)
            Rollback();
        return done;
    }

private:
    TIndividual &ind_;
    const TClassManager &rs_;
    int &budget_;
    struct TRange {
        TPeriodType Type;
        rowrepair::TRepairContext C;
    };
    std::vector<TRange> ranges_;
    struct TOwners {
        bool Known = false;
        std::vector<std::vector<int32_t>> Of; // per item
        std::vector<int32_t> Need;
        std::vector<uint64_t> Cells;
    } owners_;
    std::vector<int64_t> weights_; // per item: the times it failed, plus one
    long nodeBound_ = 0;
    int32_t skipsLeft_ = 0;                  // periods the search may still leave out
    int32_t lastStart_ = 0, lastLength_ = 0; // the last placement; 0: every start, -1: none
    bool bounded_ = false;                   // the last search stopped at its bound
    uint32_t random_ = 2463534242u;
    static constexpr long kFirstBound = 100;
    std::vector<int32_t> cover_;                     // owner * 64 + cell: ways to take it
    std::vector<std::pair<size_t, int32_t>> forced_; // item, start
    long nodes_ = 0;                                 // of the search since its last restart
    std::vector<TItem> items_;
    // Per depth of the search, per item: the starts still open to it.
    std::vector<std::vector<std::vector<int32_t>>> levels_;
    TGeneJournal journal_;

    int32_t P() const { return rs_.PeriodsPerDay; }

    void Write(int32_t index, int32_t value, bool marked) { journal_.Write(index, value, marked); }
    void Rollback(size_t mark = 0) { journal_.Rollback(mark); }

    // The class's single periods that may move leave their cells.
    void Lift(const TRange &r, int32_t classId)
    {
        const rowrepair::TRepairContext &c_ = r.C;
        int32_t classIndex;
        if (!rs_.IsRunClass(classId) || !rs_.TryGetClassIndex(classId, classIndex))
            return;
        const int32_t row = rs_.GetGeneIndex(classIndex, 1, 1);
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t p = c_.First; p <= c_.Last; ++p) {
                const int32_t index = row + (d - 1) * P() + p - 1;
                const int32_t g = ind_.Genes[size_t(index)];
                int32_t group, n;
                if (g <= 0 || rs_.TryGetLessonCrossGroup(g, group) || rs_.IsLessonLocked(g) ||
                    rowrepair::IsKeptOrFixedAt(r.C, g, d, p))
                    continue;
                if (rs_.GetLessonMergedRequiredAt(g, p, group, n)) {
                    LiftGroup(r, group, d, p);
                    continue;
                }
                if (rs_.TryGetLessonMergedGroup(g, group))
                    continue;
                if (!rowrepair::IsPinned(c_, g, d, p, r.Type)) {
                    Write(index, 0, ind_.IsFixedPlacement(g, d, p));
                    continue;
                }
                // A block leaves whole; the search lays the lesson's blocks
                // out again with its single periods.
                int32_t to = p;
                while (to < c_.Last && ind_.Genes[size_t(index + to + 1 - p)] == g)
                    ++to;
                bool free = to > p;
                for (int32_t q = p; q <= to && free; ++q)
                    free = !rowrepair::IsKeptOrFixedAt(r.C, g, d, q);
                for (int32_t q = p; q <= to && free; ++q)
                    Write(index + q - p, 0, ind_.IsFixedPlacement(g, d, q));
            }
    }

    // A merged group's single period standing whole leaves from every
    // member's row; its runs stay.
    void LiftGroup(const TRange &r, int32_t groupId, int32_t day, int32_t period)
    {
        const rowrepair::TRepairContext &c_ = r.C;
        const TMergedGroup *g = rs_.FindMergedGroup(groupId);
        if (!g)
            return;
        std::vector<std::pair<int32_t, int32_t>> members;
        for (int32_t m : g->Members) {
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (!f || f->ClassIndex < 0 || !rs_.IsRunClass(f->ClassId) || rs_.IsLessonLocked(m) ||
                !ind_.IsLessonAt(m, day, period) || rowrepair::IsKeptOrFixedAt(r.C, m, day, period) ||
                (period > c_.First && ind_.IsLessonAt(m, day, period - 1)) ||
                (period < c_.Last && ind_.IsLessonAt(m, day, period + 1)))
                return;
            members.emplace_back(m, rs_.GetGeneIndex(f->ClassIndex, 1, 1));
        }
        for (const auto &[m, row] : members)
            Write(row + (day - 1) * P() + period - 1, 0, ind_.IsFixedPlacement(m, day, period));
        for (TItem &it : items_)
            if (it.Group == groupId) {
                ++it.Count;
                return;
            }
        items_.push_back(TItem{members.front().first, members.front().second, 1, 1, 0, groupId, members,
                               c_.First, c_.Last});
    }

    // The classes' periods missing in every type, groups and chains aside.
    int32_t MissingInClasses(std::span<const int32_t> classIds) const
    {
        int32_t missing = 0;
        for (int32_t classId : classIds) {
            TClassInfo *info = nullptr;
            if (!rs_.IsRunClass(classId) || !rs_.TryGetClassInfo(classId, info))
                continue;
            for (int32_t lesson : info->LessonOrder) {
                int32_t group;
                if (rs_.TryGetLessonMergedGroup(lesson, group) || rs_.TryGetLessonCrossGroup(lesson, group))
                    continue;
                for (const TRange &r : ranges_)
                    missing += std::max(ind_.GetUnplacedCount(lesson, r.Type), int32_t(0));
            }
        }
        return missing;
    }

    // The class's lessons' periods now missing, its blocks whole.
    void NoteMissing(const TRange &r, int32_t classId)
    {
        const TPeriodType type_ = r.Type;
        TClassInfo *info = nullptr;
        int32_t classIndex;
        if (!rs_.IsRunClass(classId) || !rs_.TryGetClassInfo(classId, info) ||
            !rs_.TryGetClassIndex(classId, classIndex))
            return;
        const int32_t row = rs_.GetGeneIndex(classIndex, 1, 1);
        for (int32_t lesson : info->LessonOrder) {
            int32_t group;
            if (rs_.TryGetLessonMergedGroup(lesson, group) || rs_.TryGetLessonCrossGroup(lesson, group))
                continue;
            int32_t missing = ind_.GetUnplacedCount(lesson, type_);
            if (missing <= 0)
                continue;
            int32_t blocks, length;
            if (TryGetBuiltBlocks(rs_, lesson, type_, blocks, length)) {
                blocks = std::min(blocks - CountLessonBlocks(ind_, lesson, type_, length), missing / length);
                if (blocks > 0) {
                    items_.push_back(TItem{lesson, row, length, blocks, 0, 0, {}, r.C.First, r.C.Last});
                    missing -= blocks * length;
                }
            }
            if (missing > 0)
                items_.push_back(TItem{lesson, row, 1, missing, 0, 0, {}, r.C.First, r.C.Last});
        }
    }

    bool RunFits(int32_t start, int32_t length, int32_t last) const
    {
        return start + length - 1 <= last && RunStaysInBreaks(rs_, start, length);
    }

    std::vector<int32_t> AllStarts(const TItem &it) const
    {
        std::vector<int32_t> starts;
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t p = it.First; p <= it.Last; ++p)
                if (RunFits(p, it.Length, it.Last))
                    starts.push_back((d - 1) * P() + p - 1);
        return starts;
    }

    // The item's period (or block) may start at the cell now.
    bool Fits(const TItem &it, int32_t start)
    {
        const int32_t day = start / P() + 1, period = start % P() + 1;
        if (it.Group > 0) {
            --budget_;
            for (const auto &[m, row] : it.Members)
                if (ind_.Genes[size_t(row + start)] != 0 || ind_.ExceedsLessonDailyMax(m, day, 1) ||
                    ind_.BreaksLimitsAt(m, day, period) || ind_.IsPlaceFull(m, day, period))
                    return false;
            return ind_.CanPlaceGroupAt(it.Group, day, period);
        }
        if (ind_.ExceedsLessonDailyMax(it.Lesson, day, it.Length))
            return false;
        for (int32_t k = 0; k < it.Length; ++k) {
            --budget_;
            if (ind_.Genes[size_t(it.Row + start + k)] != 0 ||
                !ind_.CanPlace(it.Lesson, day, period + k, true, true))
                return false;
        }
        return true;
    }

    // Each teacher and each class still has as many cells open to its
    // periods left as it has periods left: a teacher without a free cell to
    // spare fails here as soon as one of her cells is lost, long before any
    // one lesson of hers runs out of cells.
    int32_t ShortOwner(const std::vector<std::vector<int32_t>> &open)
    {
        if (!owners_.Known)
            return -1;
        std::fill(owners_.Need.begin(), owners_.Need.end(), 0);
        std::fill(owners_.Cells.begin(), owners_.Cells.end(), 0);
        for (size_t i = 0; i < items_.size(); ++i) {
            const TItem &it = items_[i];
            if (it.Count <= 0)
                continue;
            uint64_t cells = 0;
            const uint64_t run = (uint64_t(1) << it.Length) - 1;
            for (int32_t s : open[i])
                cells |= run << s;
            for (int32_t o : owners_.Of[i]) {
                owners_.Need[size_t(o)] += it.Count * it.Length;
                owners_.Cells[size_t(o)] |= cells;
            }
        }
        for (size_t o = 0; o < owners_.Need.size(); ++o)
            if (std::popcount(owners_.Cells[o]) + skipsLeft_ < owners_.Need[o])
                return int32_t(o);
        return -1;
    }

    // The teachers and classes of each item, numbered from 0 (teachers
    // first), for the count above; not known when a week has more cells
    // than a mask holds.
    void NoteOwners()
    {
        owners_.Known = rs_.DayCount * P() <= 64;
        if (!owners_.Known)
            return;
        std::vector<int32_t> ids; // teacher ids, then -(row + 1) for classes
        auto number = [&ids](int32_t id) {
            const auto it = std::find(ids.begin(), ids.end(), id);
            if (it != ids.end())
                return int32_t(it - ids.begin());
            ids.push_back(id);
            return int32_t(ids.size()) - 1;
        };
        owners_.Of.assign(items_.size(), {});
        for (size_t i = 0; i < items_.size(); ++i) {
            const TItem &it = items_[i];
            std::vector<int32_t> &of = owners_.Of[i];
            auto add = [&of](int32_t o) {
                if (std::find(of.begin(), of.end(), o) == of.end())
                    of.push_back(o);
            };
            // the class of each lesson the item places, then its teachers
            auto addLesson = [&](int32_t lesson, int32_t row) {
                add(number(-(row + 1)));
                if (const TLessonFacts *f = rs_.FindLessonFacts(lesson); f && f->Teachers)
                    for (int32_t t : *f->Teachers)
                        add(number(t));
            };
            if (it.Group > 0)
                for (const auto &[m, row] : it.Members)
                    addLesson(m, row);
            else
                addLesson(it.Lesson, it.Row);
        }
        owners_.Need.assign(ids.size(), 0);
        owners_.Cells.assign(ids.size(), 0);
    }

    // The item with the fewest open starts takes each of them in turn.
    bool Search(size_t depth, int32_t left)
    {
        ++nodes_;
        if (left == 0)
            return true;
        if (budget_ <= 0 || nodes_ > nodeBound_) {
            bounded_ = true;
            return false;
        }
        // Periods left without a cell are given up while the search may
        // still leave some out; taken back when this node fails.
        std::vector<std::pair<size_t, int32_t>> given;
        auto fail = [&]() {
            for (const auto &[i, n] : given) {
                items_[i].Count += n;
                skipsLeft_ += n * items_[i].Periods();
            }
            return false;
        };
        std::vector<std::vector<int32_t>> &here = levels_[depth];
        size_t pick = items_.size();
        for (size_t i = 0; i < items_.size(); ++i) {
            TItem &it = items_[i];
            if (it.Count <= 0)
                continue;
            std::vector<int32_t> &open = here[i];
            open.clear();
            // A placement changes what fits on its own day and at its own
            // periods (the limits by period of the week) only.
            for (int32_t s : levels_[depth - 1][i])
                if (s >= it.MinStart && (!Touched(s, it.Length) || Fits(it, s)))
                    open.push_back(s);
            if (const int32_t short_ = it.Count - int32_t(open.size()); short_ > 0) {
                ++weights_[i];
                if (short_ * it.Periods() > skipsLeft_)
                    return fail();
                given.emplace_back(i, short_);
                it.Count -= short_;
                skipsLeft_ -= short_ * it.Periods();
                left -= short_;
                if (it.Count <= 0)
                    continue;
            }
            if (pick == items_.size() ||
                int64_t(here[i].size()) * weights_[pick] < int64_t(here[pick].size()) * weights_[i])
                pick = i;
        }
        if (left == 0)
            return true;
        if (const int32_t o = ShortOwner(here); o >= 0) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].Count > 0 &&
                    std::find(owners_.Of[i].begin(), owners_.Of[i].end(), o) != owners_.Of[i].end())
                    ++weights_[i];
            return fail();
        }
        // A teacher or class with no cell to spare must have each of its
        // open cells taken (unless periods may still be left out): the cell
        // with the fewest ways to take it is branched on when those are
        // fewer than the item's starts.
        if (skipsLeft_ == 0) {
            FindForcedCell(here);
            if (!forced_.empty() && forced_.size() < here[pick].size()) {
                std::vector<std::pair<size_t, int32_t>> options = forced_;
                Shuffle(options);
                for (const auto &[i, s] : options)
                    if (TryAt(depth, left, i, s, false))
                        return true;
                return fail();
            }
        }
        std::vector<int32_t> starts = here[pick];
        Shuffle(starts);
        // equal periods go in ascending order: the lowest start first
        if (items_[pick].Count > 1)
            std::sort(starts.begin(), starts.end());
        for (int32_t s : starts)
            if (TryAt(depth, left, pick, s, true))
                return true;
        if (TItem &it = items_[pick]; skipsLeft_ >= it.Periods()) {
            // or the period stays out
            --it.Count;
            skipsLeft_ -= it.Periods();
            lastLength_ = -1;
            if (Search(depth + 1, left - 1))
                return true;
            ++it.Count;
            skipsLeft_ += it.Periods();
        }
        return fail();
    }

    // The run from the start shares the day or a period with the last
    // placement (every start does at the top of the search).
    bool Touched(int32_t start, int32_t length) const
    {
        if (lastLength_ < 0)
            return false;
        if (lastLength_ == 0 || start / P() == lastStart_ / P())
            return true;
        const int32_t p = start % P(), q = lastStart_ % P();
        return p < q + lastLength_ && q < p + length;
    }

    template <class T> void Shuffle(std::vector<T> &list)
    {
        for (size_t i = list.size(); i > 1; --i) {
            random_ ^= random_ << 13;
            random_ ^= random_ >> 17;
            random_ ^= random_ << 5;
            std::swap(list[i - 1], list[random_ % i]);
        }
    }

    // The item at the start, then the search on; taken back when that fails.
    // `ordered`: the item's equal periods go in ascending order from here.
    bool TryAt(size_t depth, int32_t left, size_t i, int32_t s, bool ordered)
    {
        if (budget_ <= 0)
            return false;
        TItem &it = items_[i];
        const int32_t minStart = it.MinStart;
        const size_t mark = journal_.Size();
        if (it.Group > 0)
            for (const auto &[m, row] : it.Members)
                Write(row + s, m, false);
        else
            for (int32_t k = 0; k < it.Length; ++k)
                Write(it.Row + s + k, it.Lesson, it.Length > 1);
        --it.Count;
        if (ordered)
            it.MinStart = s + 1;
        lastStart_ = s;
        lastLength_ = it.Length;
        if (Search(depth + 1, left - 1))
            return true;
        ++it.Count;
        it.MinStart = minStart;
        Rollback(mark);
        return false;
    }

    // forced_: the ways (item, start) to take the open cell of a teacher or
    // class without a cell to spare that has the fewest of them; empty when
    // none is short of spare cells.
    void FindForcedCell(const std::vector<std::vector<int32_t>> &open)
    {
        forced_.clear();
        if (!owners_.Known)
            return;
        const size_t owners = owners_.Need.size();
        cover_.assign(owners * 64, 0);
        for (size_t i = 0; i < items_.size(); ++i) {
            const TItem &it = items_[i];
            if (it.Count <= 0)
                continue;
            for (int32_t o : owners_.Of[i]) {
                if (std::popcount(owners_.Cells[size_t(o)]) != owners_.Need[size_t(o)])
                    continue;
                for (int32_t s : open[i])
                    for (int32_t k = 0; k < it.Length; ++k)
                        ++cover_[size_t(o) * 64 + size_t(s + k)];
            }
        }
        size_t best = 0;
        int32_t fewest = 0;
        for (size_t at = 0; at < cover_.size(); ++at)
            if (cover_[at] > 0 && (fewest == 0 || cover_[at] < fewest)) {
                fewest = cover_[at];
                best = at;
            }
        if (fewest == 0)
            return;
        const int32_t o = int32_t(best / 64), cell = int32_t(best % 64);
        for (size_t i = 0; i < items_.size(); ++i) {
            const TItem &it = items_[i];
            if (it.Count <= 0 ||
                std::find(owners_.Of[i].begin(), owners_.Of[i].end(), o) == owners_.Of[i].end())
                continue;
            for (int32_t s : open[i])
                if (s <= cell && cell < s + it.Length)
                    forced_.emplace_back(i, s);
        }
    }
};

} // namespace

bool ResolveClassRows(TIndividual &ind, std::span<const TPeriodType> types, std::span<const int32_t> classIds,
                      int &steps)
{
    if (!ind.RuleStore || classIds.empty() || steps <= 0)
        return false;
    return TRowsResolve(ind, steps).Run(types, classIds);
}

int32_t MissingPeriods(const TIndividual &ind, int32_t lesson, std::span<const TPeriodType> types)
{
    int32_t missing = 0;
    for (TPeriodType type : types)
        missing += std::max(ind.GetUnplacedCount(lesson, type), int32_t(0));
    return missing;
}

int32_t ResolveShortLessons(TIndividual &ind, std::span<const TPeriodType> types,
                            std::span<const int32_t> lessons, int steps)
{
    if (!ind.RuleStore)
        return 0;
    const TClassManager &rs = *ind.RuleStore;
    auto placed = [&ind]() {
        return int32_t(std::count_if(ind.Genes.begin(), ind.Genes.end(), [](int32_t g) { return g > 0; }));
    };
    const int32_t before = placed();
    for (bool gained = true; gained && steps > 0;) {
        gained = false;
        for (int32_t lesson : lessons) {
            const TLessonFacts *f = rs.FindLessonFacts(lesson);
            if (!f || f->MergedGroup > 0 || f->CrossGroup > 0 || MissingPeriods(ind, lesson, types) <= 0)
                continue;
            // its class and every class its teachers teach
            std::vector<int32_t> classes{f->ClassId};
            if (f->Teachers)
                for (int32_t t : *f->Teachers) {
                    const TIntSet *taught = nullptr;
                    if (rs.TryGetTeacherLessons(t, taught))
                        for (int32_t other : *taught)
                            if (const TLessonFacts *o = rs.FindLessonFacts(other);
                                o && std::find(classes.begin(), classes.end(), o->ClassId) == classes.end())
                                classes.push_back(o->ClassId);
                }
            // one hard neighbourhood does not take the whole budget
            int given = std::min(steps, kStepsPerResolve);
            const int before = given;
            gained = ResolveClassRows(ind, types, classes, given) || gained;
            steps -= before - given;
            if (steps <= 0)
                break;
        }
    }
    return placed() - before;
}

} // namespace engine

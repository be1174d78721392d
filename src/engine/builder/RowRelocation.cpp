#include "engine/builder/RowRelocation.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/timetable/Individual.h"
#include "engine/timetable/IndividualFacts.h"
#include "engine/timetable/RunNumbering.h"

namespace engine::rowrepair
{

namespace
{

// Lessons at one slot beyond which the chain repair asks the cheap questions
// about an occupant before the mutual-exclusion check.
constexpr size_t kCrowdedSlot = 32;

void Write(TRepairContext &c, int32_t index, int32_t value)
{
    c.Journal.emplace_back(index, c.Ind.Genes[size_t(index)]);
    c.Ind.SetGene(index, value, false);
}

void Rollback(TRepairContext &c, size_t mark)
{
    while (c.Journal.size() > mark) {
        auto [index, value] = c.Journal.back();
        c.Journal.pop_back();
        // A cell emptied and then filled by the attempt gets its lesson back
        // in one write: taking a lesson out and putting another in is what
        // the two writes back through the empty cell would do.
        if (value == 0 && c.Journal.size() > mark && c.Journal.back().first == index) {
            value = c.Journal.back().second;
            c.Journal.pop_back();
        }
        c.Ind.SetGene(index, value, false);
    }
}

// The store's answers behind IsPinned that depend on the lesson, its
// period and the type alone, noted per thread as they are first asked: the
// chains ask them of the same occupants over and over. The notes go by the
// run's numbering, which the timetables of one store share while it stays
// as it is (a changed store gets a new one), so they last from one repair
// to the next; the numbering is held, so a new one is never mistaken for it.
class TPinNotes
{
public:
    // Before a repair: the timetable's numbering, when it describes the store.
    void Begin(const TIndividual &ind)
    {
        std::shared_ptr<const TRunNumbering> numbering = ind.FittingNumbering();
        if (numbering == numbering_)
            return;
        numbering_ = std::move(numbering);
        periods_ = numbering_ ? std::max(numbering_->Periods, 0) + 1 : 1;
        const size_t lessons = numbering_ ? size_t(numbering_->Lessons->Size()) : 0;
        bound_.assign(lessons * size_t(periods_), 0);
        block_.assign(lessons * size_t(kPeriodTypeCount), 0);
    }
    // The lesson's index in the notes, -1 for none.
    int32_t IndexOf(int32_t lesson) const { return numbering_ ? numbering_->Lessons->IndexOf(lesson) : -1; }
    // In a merged group or cross-class chain that the period's type requires.
    bool GroupBound(const TRepairContext &c, int32_t i, int32_t lesson, int32_t period)
    {
        const size_t at = size_t(i) * size_t(periods_) + size_t(period);
        if (i < 0 || period < 0 || period >= periods_ || at >= bound_.size())
            return AskGroupBound(c, lesson, period);
        if (bound_[at] == 0)
            bound_[at] = AskGroupBound(c, lesson, period) ? 2 : 1;
        return bound_[at] == 2;
    }
    // The lesson must stand in blocks in the type; `formable` when a block
    // fits in its daily maximum.
    bool InBlocks(const TRepairContext &c, int32_t i, int32_t lesson, TPeriodType type, bool &formable)
    {
        const size_t at = size_t(i) * size_t(kPeriodTypeCount) + size_t(type);
        uint8_t kind;
        if (i < 0 || int(type) >= kPeriodTypeCount || at >= block_.size())
            kind = AskInBlocks(c, lesson, type);
        else if ((kind = block_[at]) == 0)
            kind = block_[at] = AskInBlocks(c, lesson, type);
        formable = kind == 3;
        return kind >= 2;
    }

private:
    static bool AskGroupBound(const TRepairContext &c, int32_t lesson, int32_t period)
    {
        int32_t group, n;
        return c.Rs.GetLessonMergedRequiredAt(lesson, period, group, n) ||
               c.Rs.GetLessonCrossChainsAt(lesson, period, group, n);
    }
    // 1 no blocks, 2 blocks longer than the daily maximum, 3 blocks.
    static uint8_t AskInBlocks(const TRepairContext &c, int32_t lesson, TPeriodType type)
    {
        TConsecutiveReq req;
        if (!c.Rs.TryGetConsecutiveReq(lesson, req) || GetReqBlocks(type, req) <= 0)
            return 1;
        const int32_t most = c.Rs.GetLessonDailyMax(lesson);
        return most > 0 && GetReqBlockLength(type, req) > most ? 2 : 3;
    }

    std::shared_ptr<const TRunNumbering> numbering_;
    int32_t periods_ = 1;
    std::vector<uint8_t> bound_; // lesson index * periods + period: 0 not asked, 1 no, 2 yes
    std::vector<uint8_t> block_; // lesson index * types + type: 0 not asked, else as AskInBlocks
};

TPinNotes &PinNotes()
{
    thread_local TPinNotes notes;
    return notes;
}

} // namespace

void BeginPinNotes(const TIndividual &ind)
{
    PinNotes().Begin(ind);
}

// A lesson that the repair must leave where it stands: groups are placed as
// a whole by their own passes, and a period that a required block needs
// would break the block. The builder's mark on a block lesson's cell does
// not hold it: the mark stays when the block is lifted, and a period beyond
// the blocks the lesson needs may move alone. Every question is a plain
// lookup, so the cheap noted ones go first.
bool IsPinned(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period, TPeriodType type)
{
    if (lesson <= 0)
        return true;
    TPinNotes &notes = PinNotes();
    const int32_t i = notes.IndexOf(lesson);
    if (notes.GroupBound(c, i, lesson, period) || c.Rs.IsFixedAt(lesson, day, period))
        return true;
    bool formable = false;
    if (!notes.InBlocks(c, i, lesson, type, formable))
        return c.Ind.IsFixedPlacement(lesson, day, period);
    const bool inRun = (period > c.First && c.Ind.IsLessonAt(lesson, day, period - 1)) ||
                       (period < c.Last && c.Ind.IsLessonAt(lesson, day, period + 1));
    // A block longer than the lesson's daily maximum is never built (the
    // builder's block pass skips it): its cells keep every mark they have.
    if (!formable)
        return inRun || c.Ind.IsFixedPlacement(lesson, day, period);
    if (!inRun)
        return IsKeptOrFixedAt(c, lesson, day, period);
    TConsecutiveReq req;
    const TTimeSlot without(day, period);
    return !c.Rs.TryGetConsecutiveReq(lesson, req) ||
           CountLessonBlocks(c.Ind, lesson, type, GetReqBlockLength(type, req), nullptr, &without) <
               GetReqBlocks(type, req) ||
           IsKeptOrFixedAt(c, lesson, day, period);
}

// The builder's checks for one more period of the lesson at a free cell
// (the placement check also asks that the cell be free).
bool Fits(TRepairContext &c, int32_t lesson, int32_t day, int32_t period)
{
    --c.Budget;
    return !c.Ind.ExceedsLessonDailyMax(lesson, day, 1) && c.Ind.CanPlace(lesson, day, period, true, true);
}

namespace
{

// Whether `extra` more periods of a lesson would pass its daily maximum, per day,
// asked once a day. Valid while the lesson's own cells stay as they were:
// within one relocation every write moves other lessons, and every attempt
// is undone before the next.
class TDayFull
{
public:
    TDayFull(const TRepairContext &c, int32_t lesson, int32_t extra = 1)
        : ind_(c.Ind), lesson_(lesson), extra_(extra)
    {
        known_.fill(-1);
    }
    bool operator()(int32_t day)
    {
        if (day < 0 || size_t(day) >= known_.size())
            return ind_.ExceedsLessonDailyMax(lesson_, day, extra_);
        int8_t &k = known_[size_t(day)];
        if (k < 0)
            k = ind_.ExceedsLessonDailyMax(lesson_, day, extra_) ? 1 : 0;
        return k != 0;
    }

private:
    const TIndividual &ind_;
    int32_t lesson_;
    int32_t extra_;
    std::array<int8_t, 16> known_;
};

// Fits, with the day's maximum already known.
bool FitsOnDay(TRepairContext &c, TDayFull &full, int32_t lesson, int32_t day, int32_t period)
{
    --c.Budget;
    return !full(day) && c.Ind.CanPlace(lesson, day, period, true, true);
}

// The type's cells of every day in random order, in a buffer of the chain
// level (each level walks its own list while deeper levels run).
const std::vector<TTimeSlot> &Cells(const TRepairContext &c, int depth)
{
    thread_local std::vector<TTimeSlot> levels[kChainDepth + 1];
    std::vector<TTimeSlot> &out = levels[depth];
    const int32_t perDay = c.Last - c.First + 1;
    out.resize(size_t(std::max(c.Rs.DayCount, 0)) * size_t(std::max(perDay, 0)));
    size_t k = 0;
    for (int32_t d = 1; d <= c.Rs.DayCount; ++d)
        for (int32_t p = c.First; p <= c.Last; ++p)
            out[k++] = TTimeSlot(d, p);
    for (size_t i = out.size(); i > 1; --i)
        std::swap(out[i - 1], out[size_t(Random(int32_t(i)))]);
    return out;
}

// What can be told before anything leaves the cell: it is not forbidden to
// the lesson and the lesson's day is not full.
bool LessonMayTake(TRepairContext &c, TDayFull &full, int32_t lesson, int32_t day, int32_t period)
{
    int32_t ruleId, kind;
    return !full(day) && !c.Rs.GetForbiddenReason(lesson, day, period, ruleId, kind);
}

// Nothing at the slot but `other` excludes the lesson.
bool NoneElseExcludes(TRepairContext &c, int32_t lesson, int32_t other, int32_t day, int32_t period)
{
    const int32_t beside[1] = {other};
    return !c.Rs.HasMutexConflictBeside(c.Ind.SlotLessons, lesson, beside, day, period);
}

// What can be told before `other` leaves the cell.
bool MayTake(TRepairContext &c, TDayFull &full, int32_t lesson, int32_t other, int32_t day, int32_t period)
{
    return LessonMayTake(c, full, lesson, day, period) && NoneElseExcludes(c, lesson, other, day, period);
}

// The lessons at a slot, copied (the slot changes while they move), in a
// buffer of the chain level.
const std::vector<int32_t> &Occupants(const TRepairContext &c, int depth, int32_t day, int32_t period)
{
    thread_local std::vector<int32_t> levels[kChainDepth + 1];
    std::vector<int32_t> &out = levels[depth];
    const TIntSet &here = c.Ind.SlotLessons[size_t(day)][size_t(period)];
    out.assign(here.begin(), here.end());
    return out;
}

// One occupant alone, in a buffer of the chain level.
const std::vector<int32_t> &OneOccupant(int depth, int32_t lesson)
{
    thread_local std::vector<int32_t> levels[kChainDepth + 1];
    std::vector<int32_t> &out = levels[depth];
    out.assign(1, lesson);
    return out;
}

// The run of a lesson's block that holds the slot, when the block alone
// keeps the lesson there (not fixed, not in a group): the run may move as a
// unit.
bool BlockRunAt(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period, int32_t &from,
                int32_t &to)
{
    int32_t group, n;
    if (lesson <= 0 || c.Rs.TryGetLessonMergedGroup(lesson, group) ||
        c.Rs.TryGetLessonCrossGroup(lesson, group) || c.Rs.GetLessonCrossChainsAt(lesson, period, group, n))
        return false;
    from = to = period;
    while (from > c.First && c.Ind.IsLessonAt(lesson, day, from - 1))
        --from;
    while (to < c.Last && c.Ind.IsLessonAt(lesson, day, to + 1))
        ++to;
    if (from == to)
        return false;
    // The builder writes its blocks as fixed cells; only the school's own
    // fixed cells and the lessons kept from an earlier run stay put.
    for (int32_t p = from; p <= to; ++p)
        if (IsKeptOrFixedAt(c, lesson, day, p))
            return false;
    return true;
}

// Puts a lifted run of a lesson back in its row as a unit, on any day: at
// cells that are free or hold single lessons that then move on in turn.
bool RelocateBlock(TRepairContext &c, int32_t lesson, int32_t length, int32_t rowBase, TPeriodType type,
                   int depth)
{
    const TClassManager &rs = c.Rs;
    const int32_t P = rs.PeriodsPerDay;
    // Buffers of the chain level, kept per thread: each level walks its own
    // while deeper levels run.
    thread_local std::vector<TTimeSlot> startLevels[kChainDepth + 1];
    thread_local std::vector<int32_t> displacedLevels[kChainDepth + 1];
    std::vector<TTimeSlot> &starts = startLevels[depth];
    starts.clear();
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        for (int32_t p = c.First; p + length - 1 <= c.Last; ++p)
            starts.emplace_back(d, p);
    for (size_t i = starts.size(); i > 1; --i)
        std::swap(starts[i - 1], starts[size_t(Random(int32_t(i)))]);
    // Each start is undone before the next, so the lesson's days stay as
    // they were at every start.
    TDayFull full(c, lesson, length);
    // The fine types of the row's periods, asked once rather than per start.
    std::array<TPeriodType, 64> fine{};
    const bool fineKnown = c.Last < int32_t(fine.size());
    if (!rs.LastAmFirstPmConsecutive && fineKnown)
        for (int32_t p = c.First; p <= c.Last; ++p)
            fine[size_t(p)] = rs.GetFinePeriodType(p);
    auto fineType = [&](int32_t p) { return fineKnown ? fine[size_t(p)] : rs.GetFinePeriodType(p); };
    for (const TTimeSlot &s : starts) {
        if (c.Budget <= 0)
            return false;
        const int32_t end = s.Period + length - 1;
        if (!rs.LastAmFirstPmConsecutive && fineType(s.Period) != fineType(end))
            continue;
        if (full(s.Day))
            continue;
        bool usable = true;
        for (int32_t p = s.Period; p <= end && usable; ++p) {
            const int32_t g = c.Ind.Genes[size_t(rowBase + (s.Day - 1) * P + p - 1)];
            usable = g == 0 || (g > 0 && g != lesson && depth > 0 && !IsPinned(c, g, s.Day, p, type));
        }
        if (!usable)
            continue;
        const size_t mark = c.Journal.size();
        std::vector<int32_t> &displaced = displacedLevels[depth];
        displaced.clear();
        for (int32_t p = s.Period; p <= end; ++p)
            if (const int32_t g = c.Ind.Genes[size_t(rowBase + (s.Day - 1) * P + p - 1)]; g > 0) {
                displaced.push_back(g);
                Write(c, rowBase + (s.Day - 1) * P + p - 1, 0);
            }
        bool ok = true;
        for (int32_t p = s.Period; p <= end && ok; ++p)
            if ((ok = Fits(c, lesson, s.Day, p)))
                Write(c, rowBase + (s.Day - 1) * P + p - 1, lesson);
        for (size_t i = 0; ok && i < displaced.size(); ++i)
            ok = Relocate(c, displaced[i], rowBase, type, depth - 1);
        if (ok)
            return true;
        Rollback(c, mark);
    }
    return false;
}

} // namespace

bool IsKeptOrFixedAt(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period)
{
    if (c.Rs.IsFixedAt(lesson, day, period))
        return true;
    auto it = c.Rs.PlacedSlots.find(lesson);
    TPeriodType type;
    if (it == c.Rs.PlacedSlots.end() || !c.Rs.GetPeriodTypeOfIndex(period, type))
        return false;
    const TSlotSet *kept = it->second.Find(type);
    return kept && kept->Contains(TTimeSlot(day, period));
}

// Places one period of the lesson in its class's row: in a free cell, or in
// a cell whose lesson moves on in turn (at most `depth` moves deep). Every
// step that leads nowhere is undone.
bool Relocate(TRepairContext &c, int32_t lesson, int32_t rowBase, TPeriodType type, int depth)
{
    const std::vector<TTimeSlot> &cells = Cells(c, depth);
    const int32_t P = c.Rs.PeriodsPerDay;
    auto at = [&](const TTimeSlot &s) { return rowBase + (s.Day - 1) * P + s.Period - 1; };
    TDayFull full(c, lesson);
    // A free cell, on a day not yet holding the lesson first unless the
    // school allows a course twice a day (as the builder's sweeps place it).
    const bool spread = !c.Rs.DailyDuplicateCourse;
    for (int pass = spread ? 0 : 1; pass < 2; ++pass)
        for (const TTimeSlot &s : cells)
            if (c.Ind.Genes[size_t(at(s))] == 0 &&
                (pass == 1 || !c.Ind.HasLessonOnDay(lesson, s.Day, type)) &&
                FitsOnDay(c, full, lesson, s.Day, s.Period)) {
                Write(c, at(s), lesson);
                return true;
            }
    if (depth <= 0)
        return false;
    // A free cell where one lesson of another class stands in the way (its
    // teacher or place is the lesson's): that lesson moves on in its row.
    for (const TTimeSlot &s : cells) {
        if (c.Budget <= 0)
            return false;
        // Every attempt below is undone before the next, so what holds of
        // the lesson alone holds for all of them.
        if (c.Ind.Genes[size_t(at(s))] != 0 || !LessonMayTake(c, full, lesson, s.Day, s.Period))
            continue;
        // Mostly one lesson of the slot keeps the lesson out, which rules out
        // every other occupant: asked once for the slot, not per occupant.
        const TClassManager::TSlotCulprit culprit =
            c.Rs.FindSlotCulprit(c.Ind.SlotLessons, lesson, s.Day, s.Period);
        if (culprit.Kind == TClassManager::TSlotCulprit::Blocked)
            continue;
        const std::vector<int32_t> &occupants = culprit.Kind == TClassManager::TSlotCulprit::One
                                                    ? OneOccupant(depth, culprit.Culprit)
                                                    : Occupants(c, depth, s.Day, s.Period);
        const bool ask = culprit.Kind == TClassManager::TSlotCulprit::Unknown;
        // In a crowded slot the exclusion check costs more than whether the
        // occupant is pinned, so that goes first there. Neither changes
        // anything, so the order decides nothing.
        const bool crowded = occupants.size() > kCrowdedSlot;
        for (int32_t other : occupants) {
            int32_t otherIndex;
            if (other <= 0 || !c.Rs.TryGetLessonClassIndex(other, otherIndex))
                continue;
            const int32_t otherRow = c.Rs.GetGeneIndex(otherIndex, 1, 1);
            if (otherRow == rowBase)
                continue;
            if (crowded ? IsPinned(c, other, s.Day, s.Period, type) ||
                              (ask && !NoneElseExcludes(c, lesson, other, s.Day, s.Period))
                        : (ask && !NoneElseExcludes(c, lesson, other, s.Day, s.Period)) ||
                              IsPinned(c, other, s.Day, s.Period, type))
                continue;
            const size_t mark = c.Journal.size();
            Write(c, otherRow + (s.Day - 1) * P + s.Period - 1, 0);
            if (FitsOnDay(c, full, lesson, s.Day, s.Period)) {
                Write(c, at(s), lesson);
                if (Relocate(c, other, otherRow, type, depth - 1))
                    return true;
            }
            Rollback(c, mark);
        }
    }
    for (const TTimeSlot &s : cells) {
        if (c.Budget <= 0)
            return false;
        const int32_t other = c.Ind.Genes[size_t(at(s))];
        if (other <= 0 || other == lesson || !MayTake(c, full, lesson, other, s.Day, s.Period))
            continue;
        if (IsPinned(c, other, s.Day, s.Period, type)) {
            // A block in the way moves as a whole to another place in the row.
            int32_t from, to;
            if (!BlockRunAt(c, other, s.Day, s.Period, from, to))
                continue;
            const size_t mark = c.Journal.size();
            for (int32_t p = from; p <= to; ++p)
                Write(c, rowBase + (s.Day - 1) * P + p - 1, 0);
            if (FitsOnDay(c, full, lesson, s.Day, s.Period)) {
                Write(c, at(s), lesson);
                if (RelocateBlock(c, other, to - from + 1, rowBase, type, depth - 1))
                    return true;
            }
            Rollback(c, mark);
            continue;
        }
        const size_t mark = c.Journal.size();
        Write(c, at(s), 0);
        if (FitsOnDay(c, full, lesson, s.Day, s.Period)) {
            Write(c, at(s), lesson);
            if (Relocate(c, other, rowBase, type, depth - 1))
                return true;
        }
        Rollback(c, mark);
    }
    return false;
}

// Periods of the lesson the type's week can hold at all: per day, the cells
// of its class not forbidden, at most the daily maximum and its day cap.
// `openCells` holds, per class index and day (D + 1 a class), the type's
// cells not forbidden to the class, or -1 until counted.
int32_t WeekRoom(const TRepairContext &c, int32_t lesson, int32_t classId, int32_t classIndex,
                 std::vector<int32_t> &openCells)
{
    int32_t room = 0;
    const int32_t most = c.Rs.GetLessonDailyMax(lesson);
    const size_t row = size_t(classIndex) * (size_t(c.Rs.DayCount) + 1);
    for (int32_t d = 1; d <= c.Rs.DayCount; ++d) {
        int32_t &known = openCells[row + size_t(d)];
        if (known < 0) {
            known = 0;
            for (int32_t p = c.First; p <= c.Last; ++p)
                if (!c.Rs.IsSchoolForbidden(d, p) && !c.Rs.IsClassForbidden(classId, d, p))
                    ++known;
        }
        int32_t open = known;
        if (most > 0)
            open = std::min(open, most);
        const int32_t cap = c.Rs.GetLessonDayCap(lesson, d);
        if (cap > 0)
            open = std::min(open, cap);
        room += open;
    }
    return room;
}

} // namespace engine::rowrepair

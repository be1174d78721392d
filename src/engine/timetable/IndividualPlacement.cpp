// TIndividual: the placement check, free days and the start finders.
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "engine/base/EngineFormat.h"
#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/rules/TimeModel.h"
#include "engine/timetable/Individual.h"
#include "engine/timetable/IndividualFacts.h"

namespace engine
{

namespace
{
// The candidate periods first..last in shuffled order. The array is reused
// per thread, so the start finders allocate nothing per call; it stays valid
// until the next call on the same thread (no caller nests two walks).
const TIntArray &ShuffledRange(int32_t first, int32_t last)
{
    thread_local TIntArray candidates;
    candidates.clear();
    for (int32_t p = first; p <= last; ++p)
        candidates.push_back(p);
    // An empty range, with last below first, simply gives an empty list, so callers' loops do
    // nothing.
    ShuffleIntArray(candidates);
    return candidates;
}
} // namespace

bool TIndividual::HasMutexConflict(int32_t lessonId, int32_t day, int32_t period) const
{
    int32_t group, n;
    // Members of a merged group stand at the same slots by design: only the
    // other lessons of the slot count against it.
    if (MergedRequiredAt(lessonId, period, group, n))
        if (const TMergedGroup *g = RuleStore->FindMergedGroup(group))
            return RuleStore->HasMutexConflictBeside(SlotLessons, lessonId, g->Members.Items(), day, period);
    // A lesson without a merged requirement here, or whose group the store does not find, is
    // checked against the slot as a set of one.
    const int32_t one[1] = {lessonId};
    return RuleStore->HasMutexConflict(SlotLessons, std::span<const int32_t>(one, 1), day, period);
}

bool TIndividual::ExceedsPlannedHours(int32_t lessonId, int32_t period) const
{
    int32_t planned;
    if (!RuleStore->GetLessonHoursAtPeriod(lessonId, period, planned))
        return false;
    // With 4 hours planned, 4 counted slots still answer false and 5 answer true.
    return CountLessonSlotsForPeriod(lessonId, period) >= planned + 1;
}

// The first refusal wins, so the order of the tests decides which reason a user is shown when
// several apply. The kind has a meaning only with Forbidden.
TIndividual::TPlaceCheck TIndividual::CheckPlace(int32_t lessonId, int32_t day, int32_t period,
                                                 bool checkTaken, bool checkFixed, int32_t &kind)
{
    int32_t ruleId;
    // Callers that mean to replace what stands in the cell pass checkTaken as false, and the
    // remaining rules are still asked.
    if (checkTaken && !IsCellFree(lessonId, day, period))
        return TPlaceCheck::Taken;
    if (RuleStore->GetForbiddenReason(lessonId, day, period, ruleId, kind))
        return TPlaceCheck::Forbidden;
    if (checkFixed && RuleStore->IsFixedAt(lessonId, day, period))
        return TPlaceCheck::Fixed;
    if (HasMutexConflict(lessonId, day, period))
        return TPlaceCheck::Mutex;
    if (IsPlaceFull(lessonId, day, period))
        return TPlaceCheck::PlaceFull;
    if (int32_t planned = 0; RuleStore->GetLessonHoursAtPeriod(lessonId, period, planned)) {
        // A lesson has no place in a kind of period it has no hours in.
        TPeriodType type;
        // Must come before the count below: with 0 hours planned and nothing placed, 0 >= 1 is
        // false and the lesson would pass. A period without a type goes on to the count.
        if (planned <= 0 && RuleStore->GetPeriodTypeOfIndex(period, type))
            return TPlaceCheck::NoHours;
        if (CountLessonSlotsForPeriod(lessonId, period) >= planned + 1)
            return TPlaceCheck::Hours;
    }
    if (BreaksLimitsAt(lessonId, day, period))
        return TPlaceCheck::Limit;
    return TPlaceCheck::Ok;
}

bool TIndividual::CanPlace(int32_t lessonId, int32_t day, int32_t period, bool checkTaken, bool checkFixed)
{
    int32_t kind;
    // The kind is needed only for the reason text, so it is dropped here.
    return CheckPlace(lessonId, day, period, checkTaken, checkFixed, kind) == TPlaceCheck::Ok;
}

bool TIndividual::CanPlace(int32_t lessonId, int32_t day, int32_t period, std::string &reason,
                           bool checkTaken, bool checkFixed)
{
    reason.clear();
    // Both CanPlace forms rest on CheckPlace, so the answer with a reason cannot differ from the
    // one without. On success the reason stays empty.
    int32_t kind = 0;
    switch (CheckPlace(lessonId, day, period, checkTaken, checkFixed, kind)) {
    case TPlaceCheck::Ok:
        return true;
    case TPlaceCheck::Taken:
        reason = StrFormat("时间槽[%d,%d]已排", day, period);
        break;
    case TPlaceCheck::Forbidden: {
        std::string label;
        GetExclusionKindLabel(kind, true, label);
        reason = "已禁排:" + label;
        break;
    }
    case TPlaceCheck::Fixed:
        reason = "已固排";
        break;
    case TPlaceCheck::Mutex:
        reason = "存在互斥";
        break;
    case TPlaceCheck::PlaceFull:
        reason = "场地超容";
        break;
    case TPlaceCheck::NoHours: {
        // The default only gives the variable a value; CheckPlace returns NoHours after this same
        // lookup has succeeded.
        TPeriodType type = ptRegular;
        RuleStore->GetPeriodTypeOfIndex(period, type);
        reason = GetPeriodTypeName(type) + "无课时可排";
        break;
    }
    case TPlaceCheck::Hours:
        reason = "超出初始课时 ";
        break;
    case TPlaceCheck::Limit:
        reason = "超出课时限制";
        break;
    }
    return false;
}

bool TIndividual::HasMutexConflictAt(int32_t day, int32_t period) const
{
    // A position outside the grid or an empty cell has nothing to clash, so both answer false.
    if (!TClassManager::IsValidCell(SlotLessons, day, period))
        return false;
    const TIntSet &cell = SlotLessons[size_t(day)][size_t(period)];
    if (cell.IsEmpty())
        return false;
    // Each occupant's merged group at this period (0: none), asked once:
    // MergedRequiredAt's answer, with the period's type and the numbering's
    // fit taken once for the slot rather than per occupant.
    thread_local std::vector<int32_t> groupOf;
    groupOf.clear();
    bool merged = false;
    int32_t group, n;
    const bool fits = NumberingFits();
    TPeriodType type;
    // A period without a scheduled type gives -1, and then a lesson found in the numbering counts
    // as outside any merged group here.
    const int typeAt = RuleStore->GetPeriodTypeOfIndex(period, type) ? TScheduledSlotMap::Position(type) : -1;
    for (int32_t v : cell) {
        int32_t gid = 0;
        if (v > 0) {
            // A lesson the numbering does not list, or a numbering that no longer fits, takes the
            // slower path through MergedRequiredAt.
            if (const int32_t i = fits ? numbering_->Lessons->IndexOf(v) : -1; i >= 0) {
                const int32_t own = numbering_->LessonMergedGroups[size_t(i)];
                const int32_t g = own > 0 && typeAt >= 0 ? numbering_->MergedGroups->IndexOf(own) : -1;
                if (g >= 0 && numbering_->MergedRequired[size_t(g) * 3 + size_t(typeAt)] > 0)
                    gid = own;
            } else if (MergedRequiredAt(v, period, group, n)) {
                gid = group;
            }
        }
        // Pushed for every occupant, forbidden marks included, so that groupOf[i] always speaks of
        // cell[i].
        groupOf.push_back(gid);
        merged = merged || gid != 0;
    }
    // Without merged groups no pair has to be excused, so one plain check of the slot settles it.
    if (!merged)
        return RuleStore->CheckExistingMutex(SlotLessons, day, period);
    // The lessons outside merged groups among themselves and against the
    // rest in one check; each merged member against all but its own group.
    thread_local std::vector<int32_t> loose;
    loose.clear();
    for (int i = 0; i < cell.Count(); ++i)
        if (cell[i] > 0 && groupOf[size_t(i)] == 0)
            loose.push_back(cell[i]);
    // A lone loose lesson has no loose partner to clash with, and its pairs with merged members
    // are left to the group checks below.
    if (loose.size() > 1 && RuleStore->HasMutexConflict(SlotLessons, loose, day, period))
        return true;
    // One check per group in the order the slot first names them, with its
    // members that stand here: the slot's lessons of the group, ascending as
    // the slot keeps them, laid out group after group in one pass.
    thread_local std::vector<int32_t> groups, ordinal, starts, present;
    groups.clear();
    ordinal.clear();
    // Gives each group a number by first appearance: group ids 30, 0, 12, 30 become ordinals 0,
    // -1, 1, 0.
    for (int32_t gid : groupOf) {
        if (gid == 0) {
            ordinal.push_back(-1);
            continue;
        }
        const auto at = std::find(groups.begin(), groups.end(), gid);
        ordinal.push_back(int32_t(at - groups.begin()));
        if (at == groups.end())
            groups.push_back(gid);
    }
    // A counting sort. For ordinals 0, -1, 1, 0 the counts make starts 0, 2, 1 and the running
    // sums 0, 2, 3, so group 0 fills places 0 and 1 and group 1 fills place 2.
    starts.assign(groups.size() + 1, 0);
    for (int32_t k : ordinal)
        if (k >= 0)
            ++starts[size_t(k) + 1];
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    present.resize(size_t(starts.back()));
    // Filling moves each start forward by its group's size, so in the same example starts ends as
    // 2, 3, 3.
    for (int i = 0; i < cell.Count(); ++i)
        if (const int32_t k = ordinal[size_t(i)]; k >= 0)
            present[size_t(starts[size_t(k)]++)] = cell[i];
    // Each start now marks its group's end; the first group begins at 0.
    for (size_t k = 0; k < groups.size(); ++k) {
        const TMergedGroup *g = RuleStore->FindMergedGroup(groups[k]);
        if (!g)
            continue;
        const int32_t from = k == 0 ? 0 : starts[k - 1];
        // The span looks into the per-thread buffer, which must not be resized while the loop
        // runs.
        const std::span<const int32_t> here(present.data() + from, size_t(starts[k] - from));
        if (RuleStore->HasMutexConflictBeside(SlotLessons, here, g->Members.Items(), day, period))
            return true;
    }
    return false;
}

std::vector<int32_t> TIndividual::GetCommonFreeDays(std::span<const int32_t> lessons, int type,
                                                    bool checkTeachers) const
{
    std::vector<int32_t> result;
    // No lessons means no days, not every day, and neither does a period type that is not active.
    if (lessons.empty() || !RuleStore->IsActiveType(type))
        return result;
    const int32_t first = RuleStore->GetFirstPeriodIndex(type), last = RuleStore->GetLastPeriodIndex(type);
    // Bit d set: day d still free (days beyond 63 are not a school week).
    uint64_t free = 0, busy = 0;
    // Bit 0 stays unused because days count from 1: with 5 days free starts as 62, and a lesson
    // standing on day 2 leaves 58.
    for (int32_t d = 1; d <= days_ && d < 64; ++d)
        free |= (uint64_t(1) << d);
    for (int32_t l : lessons) {
        if (const TSlotSet *slots = TryGetLessonTypeSlots(l, type))
            for (const TTimeSlot &s : *slots)
                if (s.Day >= 1 && s.Day <= days_ && s.Period >= first && s.Period <= last && s.Day < 64)
                    free &= ~(uint64_t(1) << s.Day);
        if (checkTeachers) {
            // The teachers' days are gathered over the same period range, so a teacher busy only
            // in another part of the day does not block it.
            if (const TIntSet *teachers = RuleStore->FindLessonTeachers(l))
                for (int32_t t : *teachers)
                    busy |= TeacherLoad.BusyDays(t, first, last);
        }
        if (free == 0)
            break;
    }
    // Taken off once at the end, so the early exit in the loop looks only at the days the lessons
    // themselves use.
    if (checkTeachers)
        free &= ~busy;
    for (int32_t d = 1; d <= days_ && d < 64; ++d)
        if (free & (uint64_t(1) << d))
            result.push_back(d);
    // The order is random so that a caller taking the front day does not favour the start of the
    // week.
    ShuffleIntArray(result);
    return result;
}

std::vector<int32_t> TIndividual::GetCommonFreeDays(int32_t lessonId, int type, bool checkTeachers) const
{
    const int32_t one[1] = {lessonId};
    return GetCommonFreeDays(std::span<const int32_t>(one, 1), type, checkTeachers);
}

// Judges one period by itself: the daily limits are asked with 1 extra period whatever the length
// of the block being tried. Unlike CheckPlace, it does not ask for fixed placements or planned
// hours.
bool TIndividual::LessonPassesAt(int32_t lessonId, int32_t day, int32_t period)
{
    int32_t ruleId, kind;
    return IsCellFree(lessonId, day, period) && !HasMutexConflict(lessonId, day, period) &&
           !IsPlaceFull(lessonId, day, period) &&
           !RuleStore->GetForbiddenReason(lessonId, day, period, ruleId, kind) &&
           !ReachesTeacherPeriodLimit(lessonId, period) && !ReachesLessonPeriodCap(lessonId, period) &&
           !ExceedsLessonDayCap(lessonId, day, 1) && !ExceedsTeacherDailyLimit(lessonId, day, 1);
}

bool TIndividual::CollectStarts(int32_t lessonId, int32_t day, int32_t length, int32_t first, int32_t last,
                                bool sameFineType, TIntArray &valid, bool shuffled)
{
    valid.clear();
    // A type with no periods arrives as a first index of 0 or less and yields no start.
    if (first <= 0 || last < first)
        return false;
    TIntArray range;
    // The shuffled periods are copied out of the per-thread buffer before they are walked. The
    // ascending branch does not shuffle, so merely listing starts takes no random draws.
    if (shuffled)
        range = ShuffledRange(first, last);
    else
        for (int32_t s = first; s <= last; ++s)
            range.push_back(s);
    for (int32_t s : range) {
        const int32_t e = s + length - 1;
        // Skips rather than stops, because in shuffled order a later candidate may still fit. With
        // last = 4 and length 2, start 4 would end at 5 and is dropped.
        if (e > last)
            continue;
        // Comparing the two ends is enough as long as each part of the day is one unbroken run of
        // periods.
        if (sameFineType && RuleStore->GetFinePeriodType(s) != RuleStore->GetFinePeriodType(e))
            continue;
        bool ok = true;
        for (int32_t p = s; p <= e && ok; ++p)
            ok = LessonPassesAt(lessonId, day, p);
        if (ok)
            valid.push_back(s);
    }
    return !valid.empty();
}

int TIndividual::StartRangeType(int32_t lessonId, int type, bool &straddle) const
{
    // The store's setting holds unless a limit narrows the type below; then the narrowed range is
    // searched whole.
    straddle = RuleStore->LastAmFirstPmConsecutive;
    if (type == ptRegular) {
        TPeriodType restricted;
        if (RuleStore->TryGetLessonPeriodType(lessonId, restricted)) {
            type = restricted;
            straddle = true;
        }
        // Asked even when the lesson has a limit of its own, and a teacher's limit then replaces
        // it. Among several teachers the first one with a limit decides.
        if (const TIntSet *teachers = RuleStore->FindLessonTeachers(lessonId))
            for (int32_t t : *teachers)
                if (RuleStore->TryGetLimitPeriodType(RuleKind::TeacherLimit, t, restricted)) {
                    type = restricted;
                    straddle = true;
                    break;
                }
    }
    return type;
}

bool TIndividual::CollectLessonStarts(int32_t lessonId, int32_t day, int32_t length, int type,
                                      TIntArray &valid)
{
    valid.clear();
    bool straddle;
    type = StartRangeType(lessonId, type, straddle);
    const int32_t first = RuleStore->GetFirstPeriodIndex(type), last = RuleStore->GetLastPeriodIndex(type);
    // Only blocks of two periods or more are listed; FindLessonStart handles single periods with a
    // walk of its own.
    if (length < 2 || first <= 0 || last < first)
        return false;
    // the starts FindLessonStart draws from, in every part of the day
    if (type == ptRegular && !straddle) {
        TIntArray part;
        for (TPeriodType sub : RuleStore->GetRegularSubTypes())
            if (CollectStarts(lessonId, day, length, RuleStore->GetFirstPeriodIndex(sub),
                              RuleStore->GetLastPeriodIndex(sub), false, part, false))
                valid.insert(valid.end(), part.begin(), part.end());
        // The whole regular range is tried only when no part gave a start, the same fallback
        // FindLessonStart uses.
        if (valid.empty())
            CollectStarts(lessonId, day, length, first, last, true, valid, false);
    } else {
        CollectStarts(lessonId, day, length, first, last, false, valid, false);
    }
    // Parts are appended in the store's order, so sorting gives the promised period order, and a
    // start found in two parts is kept once.
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return !valid.empty();
}

// Leaves start unwritten on failure. Both this and CollectLessonStarts narrow the type through
// StartRangeType, so they must go on sharing it to agree on the range.
bool TIndividual::FindLessonStart(int32_t lessonId, int32_t day, int32_t length, int type, int32_t &start)
{
    bool straddle;
    type = StartRangeType(lessonId, type, straddle);
    const int32_t first = RuleStore->GetFirstPeriodIndex(type), last = RuleStore->GetLastPeriodIndex(type);
    if (length == 1) {
        if (first <= 0 || last < first)
            return false;
        // Taking the first period that passes in a shuffled order gives a random choice without
        // testing the rest. The buffer is walked in place, so nothing LessonPassesAt calls may use
        // ShuffledRange.
        for (int32_t p : ShuffledRange(first, last))
            if (LessonPassesAt(lessonId, day, p)) {
                start = p;
                return true;
            }
        return false;
    }
    if (length < 1)
        return false;
    TIntArray valid;
    if (type == ptRegular && !straddle) {
        // The first part of the day with a start decides; later parts are tried only when the
        // earlier ones have none. CollectLessonStarts lists the starts of all parts instead.
        for (TPeriodType sub : RuleStore->GetRegularSubTypes())
            if (CollectStarts(lessonId, day, length, RuleStore->GetFirstPeriodIndex(sub),
                              RuleStore->GetLastPeriodIndex(sub), false, valid)) {
                start = valid[size_t(Random(int32_t(valid.size())))];
                return true;
            }
        if (!CollectStarts(lessonId, day, length, first, last, true, valid))
            return false;
    } else if (!CollectStarts(lessonId, day, length, first, last, false, valid)) {
        return false;
    }
    // The list cannot be empty here, since every failed collection has already returned.
    start = valid[size_t(Random(int32_t(valid.size())))];
    return true;
}

bool TIndividual::CanPlaceGroupAt(int32_t groupId, int32_t day, int32_t period) const
{
    // An unknown group can stand nowhere.
    const TMergedGroup *g = RuleStore->FindMergedGroup(groupId);
    if (!g)
        return false;
    for (int32_t m : g->Members) {
        const int32_t cell = GetLessonCell(m, day, period);
        // Each member is looked up in its own class's cell, which may be free or already hold a
        // member. Another lesson or a forbidden mark closes the slot to the whole group.
        if (cell != 0 && !g->Members.Contains(cell))
            return false;
    }
    // The members are handed over together, so the check covers the group as a unit instead of
    // treating each as a lone lesson.
    if (RuleStore->HasGroupMutexConflict(SlotLessons, g->Members.Items(), day, period))
        return false;
    // The group is taught as one, so a rule against a single member is enough to refuse the slot.
    for (int32_t m : g->Members) {
        int32_t ruleId, kind;
        if (RuleStore->GetForbiddenReason(m, day, period, ruleId, kind))
            return false;
    }
    return true;
}

bool TIndividual::CollectGroupStarts(int32_t groupId, int32_t day, int32_t length, int32_t first,
                                     int32_t last, bool sameFineType, TIntArray &valid)
{
    valid.clear();
    // The last possible start is last - length + 1: for periods 1 to 4 and length 2 that is 3. A
    // block longer than the range leaves no start at all.
    if (first <= 0 || last <= 0 || last - length + 1 < first)
        return false;
    // The range is already cut to starts whose block fits, so the end needs no further test.
    // CanPlaceGroupAt must not call ShuffledRange, as its buffer is being walked.
    for (int32_t s : ShuffledRange(first, last - length + 1)) {
        const int32_t e = s + length - 1;
        if (sameFineType && RuleStore->GetFinePeriodType(s) != RuleStore->GetFinePeriodType(e))
            continue;
        bool ok = true;
        for (int32_t p = s; p <= e && ok; ++p)
            ok = CanPlaceGroupAt(groupId, day, p);
        if (ok)
            valid.push_back(s);
    }
    return !valid.empty();
}

bool TIndividual::FindMergedBlockStart(int32_t groupId, int type, int32_t length, int32_t day, int32_t &start)
{
    bool straddle = RuleStore->LastAmFirstPmConsecutive;
    TPeriodType restricted;
    // The group's own restriction replaces the type asked for, and the block may then span the
    // restricted range freely.
    if (RuleStore->GetMergedGroupPeriodType(groupId, restricted)) {
        type = restricted;
        straddle = true;
    }
    if (day < 1 || day > days_ || length <= 0)
        return false;
    TIntArray valid;
    if (type == ptRegular && !straddle) {
        // Parts are tried in the store's order, and the draw is made among the starts of the first
        // one that has any.
        for (TPeriodType sub : RuleStore->GetRegularSubTypes())
            if (CollectGroupStarts(groupId, day, length, RuleStore->GetFirstPeriodIndex(sub),
                                   RuleStore->GetLastPeriodIndex(sub), true, valid)) {
                start = valid[size_t(Random(int32_t(valid.size())))];
                return true;
            }
        if (!CollectGroupStarts(groupId, day, length, RuleStore->GetFirstPeriodIndex(type),
                                RuleStore->GetLastPeriodIndex(type), true, valid))
            return false;
    } else if (!CollectGroupStarts(groupId, day, length, RuleStore->GetFirstPeriodIndex(type),
                                   RuleStore->GetLastPeriodIndex(type), !straddle, valid)) {
        return false;
    }
    start = valid[size_t(Random(int32_t(valid.size())))];
    return true;
}

bool TIndividual::FindChainStart(int32_t groupId, int type, int32_t day, int32_t &start)
{
    // Set first, so every failure leaves -1 behind instead of an old start.
    start = -1;
    const TCrossClassConsecutive *g = RuleStore->FindCrossGroup(groupId);
    if (!g || g->Members.empty())
        return false;
    bool straddle = RuleStore->LastAmFirstPmConsecutive;
    TPeriodType restricted;
    if (RuleStore->GetCrossGroupPeriodType(groupId, restricted)) {
        type = restricted;
        straddle = true;
    }
    // One period per member, so the chain is as long as the group has members.
    const int32_t n = int32_t(g->Members.size());
    auto tryRange = [&](int32_t first, int32_t last, bool sameFine) {
        if (first <= 0 || last <= 0 || last - n + 1 < first)
            return false;
        // Returns at the first start that passes instead of collecting them all; the shuffled
        // order supplies the randomness.
        for (int32_t s : ShuffledRange(first, last - n + 1)) {
            if (sameFine && RuleStore->GetFinePeriodType(s) != RuleStore->GetFinePeriodType(s + n - 1))
                continue;
            bool ok = true;
            // The order of Members is the order of the chain: three members starting at period 2
            // are tried at 2, 3 and 4. Taken cells refuse the chain, but fixed placements are not
            // asked about.
            for (int32_t j = 0; j < n && ok; ++j)
                ok = CanPlace(g->Members[size_t(j)], day, s + j, true, false);
            if (ok) {
                start = s;
                return true;
            }
        }
        return false;
    };
    if (type == ptRegular && !straddle) {
        for (TPeriodType sub : RuleStore->GetRegularSubTypes())
            if (tryRange(RuleStore->GetFirstPeriodIndex(sub), RuleStore->GetLastPeriodIndex(sub), true))
                return true;
        // Reached when no single part of the day holds the chain; the whole range is walked, still
        // with both ends in one fine type.
        return tryRange(RuleStore->GetFirstPeriodIndex(type), RuleStore->GetLastPeriodIndex(type), true);
    }
    return tryRange(RuleStore->GetFirstPeriodIndex(type), RuleStore->GetLastPeriodIndex(type), false);
}

// ---- statistics for the grids ----------------------------------------------------

void TIndividual::CountClassSlots(int32_t classId, int32_t &usable, int32_t &placed) const
{
    usable = 0;
    placed = 0;
    int32_t classIndex;
    if (!RuleStore->TryGetClassIndex(classId, classIndex))
        return;
    const size_t base = size_t(classIndex) * size_t(days_) * size_t(periods_);
    // The class's genes lie together, so its block is walked directly. The second test stops the
    // walk at the end of Genes.
    for (size_t i = 0; i < size_t(days_) * size_t(periods_) && base + i < Genes.size(); ++i) {
        const int32_t g = Genes[base + i];
        // Placed cells count as usable too, so the cells still free are usable minus placed.
        if (g != -1 && g != -2)
            ++usable;
        if (g > 0)
            ++placed;
    }
}

std::vector<TCourseTimeSlot> TIndividual::GetClassLessonSlots(int32_t classId) const
{
    std::vector<TCourseTimeSlot> out;
    int32_t classIndex;
    if (!RuleStore->TryGetClassIndex(classId, classIndex))
        return out;
    for (int32_t d = 1; d <= days_; ++d)
        for (int32_t p = 1; p <= periods_; ++p) {
            const int32_t g = Genes[size_t((classIndex * days_ + d - 1) * periods_ + p - 1)];
            // A lesson standing in a cell that the store now forbids to the school or the class is
            // left out, so this list can be shorter than the placed count of CountClassSlots.
            if (g > 0 && !RuleStore->IsSchoolForbidden(d, p) && !RuleStore->IsClassForbidden(classId, d, p))
                out.emplace_back(uint32_t(g), d, p);
        }
    return out;
}

void TIndividual::GetTeacherLoad(int32_t teacherId, int32_t &slots, int32_t &lessons) const
{
    slots = 0;
    lessons = 0;
    for (int32_t d = 1; d <= days_; ++d)
        for (int32_t p = 1; p <= periods_; ++p)
            if (const int32_t n = TeacherLoad.LessonsAt(teacherId, d, p)) {
                ++slots;
                lessons += n;
            }
}

void TIndividual::CountTeacherRoom(int32_t teacherId, int32_t &left, int32_t &room) const
{
    left = 0;
    room = 0;
    const TIntSet *lessons = nullptr;
    if (!RuleStore->TryGetTeacherLessons(teacherId, lessons) || !lessons)
        return;
    std::set<int32_t> groups;
    std::map<TPeriodType, int32_t> shortBy;
    std::map<TPeriodType, std::vector<int32_t>> shortLessons;
    for (int32_t l : *lessons) {
        int32_t group = 0;
        // The members of a merged group are taught in the same cells.
        const bool counted =
            RuleStore->TryGetLessonMergedGroup(l, group) && group > 0 && !groups.insert(group).second;
        for (TPeriodType type : kScheduledTypes) {
            const int32_t n = GetUnplacedCount(l, type);
            if (n <= 0)
                continue;
            // Recorded for a later group member too: its periods are not added again, but a cell
            // open to it still counts as room.
            shortLessons[type].push_back(l);
            if (!counted)
                shortBy[type] += n;
        }
    }
    // A cell may take one of them when the teacher is free there and the
    // rules and the class's own cell let the lesson in.
    auto open = [&](int32_t l, int32_t d, int32_t p) {
        int32_t classId = 0, ruleId = 0, kind = 0;
        const int32_t gene = GetLessonCell(l, d, p);
        // Only forbidden marks close the class's cell here; one holding another lesson still
        // counts as open.
        return RuleStore->TryGetLessonClass(l, classId) && !RuleStore->IsClassForbidden(classId, d, p) &&
               gene != -1 && gene != -2 && !RuleStore->GetForbiddenReason(l, d, p, ruleId, kind);
    };
    for (const auto &[type, n] : shortBy) {
        int32_t free = 0;
        for (int32_t d = 1; d <= days_; ++d)
            for (int32_t p = 1; p <= periods_; ++p) {
                TPeriodType at;
                // Cells of other period types cannot help this shortage, and in a cell she already
                // teaches the teacher is not free.
                if (!RuleStore->GetPeriodTypeOfIndex(p, at) || at != type ||
                    RuleStore->IsSchoolForbidden(d, p) || TeacherLoad.LessonsAt(teacherId, d, p) > 0)
                    continue;
                const std::vector<int32_t> &ls = shortLessons[type];
                // One lesson that fits is enough, and the cell is counted once however many would
                // fit.
                if (std::any_of(ls.begin(), ls.end(), [&](int32_t l) { return open(l, d, p); }))
                    ++free;
            }
        left += n;
        // Capped for each type, because spare cells of one type cannot serve another. Lacking 4
        // with 2 free cells and 1 with 5 free cells gives left = 5 and room = 2 + 1 = 3.
        room += std::min(n, free);
    }
}

int32_t TIndividual::GetTeacherPlannedHours(int32_t teacherId) const
{
    int32_t sum = 0;
    const TIntSet *lessons;
    if (!RuleStore->TryGetTeacherLessons(teacherId, lessons))
        return 0;
    // Every lesson adds its hours, so members of a merged group are each counted here, unlike in
    // CountTeacherRoom. A lesson without a course entry adds nothing.
    for (int32_t l : *lessons) {
        TCourseEntry e;
        if (RuleStore->TryGetCourseEntry(l, e))
            sum += e.MorningHours + e.RegularHours + e.EveningHours;
    }
    return sum;
}

std::map<TTimeSlot, TIntSet> TIndividual::GetTeacherSlots(int32_t teacherId) const
{
    std::map<TTimeSlot, TIntSet> out;
    for (int32_t d = 1; d <= days_; ++d)
        for (int32_t p = 1; p <= periods_; ++p) {
            // Skipped before the map is touched, because out[...] would create an empty entry for
            // a slot without lessons.
            if (TeacherLoad.LessonsAt(teacherId, d, p) == 0)
                continue;
            TIntSet &set = out[TTimeSlot(d, p)];
            for (int32_t l : SlotLessons[size_t(d)][size_t(p)]) {
                // The slot holds the genes of all classes, forbidden marks included, so only
                // positive ids are looked up and then filtered by teacher.
                const TIntSet *teachers = l > 0 ? RuleStore->FindLessonTeachers(l) : nullptr;
                if (teachers && teachers->Contains(teacherId))
                    set.Add(l);
            }
        }
    return out;
}

const TTypeSlotMap *TIndividual::TryGetMergedGroupSlots(int32_t groupId) const
{
    // The pointer comes straight from the index, so it should be read before the timetable is
    // written or reset.
    return MergedGroupSlots.Find(groupId);
}

} // namespace engine

// TIndividual: cell queries, counts and the teacher and lesson limits.
#include <algorithm>

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "engine/timetable/IndividualFacts.h"

namespace engine
{

// Zero answers both for an empty cell and for a day, period or lesson that can't be resolved, so a
// caller can't tell the two apart from the result.
int32_t TIndividual::GetLessonCell(int32_t lessonId, int32_t day, int32_t period) const
{
    if (!RuleStore || day < 1 || day > days_ || period < 1 || period > periods_)
        return 0;
    const TLessonFacts *f = FactsOf(lessonId);
    if (!f || f->ClassIndex < 0)
        return 0;
    // Genes are laid out by class, then day, then period. The class index counts from 0, day and
    // period from 1. With 5 days of 8 periods, class 2, day 3, period 4 gives (2 * 5 + 2) * 8 + 3
    // = 99.
    const int32_t index = (f->ClassIndex * days_ + day - 1) * periods_ + period - 1;
    if (index < 0 || size_t(index) >= Genes.size())
        return 0;
    return Genes[size_t(index)];
}

bool TIndividual::HasLessonRun(int32_t lessonId, int type, int32_t length, int32_t start, int32_t day) const
{
    // The run's last period is start + length - 1, so length 2 from period 3 ends at 4 and is
    // refused if the type stops at 3.
    if (start + length - 1 > RuleStore->GetLastPeriodIndex(type))
        return false;
    // Neighbouring periods must also join as a block. The link is tested from the second period
    // on, because the one before start lies outside the run.
    for (int32_t p = start; p < start + length; ++p)
        if (!IsLessonAt(lessonId, day, p) || (p > start && !BlockJoins(*RuleStore, p - 1, p)))
            return false;
    return true;
}

bool TIndividual::IsFixedPlacement(int32_t lessonId, int32_t day, int32_t period) const
{
    const TSlotSet *slots = FixedPlacements.Find(lessonId);
    return slots && slots->Contains(TTimeSlot(day, period));
}

// The answer is about the slots kept for the lesson's whole group, not the lesson's own cell. The
// slots are split by period type, so the period's type has to be found first.
bool TIndividual::IsMergedGroupAt(int32_t lessonId, int32_t day, int32_t period) const
{
    int32_t group, n;
    TPeriodType t;
    if (!MergedRequiredAt(lessonId, period, group, n) || !RuleStore->GetPeriodTypeOfIndex(period, t))
        return false;
    const TTypeSlotMap *groupSlots = MergedGroupSlots.Find(group);
    if (!groupSlots)
        return false;
    const TSlotSet *slots = groupSlots->Find(t);
    return slots && slots->Contains(TTimeSlot(day, period));
}

bool TIndividual::IsCrossClassGroupAt(int32_t lessonId, int32_t day, int32_t period) const
{
    int32_t group, n;
    TPeriodType t;
    if (!RuleStore->GetLessonCrossChainsAt(lessonId, period, group, n) ||
        !RuleStore->GetPeriodTypeOfIndex(period, t))
        return false;
    const TTypeConsecutiveMap *chains = CrossClassGroups.Find(group);
    if (!chains)
        return false;
    const TConsecutiveInfo *info = chains->Find(t);
    return info && info->Slots.Contains(TTimeSlot(day, period));
}

// The period only selects the type: the count covers all the group's slots of that type, on
// whatever day or period. A lesson with no group counts as 0.
int32_t TIndividual::CountMergedGroupSlots(int32_t lessonId, int32_t period) const
{
    int32_t group;
    TPeriodType t;
    if (!RuleStore->TryGetLessonMergedGroup(lessonId, group) || !RuleStore->GetPeriodTypeOfIndex(period, t))
        return 0;
    const TTypeSlotMap *groupSlots = MergedGroupSlots.Find(group);
    if (!groupSlots)
        return 0;
    const TSlotSet *slots = groupSlots->Find(t);
    return slots ? slots->Count() : 0;
}

// A lesson with no requirement at this period counts as met. With n = 3, two group slots give
// false and three give true.
bool TIndividual::IsMergedGroupQuotaMet(int32_t lessonId, int32_t period) const
{
    int32_t group, n;
    if (!MergedRequiredAt(lessonId, period, group, n))
        return true;
    return CountMergedGroupSlots(lessonId, period) >= n;
}

// Null stands for a non-positive lesson, an inactive type or nothing recorded, so callers must
// test the pointer before using it.
const TSlotSet *TIndividual::TryGetLessonTypeSlots(int32_t lessonId, int type) const
{
    if (lessonId <= 0 || !RuleStore->IsActiveType(type))
        return nullptr;
    const TScheduledSlotMap *slots = LessonTypeSlots.Find(lessonId);
    return slots ? slots->Find(type) : nullptr;
}

int32_t TIndividual::CountLessonTypeSlots(int32_t lessonId, int type) const
{
    const TSlotSet *slots = TryGetLessonTypeSlots(lessonId, type);
    return slots ? slots->Count() : 0;
}

// The result is the lesson's total for the type that the period belongs to, not the number of
// times it stands at that period.
int32_t TIndividual::CountLessonSlotsForPeriod(int32_t lessonId, int32_t period) const
{
    TPeriodType t;
    if (!RuleStore->GetPeriodTypeOfIndex(period, t))
        return 0;
    return CountLessonTypeSlots(lessonId, t);
}

int32_t TIndividual::CountLessonTypeDaySlots(int32_t lessonId, int32_t day, int type) const
{
    const TSlotSet *slots = TryGetLessonTypeSlots(lessonId, type);
    if (!slots)
        return 0;
    int32_t n = 0;
    for (const TTimeSlot &s : *slots)
        if (s.Day == day)
            ++n;
    return n;
}

// The count has two sources, the kept per-day table and a scan of LessonSlots. Code that changes
// one must keep the other in step, or the answer would depend on which path ran.
int32_t TIndividual::CountLessonDaySlots(int32_t lessonId, int32_t day) const
{
    if (LessonDaysKept()) {
        const int32_t i = numbering_->Lessons->IndexOf(lessonId);
        // A negative index means the numbering doesn't know the lesson, and the scan below answers
        // instead.
        if (i >= 0)
            return LessonDayCountAt(i, day);
    }
    const TSlotSet *slots = LessonSlots.Find(lessonId);
    if (!slots)
        return 0;
    int32_t n = 0;
    for (const TTimeSlot &s : *slots)
        if (s.Day == day)
            ++n;
    return n;
}

int32_t TIndividual::CountLessonPeriodSlots(int32_t lessonId, int32_t period) const
{
    const TSlotSet *slots = LessonSlots.Find(lessonId);
    if (!slots)
        return 0;
    int32_t n = 0;
    for (const TTimeSlot &s : *slots)
        if (s.Period == period)
            ++n;
    return n;
}

bool TIndividual::HasLessonOnDay(int32_t lessonId, int32_t day, int type) const
{
    if (lessonId <= 0 || day < 1 || day > days_ || !RuleStore->IsActiveType(type))
        return false;
    const TSlotSet *slots = LessonSlots.Find(lessonId);
    if (!slots)
        return false;
    const int32_t first = RuleStore->GetFirstPeriodIndex(type), last = RuleStore->GetLastPeriodIndex(type);
    // The type is judged by its range of period indices, both ends included, so no per-type slot
    // set is needed here.
    for (const TTimeSlot &s : *slots)
        if (s.Day == day && s.Period >= first && s.Period <= last)
            return true;
    return false;
}

bool TIndividual::GroupHasSlotOnDay(std::span<const int32_t> lessons, int32_t day, int type) const
{
    for (int32_t l : lessons)
        if (l > 0 && HasLessonOnDay(l, day, type))
            return true;
    return false;
}

// The lesson only picks the class: a run of whichever lesson stands in that class's cells counts.
// A length of 1 or less is never treated as a run.
bool TIndividual::ClassHasRunOnDay(int32_t lessonId, int32_t day, int32_t length, int type) const
{
    const TLessonFacts *f = FactsOf(lessonId);
    if (length <= 1 || length > periods_ || day < 1 || day > days_ || !f || f->ClassIndex < 0)
        return false;
    const int32_t classIndex = f->ClassIndex;
    const int32_t first = RuleStore->GetFirstPeriodIndex(type), last = RuleStore->GetLastPeriodIndex(type);
    // The base is one below the day's first cell so that the one-based period can be added
    // directly. With 5 days of 8 periods, class 1, day 2 gives 47, and period 1 lands on 48.
    const int32_t base = (classIndex * days_ + day - 1) * periods_ - 1;
    int32_t run = 0, prev = 0;
    for (int32_t p = std::max(first, 1); p <= last && p <= periods_; ++p) {
        const int32_t g = Genes[size_t(base + p)];
        // A different lesson restarts the run at 1 and an empty cell resets it to 0. Cells 7, 7,
        // 0, 7, 7, 7 give runs 1, 2, 0, 1, 2, 3.
        run = (g > 0 && g == prev) ? run + 1 : (g > 0 ? 1 : 0);
        prev = g;
        if (run >= length)
            return true;
    }
    return false;
}

bool TIndividual::GroupHasRunOnDay(std::span<const int32_t> lessons, int32_t day, int32_t length,
                                   int type) const
{
    if (length <= 1)
        return false;
    const int32_t first = RuleStore->GetFirstPeriodIndex(type), last = RuleStore->GetLastPeriodIndex(type);
    for (int32_t l : lessons) {
        if (l <= 0)
            continue;
        // The run starts afresh for each lesson, so two group members standing back to back don't
        // add up to one run.
        int32_t run = 0;
        for (int32_t p = std::max(first, 1); p <= last; ++p) {
            run = IsLessonAt(l, day, p) ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}

// The result goes negative when more is placed than planned: 4 hours with 5 slots gives -1. A
// lesson without hours for the type gives 0, whatever is placed.
int32_t TIndividual::GetUnplacedCount(int32_t lessonId, int type) const
{
    int32_t hours;
    if (!RuleStore->GetLessonTypeHours(lessonId, type, hours))
        return 0;
    return hours - CountLessonTypeSlots(lessonId, type);
}

// True needs every lesson to lack the same positive number. Missing counts 2, 2 give true with
// count 2, while 2, 3 give false and leave count at 2, so count is meaningful only on true. An
// empty span gives false.
bool TIndividual::GetCommonUnplacedCount(std::span<const int32_t> lessons, int type, int32_t &count) const
{
    count = 0;
    bool first = true;
    for (int32_t l : lessons) {
        const int32_t n = GetUnplacedCount(l, type);
        if (first) {
            count = n;
            first = false;
        } else if (n != count) {
            return false;
        }
    }
    return !first && count > 0;
}

int32_t TIndividual::GetMinUnplacedCount(int32_t groupId, int type) const
{
    const TMergedGroup *g = RuleStore->FindMergedGroup(groupId);
    if (!g || g->Members.IsEmpty())
        return 0;
    int32_t best = INT32_MAX;
    for (int32_t m : g->Members) {
        best = std::min(best, GetUnplacedCount(m, type));
        // Once a member has nothing left to place, the search stops, so a result of 0 or below
        // says only that, and need not be the lowest value. Members at 3, 0, -1 give 0.
        if (best <= 0)
            break;
    }
    return best;
}

TSlotSet TIndividual::GetFreeCells(int32_t classId, int type, bool allTypes) const
{
    TSlotSet out;
    int32_t classIndex;
    if (!RuleStore->TryGetClassIndex(classId, classIndex))
        return out;
    for (int32_t d = 1; d <= days_; ++d)
        for (int32_t p = 1; p <= periods_; ++p) {
            TPeriodType t;
            // Periods without a type are skipped even when allTypes is set.
            if (!RuleStore->GetPeriodTypeOfIndex(p, t) || (!allTypes && t != type))
                continue;
            if (Genes[size_t((classIndex * days_ + d - 1) * periods_ + p - 1)] == 0)
                out.Add(TTimeSlot(d, p));
        }
    return out;
}

std::vector<int32_t> TIndividual::GetUnfinishedClasses(std::span<const TPeriodType> types) const
{
    std::vector<int32_t> out;
    for (int32_t classId : RuleStore->RunClassOrder) {
        TClassInfo *info = nullptr;
        if (!RuleStore->TryGetClassInfo(classId, info))
            continue;
        // Each lesson and type is tested by itself, so a surplus in one can't hide a shortage in
        // another. An empty list of types yields no classes.
        const bool isShort = std::any_of(info->LessonOrder.begin(), info->LessonOrder.end(), [&](int32_t l) {
            return std::any_of(types.begin(), types.end(),
                               [&](TPeriodType t) { return GetUnplacedCount(l, t) > 0; });
        });
        if (isShort)
            out.push_back(classId);
    }
    return out;
}

// ---- limits --------------------------------------------------------------------

int32_t TIndividual::GetTeacherDayCount(int32_t teacherId, int32_t day) const
{
    return TeacherLoad.DayCount(teacherId, day);
}

int32_t TIndividual::GetMaxTeacherDayCount(int32_t lessonId, int32_t day) const
{
    int32_t best = 0;
    if (const TIntSet *teachers = RuleStore->FindLessonTeachers(lessonId))
        for (int32_t t : *teachers)
            best = std::max(best, GetTeacherDayCount(t, day));
    return best;
}

int32_t TIndividual::GetMaxTeacherDailyLoad(int32_t lessonId) const
{
    // The teachers' daily loads are worked out once per numbering.
    const int32_t i = NumberingFits() ? numbering_->Lessons->IndexOf(lessonId) : -1;
    // Without a fitting numbering, or for a lesson it doesn't hold, the rule store works out the
    // answer.
    if (i < 0)
        return RuleStore->GetMaxTeacherDailyLoad(lessonId);
    int32_t best = 0;
    bool found = false;
    // A lesson's teachers fill the half-open range from its own span entry to the next, so
    // TeacherSpans needs one entry more than there are lessons.
    for (int32_t k = numbering_->TeacherSpans[size_t(i)]; k < numbering_->TeacherSpans[size_t(i) + 1]; ++k) {
        const int32_t t = numbering_->LessonTeacherIndices[size_t(k)];
        const int32_t perDay = t >= 0 ? numbering_->TeacherDailyCaps[size_t(t)] : -1;
        // Negative loads are unknown and skipped, and the largest known one wins: 4, -1, 6 give 6.
        // The found flag lets a known load of 0 count, while no known load at all gives 1.
        if (perDay >= 0 && (!found || perDay > best)) {
            best = perDay;
            found = true;
        }
    }
    return found ? best : 1;
}

int32_t TIndividual::GetTeacherPeriodCount(int32_t teacherId, int32_t period) const
{
    return TeacherLoad.PeriodCount(teacherId, period);
}

int32_t TIndividual::GetMaxTeacherPeriodCount(int32_t lessonId, int32_t period) const
{
    int32_t best = 0;
    if (const TIntSet *teachers = RuleStore->FindLessonTeachers(lessonId))
        for (int32_t t : *teachers)
            best = std::max(best, GetTeacherPeriodCount(t, period));
    return best;
}

// Each teacher is held to their own cap and one over it is enough. With 3 periods busy and a cap
// of 4, one extra fits (4 < 4 is false) but two don't (4 < 5).
bool TIndividual::ExceedsTeacherDayCap(int32_t lessonId, int32_t day, int32_t extra) const
{
    const TIntSet *teachers = RuleStore->FindLessonTeachers(lessonId);
    if (!teachers)
        return false;
    if (day < 1 || day > days_)
        return false;
    for (int32_t t : *teachers) {
        const int32_t i = TeacherLoad.IndexOf(t);
        if (i < 0)
            continue;
        // Only a day already in use is held to the cap, and a cap that could
        // not be computed (no planned hours) is no cap.
        const int32_t busy = TeacherLoad.DayCountAt(i, day);
        const int32_t cap = TeacherLoad.DailyCapAt(i);
        if (busy > 0 && cap >= 0 && cap < extra + busy)
            return true;
    }
    return false;
}

// One limit taken for the lesson and day is compared with its busiest teacher. A limit of 0 or
// less means there is none.
bool TIndividual::ExceedsTeacherDailyLimit(int32_t lessonId, int32_t day, int32_t extra) const
{
    const int32_t limit = TeacherDayCapOf(lessonId, day);
    return limit > 0 && limit < extra + GetMaxTeacherDayCount(lessonId, day);
}

// When adding, the count is taken per teacher with the slot included, because a flat extra of 1
// would be wrong for a teacher already teaching there.
bool TIndividual::ExceedsTeacherDailyLimitAt(int32_t lessonId, int32_t day, int32_t period, bool adding) const
{
    const int32_t limit = TeacherDayCapOf(lessonId, day);
    if (limit <= 0)
        return false;
    if (const TIntSet *teachers = RuleStore->FindLessonTeachers(lessonId))
        for (int32_t t : *teachers)
            if (limit < (adding ? TeacherLoad.DayCountWith(t, day, period) : TeacherLoad.DayCount(t, day)))
                return true;
    return false;
}

bool TIndividual::ReachesTeacherPeriodLimit(int32_t lessonId, int32_t period) const
{
    const int32_t limit = TeacherPeriodCapOf(lessonId, period);
    // This asks whether the period is already full, before anything is added, hence the >=. With a
    // limit of 3, a count of 3 is true.
    return limit > 0 && GetMaxTeacherPeriodCount(lessonId, period) >= limit;
}

bool TIndividual::ExceedsLessonDailyMax(int32_t lessonId, int32_t day, int32_t extra) const
{
    // The cap and the day's count by one lookup of the lesson's index.
    if (NumberingFits() && LessonDaysKept())
        if (const int32_t i = numbering_->Lessons->IndexOf(lessonId); i >= 0) {
            const int32_t cap = numbering_->LessonDailyMax[size_t(i)];
            if (cap <= 0)
                return false;
            return cap < extra + LessonDayCountAt(i, day);
        }
    const int32_t cap = LessonDailyMaxOf(lessonId);
    return cap > 0 && cap < extra + CountLessonDaySlots(lessonId, day);
}

// On false both outputs are left untouched. On true perDay points into lessonDays_, so it must not
// be kept past a change that resizes that table.
bool TIndividual::LessonDayCounts(int32_t lessonId, int32_t &dailyMax, const uint8_t *&perDay) const
{
    if (!NumberingFits() || !LessonDaysKept())
        return false;
    const int32_t i = numbering_->Lessons->IndexOf(lessonId);
    if (i < 0)
        return false;
    dailyMax = numbering_->LessonDailyMax[size_t(i)];
    // Each row is one wider than the number of days, so a one-based day can index it directly.
    // With 5 days, lesson index 2 starts at 12 and day 3 is entry 15.
    perDay = lessonDays_.data() + size_t(i) * (size_t(days_) + 1);
    return true;
}

// This cap is looked up for the given day, whereas ExceedsLessonDailyMax uses one figure for the
// lesson on all days.
bool TIndividual::ExceedsLessonDayCap(int32_t lessonId, int32_t day, int32_t extra) const
{
    const int32_t cap = LessonDayCapOf(lessonId, day);
    return cap > 0 && cap < extra + CountLessonDaySlots(lessonId, day);
}

bool TIndividual::BreaksLimitsAt(int32_t lessonId, int32_t day, int32_t period) const
{
    // The placement checks ask this for every cell they try: with the
    // numbering fitting, every cap and count below comes from one lookup of
    // the lesson's index, in the order and with the answers of the queries
    // further down.
    if (NumberingFits() && day >= 1 && day <= days_ && period >= 1 && period <= periods_ &&
        day <= numbering_->Days && period <= numbering_->Periods &&
        TeacherLoad.Numbering() == numbering_.get()) {
        const int32_t i = numbering_->Lessons->IndexOf(lessonId);
        const TLessonFacts *f = i >= 0 ? numbering_->LessonFacts[size_t(i)] : nullptr;
        // The shortcut is taken only if the facts carry the teachers or the rule store has none
        // for the lesson. Otherwise the slower queries decide.
        if (f && (f->Teachers || !RuleStore->FindLessonTeachers(lessonId))) {
            const TRunNumbering &n = *numbering_;
            // Rows are as wide as the numbering's own day and period counts plus one, not days_
            // and periods_. With n.Days = 6, lesson index 3 on day 2 is 3 * 7 + 2 = 23.
            const size_t dayAt = size_t(i) * (size_t(n.Days) + 1) + size_t(day);
            const size_t periodAt = size_t(i) * (size_t(n.Periods) + 1) + size_t(period);
            int32_t cell = 0;
            if (f->ClassIndex >= 0) {
                const int32_t index = (f->ClassIndex * days_ + day - 1) * periods_ + period - 1;
                if (index >= 0 && size_t(index) < Genes.size())
                    cell = Genes[size_t(index)];
            }
            // The test for a positive lesson id keeps an empty cell, which holds 0, from matching
            // a lesson id of 0.
            const int32_t extra = lessonId > 0 && cell == lessonId ? 0 : 1;
            const int32_t *first = n.LessonTeacherIndices.data() + n.TeacherSpans[size_t(i)];
            const int32_t *last = n.LessonTeacherIndices.data() + n.TeacherSpans[size_t(i) + 1];
            const int32_t dayCap = n.LessonDayCaps[dayAt];
            if (dayCap > 0 && dayCap < extra + CountLessonDaySlots(lessonId, day))
                return true;
            if (const int32_t limit = n.TeacherDayCaps[dayAt]; limit > 0) {
                // A teacher already teaching at the slot (beside a member of
                // the lesson's merged group) gains no period on the day.
                int32_t most = 0;
                for (const int32_t *t = first; t != last; ++t)
                    if (*t >= 0)
                        most = std::max(most, extra ? TeacherLoad.DayCountWithAt(*t, day, period)
                                                    : TeacherLoad.DayCountAt(*t, day));
                if (limit < most)
                    return true;
            }
            // A lesson already standing here is included in its period counts, so the >= tests
            // below would reject a period that is exactly at its cap. Only additions go on to
            // them.
            if (!extra)
                return false;
            if (const int32_t cap = n.LessonPeriodCaps[periodAt];
                cap > 0 && CountLessonPeriodSlots(lessonId, period) >= cap)
                return true;
            if (const int32_t limit = n.TeacherPeriodCaps[periodAt]; limit > 0) {
                int32_t most = 0;
                for (const int32_t *t = first; t != last; ++t)
                    if (*t >= 0)
                        most = std::max(most, TeacherLoad.PeriodCountAt(*t, period));
                return most >= limit;
            }
            return false;
        }
    }
    // A lesson already standing there adds nothing to the counts, nor a
    // period to the day of a teacher already teaching at the slot.
    const int32_t extra = IsLessonAt(lessonId, day, period) ? 0 : 1;
    // The day checks run even when nothing is added, so a day already over its cap is still
    // reported. A change to these rules has to be made in the shortcut above as well.
    return ExceedsLessonDayCap(lessonId, day, extra) ||
           ExceedsTeacherDailyLimitAt(lessonId, day, period, extra != 0) ||
           (extra &&
            (ReachesLessonPeriodCap(lessonId, period) || ReachesTeacherPeriodLimit(lessonId, period)));
}

bool TIndividual::ReachesLessonPeriodCap(int32_t lessonId, int32_t period) const
{
    const int32_t cap = LessonPeriodCapOf(lessonId, period);
    return cap > 0 && CountLessonPeriodSlots(lessonId, period) >= cap;
}

// A lesson with no place, or a place with no capacity of at least 1, is never full. The range test
// must come before the lookup, as day and period index the counts directly.
bool TIndividual::IsPlaceFull(int32_t lessonId, int32_t day, int32_t period)
{
    int32_t place, capacity;
    if (!RuleStore->TryGetLessonPlace(lessonId, place) || !RuleStore->TryGetPlaceCapacity(place, capacity) ||
        capacity < 1 || day < 1 || day > days_ || period < 1 || period > periods_)
        return false;
    return SlotPlaceCounts[size_t(day)][size_t(period)].Get(place) >= capacity;
}

} // namespace engine

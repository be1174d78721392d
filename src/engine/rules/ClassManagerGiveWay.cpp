// TClassManager: the rules that give way to a period fixed by hand, for that
// period alone, and the fixed periods a run does not keep.
#include "engine/rules/ClassManager.h"
#include "engine/rules/MutexSets.h"
#include "engine/rules/RuleKinds.h"

namespace engine
{

using namespace mutexsets;

// Loosens stored rules around one placement, so that a lesson can stand at a given day and period.
// The methods work on separate stores: forbidden cells, weekday exclusions, caps of lessons and
// teachers, and fixed placements. Each edits TClassManager in place and calls TouchCells or Touch
// when it gets as far as a change. Nothing here puts an old value back, though GiveWeekdayRulesWay
// returns a list of the rules it loosened.
void TClassManager::OpenCellToLesson(int32_t lessonId, int32_t day, int32_t period)
{
    int32_t classId = 0;
    if (!IsValidSlot(day, period) || !Registry.TryGetLessonClass(lessonId, classId))
        return;
    TouchCells();
    TForbiddenSlotInfo &info = ForbiddenSlotAt(day, period);
    info.UnnameLesson(lessonId);
    // The cell holds the class's fixed period, so opening it to the class
    // lets in no other lesson.
    info.ForbiddenClasses.Remove(classId);
    LessonForbiddenKinds.erase(TCourseTimeSlot(uint32_t(lessonId), day, period));
    // The same ban is held per cell, per lesson with its kind, and per lesson by period type, so
    // all three are cleared together. The type is only set when GetPeriodTypeOfIndex returns true,
    // which is why that call stands before its use.
    TPeriodType t;
    if (auto it = LessonForbiddenSlots.find(lessonId);
        it != LessonForbiddenSlots.end() && GetPeriodTypeOfIndex(period, t))
        it->second.Get(t).Remove(TTimeSlot(day, period));
}

// Finds the form 4 and 5 rules that the lesson breaks at this cell and takes the day out of each.
// A rule with Days {2, 4} broken on day 2 is left with {4}, for all its lessons. A rule left with
// no days stays in Exclusions, which keeps the positions in the lesson index valid. Each result
// names the rule, its kind and the lesson it clashed with, or 0 if none was found.
std::vector<TClassManager::TWeekdayGiveWay>
TClassManager::GiveWeekdayRulesWay(const TTimeTable &table, int32_t lessonId, int32_t day, int32_t period)
{
    std::vector<TWeekdayGiveWay> out;
    if (!IsValidCell(table, day, period))
        return out;
    const int32_t one[1] = {lessonId};
    const Ids c(one, 1), o = table[size_t(day)][size_t(period)].Items();
    for (const auto &owned : Exclusions) {
        TUnifiedExclusion &e = *owned;
        if ((e.Form != 4 && e.Form != 5) || !e.Days.Contains(day))
            continue;
        int32_t x = 0, y = 0;
        bool broken = false;
        if (e.Form == 4) {
            broken = Meets(e.Lessons.Items(), c, x) &&
                     PartnerElsewhereInDay(table, e.Lessons.Items(), lessonId, day, period, y);
        } else if (const int side = WeekGroupBreak(e, table, c, o, day, period, {})) {
            broken = true;
            // Side 1 means the clashing lessons are in the second group, otherwise in the first.
            // The scan starts at period 1 and stops at the first match; 0 can mark "not found"
            // because KeepLessons lets in positive ids only.
            const TIntSet &other = e.LessonGroups[side == 1 ? 1 : 0];
            for (size_t q = 1; q < table[size_t(day)].size() && y == 0; ++q)
                for (int32_t v : table[size_t(day)][q])
                    if (other.Contains(v)) {
                        y = v;
                        break;
                    }
        }
        if (!broken)
            continue;
        e.Days.Remove(day);
        out.push_back({e.RuleId, e.Kind, y});
    }
    // Called only if a rule really lost a day.
    if (!out.empty())
        TouchCells();
    return out;
}

// With a cap of 2 on days 1 to 5, raising day 3 to 4 stores 2, 2, 4, 2, 2. The new value is not
// compared with the old cap, so the caller must pass a higher one.
void TClassManager::RaiseLessonDayCap(int32_t lessonId, int32_t day, int32_t most)
{
    // The lesson's own row stands for every rule row of it: each day keeps
    // the cap it had.
    std::unordered_map<int32_t, int32_t> own;
    for (int32_t d = 1; d <= DayCount; ++d)
        if (const int32_t cap = GetLessonDayCap(lessonId, d); cap > 0)
            own[d] = cap;
    own[day] = most;
    LessonDayCaps[lessonId] = std::move(own);
    Touch();
}

void TClassManager::RaiseLessonPeriodCap(int32_t lessonId, int32_t period, int32_t most)
{
    // Built in full before the stored row is replaced, from the caps in force for each period.
    // Periods with a cap of 0 or less get no entry.
    std::unordered_map<int32_t, int32_t> own;
    for (int32_t p = 1; p <= PeriodsPerDay; ++p)
        if (const int32_t cap = GetLessonPeriodCap(lessonId, p); cap > 0)
            own[p] = cap;
    own[period] = most;
    LessonPeriodCaps[lessonId] = std::move(own);
    Touch();
}

namespace
{
// Looks for the key's own cap first, then for the row's default under key 0. With row {0: 3}, key
// 2 and most 5, the default stays 3 and key 2 gets 5. It returns false and changes nothing when
// there is no positive cap or the cap already reaches most.
bool RaiseRow(std::unordered_map<int32_t, int32_t> &row, int32_t key, int32_t most)
{
    auto at = row.find(key);
    if (at == row.end())
        at = row.find(0);
    if (at == row.end() || at->second <= 0 || at->second >= most)
        return false;
    row[key] = most;
    return true;
}
} // namespace

// True means a cap was really raised. Otherwise the row is left as it was and Touch is not called.
bool TClassManager::RaiseTeacherDayCap(int32_t teacherId, int32_t day, int32_t most)
{
    auto it = LimitDayCaps.find(TLimitKey{RuleKind::TeacherLimit, teacherId});
    if (it == LimitDayCaps.end() || !RaiseRow(it->second, day, most))
        return false;
    Touch();
    return true;
}

bool TClassManager::RaiseTeacherPeriodCap(int32_t teacherId, int32_t period, int32_t most)
{
    auto it = LimitPeriodCaps.find(TLimitKey{RuleKind::TeacherLimit, teacherId});
    if (it == LimitPeriodCaps.end() || !RaiseRow(it->second, period, most))
        return false;
    Touch();
    return true;
}

void TClassManager::RaiseLessonDailyMax(int32_t lessonId, int32_t most)
{
    // A maximum that already reaches most is kept, so this method never lowers one.
    if (GetLessonDailyMax(lessonId) >= most)
        return;
    LessonDailyMax[lessonId] = most;
    Touch();
}

void TClassManager::DropFixedPlacement(int32_t lessonId, int32_t day, int32_t period)
{
    TPeriodType t;
    auto it = FixedSlots.find(lessonId);
    if (it == FixedSlots.end() || !GetPeriodTypeOfIndex(period, t))
        return;
    // A fixed placement is recorded by lesson in FixedSlots and by cell in FixedSlotLessons, and
    // both must lose it. The lesson's entry is erased with its last slot, and the iterator must
    // not be used after that.
    TouchCells();
    it->second.Get(t).Remove(TTimeSlot(day, period));
    if (it->second.IsEmpty())
        FixedSlots.erase(it);
    if (FixedSlotLessons.InRange(day, period))
        FixedSlotLessons.At(day, period).Remove(lessonId);
}

} // namespace engine

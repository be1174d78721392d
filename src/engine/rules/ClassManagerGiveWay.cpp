// TClassManager: the rules that give way to a period fixed by hand, for that
// period alone, and the fixed periods a run does not keep.
#include "engine/rules/ClassManager.h"
#include "engine/rules/MutexSets.h"
#include "engine/rules/RuleKinds.h"

namespace engine
{

using namespace mutexsets;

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
    TPeriodType t;
    if (auto it = LessonForbiddenSlots.find(lessonId);
        it != LessonForbiddenSlots.end() && GetPeriodTypeOfIndex(period, t))
        it->second.Get(t).Remove(TTimeSlot(day, period));
}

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
    if (!out.empty())
        TouchCells();
    return out;
}

namespace
{
using TCapRow = std::unordered_map<int32_t, int32_t>;
using TLimitCapRows = decltype(TClassManager::LimitDayCaps);

// A lesson's own row of caps over keys 1..last, each key the cap `capAt`
// gives it now, `key` raised to `most`: the own row stands for every rule
// row of the lesson, so each other key keeps the cap it had.
template <class CapAt> TCapRow OwnCapRow(int32_t last, int32_t key, int32_t most, CapAt capAt)
{
    TCapRow own;
    for (int32_t k = 1; k <= last; ++k)
        if (const int32_t cap = capAt(k); cap > 0)
            own[k] = cap;
    own[key] = most;
    return own;
}

// A teacher's limit row (its own key, else the one for every key) raised
// at `key` to `most`; false when no cap there is lower.
bool RaiseTeacherRow(TLimitCapRows &caps, int32_t teacherId, int32_t key, int32_t most)
{
    auto it = caps.find(TLimitKey{RuleKind::TeacherLimit, teacherId});
    if (it == caps.end())
        return false;
    TCapRow &row = it->second;
    auto at = row.find(key);
    if (at == row.end())
        at = row.find(0);
    if (at == row.end() || at->second <= 0 || at->second >= most)
        return false;
    row[key] = most;
    return true;
}
} // namespace

void TClassManager::RaiseLessonDayCap(int32_t lessonId, int32_t day, int32_t most)
{
    TCapRow own = OwnCapRow(DayCount, day, most, [&](int32_t d) { return GetLessonDayCap(lessonId, d); });
    LessonDayCaps[lessonId] = std::move(own);
    Touch();
}

void TClassManager::RaiseLessonPeriodCap(int32_t lessonId, int32_t period, int32_t most)
{
    TCapRow own =
        OwnCapRow(PeriodsPerDay, period, most, [&](int32_t p) { return GetLessonPeriodCap(lessonId, p); });
    LessonPeriodCaps[lessonId] = std::move(own);
    Touch();
}

bool TClassManager::RaiseTeacherDayCap(int32_t teacherId, int32_t day, int32_t most)
{
    if (!RaiseTeacherRow(LimitDayCaps, teacherId, day, most))
        return false;
    Touch();
    return true;
}

bool TClassManager::RaiseTeacherPeriodCap(int32_t teacherId, int32_t period, int32_t most)
{
    if (!RaiseTeacherRow(LimitPeriodCaps, teacherId, period, most))
        return false;
    Touch();
    return true;
}

void TClassManager::RaiseLessonDailyMax(int32_t lessonId, int32_t most)
{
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
    TouchCells();
    it->second.Get(t).Remove(TTimeSlot(day, period));
    if (it->second.IsEmpty())
        FixedSlots.erase(it);
    if (FixedSlotLessons.InRange(day, period))
        FixedSlotLessons.At(day, period).Remove(lessonId);
}

} // namespace engine

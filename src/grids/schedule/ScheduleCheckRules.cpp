// The pieces the placing and swapping checks are made of: names as
// refusals give them, and the place, limit and mutual-exclusion tests on the
// timetable as a change would leave it.
#include "grids/schedule/ScheduleChecks.h"

#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCellData.h"
#include "grids/schedule/ScheduleCore.h"

#include <algorithm>

using engine::TClassManager;

namespace
{
// A lesson of the cell other than the given one that shares a teacher with
// it; 0 when none does.
int SameTeacherIn(const TClassManager &store, int lessonId, const engine::TIntSet &cell)
{
    // A null set means the lesson has no teachers on record, so nobody can be shared and the
    // answer is 0.
    const engine::TIntSet *teachers = store.FindLessonTeachers(lessonId);
    if (!teachers)
        return 0;
    for (int32_t other : cell) {
        // The asked lesson may itself stand in the slot; without this skip it would match its own
        // teachers and be reported as clashing with itself.
        if (other == lessonId)
            continue;
        if (const engine::TIntSet *theirs = store.FindLessonTeachers(other))
            for (int32_t t : *theirs)
                if (teachers->Contains(t))
                    return other;
    }
    return 0;
}
} // namespace

// Core is read at once, before any check runs, so it must be set when a checker is built.
// CheckPlaceLesson and CheckSwap of the store test it first.
TScheduleChecks::TScheduleChecks(TScheduleCellData &data)
    : m_data(data), m_store(data.Core->RuleStore()), m_individual(data.Core->Individual())
{
}

QString TScheduleChecks::Label(int lessonId) const
{
    // The answer of LessonLabel is not passed on, so the checks look the lesson up with
    // TryGetLessonInfo before they ask for its label.
    QString label;
    m_data.LessonLabel(lessonId, label);
    return label;
}

QString TScheduleChecks::Caption(const TScheduleGridData &cell) const
{
    return m_data.GetSlotCaption(cell.SectionPeriodId, cell.WeeklyId);
}

// Turns the ids of a cell into the indices of the working timetable. On False, day and period keep
// the caller's values, so they may be used as table indices only after True.
bool TScheduleChecks::DayPeriod(const TScheduleGridData &cell, int &day, int &period) const
{
    int32_t d = 0, p = 0;
    if (!m_store.IdsToDayPeriod(cell.WeeklyId, cell.SectionPeriodId, d, p) || !m_store.IsValidSlot(d, p))
        return false;
    day = d;
    period = p;
    return true;
}

// True when the lesson would find no seat in its place at the slot. Leaving is the lesson that
// goes out of the same slot in the same change, 0 for none.
bool TScheduleChecks::PlaceFull(int lessonId, int day, int period, int leaving) const
{
    if (!m_individual.IsPlaceFull(lessonId, day, period))
        return false;
    int32_t place = 0, other = 0, capacity = 0;
    // Only a leaving lesson of the same place with a known capacity can change the answer. With
    // capacity 2 and a count of 2, one leaving gives 2 - 1 = 1, below 2, so there is room; with a
    // count of 3 it gives 2 and the place stays full.
    if (leaving <= 0 || !m_store.TryGetLessonPlace(lessonId, place) ||
        !m_store.TryGetLessonPlace(leaving, other) || place != other ||
        !m_store.TryGetPlaceCapacity(place, capacity))
        return true;
    // The leaving lesson gives its seat in the place back.
    return m_individual.SlotPlaceCounts[size_t(day)][size_t(period)].Get(place) - 1 >= capacity;
}

// Counts each teacher as the change would leave the period. With a cap of 3 and a count of 3, a
// new lesson makes 3 + 1 = 4 and is over; if the teacher also has the leaving lesson, 3 + 1 - 1 =
// 3 still fits.
bool TScheduleChecks::TeacherPeriodOver(int lessonId, int period, int leaving) const
{
    const int32_t cap = m_store.GetTeacherPeriodCap(lessonId, period);
    // A cap of 0 or less means that no cap applies to this lesson and period.
    if (cap <= 0)
        return false;
    const engine::TIntSet *teachers = m_store.FindLessonTeachers(lessonId);
    const engine::TIntSet *leavingTeachers = leaving > 0 ? m_store.FindLessonTeachers(leaving) : nullptr;
    if (!teachers)
        return false;
    for (int32_t t : *teachers) {
        // A teacher of the leaving lesson keeps the period's count.
        const int32_t count = m_individual.GetTeacherPeriodCount(t, period) + 1 -
                              (leavingTeachers && leavingTeachers->Contains(t) ? 1 : 0);
        if (count > cap)
            return true;
    }
    return false;
}

bool TScheduleChecks::OutsideLimitPeriodType(int lessonId, int period) const
{
    engine::TPeriodType coarse;
    // The restriction concerns regular periods only; for other period types, or an index without a
    // type, the answer is False.
    if (!m_store.GetPeriodTypeOfIndex(period, coarse) || coarse != engine::ptRegular)
        return false;
    const engine::TPeriodType fine = m_store.GetFinePeriodType(period);
    // Only a morning or afternoon restriction can be broken; other values restrict nothing. A
    // morning restriction refuses a period whose fine type is afternoon.
    auto outside = [fine](engine::TPeriodType restricted) {
        return (restricted == engine::ptMorning || restricted == engine::ptAfternoon) && restricted != fine;
    };
    engine::TPeriodType restricted;
    if (m_store.TryGetLessonPeriodType(lessonId, restricted) && outside(restricted))
        return true;
    if (const engine::TIntSet *teachers = m_store.FindLessonTeachers(lessonId))
        for (int32_t t : *teachers)
            if (m_store.TryGetLimitPeriodType(engine::RuleKind::TeacherLimit, t, restricted) &&
                outside(restricted))
                return true;
    return false;
}

// Gives the name of the first limit the move would break, empty for none. The totals of a day or a
// period change only when the lesson comes from another one: a move from day 2 period 3 to day 2
// period 5 skips the three day tests but runs the period tests.
QString TScheduleChecks::BrokenLimit(int lessonId, int fromDay, int fromPeriod, int day, int period,
                                     int leaving) const
{
    const bool newDay = fromDay != day;
    const bool newPeriod = fromPeriod != period;
    if (newDay && m_individual.ExceedsTeacherDailyLimitAt(lessonId, day, period, true))
        return QStringLiteral("教师每天节数限制");
    if (newPeriod && TeacherPeriodOver(lessonId, period, leaving))
        return QStringLiteral("教师节次节数限制");
    if (newDay && m_individual.ExceedsLessonDayCap(lessonId, day, 1))
        return QStringLiteral("课程每天节数限制");
    if (newPeriod && m_individual.ReachesLessonPeriodCap(lessonId, period))
        return QStringLiteral("课程节次节数限制");
    // Asked for every move, since it depends on the target period alone and not on a count.
    if (OutsideLimitPeriodType(lessonId, period))
        return QStringLiteral("排课时段限制");
    if (newDay && m_individual.ExceedsLessonDailyMax(lessonId, day, 1))
        return QStringLiteral("每天最多节数");
    return QString();
}

// The lesson's partners in its merged group, without the lesson itself; empty when it has no
// group. MutexConflict keeps them out of the comparison.
std::vector<int32_t> TScheduleChecks::MergedMembers(int lessonId) const
{
    std::vector<int32_t> members;
    int32_t group = 0;
    if (m_store.TryGetLessonMergedGroup(lessonId, group))
        if (const engine::TMergedGroup *g = m_store.FindMergedGroup(group))
            for (int32_t m : g->Members)
                if (m != lessonId)
                    members.push_back(m);
    return members;
}

// Asks whether the lesson would break an exclusion at the slot once the gone lessons have left and
// the arrived ones stand in their new slots. The moves are played on a copy, so the live timetable
// stays unchanged.
bool TScheduleChecks::MutexConflict(int lessonId, int day, int period, const std::vector<TMove> &gone,
                                    const std::vector<TMove> &arrived, int &kind, int &ruleId,
                                    std::string &text, int &other) const
{
    kind = ruleId = other = 0;
    text.clear();
    const engine::TTimeTable &live = m_individual.SlotLessons;
    // Besides answering no for a slot outside the table, this guards the direct indexing by day
    // and period further down.
    if (!TClassManager::IsValidCell(live, day, period))
        return false;
    std::vector<int32_t> together = MergedMembers(lessonId);
    std::sort(together.begin(), together.end());
    // Lessons only leaving can only end conflicts: while none arrives, the
    // live table with the leavers at the slot set aside answers no at once.
    if (arrived.empty()) {
        std::vector<int32_t> aside = together;
        for (const TMove &m : gone)
            if (m.Day == day && m.Period == period)
                aside.push_back(m.Lesson);
        std::sort(aside.begin(), aside.end());
        if (!m_store.HasMutexConflictBeside(live, lessonId, aside, day, period))
            return false;
    }
    // The slot table as the change leaves it; the live one while nothing moves.
    engine::TTimeTable after;
    const bool moved = !gone.empty() || !arrived.empty();
    if (moved) {
        // Removing comes before adding, so a lesson named in both lists ends up in the slot where
        // it arrives.
        after = live;
        for (const TMove &m : gone)
            if (TClassManager::IsValidCell(after, m.Day, m.Period))
                after[size_t(m.Day)][size_t(m.Period)].Remove(m.Lesson);
        for (const TMove &m : arrived)
            if (TClassManager::IsValidCell(after, m.Day, m.Period))
                after[size_t(m.Day)][size_t(m.Period)].Add(m.Lesson);
    }
    const engine::TTimeTable &table = moved ? after : live;
    // When nothing moves, the shortcut above has already asked this of the same table; only a
    // changed table needs asking again.
    if (moved && !m_store.HasMutexConflictBeside(table, lessonId, together, day, period))
        return false;
    // The conflict's rule and text, with the group's members out of the slot.
    const engine::TIntSet &cell = table[size_t(day)][size_t(period)];
    const bool membersThere =
        std::any_of(together.begin(), together.end(), [&cell](int32_t m) { return cell.Contains(m); });
    int32_t k = 0, r = 0;
    bool found;
    engine::TTimeTable without;
    // CheckMutexAt takes no list of lessons to set aside, so group members must really be out of
    // the table it reads. The copy is made only when one of them stands there.
    if (membersThere) {
        without = table;
        for (int32_t m : together)
            without[size_t(day)][size_t(period)].Remove(m);
    }
    const engine::TTimeTable &asked = membersThere ? without : table;
    found = m_store.CheckMutexAt(asked, lessonId, day, period, k, r, text);
    kind = k;
    ruleId = r;
    // No rule but the teacher's own lessons: a plain teacher clash.
    if (found && r == 0 && k >= engine::RuleKind::TeacherSelf && k <= engine::RuleKind::TeacherEvenWeek)
        other = SameTeacherIn(m_store, lessonId, asked[size_t(day)][size_t(period)]);
    return found;
}

// Empty when the other lesson has no record; the caller still refuses, only without a text.
QString TScheduleChecks::TeacherClash(const QString &label, const QString &caption, int other) const
{
    const engine::TCourseInfo *info = other > 0 ? m_store.FindLessonInfo(other) : nullptr;
    if (!info)
        return QString();
    // The full name: short class names repeat across grades.
    const std::string &className = info->ClassFullName.empty() ? info->ClassName : info->ClassFullName;
    return QStringLiteral("【%1】在【%2】与【%3】教师冲突，操作被取消")
        .arg(label, caption, QString::fromStdString(className + info->CourseName));
}

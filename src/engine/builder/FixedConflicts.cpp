/*
 * Tries the fixed periods of the classes in the run one by one on a scratch week and decides which
 * of them stay. Where a rule in the way can yield, the store itself is changed to let the period
 * through; where it cannot, the period leaves the store's fixed cells. Both outcomes add records
 * to one shared list, from which the sentence for each record is built later. A period is judged
 * against what already stands in the week, so the order in which classes, cells and lessons are
 * visited decides which of two rivals is kept.
 */
#include "engine/builder/FixedConflicts.h"

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/LessonTitle.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"

#include <algorithm>
#include <map>

namespace engine
{

namespace
{

// Each check that can name a fixed period runs at most once per rule kind;
// a loop beyond this has met a rule that does not give way.
constexpr int kMostGiveWays = 8;

// The lesson's fixed cells in the active period types, by day and period.
std::vector<TTimeSlot> FixedCells(const TClassManager &store, int32_t lessonId)
{
    std::vector<TTimeSlot> cells;
    const auto it = store.FixedSlots.find(lessonId);
    if (it == store.FixedSlots.end())
        return cells;
    const TPeriodTypeSet active = store.GetActivePeriodTypes();
    for (TPeriodType t : kScheduledTypes)
        if (const TSlotSet *slots = it->second.Find(t); slots && active.Contains(t))
            for (const TTimeSlot &s : *slots)
                cells.push_back(s);
    // The cells were gathered one period type after another, so only this sort gives a single
    // order by day and period across the types.
    std::sort(cells.begin(), cells.end(), [](const TTimeSlot &a, const TTimeSlot &b) {
        return a.Day != b.Day ? a.Day < b.Day : a.Period < b.Period;
    });
    return cells;
}

// An occupant of the cell that keeps the lesson out on its own, else the
// first occupant sharing a rule with it; 0 when none is found.
int32_t Culprit(const TClassManager &store, const TIndividual &week, int32_t lesson, int32_t day,
                int32_t period)
{
    const TClassManager::TSlotCulprit c = store.FindSlotCulprit(week.SlotLessons, lesson, day, period);
    if (c.Kind == TClassManager::TSlotCulprit::One)
        return c.Culprit;
    // The test is negated: the occupant named is the first for which the check, given that id
    // alone, reports no conflict. Entries of zero or below are skipped, so the 0 returned after
    // the loop cannot be mistaken for a lesson.
    for (int32_t v : week.SlotLessons[size_t(day)][size_t(period)]) {
        const int32_t one[1] = {v};
        if (v > 0 && !store.HasMutexConflictBeside(week.SlotLessons, lesson, std::span<const int32_t>(one, 1),
                                                   day, period))
            return v;
    }
    return 0;
}

// Holds the week that is filled as periods are settled and is not cleared between classes, so a
// teacher's count from one class weighs on the next. The store and the list are held by reference
// and must outlive the object. Settle relies on a limit raised in the store being seen by the
// week's checks in the next round.
class TSettle
{
public:
    TSettle(TClassManager &store, std::vector<TFixedConflict> &out) : store_(store), out_(out), week_(&store)
    {
        week_.Initialize(&store);
    }

    // Has to run before the first Settle, so that fixed periods are tested against the kept ones.
    // A kept period the week refuses is passed over without a record.
    void PlaceKept()
    {
        std::vector<int32_t> lessons;
        for (const auto &entry : store_.PlacedSlots)
            lessons.push_back(entry.first);
        // What fits depends on what was placed before it, so ids go in ascending order and the
        // result does not hang on how PlacedSlots iterates.
        std::sort(lessons.begin(), lessons.end());
        const TPeriodTypeSet active = store_.GetActivePeriodTypes();
        for (int32_t lesson : lessons) {
            int32_t classId = 0;
            if (!store_.TryGetLessonClass(lesson, classId))
                continue;
            for (TPeriodType t : kScheduledTypes)
                if (const TSlotSet *slots = store_.PlacedSlots.at(lesson).Find(t);
                    slots && active.Contains(t))
                    for (const TTimeSlot &s : *slots)
                        if (week_.CanPlace(lesson, s.Day, s.Period, true, false))
                            week_.PlaceLesson(lesson, s.Day, s.Period, true);
        }
    }

    // Keeps the period at its cell, the rules in the way giving way, or
    // drops it from the fixed cells.
    void Settle(int32_t lesson, int32_t day, int32_t period)
    {
        // A period that already stands here, for instance through PlaceKept, needs no rule to
        // yield and gets no record.
        if (week_.IsLessonAt(lesson, day, period))
            return;
        // Every rule that yields sends the loop back to the first check, since another rule may
        // still stand behind it. A period blocked by a lesson rule and then by the daily maximum
        // takes three rounds: one opens the cell, one raises the maximum, one places it.
        for (int round = 0; round < kMostGiveWays; ++round) {
            if (const int32_t there = week_.GetLessonCell(lesson, day, period); there != 0)
                return Drop(lesson, day, period, TFixedConflict::Taken, 0, 0, there);
            int32_t ruleId = 0, kind = 0;
            if (store_.GetForbiddenReason(lesson, day, period, ruleId, kind)) {
                // Kind 0 is the one ban that does not yield. Any other kind is recorded and the
                // cell opened to this lesson, without which the next round would stop at the same
                // reason.
                if (kind == 0)
                    return Drop(lesson, day, period, TFixedConflict::SchoolCell, 0, 0, 0);
                Name(lesson, day, period, kind == -2 ? TFixedConflict::ClassCell : TFixedConflict::LessonRule,
                     kind, ruleId, 0);
                store_.OpenCellToLesson(lesson, day, period);
                continue;
            }
            if (week_.HasMutexConflict(lesson, day, period)) {
                // One record is made for each rule that yielded, so a single period can have
                // several. An empty answer means that nothing gave way, and the period is dropped.
                const auto ways = store_.GiveWeekdayRulesWay(week_.SlotLessons, lesson, day, period);
                for (const TClassManager::TWeekdayGiveWay &w : ways)
                    Name(lesson, day, period, TFixedConflict::WeekdayRule, w.Kind, w.RuleId, w.Other);
                if (!ways.empty())
                    continue;
                std::string message;
                // Called for the kind and rule id it fills in, which go into the record; the
                // message is not used.
                store_.CheckMutexAt(week_.SlotLessons, lesson, day, period, kind, ruleId, message);
                return Drop(lesson, day, period, TFixedConflict::Meets, kind, ruleId,
                            Culprit(store_, week_, lesson, day, period));
            }
            if (week_.IsPlaceFull(lesson, day, period))
                return Drop(lesson, day, period, TFixedConflict::PlaceFull, 0, 0, 0);
            // The plan is checked only when the store has a figure for this period. With 2
            // planned, a lesson counted once so far passes, and one counted twice is dropped as
            // beyond the plan.
            if (int32_t planned = 0; store_.GetLessonHoursAtPeriod(lesson, period, planned)) {
                if (planned <= 0)
                    return Drop(lesson, day, period, TFixedConflict::NoHours, 0, 0, 0);
                if (week_.CountLessonSlotsForPeriod(lesson, period) >= planned)
                    return Drop(lesson, day, period, TFixedConflict::BeyondPlan, 0, 0, 0);
            }
            if (week_.BreaksLimitsAt(lesson, day, period)) {
                // When no limit could be raised another round would change nothing, so the loop
                // ends and the period is dropped as refused.
                if (!RaiseLimits(lesson, day, period))
                    break;
                continue;
            }
            if (week_.ExceedsLessonDailyMax(lesson, day, 1)) {
                // The record carries the maximum in its kind field and must be made before the
                // raise. With a maximum of 2 and two periods on the day, it keeps 2 while the
                // store goes to 3.
                Name(lesson, day, period, TFixedConflict::DailyMax, store_.GetLessonDailyMax(lesson), 0, 0);
                store_.RaiseLessonDailyMax(lesson, week_.CountLessonDaySlots(lesson, day) + 1);
                continue;
            }
            if (week_.CanPlace(lesson, day, period, true, false) &&
                week_.PlaceLesson(lesson, day, period, true))
                return;
            break;
        }
        // A rule that would not give way: the period is not kept.
        Drop(lesson, day, period, TFixedConflict::Refused, 0, 0, 0);
    }

private:
    // Lifts each limit in the way to the present count plus one, just enough for this period: a
    // teacher with 4 periods that day gets a cap of 5. Returns true if at least one limit moved,
    // which tells Settle that another round is worthwhile.
    bool RaiseLimits(int32_t lesson, int32_t day, int32_t period)
    {
        bool raised = false;
        if (week_.ExceedsLessonDayCap(lesson, day, 1)) {
            Name(lesson, day, period, TFixedConflict::DayLimit, 0, 0, 0);
            store_.RaiseLessonDayCap(lesson, day, week_.CountLessonDaySlots(lesson, day) + 1);
            raised = true;
        }
        if (week_.ReachesLessonPeriodCap(lesson, period)) {
            Name(lesson, day, period, TFixedConflict::PeriodLimit, 0, 0, 0);
            store_.RaiseLessonPeriodCap(lesson, period, week_.CountLessonPeriodSlots(lesson, period) + 1);
            raised = true;
        }
        if (const TIntSet *teachers = store_.FindLessonTeachers(lesson))
            for (int32_t t : *teachers) {
                // For teachers the raise comes first and its answer decides whether a record is
                // made, so a teacher whose cap did not need to move is not named.
                if (store_.RaiseTeacherDayCap(t, day, week_.GetTeacherDayCount(t, day) + 1)) {
                    Name(lesson, day, period, TFixedConflict::DayLimit, 0, 0, t);
                    raised = true;
                }
                if (store_.RaiseTeacherPeriodCap(t, period, week_.GetTeacherPeriodCount(t, period) + 1)) {
                    Name(lesson, day, period, TFixedConflict::PeriodLimit, 0, 0, t);
                    raised = true;
                }
            }
        return raised;
    }

    // Only adds a record; used without Drop, it marks a rule that yielded to the period.
    void Name(int32_t lesson, int32_t day, int32_t period, TFixedConflict::TWhy why, int32_t kind,
              int32_t ruleId, int32_t other)
    {
        out_.push_back({lesson, day, period, why, kind, ruleId, other});
    }

    // The week needs no change here, because a period is dropped only when it has not been placed.
    void Drop(int32_t lesson, int32_t day, int32_t period, TFixedConflict::TWhy why, int32_t kind,
              int32_t ruleId, int32_t other)
    {
        Name(lesson, day, period, why, kind, ruleId, other);
        store_.DropFixedPlacement(lesson, day, period);
    }

    TClassManager &store_;
    std::vector<TFixedConflict> &out_;
    TIndividual week_;
};

// Without a usable label the period number stands in, so period 3 reads 第3节.
std::string CellTitle(const TClassManager &store, int32_t day, int32_t period)
{
    int32_t periodId = 0;
    std::string label;
    if (!store.TryGetPeriodId(period, periodId) || !store.TryGetPeriodLabel(periodId, label) || label.empty())
        label = StrFormat("第%d节", period);
    return DayTitle(store, day) + " " + label;
}

std::string KindText(int32_t kind)
{
    std::string label;
    GetExclusionKindLabel(kind, false, label);
    return label;
}

// The same record fields serve two families of rules, and the flag picks the one in which the rule
// id is looked up. If the kind's label or the rule's name is empty the other stands alone without
// the colon; if both are, so is the result.
std::string RuleText(const TClassManager &store, const TFixedConflict &c, bool mutex)
{
    const std::string label = KindText(c.Kind);
    const std::string name =
        mutex ? store.GetMutexRuleName(c.RuleId, c.Kind) : store.GetDisableRuleName(c.RuleId, c.Kind);
    if (label.empty())
        return name;
    return name.empty() ? label : label + "：" + name;
}

std::string TeacherText(const TClassManager &store, int32_t teacherId)
{
    std::string name;
    store.TryGetTeacherName(teacherId, name);
    return name;
}

} // namespace

std::vector<TFixedConflict> SettleFixedPeriods(TClassManager &store, bool keptStand)
{
    std::vector<TFixedConflict> out;
    TSettle settle(store, out);
    if (keptStand)
        settle.PlaceKept();
    // An empty run order means that all classes take part.
    const bool anyRun = !store.RunClassOrder.empty();
    for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        if (!store.GetClassIdByIndex(ci, classId) || (anyRun && !store.IsRunClass(classId)) ||
            !store.TryGetClassInfo(classId, info))
            continue;
        // By cell, then lesson: the first fixed at a cell keeps it.
        std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> byCell;
        // All cells of the class are copied out before any is settled, because a drop changes the
        // store's fixed cells.
        for (int32_t lesson : info->LessonOrder)
            for (const TTimeSlot &s : FixedCells(store, lesson))
                byCell[{s.Day, s.Period}].push_back(lesson);
        for (auto &[cell, lessons] : byCell) {
            // If lessons 7 and 12 are fixed at the same cell, 7 is tried first; once it stands, 12
            // is dropped as taken, with 7 named as the occupant.
            std::sort(lessons.begin(), lessons.end());
            for (int32_t lesson : lessons)
                settle.Settle(lesson, cell.first, cell.second);
        }
    }
    for (const TClassManager::TOffGridFixed &f : store.OffGridFixed) {
        int32_t classId = 0;
        // The day and period fields take the weekly and period ids here, not positions in the
        // grid.
        if (store.TryGetLessonClass(f.LessonId, classId) && (!anyRun || store.IsRunClass(classId)))
            out.push_back({f.LessonId, f.WeeklyId, f.PeriodId, TFixedConflict::OffGrid, 0, 0, 0});
    }
    return out;
}

std::string DescribeFixedConflict(const TClassManager &store, const TFixedConflict &c)
{
    const std::string head = LessonTitle(store, c.LessonId) + " ";
    // Must return before the cell title is built, since this record's day and period are ids that
    // CellTitle cannot read as a cell.
    if (c.Why == TFixedConflict::OffGrid)
        return head + "固排的星期或节次已不在作息时间中，该节另排";
    const std::string where = head + CellTitle(store, c.Day, c.Period) + "：";
    switch (c.Why) {
    case TFixedConflict::LessonRule:
        return where + "固排保留，违反【" + RuleText(store, c, false) + "】";
    case TFixedConflict::ClassCell:
        return where + "固排保留，违反【班级禁排固排】";
    case TFixedConflict::WeekdayRule:
        return where + "固排保留，违反【" + RuleText(store, c, true) + "】" +
               (c.Other > 0 ? "，同日有" + LessonTitle(store, c.Other) : std::string());
    // For the day and period limits the other id is a teacher, not a lesson; 0 means the lesson's
    // own limit was raised.
    case TFixedConflict::DayLimit:
        return where + "固排保留，超出" +
               (c.Other > 0 ? "【教师每日课时限制：" + TeacherText(store, c.Other) + "】"
                            : std::string("【课时每日限制】"));
    case TFixedConflict::PeriodLimit:
        return where + "固排保留，超出" +
               (c.Other > 0 ? "【教师节次课时限制：" + TeacherText(store, c.Other) + "】"
                            : std::string("【课时节次限制】"));
    case TFixedConflict::DailyMax:
        return where + StrFormat("固排保留，超出每日最多%d节", c.Kind);
    case TFixedConflict::SchoolCell:
        return where + "全校禁排，固排未保留，该节另排";
    case TFixedConflict::Taken:
        return where + "班级该时段已有" + LessonTitle(store, c.Other) + "，固排未保留，该节另排";
    case TFixedConflict::Meets: {
        std::string why =
            c.Other > 0 ? "与同时的" + LessonTitle(store, c.Other) + "冲突" : std::string("存在互斥");
        if (const std::string rule = RuleText(store, c, true); !rule.empty())
            why += "【" + rule + "】";
        return where + why + "，固排未保留，该节另排";
    }
    case TFixedConflict::PlaceFull:
        return where + "场地已满，固排未保留，该节另排";
    // With nothing planned, or the plan already met, there is no period left to place, so this
    // text and the next do not say it will go elsewhere as those of the other dropped periods do.
    case TFixedConflict::NoHours:
        return where + "该时段类型无计划课时，固排未保留";
    case TFixedConflict::BeyondPlan:
        return where + "固排节数超出计划课时，固排未保留";
    case TFixedConflict::Refused:
        return where + "规则不允许，固排未保留，该节另排";
    case TFixedConflict::OffGrid:
        break;
    }
    return where;
}

} // namespace engine

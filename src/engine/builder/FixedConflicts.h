#pragma once
// Periods fixed by hand that a rule, the calendar or another fixed period
// contradicts. A run keeps a fixed period where the user put it: a rule of
// the lesson, its class, its teachers or its place (a forbidden cell, a
// weekday rule, a limit, the daily maximum) gives way in the run's store for
// that period alone, and the log names the rule broken. Only what the week
// cannot hold moves: a cell the whole school closes, a cell another fixed or
// kept lesson already takes (its class, a teacher, a place full, a rule
// between the two), a period type without hours for the lesson, more fixed
// periods than planned; that period then goes where the week has room, and
// the log names it.
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class TClassManager;

struct TFixedConflict {
    enum TWhy : uint8_t {
        // kept where fixed, the rule broken
        LessonRule,  // a forbidden cell of the lesson: Kind 1003..1008, RuleId
        ClassCell,   // a cell closed to the class
        WeekdayRule, // Kind 2301..2313, RuleId, Other a lesson of the rule that day
        DayLimit,    // Other: the teacher, 0 the lesson's own cap
        PeriodLimit, // Other: the teacher, 0 the lesson's own cap
        DailyMax,    // more periods of the lesson on the day than its daily maximum (Kind)
        // placed elsewhere
        SchoolCell, // a cell the whole school closes
        Taken,      // the class's cell holds Other, fixed or kept earlier
        Meets,      // Other, fixed or kept at the same time, shares a teacher or a rule (Kind, RuleId)
        PlaceFull,  // the place is full at the cell
        NoHours,    // the lesson has no hours in the cell's period type
        BeyondPlan, // more fixed periods than the plan holds
        OffGrid,    // the weekday or period is no longer in the week (Day, Period are the row's ids)
        Refused,    // a rule the run cannot set aside for it
    };
    int32_t LessonId = 0;
    int32_t Day = 0;
    int32_t Period = 0;
    TWhy Why = LessonRule;
    int32_t Kind = 0;
    int32_t RuleId = 0;
    int32_t Other = 0;
    bool Kept() const { return Why <= DailyMax; }
};

// Walks the fixed periods of the run's classes (every class's when it has
// none) in class, day and period order over a week holding the kept lessons
// (when keptStand), has each rule that contradicts one give way for it and
// drops from the store's fixed cells each one the week cannot hold. One
// period may be named several times, once per rule. Call it on the loaded
// store, before the build.
std::vector<TFixedConflict> SettleFixedPeriods(TClassManager &store, bool keptStand);

// "class,teachers,course 星期一 第1节：…" with the rule and what the run does.
std::string DescribeFixedConflict(const TClassManager &store, const TFixedConflict &c);

} // namespace engine

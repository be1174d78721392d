#pragma once
// The checker of written timetables: reads a project's written week back by
// SQL and checks every hard rule a run keeps, without the engine. Tests and
// benches run it on every week a run writes.
#include <QString>

#include <utility>
#include <vector>

class TUniConnection;

namespace written
{

// The kinds of rule, in the order the counts are printed.
enum class TRule {
    Forbidden, // a lesson in a cell the school, its class or a rule of the lesson forbids
    DailyCap,  // more periods of a lesson on one day than its daily maximum
    Clash,     // a class, or a teacher, in two lessons at once (a merged group is one)
    Block,     // a block (连堂) that does not stand whole
    Merged,    // members of a merged group apart
    Place,     // a place holding more classes at once than its capacity
    Fixed,     // a lesson fixed by hand not in its cell
    Mutex,     // a mutual exclusion broken
    Limit,     // a teacher's or a lesson's limit per day or per period passed
    Extra,     // more periods placed than planned
    // a period of a lesson fixed by hand left out while its class had a cell for it
    FixedShort,
    // a second unit (block or single period) of a lesson on a day while it
    // had a day of its own left; breaks no rule, so Clean() lets it pass
    Clump,
};
constexpr int kRuleCount = 12;
const char *RuleName(TRule rule);

// The switches of the run the week came from: a rule a run did not load is
// not held against its week.
struct TRunRules {
    bool LessonForbidden = true; // forbidden cells of lessons, courses, teachers, groups, places
    bool Mutex = true;
    bool Limits = true;
    bool Fixed = true;               // the lessons fixed by hand
    bool BlocksAcrossBreaks = false; // a block may cross the lunch break
    bool DailyDuplicate = false;     // 允许一个班同一科目一天排两次课: no unit is a clump
    // Rows on a day or period the calendar no longer has stand on a closed
    // cell and count against the plan. A run keeps the rows of what it does
    // not schedule, so its week is checked without them; the audit of the
    // stored week holds them.
    bool OffCalendar = false;
    // The stored week at any time (the audit), before a run too, rather
    // than a run's: a lesson fixed by hand whose cell is empty, or a merged
    // member missing from its partners' cell, is not yet scheduled while the
    // week holds that lesson in fewer periods of the kind than its plan. A
    // run's week keeps every fixed cell and every merged cell.
    bool StoredWeek = false;
};

struct TViolation {
    TViolation(TRule rule, int amount, QString text) : Rule(rule), Amount(amount), Text(std::move(text)) {}

    TRule Rule;
    int Amount = 1; // periods, pairs or cells the violation counts
    QString Text;   // names the class, course, teachers, day and period
    // What the audit of the stored week makes of it, for the rules it
    // holds: a key naming the rows it stands on (the same rows, the same
    // key), the words a user reads, the course_timetable row and the
    // classes it involves.
    QString Key;
    QString Said;
    qint64 Row = 0;
    std::vector<int> Classes;
};

struct TWrittenReport {
    int Planned = 0; // lesson-periods the plan asks for
    int Placed = 0;  // of them, those the week holds
    std::vector<TViolation> Violations;
    QString Error; // a read that failed

    int Count(TRule rule) const;
    // No rule broken. Clumps break none: a school's rules may force them, so
    // only a school known to have a week without them is asked for none.
    bool Clean() const;
    // "forbidden 0 overcap 0 clash 0 …", every kind.
    QString Counts() const;
    // Every violation on a line of its own, after the read error if any.
    QString Text() const;
};

TWrittenReport CheckWrittenWeek(TUniConnection &con, const TRunRules &rules = {});

} // namespace written

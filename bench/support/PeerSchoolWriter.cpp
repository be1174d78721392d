// How the store's rules become the peer engine's input:
// - days and periods as they stand; the periods of every scheduled type
//   (morning reading, regular, evening study) are hours of one day;
// - a class is a year with no groups; a lesson is a group of activities of
//   its class, teacher(s) and course: per period type, one activity per
//   block (its length the duration) and one per single period;
// - a merged group is one group of activities holding every member's class
//   and teacher;
// - each activity may start only where its type's periods are, where a
//   block's periods join as the run joins them (not across the lunch break
//   unless the run allows it) and where no rule closes a cell to its lessons;
//   the same cells also stand as break times (school-wide), as the classes'
//   and teachers' unavailable times, so the peer sees them as early as we do;
// - the cells a class gives up beyond its plan, closed by the run before it
//   places anything, are closed to the class in the peer's input too;
// - the periods no week can hold (a lesson's plan beyond what its cells and
//   daily maximum allow, as the pre-run check names them) are left out, so
//   the peer places what can be placed;
// - a lesson's daily maximum (two unless set, at least its longest block,
//   over all its period types) is its class's most hours a day of the
//   lesson's own activity tag, written only where the lesson has more
//   periods than that;
// - a chain (lessons of two classes back to back) pairs the i-th single of
//   each member: the second starts right after the first ends. The peer's
//   rule fixes the chain order, as ours does; both are kept off the cells a
//   chain could not join across (the lunch break);
// - a mutual exclusion is covered by the teacher when one teacher teaches
//   every lesson of it, otherwise its activities may not overlap. The peer
//   keeps a teacher's activities apart even without such a group: stricter
//   than ours for a store that leaves a teacher's group out (the generated
//   schools never do);
// - a teacher's daily limit is the teacher's most hours a day.
// Places without a capacity constrain nothing in our run and are left out.
// Rules the generated schools never make (fixed or kept lessons, other
// limits, odd and even weeks, pair and slot rules, place capacities, a
// merged member with blocks of its own) are refused rather than guessed.
#include "support/PeerSchoolWriter.h"

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/RuleKinds.h"
#include "engine/rules/SurplusCells.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace bench
{

using engine::kScheduledTypes;
using engine::TClassManager;
using engine::TPeriodType;
using engine::TTimeSlot;

namespace
{

// The arrays sized by this are indexed by a type's place in kScheduledTypes, so that order has to
// agree with the hand-written lists of three values below: the default lengths in TUnit and the
// enabled flags in NameWeek.
constexpr int kTypes = int(kScheduledTypes.size());

// Works on one input character at a time, so an ampersand that came from a replacement is not
// escaped again: "A&B<" becomes "A&amp;B&lt;". Bytes outside the four cases pass through as they
// are, which keeps UTF-8 names whole.
std::string Escaped(const std::string &text)
{
    std::string out;
    for (char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    return out;
}

// What is taught together: one lesson, or the members of a merged group.
struct TUnit {
    // For a merged group these are sorted by id; the first one stands for the unit in Build's
    // error text.
    std::vector<int32_t> Lessons;
    std::vector<int32_t> Classes;
    std::set<int32_t> Teachers;
    std::string Subject;
    // All periods of the type, blocks included. With Hours 5, Blocks 1 and Length 2 the unit
    // becomes one activity of two periods and three of one.
    int32_t Hours[kTypes] = {};
    int32_t Blocks[kTypes] = {};
    // Has meaning where Blocks is above zero; the singles are what Hours leaves after Blocks *
    // Length.
    int32_t Length[kTypes] = {2, 2, 2};
};

// One placement the peer has to make. Activities are held by index in activities_, and Id is that
// index plus one, so the vector must not be reordered or thinned out once MakeActivities has
// filled it.
struct TActivity {
    int Id = 0;
    // Zero when the unit has a single activity, otherwise the Id of the unit's first activity. Ids
    // start at 1, so zero cannot be mistaken for a real group.
    int Group = 0;
    int Duration = 1;
    int Type = 0; // index in kScheduledTypes
    // An index into units_ rather than a pointer, so it stays right when the vector grows.
    size_t Unit = 0;
    std::vector<std::string> Tags;
    // Cells where the first period may stand. MakeActivities fills them, ChainConstraints may take
    // some away, and Xml writes what is left.
    std::vector<TTimeSlot> Starts;
};

// Holds the peer's school between reading the store and writing the text. Build has to succeed
// before Xml or Counts is called, because both read the members it fills. A failed Build leaves
// those members half filled, so the object is not meant to be used after one.
class TPeerSchool
{
public:
    explicit TPeerSchool(const TClassManager &store) : s_(store) {}

    bool Build(std::string &error);
    std::string Xml() const;
    TPeerSchoolCounts Counts() const;

private:
    bool Refuse(std::string &error) const;
    void NameWeek();
    bool MakeUnits(std::string &error);
    void MakeActivities();
    void TagDailyMaxima();
    bool ChainConstraints(std::string &error);
    bool MutexConstraints(std::string &error);
    bool TeacherLimits(std::string &error);
    // Answers for one lesson and one cell without looking at the period's type; callers check
    // typeOf_ themselves.
    bool Open(int32_t lesson, int d, int p) const;
    // The day * 256 + period key must be made the same way as where NameWeek inserts it. It keeps
    // cells apart as long as periods stay below 256: day 3, period 4 is 772.
    bool Closed(int32_t classId, int d, int p) const { return closed_.count({classId, d * 256 + p}) != 0; }
    std::string TeacherName(int32_t id) const;
    std::string ClassName(int32_t id) const;
    // Text is kept in call order and Xml appends it after the constraints it writes itself, so the
    // step that makes a rule need not know where in the file it goes.
    void AddConstraint(const std::string &xml) { constraints_ += xml + "\n"; }
    std::string NotAvailableTimes(const std::vector<std::pair<int, int>> &cells) const;

    // A reference, so the store must outlive this object and should not change between Build and
    // Xml: Xml asks it again for names and forbidden cells.
    const TClassManager &s_;
    int D_ = 0, P_ = 0;
    // Indexed by the 1-based period, so it has P_ + 1 entries and entry 0 is unused.
    std::vector<int> typeOf_; // by period, -1: no scheduled type
    bool active_[kTypes] = {};
    std::vector<std::string> dayNames_, hourNames_;
    std::set<std::pair<int32_t, int>> closed_; // the run's surplus cells: class, day * 256 + period
    std::vector<int32_t> classes_;
    std::vector<TUnit> units_;
    // Names one unit per lesson, though a merged lesson with periods of its own is in two. The
    // merged unit wins then, so code that needs every unit of a lesson searches the units' Lessons
    // instead. A lesson with no periods to place has no entry.
    std::map<int32_t, size_t> unitOf_; // lesson -> unit
    std::vector<TActivity> activities_;
    // Holds indices into activities_, in the order the activities were made; chains pair by that
    // order. Singles of a merged group are not entered.
    std::map<std::pair<int32_t, int>, std::vector<size_t>> singles_; // lesson, type -> its single activities
    std::set<std::string> tags_;
    std::string constraints_;
    // The plan before shortfalls are taken off, counted once per lesson, so it can be set against
    // the periods Counts finds in the activities.
    int planned_ = 0;
};

// Answers true when the store must be refused, the reverse of the other steps. It runs before
// anything is built and names one reason: the first match in the chain below, unless a place
// capacity replaces it.
bool TPeerSchool::Refuse(std::string &error) const
{
    const char *what = !s_.Exclusions.empty()                                 ? "pair and slot rules"
                       : !s_.FixedSlots.empty()                               ? "fixed lessons"
                       : !s_.LockedLessons.empty() || !s_.PlacedSlots.empty() ? "kept lessons"
                       : !s_.LessonDayCaps.empty() || !s_.LessonPeriodCaps.empty() ||
                               !s_.LimitPeriodCaps.empty() || !s_.LimitPeriodTypes.empty()
                           ? "limits other than a teacher's most periods a day"
                       : s_.TeacherRotation || s_.DailyDuplicateCourse
                           ? "run options the peer has no rule for"
                           : nullptr;
    // A capacity of zero or less sets no limit, so such an entry does not cause a refusal.
    for (const auto &[place, cap] : s_.PlaceCapacities)
        if (cap > 0)
            what = "place capacities";
    if (what)
        error = std::string("the peer's input cannot hold ") + what;
    return what != nullptr;
}

// Lays down what the later steps index by: day and hour names, the active types, the type of each
// period and the surplus cells. The active types must be settled before the periods are sorted
// into them and before surplus cells are planned.
void TPeerSchool::NameWeek()
{
    D_ = s_.DayCount;
    P_ = s_.PeriodsPerDay;
    std::set<std::string> seen;
    // The peer's file refers to days and hours by name, so an empty or repeated name gives way to
    // a prefix and the number: a second "Mon" on day 3 becomes "D3". Days and periods share one
    // set, so a period labelled like a day is renamed too.
    auto unique = [&seen](std::string name, const char *prefix, int i) {
        if (name.empty() || !seen.insert(name).second) {
            name = prefix + std::to_string(i);
            seen.insert(name);
        }
        return name;
    };
    for (int d = 1; d <= D_; ++d) {
        int32_t weekly = 0;
        std::string name;
        // When the day has no weekday id the name stays empty, and the fallback "D" name is used.
        if (s_.TryGetWeeklyId(d, weekly))
            s_.TryGetWeekdayName(weekly, name);
        dayNames_.push_back(unique(name, "D", d));
    }
    for (int p = 1; p <= P_; ++p) {
        int32_t id = 0;
        std::string name;
        if (s_.TryGetPeriodId(p, id))
            s_.TryGetPeriodLabel(id, name);
        hourNames_.push_back(unique(name, "H", p));
    }
    // Same order as kScheduledTypes: morning, regular, evening.
    const bool enabled[kTypes] = {s_.MorningSelfStudyEnabled, s_.RegularEnabled, s_.EveningSelfStudyEnabled};
    // A type needs both its switch and the store's own answer. One that fails either contributes
    // no hours and no cells.
    for (int t = 0; t < kTypes; ++t)
        active_[t] = enabled[t] && s_.IsActiveType(kScheduledTypes[size_t(t)]);
    typeOf_.assign(size_t(P_ + 1), -1);
    // A period whose type is not active keeps -1, so it stays among the day's hours but no
    // activity can cover it.
    for (int p = 1; p <= P_; ++p) {
        TPeriodType type;
        if (s_.GetPeriodTypeOfIndex(p, type))
            for (int t = 0; t < kTypes; ++t)
                if (kScheduledTypes[size_t(t)] == type && active_[t])
                    typeOf_[size_t(p)] = t;
    }
    for (int t = 0; t < kTypes; ++t) {
        if (!active_[t])
            continue;
        // Planned type by type and gathered in one set. Open reads it through Closed, so a lesson
        // loses these cells, and Xml lists them again as the class's unavailable times.
        const engine::TSurplusPlan plan = engine::PlanSurplusCells(s_, kScheduledTypes[size_t(t)]);
        for (const auto &[classId, cells] : plan)
            for (const TTimeSlot &c : cells)
                closed_.insert({classId, c.Day * 256 + c.Period});
    }
}

// Each place that writes a teacher goes through here, so the list entry and the references to it
// carry the same text, the "T" fallback included.
std::string TPeerSchool::TeacherName(int32_t id) const
{
    std::string name;
    if (!s_.TryGetTeacherName(id, name) || name.empty())
        name = "T" + std::to_string(id);
    return name;
}

std::string TPeerSchool::ClassName(int32_t id) const
{
    engine::TClassInfo *info = nullptr;
    if (s_.TryGetClassInfo(id, info) && info && !info->ClassName.empty())
        return info->ClassName;
    return "C" + std::to_string(id);
}

// A lesson may take a cell when its own rules, the school and its class all leave it free and the
// run has not closed it as surplus. The rule and kind outputs are required by the call and dropped
// here. A lesson without a class is open nowhere.
bool TPeerSchool::Open(int32_t lesson, int d, int p) const
{
    int32_t classId = 0, rule = 0, kind = 0;
    if (!s_.TryGetLessonClass(lesson, classId))
        return false;
    return !s_.GetForbiddenReason(lesson, d, p, rule, kind) && !s_.IsSchoolForbidden(d, p) &&
           !s_.IsClassForbidden(classId, d, p) && !Closed(classId, d, p);
}

// Shares each lesson's hours out in two passes over one table of what is left: merged groups draw
// their common periods first, then each lesson keeps the remainder as a unit of its own. Group
// members with hours beyond the shared ones therefore end up in two units, and no period is
// counted twice.
bool TPeerSchool::MakeUnits(std::string &error)
{
    const std::vector<int32_t> lessons = s_.RunLessonsInRegistryOrder();
    const std::set<int32_t> run(lessons.begin(), lessons.end());
    // Classes enter in registry order whether or not they have lessons to place; each becomes a
    // year in the file.
    for (int32_t i = 0; i < s_.GetClassCount(); ++i) {
        int32_t classId = 0;
        if (s_.GetClassIdByIndex(i, classId) && s_.IsRunClass(classId))
            classes_.push_back(classId);
    }
    // An inactive type, a missing plan and a negative plan all count as zero, so the sums below
    // need no further checks.
    auto hours = [this](int32_t lesson, int t) {
        int32_t h = 0;
        return active_[t] && s_.GetLessonTypeHours(lesson, kScheduledTypes[size_t(t)], h) ? std::max(0, h)
                                                                                          : 0;
    };
    // Adds a lesson to a unit. Classes are kept without repeats and teachers as a set, since two
    // members may share either. The subject comes from the first lesson that has a course name, so
    // a merged group carries one subject even if its members' courses differ.
    auto start = [this](int32_t lesson, TUnit &u) {
        int32_t classId = 0;
        s_.TryGetLessonClass(lesson, classId);
        u.Lessons.push_back(lesson);
        if (std::find(u.Classes.begin(), u.Classes.end(), classId) == u.Classes.end())
            u.Classes.push_back(classId);
        if (const engine::TIntSet *teachers = s_.FindLessonTeachers(lesson))
            for (int32_t t : *teachers)
                u.Teachers.insert(t);
        if (u.Subject.empty())
            if (const engine::TCourseInfo *info = s_.FindLessonInfo(lesson))
                u.Subject = info->CourseName;
    };
    // merged groups first: their members' shared periods, then what each has beside
    std::map<int32_t, std::vector<int32_t>> rest; // lesson -> hours left by type
    for (int32_t lesson : lessons) {
        std::vector<int32_t> &r = rest[lesson];
        for (int t = 0; t < kTypes; ++t)
            r.push_back(hours(lesson, t));
    }
    engine::TPeriodTypeSet types;
    for (int t = 0; t < kTypes; ++t)
        if (active_[t])
            types.Include(kScheduledTypes[size_t(t)]);
    // Taken off before any unit is made, so merged groups and single lessons both divide the
    // reduced number: a plan of 6 with 2 missing leaves 4 to place. The max with zero keeps a
    // larger shortfall from going negative.
    for (const engine::TPlanShortfall &s : engine::FindPlanShortfalls(s_, types))
        for (int t = 0; t < kTypes; ++t)
            if (kScheduledTypes[size_t(t)] == s.Type && rest.count(s.LessonId))
                rest[s.LessonId][size_t(t)] = std::max(0, rest[s.LessonId][size_t(t)] - s.Missing());
    for (int32_t g : s_.MergedGroupOrder) {
        const engine::TMergedGroup *group = s_.FindMergedGroup(g);
        if (!group)
            continue;
        TUnit u;
        // Members outside the run are passed over, so a group may come out smaller than the store
        // has it.
        for (int32_t m : group->Members)
            if (run.count(m)) {
                engine::TConsecutiveReq req;
                if (s_.TryGetConsecutiveReq(m, req)) {
                    error = "the peer's input cannot hold a merged lesson with blocks of its own";
                    return false;
                }
                start(m, u);
            }
        // With fewer than two members in this run nothing is shared. The table is still untouched
        // here, so a lone member keeps all its hours for the second pass.
        if (u.Lessons.size() < 2)
            continue;
        std::sort(u.Lessons.begin(), u.Lessons.end());
        bool any = false;
        for (int t = 0; t < kTypes; ++t) {
            const engine::TPeriodType type = kScheduledTypes[size_t(t)];
            // The group can share no more than its poorest member has left: members with 5, 4 and
            // 6 hours share at most 4.
            int32_t most = 0;
            for (size_t i = 0; i < u.Lessons.size(); ++i)
                most = i == 0 ? rest[u.Lessons[i]][size_t(t)] : std::min(most, rest[u.Lessons[i]][size_t(t)]);
            const int32_t len = std::max(2, group->GetBlockLength(type));
            // Blocks are cut to what fits, then singles fill up. With most 5, length 2, three
            // blocks and two singles asked for, blocks become min(3, 5 / 2) = 2 and hours min(5, 4
            // + 2) = 5, which leaves one single.
            u.Blocks[t] = std::clamp(group->GetBlocks(type), 0, most / len);
            u.Length[t] = len;
            u.Hours[t] = std::min(most, u.Blocks[t] * len + std::max(0, group->GetSingles(type)));
            // Every member gives up the shared hours, since each of them is taught during the
            // group's periods. What remains here is read by later groups and by the second pass.
            for (int32_t m : u.Lessons)
                rest[m][size_t(t)] -= u.Hours[t];
            any = any || u.Hours[t] > 0;
        }
        // A group that shares no hours makes no unit, and its members are handled as plain
        // lessons.
        if (!any)
            continue;
        for (int32_t m : u.Lessons)
            unitOf_[m] = units_.size(); // the member's own periods, if any, count on its daily maximum too
        // Has to follow the loop above, which uses the size before the push as the new unit's
        // index.
        units_.push_back(std::move(u));
    }
    for (int32_t lesson : lessons) {
        TUnit u;
        start(lesson, u);
        bool any = false;
        for (int t = 0; t < kTypes; ++t) {
            u.Hours[t] = rest[lesson][size_t(t)];
            int32_t blocks = 0, length = 0;
            // Blocks are asked for only while hours remain. If shortfalls or a group have taken
            // some, as many whole blocks as still fit are kept: 3 hours left with two blocks of 2
            // gives one block and one single.
            if (u.Hours[t] > 0 &&
                engine::TryGetBuiltBlocks(s_, lesson, kScheduledTypes[size_t(t)], blocks, length)) {
                u.Length[t] = length;
                u.Blocks[t] = std::min(blocks, u.Hours[t] / length);
            }
            any = any || u.Hours[t] > 0;
            // Counted before the skip below and from the plan itself, so hours left out as
            // shortfall, and lessons wholly inside a merged group, are still in the total.
            planned_ += hours(lesson, t);
        }
        if (!any)
            continue;
        // Leaves the entry of a merged lesson alone; the unit made here is then its second one.
        if (!unitOf_.count(lesson))
            unitOf_[lesson] = units_.size();
        units_.push_back(std::move(u));
    }
    return true;
}

// Turns each unit's hours into activities and lists where each may start. For one type the blocks
// come first and then the singles; all types of a unit go into one group.
void TPeerSchool::MakeActivities()
{
    for (size_t ui = 0; ui < units_.size(); ++ui) {
        const TUnit &u = units_[ui];
        const size_t first = activities_.size();
        for (int t = 0; t < kTypes; ++t) {
            // Must be called once per activity, as the Id is taken from the vector's size at that
            // moment.
            auto add = [&](int duration) {
                TActivity a;
                a.Id = int(activities_.size()) + 1;
                a.Duration = duration;
                a.Type = t;
                a.Unit = ui;
                // The bound keeps the whole activity inside the day: with 8 periods, a block of 2
                // starts at period 7 at the latest.
                for (int d = 1; d <= D_; ++d)
                    for (int p = 1; p + duration - 1 <= P_; ++p) {
                        bool ok = engine::RunStaysInBreaks(s_, p, duration);
                        // Every covered period must be of this type, join the one before it and be
                        // open to every lesson of the unit. For a block of 2 at period 4 that
                        // checks the types of 4 and 5, the join from 4 to 5, and each member at
                        // both periods. A single has no join to check.
                        for (int q = p; ok && q < p + duration; ++q) {
                            ok = typeOf_[size_t(q)] == t && (q == p || engine::BlockJoins(s_, q - 1, q));
                            for (int32_t l : u.Lessons)
                                ok = ok && Open(l, d, q);
                        }
                        if (ok)
                            a.Starts.push_back(TTimeSlot(d, p));
                    }
                activities_.push_back(std::move(a));
            };
            for (int b = 0; b < u.Blocks[t]; ++b)
                add(u.Length[t]);
            // Starts at the periods the blocks already cover: with 5 hours and one block of 2, n
            // runs through 2, 3 and 4 and makes three singles.
            for (int n = u.Blocks[t] * u.Length[t]; n < u.Hours[t]; ++n) {
                // The size is read before add appends, so it is the index of the single about to
                // be made. Swapping the two would point chains at the wrong activity.
                if (u.Lessons.size() == 1)
                    singles_[{u.Lessons[0], t}].push_back(activities_.size());
                add(1);
            }
        }
        // A unit's activities with Ids 7, 8 and 9 all get group 7; a lone activity keeps zero.
        if (activities_.size() - first > 1)
            for (size_t i = first; i < activities_.size(); ++i)
                activities_[i].Group = activities_[first].Id;
    }
}

// Goes by lesson rather than by unit, because a merged lesson's shared and own periods count
// towards one maximum. A merged activity can therefore carry several tags, one for each member
// that needs a limit. It runs after MakeActivities, whose durations it adds up.
void TPeerSchool::TagDailyMaxima()
{
    for (const auto &[lesson, unit] : unitOf_) {
        const int32_t most = s_.GetLessonDailyMax(lesson);
        std::vector<size_t> mine;
        int total = 0;
        for (size_t i = 0; i < activities_.size(); ++i) {
            const TUnit &u = units_[activities_[i].Unit];
            if (std::find(u.Lessons.begin(), u.Lessons.end(), lesson) != u.Lessons.end()) {
                mine.push_back(i);
                total += activities_[i].Duration;
            }
        }
        // With a maximum of 2 a lesson of 2 periods cannot exceed it and gets no tag, while one of
        // 5 periods does. A maximum of zero or less is no limit.
        if (most <= 0 || total <= most)
            continue;
        // Made of a letter and a number, so it needs no escaping where it is written.
        const std::string tag = "L" + std::to_string(lesson);
        tags_.insert(tag);
        for (size_t i : mine)
            activities_[i].Tags.push_back(tag);
        int32_t classId = 0;
        s_.TryGetLessonClass(lesson, classId);
        // Tied to this lesson's own class. The other classes of a merged activity get their limit
        // from their own lesson's tag.
        AddConstraint(
            "<ConstraintStudentsSetActivityTagMaxHoursDaily><Weight_Percentage>100</Weight_Percentage>"
            "<Maximum_Hours_Daily>" +
            std::to_string(most) + "</Maximum_Hours_Daily><Students>" + Escaped(ClassName(classId)) +
            "</Students><Activity_Tag>" + tag +
            "</Activity_Tag><Active>true</Active><Comments></Comments>"
            "</ConstraintStudentsSetActivityTagMaxHoursDaily>");
    }
}

// Writes one "consecutive" rule for each neighbouring pair of members and narrows the starts of
// both activities to match. It needs the singles MakeActivities recorded and has to run before
// Build looks for activities without a start.
bool TPeerSchool::ChainConstraints(std::string &error)
{
    for (int32_t g : s_.CrossClassGroupOrder) {
        const engine::TCrossClassConsecutive *chain = s_.FindCrossGroup(g);
        if (!chain)
            continue;
        for (int t = 0; t < kTypes; ++t) {
            // The number of chains is held to the scarcest member: 3 asked for, with members
            // having 4 and 2 singles, gives 2. A member without singles of this type brings it to
            // zero.
            int32_t n = active_[t] ? chain->GetChains(kScheduledTypes[size_t(t)]) : 0;
            for (int32_t m : chain->Members) {
                const auto it = singles_.find({m, t});
                n = std::min<int32_t>(n, it == singles_.end() ? 0 : int32_t(it->second.size()));
            }
            if (n > 0 && chain->Members.size() < 2)
                n = 0;
            // While n is above zero each member has singles, so each is in unitOf_ and the lookup
            // cannot fail. A member that also belongs to a merged unit is found under that unit
            // and refused here.
            for (int32_t m : chain->Members)
                if (n > 0 && units_[unitOf_.at(m)].Lessons.size() > 1) {
                    error = "the peer's input cannot hold a chain of merged lessons";
                    return false;
                }
            // For members A, B and C, round i ties A's single i to B's and B's to C's. A middle
            // member is thus narrowed twice, once as second and once as first.
            for (int32_t i = 0; i < n; ++i)
                for (size_t k = 0; k + 1 < chain->Members.size(); ++k) {
                    TActivity &a = activities_[singles_.at({chain->Members[k], t})[size_t(i)]];
                    TActivity &b = activities_[singles_.at({chain->Members[k + 1], t})[size_t(i)]];
                    // The last period is ruled out before the join is asked about, so no period
                    // beyond the day is passed on. The first of a pair needs a following period it
                    // joins with.
                    std::erase_if(a.Starts, [this](const TTimeSlot &c) {
                        return c.Period >= P_ || !engine::BlockJoins(s_, c.Period, c.Period + 1);
                    });
                    // The mirror case: the second of a pair cannot stand in period 1, nor where
                    // the period before does not join it.
                    std::erase_if(b.Starts, [this](const TTimeSlot &c) {
                        return c.Period <= 1 || !engine::BlockJoins(s_, c.Period - 1, c.Period);
                    });
                    AddConstraint(
                        "<ConstraintTwoActivitiesConsecutive><Weight_Percentage>100</Weight_Percentage>"
                        "<First_Activity_Id>" +
                        std::to_string(a.Id) + "</First_Activity_Id><Second_Activity_Id>" +
                        std::to_string(b.Id) +
                        "</Second_Activity_Id><Active>true</Active><Comments></Comments>"
                        "</ConstraintTwoActivitiesConsecutive>");
                }
        }
    }
    return true;
}

bool TPeerSchool::MutexConstraints(std::string &error)
{
    for (const auto &group : s_.MutexGroups) {
        if (!group->HasWeekKind(2)) {
            error = "the peer's input cannot hold a rule of odd or even weeks";
            return false;
        }
        // All units are searched because unitOf_ gives one unit per lesson, and a merged lesson's
        // own periods fall under the exclusion as well. Lessons with nothing to place drop out at
        // the lookup.
        std::set<size_t> units;
        for (int32_t l : group->Lessons)
            if (const auto it = unitOf_.find(l); it != unitOf_.end())
                for (size_t ui = 0; ui < units_.size(); ++ui)
                    if (std::find(units_[ui].Lessons.begin(), units_[ui].Lessons.end(), l) !=
                        units_[ui].Lessons.end())
                        units.insert(ui);
        // Lessons that all sit in one unit are taught together or share its class, so no rule
        // between units is needed.
        if (units.size() < 2)
            continue;
        // one teacher in all of them: the peer keeps them apart already
        std::set<int32_t> common = units_[*units.begin()].Teachers;
        // Narrows the first unit's teachers to those in every unit: {3, 5} against {5, 8} leaves
        // {5}, and the group needs no rule.
        for (size_t ui : units)
            std::erase_if(common, [&](int32_t t) { return !units_[ui].Teachers.count(t); });
        if (!common.empty())
            continue;
        // Gathered before the rule is put together, because the count has to stand in front of the
        // ids.
        std::string ids;
        int n = 0;
        for (const TActivity &a : activities_)
            if (units.count(a.Unit)) {
                ids += "<Activity_Id>" + std::to_string(a.Id) + "</Activity_Id>";
                ++n;
            }
        AddConstraint("<ConstraintActivitiesNotOverlapping><Weight_Percentage>100</Weight_Percentage>"
                      "<Number_of_Activities>" +
                      std::to_string(n) + "</Number_of_Activities>" + ids +
                      "<Active>true</Active><Comments></Comments></ConstraintActivitiesNotOverlapping>");
    }
    return true;
}

bool TPeerSchool::TeacherLimits(std::string &error)
{
    std::map<int32_t, int32_t> limits; // sorted, so the file is the same run after run
    // Checks every row before any rule is written. Day 0 holds the limit for all days; an entry
    // for a single weekday is refused if it sets a positive limit and passed over otherwise.
    for (const auto &[key, row] : s_.LimitDayCaps) {
        if (key.Kind != engine::RuleKind::TeacherLimit) {
            error = "the peer's input cannot hold limits other than a teacher's most periods a day";
            return false;
        }
        for (const auto &[day, most] : row) {
            if (day != 0 && most > 0) {
                error = "the peer's input cannot hold a teacher's limit of one weekday";
                return false;
            }
            // A limit above the day's length could not bind, so it is dropped: 10 in a day of 8
            // periods writes nothing.
            if (day == 0 && most > 0 && most <= P_)
                limits[key.ObjectId] = most;
        }
    }
    for (const auto &[teacher, most] : limits)
        AddConstraint(
            "<ConstraintTeacherMaxHoursDaily><Weight_Percentage>100</Weight_Percentage><Teacher_Name>" +
            Escaped(TeacherName(teacher)) + "</Teacher_Name><Maximum_Hours_Daily>" + std::to_string(most) +
            "</Maximum_Hours_Daily><Active>true</Active><Comments></Comments>"
            "</ConstraintTeacherMaxHoursDaily>");
    return true;
}

// Takes 1-based days and periods while the name lists start at zero, hence the minus one. Shared
// by the class and teacher rules, which wrap it in their own elements.
std::string TPeerSchool::NotAvailableTimes(const std::vector<std::pair<int, int>> &cells) const
{
    std::string xml =
        "<Number_of_Not_Available_Times>" + std::to_string(cells.size()) + "</Number_of_Not_Available_Times>";
    for (const auto &[d, p] : cells)
        xml += "<Not_Available_Time><Day>" + Escaped(dayNames_[size_t(d - 1)]) + "</Day><Hour>" +
               Escaped(hourNames_[size_t(p - 1)]) + "</Hour></Not_Available_Time>";
    return xml;
}

// The order matters: units need the week, activities need units, and tags and rules refer to
// activities by index and Id. Any refusal stops at once with the reason in error.
bool TPeerSchool::Build(std::string &error)
{
    if (Refuse(error))
        return false;
    NameWeek();
    if (!MakeUnits(error))
        return false;
    MakeActivities();
    TagDailyMaxima();
    if (!ChainConstraints(error) || !MutexConstraints(error) || !TeacherLimits(error))
        return false;
    // Checked last because chains may have removed starts that MakeActivities found. It also means
    // that each activity Xml writes has at least one starting time.
    for (const TActivity &a : activities_)
        if (a.Starts.empty()) {
            error = "lesson " + std::to_string(units_[a.Unit].Lessons[0]) + " has no cell it may start in";
            return false;
        }
    return true;
}

TPeerSchoolCounts TPeerSchool::Counts() const
{
    TPeerSchoolCounts c;
    c.Activities = int(activities_.size());
    // Counted per lesson to match the planned total: a block of 2 shared by three lessons adds 6.
    // The gap between the two totals is the shortfall left out.
    for (const TActivity &a : activities_)
        c.Periods += a.Duration * int(units_[a.Unit].Lessons.size());
    c.Planned = planned_;
    return c;
}

// Writes the lists of names before the activities and constraints that refer to them. It works
// from what Build left behind plus names and closed cells read from the store, and changes
// nothing, so repeated calls on an unchanged store give the same text.
std::string TPeerSchool::Xml() const
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<fet version=\"6.8.5\">\n\n<Mode>Official</Mode>\n"
      << "<Institution_Name>generated school</Institution_Name>\n<Comments></Comments>\n";
    x << "<Days_List>\n<Number_of_Days>" << D_ << "</Number_of_Days>\n";
    for (const std::string &d : dayNames_)
        x << "<Day><Name>" << Escaped(d) << "</Name></Day>\n";
    x << "</Days_List>\n<Hours_List>\n<Number_of_Hours>" << P_ << "</Number_of_Hours>\n";
    for (const std::string &h : hourNames_)
        x << "<Hour><Name>" << Escaped(h) << "</Name></Hour>\n";
    x << "</Hours_List>\n<Subjects_List>\n";
    // A set, because many units share a course and each subject is to be listed once; it also
    // fixes the order.
    std::set<std::string> subjects;
    for (const TUnit &u : units_)
        subjects.insert(u.Subject);
    for (const std::string &s : subjects)
        x << "<Subject><Name>" << Escaped(s) << "</Name><Comments></Comments></Subject>\n";
    x << "</Subjects_List>\n<Activity_Tags_List>\n";
    for (const std::string &t : tags_)
        x << "<Activity_Tag><Name>" << t
          << "</Name><Printable>true</Printable><Comments></Comments>"
             "</Activity_Tag>\n";
    x << "</Activity_Tags_List>\n<Teachers_List>\n";
    // Gathered from the units, so a teacher with nothing to place is not listed. The same set
    // drives the unavailable times further down.
    std::set<int32_t> teachers;
    for (const TUnit &u : units_)
        teachers.insert(u.Teachers.begin(), u.Teachers.end());
    for (int32_t t : teachers)
        x << "<Teacher><Name>" << Escaped(TeacherName(t))
          << "</Name><Target_Number_of_Hours>0</Target_Number_of_Hours>"
             "<Qualified_Subjects></Qualified_Subjects><Comments></Comments></Teacher>\n";
    x << "</Teachers_List>\n<Students_List>\n";
    for (int32_t c : classes_)
        x << "<Year><Name>" << Escaped(ClassName(c))
          << "</Name><Number_of_Students>0</Number_of_Students>"
             "<Comments></Comments></Year>\n";
    x << "</Students_List>\n<Activities_List>\n";
    // Each activity of a group states the group's whole length: durations 2, 1 and 1 give a total
    // of 4 on all three. Activities without a group add up under key 0, which is not read; they
    // state their own duration.
    std::map<int, int> groupTotal;
    for (const TActivity &a : activities_)
        groupTotal[a.Group] += a.Duration;
    for (const TActivity &a : activities_) {
        const TUnit &u = units_[a.Unit];
        x << "<Activity>";
        for (int32_t t : u.Teachers)
            x << "<Teacher>" << Escaped(TeacherName(t)) << "</Teacher>";
        x << "<Subject>" << Escaped(u.Subject) << "</Subject>";
        for (const std::string &t : a.Tags)
            x << "<Activity_Tag>" << t << "</Activity_Tag>";
        for (int32_t c : u.Classes)
            x << "<Students>" << Escaped(ClassName(c)) << "</Students>";
        x << "<Duration>" << a.Duration << "</Duration><Total_Duration>"
          << (a.Group ? groupTotal[a.Group] : a.Duration) << "</Total_Duration><Id>" << a.Id
          << "</Id><Activity_Group_Id>" << a.Group << "</Activity_Group_Id><Active>true</Active><Comments>";
        // the lessons it holds, to trace a peer's timetable back
        for (size_t i = 0; i < u.Lessons.size(); ++i)
            x << (i ? " " : "lesson ") << u.Lessons[i];
        x << "</Comments></Activity>\n";
    }
    x << "</Activities_List>\n<Buildings_List>\n</Buildings_List>\n<Rooms_List>\n</Rooms_List>\n";
    x << "<Time_Constraints_List>\n<ConstraintBasicCompulsoryTime><Weight_Percentage>100</Weight_Percentage>"
         "<Active>true</Active><Comments></Comments></ConstraintBasicCompulsoryTime>\n";
    // school-wide closed cells as breaks
    std::vector<std::pair<int, int>> breaks;
    // Collected first, since the element begins with the number of cells and is left out when
    // there are none.
    for (int d = 1; d <= D_; ++d)
        for (int p = 1; p <= P_; ++p)
            if (s_.IsSchoolForbidden(d, p))
                breaks.push_back({d, p});
    if (!breaks.empty()) {
        x << "<ConstraintBreakTimes><Weight_Percentage>100</Weight_Percentage><Number_of_Break_Times>"
          << breaks.size() << "</Number_of_Break_Times>";
        for (const auto &[d, p] : breaks)
            x << "<Break_Time><Day>" << Escaped(dayNames_[size_t(d - 1)]) << "</Day><Hour>"
              << Escaped(hourNames_[size_t(p - 1)]) << "</Hour></Break_Time>";
        x << "<Active>true</Active><Comments></Comments></ConstraintBreakTimes>\n";
    }
    // a class's closed cells; a teacher's cells none of its lessons may take
    for (int32_t c : classes_) {
        std::vector<std::pair<int, int>> cells;
        // School-wide cells are skipped because the break times already cover them.
        for (int d = 1; d <= D_; ++d)
            for (int p = 1; p <= P_; ++p)
                if (!s_.IsSchoolForbidden(d, p) && (s_.IsClassForbidden(c, d, p) || Closed(c, d, p)))
                    cells.push_back({d, p});
        if (!cells.empty())
            x << "<ConstraintStudentsSetNotAvailableTimes><Weight_Percentage>100</"
                 "Weight_Percentage><Students>"
              << Escaped(ClassName(c)) << "</Students>" << NotAvailableTimes(cells)
              << "<Active>true</Active><Comments></Comments></ConstraintStudentsSetNotAvailableTimes>\n";
    }
    for (int32_t t : teachers) {
        std::vector<int32_t> lessons;
        // Lessons are found through their unit's teachers, so a teacher of one merged member is
        // tied to all members of that unit. The merged unit holds the teachers of its members, so
        // the single unitOf_ entry is enough here.
        for (const auto &[lesson, unit] : unitOf_)
            if (units_[unit].Teachers.count(t))
                lessons.push_back(lesson);
        std::vector<std::pair<int, int>> cells;
        // A cell is closed to the teacher when none of these lessons could use it; one open lesson
        // keeps it available. Periods without an active type are passed over, as no activity may
        // start there anyway.
        for (int d = 1; d <= D_; ++d)
            for (int p = 1; p <= P_; ++p)
                if (typeOf_[size_t(p)] >= 0 && !s_.IsSchoolForbidden(d, p) &&
                    std::none_of(lessons.begin(), lessons.end(), [&](int32_t l) { return Open(l, d, p); }))
                    cells.push_back({d, p});
        if (!cells.empty())
            x << "<ConstraintTeacherNotAvailableTimes><Weight_Percentage>100</Weight_Percentage><Teacher>"
              << Escaped(TeacherName(t)) << "</Teacher>" << NotAvailableTimes(cells)
              << "<Active>true</Active><Comments></Comments></ConstraintTeacherNotAvailableTimes>\n";
    }
    // These starts carry the rules of period type, block joins and chains that the class and
    // teacher times cannot express, so every activity gets its list.
    for (const TActivity &a : activities_) {
        x << "<ConstraintActivityPreferredStartingTimes><Weight_Percentage>100</"
             "Weight_Percentage><Activity_Id>"
          << a.Id << "</Activity_Id><Number_of_Preferred_Starting_Times>" << a.Starts.size()
          << "</Number_of_Preferred_Starting_Times>";
        for (const TTimeSlot &c : a.Starts)
            x << "<Preferred_Starting_Time><Preferred_Starting_Day>" << Escaped(dayNames_[size_t(c.Day - 1)])
              << "</Preferred_Starting_Day><Preferred_Starting_Hour>"
              << Escaped(hourNames_[size_t(c.Period - 1)])
              << "</Preferred_Starting_Hour></Preferred_Starting_Time>";
        x << "<Active>true</Active><Comments></Comments></ConstraintActivityPreferredStartingTimes>\n";
    }
    x << constraints_;
    x << "</Time_Constraints_List>\n<Space_Constraints_List>\n"
         "<ConstraintBasicCompulsorySpace><Weight_Percentage>100</Weight_Percentage><Active>true</Active>"
         "<Comments></Comments></ConstraintBasicCompulsorySpace>\n</Space_Constraints_List>\n</fet>\n";
    return x.str();
}

} // namespace

// The whole text is built before the file is opened, so a refused school leaves an existing file
// at that path untouched. The counts are set only on success.
bool WritePeerSchool(const TClassManager &store, const std::string &path, TPeerSchoolCounts &counts,
                     std::string &error)
{
    TPeerSchool school(store);
    if (!school.Build(error))
        return false;
    const std::string xml = school.Xml();
    // Binary mode keeps line ends the same on every platform, and an earlier file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because a full disk may show itself only when buffered text is
    // written out.
    if (!out || !out.write(xml.data(), std::streamsize(xml.size())) || !out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    counts = school.Counts();
    return true;
}

} // namespace bench

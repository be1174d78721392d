// TClassManager: the mutual-exclusion check of lessons at one slot.
#include <algorithm>
#include <climits>
#include <functional>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/MutexSets.h"

namespace engine
{

namespace
{

using namespace mutexsets;

// Messages reach the user: lessons by class, teacher and course, the id
// only for a lesson without a record.
std::string LabelText(const TClassManager &store, int32_t lesson)
{
    const std::string label = store.GetLessonLabel(lesson);
    return label.empty() ? std::to_string(lesson) : label;
}

// Gives "[a, b]", or "[]" for no ids.
std::string LabelsText(const TClassManager &store, Ids ids)
{
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            out += ", ";
        out += LabelText(store, ids[i]);
    }
    return out + "]";
}

// Falls back to the number when the rule has no name, so the message still identifies it.
std::string RuleText(const TClassManager &store, int32_t ruleId, int32_t kind)
{
    const std::string name = store.GetMutexRuleName(ruleId, kind);
    return name.empty() ? std::to_string(ruleId) : name;
}

} // namespace

// There is one buffer per thread, and each call empties it while its memory is kept for reuse. A
// reference from an earlier call sees that clearing, so two uses must not overlap.
std::vector<int32_t> &TClassManager::Scratch()
{
    // Reused per thread: the check runs for every cell a build tries.
    thread_local std::vector<int32_t> scratch;
    scratch.clear();
    return scratch;
}

// Groups and rules share this buffer, and the next call on the thread overwrites the result.
// CheckSlotMutexImpl therefore finishes its loop over groups before it asks for the rules, and the
// body of such a loop must not call this method.
const std::vector<int32_t> &TClassManager::CandidateEntries(Ids candidates, bool groups) const
{
    // Positions, in list order and each once, of the groups (or rules) that
    // name one of the candidates.
    thread_local std::vector<int32_t> entries;
    entries.clear();
    for (int32_t v : candidates) {
        const Ids list = groups ? lessonMutexGroupIndex_.Of(v) : lessonExclusionIndex_.Of(v);
        entries.insert(entries.end(), list.begin(), list.end());
    }
    // Lists of several candidates can repeat and mix positions: {0, 3} and {1, 3} become 0, 1, 3.
    // The rule list of a single candidate is already ascending, because AppendExclusion adds
    // positions as Exclusions grows.
    if (candidates.size() > 1) {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
    return entries;
}

// Index 0 is unused in both directions, so a table of size 6 has days 1 to 5. The lower bounds are
// tested first, which keeps a negative number from being cast to a huge size_t, and the day is
// checked before its row is read.
bool TClassManager::IsValidCell(const TTimeTable &table, int32_t day, int32_t period)
{
    return day >= 1 && size_t(day) < table.size() && period >= 1 &&
           size_t(period) < table[size_t(day)].size();
}

// On a hit, x receives a lesson found in both sets. A null set counts as having nothing in common
// and leaves x at 0.
bool TClassManager::SetsIntersect(const TIntSet *a, const TIntSet *b, int32_t &x)
{
    x = 0;
    if (!a || !b)
        return false;
    return Meets(a->Items(), b->Items(), x);
}

// A group can carry several kinds, joined by commas: kinds 0 and 1 give "单周,双周".
std::string TClassManager::GetWeekKindLabel(const TMutexGroup &group) const
{
    std::string out;
    auto add = [&out](const char *s) {
        if (!out.empty())
            out += ",";
        out += s;
    };
    if (group.HasWeekKind(2))
        add("全周");
    if (group.HasWeekKind(0))
        add("单周");
    if (group.HasWeekKind(1))
        add("双周");
    return out.empty() ? std::string("未知") : out;
}

// Only one code can be returned, so kind 0 wins over kind 1. A group with both gives 997, and one
// with neither gives 996.
int32_t TClassManager::GetWeekKindCode(const TMutexGroup &group) const
{
    if (group.HasWeekKind(0))
        return 997;
    if (group.HasWeekKind(1))
        return 998;
    return 996;
}

// A group that comes from a rule reports that rule's kind; one without a rule id is described by
// its week kind.
int32_t TClassManager::GetGroupKindCode(const TMutexGroup &group) const
{
    return group.RuleId > 0 ? group.Kind : GetWeekKindCode(group);
}

std::string TClassManager::GetGroupText(const TMutexGroup &group) const
{
    if (group.RuleId > 0)
        return "【" + RuleText(*this, group.RuleId, group.Kind) + "】";
    return LabelsText(*this, group.Lessons.Items());
}

// True as soon as one of the lessons stands in one of the slots. Slots the table does not have are
// skipped, with a log line if logging is on, so a rule may name cells beyond the table.
bool TClassManager::AnyPlacedInSlots(const TTimeTable &table, const TIntSet &lessons,
                                     const TSlotSet *slots) const
{
    if (!slots || lessons.IsEmpty())
        return false;
    const int32_t lastDay = int32_t(table.size()) - 1;
    for (const TTimeSlot &s : *slots) {
        const int32_t d = s.Day, p = s.Period;
        if (d < 1 || d > lastDay) {
            if (LogEnabled())
                Log(StrFormat("⚠ 无效工作日：Day=%d (范围1-%d)", d, lastDay));
            continue;
        }
        // Read from the day's own row, since rows may differ in length.
        const int32_t lastPeriod = int32_t(table[size_t(d)].size()) - 1;
        if (p < 1 || p > lastPeriod) {
            if (LogEnabled())
                Log(StrFormat("⚠ 无效时段：Period=%d (范围1-%d)", p, lastPeriod));
            continue;
        }
        int32_t z;
        if (Meets(table[size_t(d)][size_t(p)].Items(), lessons.Items(), z)) {
            if (LogEnabled())
                Log(StrFormat("发现课程 %d 在时间段 (%d,%d)", z, d, p));
            return true;
        }
    }
    return false;
}

// Answers whether candidates c clash at the cell, and stops at the first conflict. The order of
// the steps therefore decides which rule is reported: mutex groups first, then rules listed for
// the cell, then rules found by lesson. The output pointers may be null; without message, no
// conflict text is built. When together is not empty, the candidates are not tested among
// themselves in step 2, and step 3 runs even if they are the occupants.
bool TClassManager::CheckSlotMutexImpl(const TTimeTable &table, Ids c, int32_t day, int32_t period,
                                       int32_t *kind, int32_t *ruleId, std::string *message,
                                       Ids together) const
{
    if (kind)
        *kind = 0;
    if (ruleId)
        *ruleId = 0;
    if (message)
        message->clear();
    // Stores the codes and returns true, so each branch can end with one return. The message is
    // written before it is called.
    auto conflict = [&](int32_t k, int32_t id) {
        if (kind)
            *kind = k;
        if (ruleId)
            *ruleId = id;
        return true;
    };

    // 1. the slot itself
    if (!IsValidCell(table, day, period)) {
        // A cell outside the table counts as no conflict. Only the message tells it apart from a
        // free cell.
        if (message)
            *message = StrFormat("⚠ 无效时间段：Day=%d Period=%d", day, period);
        return false;
    }
    const Ids o = table[size_t(day)][size_t(period)].Items();
    int32_t x = 0, y = 0;

    // 2. mutex groups of the single candidate, or of several candidates among themselves
    if (c.size() == 1 && c[0] > 0) {
        const int32_t l = c[0];
        for (int32_t gi : lessonMutexGroupIndex_.Of(l)) {
            const TMutexGroup &g = *MutexGroups[size_t(gi)];
            if (Partner(g.Lessons.Items(), o, l, y, together)) {
                if (message)
                    *message = StrFormat("🚫 基础互斥组冲突（%s）：课程【%s】 vs 已排课程【%s】",
                                         GetWeekKindLabel(g).c_str(), GetLessonLabel(l).c_str(),
                                         GetLessonLabel(y).c_str());
                return conflict(GetGroupKindCode(g), g.RuleId);
            }
        }
    } else if (c.size() != 1 && together.empty()) {
        // The first group (in list order) holding two candidates.
        int32_t first = -1;
        // Collects the group positions of all candidates, so a position that appears twice means
        // two candidates share that group. Groups {0, 2} and {2, 5} sort to 0, 2, 2, 5 and give
        // group 2. This needs each candidate to be listed once, as a repeated id would look like a
        // pair.
        std::vector<int32_t> &seen = Scratch();
        for (int32_t v : c) {
            const Ids groups = lessonMutexGroupIndex_.Of(v);
            seen.insert(seen.end(), groups.begin(), groups.end());
        }
        std::sort(seen.begin(), seen.end());
        // In sorted order, the first equal neighbours are the lowest shared position, which is the
        // first such group in list order.
        for (size_t i = 1; i < seen.size(); ++i)
            if (seen[i] == seen[i - 1]) {
                first = seen[i];
                break;
            }
        if (first >= 0) {
            const TMutexGroup &g = *MutexGroups[size_t(first)];
            if (message)
                *message = StrFormat("内部冲突（%s）：待排课程%s在互斥组%s中", GetWeekKindLabel(g).c_str(),
                                     LabelsText(*this, c).c_str(), GetGroupText(g).c_str());
            return conflict(GetGroupKindCode(g), g.RuleId);
        }
    }

    // 3. mutex groups against the occupants. When the candidates are the
    // occupants themselves, step 2 has already answered this.
    if (!o.empty() && !(c.data() == o.data() && c.size() == o.size() && together.empty())) {
        for (int32_t gi : CandidateEntries(c, true)) {
            const TMutexGroup &g = *MutexGroups[size_t(gi)];
            // The order matters: Meets puts the candidate it found into x, and Partner then looks
            // among the occupants for y, starting from that x.
            if (Meets(g.Lessons.Items(), c, x) && Partner(g.Lessons.Items(), o, x, y, together)) {
                if (message)
                    *message = StrFormat("基础互斥（%s）：课程【%s】与已排课程【%s】在组【%s】冲突",
                                         GetWeekKindLabel(g).c_str(), LabelsText(*this, c).c_str(),
                                         GetLessonLabel(y).c_str(), GetGroupText(g).c_str());
                return conflict(GetGroupKindCode(g), g.RuleId);
            }
        }
    }

    const TTimeSlot s(day, period);

    // 4. exclusions listed for the slot
    if (SlotExclusions.InRange(day, period)) {
        // Forms 1, 2 and 3 are listed by cell. Form 2 can be found only here, because it is never
        // added to Exclusions.
        for (const TUnifiedExclusion *e : SlotExclusions.At(day, period)) {
            switch (e->Form) {
            case 1:
                if (!o.empty() && Meets(e->Lessons.Items(), c, x) &&
                    Partner(e->Lessons.Items(), o, x, y, together)) {
                    if (message)
                        *message = StrFormat("🚫 时段组内互斥冲突：课程%s vs 课程%s-[%d,%d]",
                                             LabelsText(*this, c).c_str(),
                                             LabelsText(*this, Ids(&y, 1)).c_str(), day, period);
                    return conflict(e->Kind, e->RuleId);
                }
                break;
            case 2:
                // A clash needs one group among the candidates and the other among the occupants,
                // so both directions are tried. The size test protects the two index reads that
                // follow.
                if (!o.empty() && e->LessonGroups.size() >= 2) {
                    const Ids a = e->LessonGroups[0].Items(), b = e->LessonGroups[1].Items();
                    if ((Meets(a, c, x) && Meets(b, o, y)) || (Meets(b, c, x) && Meets(a, o, y))) {
                        if (message)
                            *message = StrFormat("🚫 时段课程组冲突：组%d vs 组%d-[%d,%d]", 1, 2, day, period);
                        return conflict(e->Kind, e->RuleId);
                    }
                }
                break;
            case 3: {
                // The occupants of this cell are not asked for, because the other lesson stands in
                // a linked cell. With no linked group the rule is silent here.
                const TSlotSet *linked = LinkedSlotGroup(*e, s);
                if (linked && Meets(e->Lessons.Items(), c, x) &&
                    AnyPlacedInSlots(table, e->Lessons, linked)) {
                    if (message)
                        *message =
                            StrFormat("🚫 时段组冲突：课程%s 在关联时段组[%s]-[%d,%d]",
                                      LabelsText(*this, c).c_str(), SlotSetText(linked).c_str(), day, period);
                    return conflict(e->Kind, e->RuleId);
                }
                break;
            }
            default:
                break;
            }
        }
    }

    // 5. exclusions that apply everywhere; each form needs a rule lesson among the candidates
    for (int32_t ei : CandidateEntries(c, false)) {
        // The entries are positions in Exclusions, as recorded by AppendExclusion.
        const TUnifiedExclusion *e = Exclusions[size_t(ei)].get();
        switch (e->Form) {
        case 0:
            if (!o.empty() && Meets(e->Lessons.Items(), c, x) &&
                Partner(e->Lessons.Items(), o, x, y, together)) {
                if (message) {
                    // The message names the two clashing lessons, the candidate and the occupant,
                    // instead of all candidates.
                    const int32_t pair[2] = {x, y};
                    *message = StrFormat("全局课程对冲突：规则%s-课程对互斥: %s",
                                         RuleText(*this, e->RuleId, e->Kind).c_str(),
                                         LabelsText(*this, Ids(pair, 2)).c_str());
                }
                return conflict(e->Kind, e->RuleId);
            }
            break;
        case 1:
            // This list was reached by lesson, not by cell, so the rule's own slots must be tested
            // before it can apply.
            if (!o.empty() && e->Slots.Contains(s) && Meets(e->Lessons.Items(), c, x) &&
                Partner(e->Lessons.Items(), o, x, y, together)) {
                if (message)
                    *message = StrFormat("🚫 全局组内互斥冲突：课程%s vs 课程%s-[%d,%d]",
                                         LabelsText(*this, c).c_str(), LabelsText(*this, Ids(&y, 1)).c_str(),
                                         day, period);
                return conflict(e->Kind, e->RuleId);
            }
            break;
        case 3: {
            const TSlotSet *linked = LinkedSlotGroup(*e, s);
            if (linked && Meets(e->Lessons.Items(), c, x) && AnyPlacedInSlots(table, e->Lessons, linked)) {
                if (message)
                    *message =
                        StrFormat("🚫 全局时段组冲突：课程%s 在关联时段组[%s]-[%d,%d]",
                                  LabelsText(*this, c).c_str(), SlotSetText(linked).c_str(), day, period);
                return conflict(e->Kind, e->RuleId);
            }
            break;
        }
        case 4:
            // An empty cell does not end this test, unlike forms 0 and 1: the partner is looked
            // for in the rest of the day.
            if (e->Days.Contains(day) && Meets(e->Lessons.Items(), c, x) &&
                PartnerElsewhereInDay(table, e->Lessons.Items(), x, day, period, y)) {
                if (message)
                    *message =
                        StrFormat("🚫 指定工作日组内互斥冲突：课程%s 与 课程%s 在周%d不能同时安排",
                                  LabelsText(*this, c).c_str(), LabelsText(*this, Ids(&y, 1)).c_str(), day);
                return conflict(e->Kind, e->RuleId);
            }
            break;
        case 5:
            // The result is 0 for no break, otherwise it tells which side the candidates are on.
            // The message then names the opposite group, the second one for side 1.
            if (const int side = WeekGroupBreak(*e, table, c, o, day, period, together)) {
                if (message)
                    *message =
                        StrFormat("🚫 工作日课程组互斥冲突：课程%s vs %s 在周%d", LabelsText(*this, c).c_str(),
                                  LabelsText(*this, e->LessonGroups[side == 1 ? 1 : 0].Items()).c_str(), day);
                return conflict(e->Kind, e->RuleId);
            }
            break;
        default:
            break;
        }
    }
    return false;
}

namespace
{
// The check walks its candidates as a set: sorted, each id once.
Ids AsSet(Ids candidates)
{
    // Looks for a neighbour pair that does not rise strictly. {3, 5, 9} has none and is returned
    // as it came, without a copy, so it still points at the caller's data. {5, 3, 5} is copied and
    // becomes {3, 5}.
    if (std::adjacent_find(candidates.begin(), candidates.end(), std::greater_equal<int32_t>()) ==
        candidates.end())
        return candidates;
    // The returned view points into this buffer and holds until the next call on the thread that
    // has to sort.
    thread_local std::vector<int32_t> sorted;
    sorted.assign(candidates.begin(), candidates.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return Ids(sorted);
}
} // namespace

bool TClassManager::CheckSlotMutex(const TTimeTable &table, Ids candidates, int32_t day, int32_t period,
                                   int32_t &kind, int32_t &ruleId, std::string &message) const
{
    candidates = AsSet(candidates);
    return CheckSlotMutexImpl(table, candidates, day, period, &kind, &ruleId, &message);
}

// Uses HasSlotMutex, which gives only yes or no, unless logging is on; then the full check runs so
// that its log lines appear. Both paths must give the same answer, so a change to a rule form in
// CheckSlotMutexImpl has to be matched there.
bool TClassManager::HasMutexConflict(const TTimeTable &table, Ids candidates, int32_t day,
                                     int32_t period) const
{
    candidates = AsSet(candidates);
    return LogEnabled() ? CheckSlotMutexImpl(table, candidates, day, period, nullptr, nullptr, nullptr)
                        : HasSlotMutex(table, candidates, day, period, {});
}

// The members are passed both as candidates and as the lessons placed together, which turns off
// the test among themselves. They do not go through AsSet, so they should arrive sorted and
// without repeats.
bool TClassManager::HasGroupMutexConflict(const TTimeTable &table, Ids members, int32_t day,
                                          int32_t period) const
{
    return LogEnabled() ? CheckSlotMutexImpl(table, members, day, period, nullptr, nullptr, nullptr, members)
                        : HasSlotMutex(table, members, day, period, members);
}

bool TClassManager::HasMutexConflictBeside(const TTimeTable &table, int32_t lessonId, Ids together,
                                           int32_t day, int32_t period) const
{
    // Ids only points at the array, which lives until the call has returned.
    const int32_t one[1] = {lessonId};
    return LogEnabled()
               ? CheckSlotMutexImpl(table, Ids(one, 1), day, period, nullptr, nullptr, nullptr, together)
               : HasSlotMutex(table, Ids(one, 1), day, period, together);
}

bool TClassManager::HasMutexConflictBeside(const TTimeTable &table, Ids lessons, Ids together, int32_t day,
                                           int32_t period) const
{
    // The list is used as given, without AsSet, so the caller supplies it sorted and with each id
    // once.
    return LogEnabled() ? CheckSlotMutexImpl(table, lessons, day, period, nullptr, nullptr, nullptr, together)
                        : HasSlotMutex(table, lessons, day, period, together);
}

bool TClassManager::CheckMutexAt(const TTimeTable &table, int32_t lessonId, int32_t day, int32_t period,
                                 int32_t &kind, int32_t &ruleId, std::string &message) const
{
    // A single lesson is already a sorted set, so AsSet is not needed.
    const int32_t one[1] = {lessonId};
    return CheckSlotMutexImpl(table, Ids(one, 1), day, period, &kind, &ruleId, &message);
}

// Tests the lessons already in a cell against each other and against the rules. An empty or
// invalid cell has no conflict.
bool TClassManager::CheckExistingMutex(const TTimeTable &table, int32_t day, int32_t period) const
{
    if (!IsValidCell(table, day, period) || table[size_t(day)][size_t(period)].IsEmpty())
        return false;
    // Passing the cell's own items lets step 3 of the check recognise candidates and occupants as
    // the same data and skip the repeated work.
    const Ids o = table[size_t(day)][size_t(period)].Items();
    if (!LogEnabled())
        return HasSlotMutex(table, o, day, period, {});
    // Needed only as outputs of the call; the message alone goes to the log.
    int32_t kind, ruleId;
    std::string message;
    if (!CheckSlotMutexImpl(table, o, day, period, &kind, &ruleId, &message))
        return false;
    Log(StrFormat("CheckExistingMutex: %s", message.c_str()));
    return true;
}

} // namespace engine

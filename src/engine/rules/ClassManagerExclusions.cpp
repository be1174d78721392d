// TClassManager: loading of mutual-exclusion rules in unified form.
#include <algorithm>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"

namespace engine
{

// Turns the arguments of each kind of mutual-exclusion rule into one TUnifiedExclusion, whose Form
// (0 to 5) tells the check how to read it. An Add method first filters lessons, slots or weekdays,
// and drops the rule without a message when a part it needs ends up empty. It then fills in the
// rule, hands its raw pointer to the slot and lesson indexes where the form uses them, and gives
// up ownership last. AppendExclusion owns most forms and records their position by lesson, while
// form 2 is kept in slotOnlyExclusions_. The indexes hold plain pointers, so a rule must stay
// alive as long as they list it.
bool TClassManager::KeepLessons(std::span<const int32_t> lessons, TIntSet &kept) const
{
    for (int32_t l : lessons)
        if (l > 0 && Registry.HasEntry(l))
            kept.Add(l);
    // Reports on the whole set, including what it held before the call, so two calls can fill one
    // set in turn. With lessons {0, 7, 9} and only 7 registered, an empty set becomes {7} and the
    // result is true.
    return !kept.IsEmpty();
}

bool TClassManager::ValidSlots(const std::vector<TByteArray> &slots, TSlotSet &valid) const
{
    // A slot is two bytes, day then period: {3, 2} is day 3, period 2. Entries of another length
    // are skipped before s[0] and s[1] are read.
    for (const TByteArray &s : slots)
        if (s.size() == 2 && IsValidSlot(s[0], s[1]))
            valid.Add(TTimeSlot(s[0], s[1]));
    return !valid.IsEmpty();
}

// Lists the rule once under each lesson, because the three sources are merged into a set before
// the loop. Form 2 needs the extra spans, since its own Lessons set stays empty.
void TClassManager::IndexByLesson(TUnifiedExclusion *e, std::span<const int32_t> extraA,
                                  std::span<const int32_t> extraB)
{
    TIntSet ids = e->Lessons;
    for (int32_t l : extraA)
        ids.Add(l);
    for (int32_t l : extraB)
        ids.Add(l);
    for (int32_t l : ids)
        LessonExclusions[l].push_back(e);
}

void TClassManager::IndexBySlots(TUnifiedExclusion *e, const TSlotSet &slots)
{
    // Comes before the cell lists change, as in the other methods that edit them.
    TouchCells();
    for (const TTimeSlot &s : slots)
        SlotExclusions.At(s.Day, s.Period).push_back(e);
}

void TClassManager::AppendExclusion(std::unique_ptr<TUnifiedExclusion> e)
{
    // The position is taken before the push, so it is the index the rule is about to get. With 4
    // rules stored, the new one is recorded as 4. Removing or reordering entries of Exclusions
    // would make the recorded positions point at other rules.
    TouchCells();
    // The check walks only the rules that name one of its candidates.
    const int32_t position = int32_t(Exclusions.size());
    // Form 5 keeps its lessons in LessonGroups and leaves Lessons empty, so both are merged here.
    // Without the groups, the check would never reach such a rule from a candidate.
    TIntSet ids = e->Lessons;
    for (const TIntSet &g : e->LessonGroups)
        ids.UnionWith(g);
    for (int32_t l : ids)
        lessonExclusionIndex_.Add(l, position);
    Exclusions.push_back(std::move(e));
}

void TClassManager::AddGlobalPairRule(std::span<const int32_t> lessonsA, std::span<const int32_t> lessonsB,
                                      int32_t ruleId, int32_t kind)
{
    if (lessonsA.empty() || lessonsB.empty())
        return;
    auto e = std::make_unique<TUnifiedExclusion>();
    // Both sides go into the same set, so only the combined result is tested. Lessons {3} and {5},
    // both registered, give the set {3, 5}.
    KeepLessons(lessonsA, e->Lessons);
    KeepLessons(lessonsB, e->Lessons);
    if (e->Lessons.IsEmpty())
        return;
    e->RuleId = ruleId;
    e->Kind = kind;
    e->Form = 0;
    e->AppliesEverywhere = true;
    IndexByLesson(e.get());
    AppendExclusion(std::move(e));
}

void TClassManager::AddSlotRule(std::span<const int32_t> lessons, const std::vector<TByteArray> &slots,
                                int32_t ruleId, int32_t kind)
{
    if (lessons.empty() || slots.empty())
        return;
    auto e = std::make_unique<TUnifiedExclusion>();
    if (!KeepLessons(lessons, e->Lessons) || !ValidSlots(slots, e->Slots))
        return;
    e->RuleId = ruleId;
    e->Kind = kind;
    e->Form = 1;
    // Both indexes need e.get(), so they run before the pointer is moved away. The move changes
    // the owner but not the address they stored.
    IndexBySlots(e.get(), e->Slots);
    IndexByLesson(e.get());
    AppendExclusion(std::move(e));
}

void TClassManager::AddGroupSlotRule(std::span<const int32_t> groupA, std::span<const int32_t> groupB,
                                     const std::vector<TByteArray> &slots, int32_t ruleId, int32_t kind)
{
    if (groupA.empty() || groupB.empty() || slots.empty())
        return;
    auto e = std::make_unique<TUnifiedExclusion>();
    TIntSet keptA, keptB;
    if (!ValidSlots(slots, e->Slots) || !KeepLessons(groupA, keptA) || !KeepLessons(groupB, keptB))
        return;
    e->RuleId = ruleId;
    e->Kind = kind;
    e->Form = 2;
    e->LessonGroups = {std::move(keptA), std::move(keptB)};
    IndexBySlots(e.get(), e->Slots);
    IndexByLesson(e.get(), groupA, groupB);
    // Found through its slots only; owned apart from the list of rules.
    slotOnlyExclusions_.push_back(std::move(e));
}

void TClassManager::AddSlotGroupsRule(std::span<const int32_t> lessons, const std::vector<TByteArray> &slots1,
                                      const std::vector<TByteArray> &slots2, int32_t ruleId, int32_t kind)
{
    if (lessons.empty() || slots1.empty() || slots2.empty())
        return;
    TSlotSet group1, group2;
    if (!ValidSlots(slots1, group1) || !ValidSlots(slots2, group2))
        return;
    auto e = std::make_unique<TUnifiedExclusion>();
    if (!KeepLessons(lessons, e->Lessons))
        return;
    e->RuleId = ruleId;
    e->Kind = kind;
    e->Form = 3;
    // Copied before group1 and group2 are moved into the rule. The rule must be listed at the
    // cells of both groups, while SlotGroups keeps them apart for the check. Slots {(1,2)} and
    // {(3,4)} list it at two cells.
    TSlotSet all = group1;
    all.UnionWith(group2);
    e->SlotGroups = {std::move(group1), std::move(group2)};
    IndexBySlots(e.get(), all);
    IndexByLesson(e.get());
    AppendExclusion(std::move(e));
}

void TClassManager::AddWeekdayRule(std::span<const int32_t> lessons, std::span<const int32_t> weekdays,
                                   int32_t ruleId, int32_t kind)
{
    if (lessons.empty() || weekdays.empty())
        return;
    auto e = std::make_unique<TUnifiedExclusion>();
    if (!KeepLessons(lessons, e->Lessons))
        return;
    // Weekdays outside 1 to DayCount are dropped. With DayCount 5, {0, 2, 9} leaves {2}.
    for (int32_t d : weekdays)
        if (d >= 1 && d <= DayCount)
            e->Days.Add(d);
    if (e->Days.IsEmpty())
        return;
    e->RuleId = ruleId;
    e->Kind = kind;
    e->Form = 4;
    e->AppliesEverywhere = true;
    // No cell index is filled for this form; the check finds it through the lesson positions that
    // AppendExclusion records.
    AppendExclusion(std::move(e));
}

void TClassManager::AddMutexWeekGroup(std::span<const int32_t> groupA, std::span<const int32_t> groupB,
                                      std::span<const int32_t> weekdays, int32_t ruleId, int32_t kind,
                                      bool schoolWide)
{
    if (groupA.empty() || groupB.empty() || weekdays.empty())
        return;
    auto e = std::make_unique<TUnifiedExclusion>();
    for (int32_t d : weekdays)
        if (d >= 1 && d <= DayCount)
            e->Days.Add(d);
    TIntSet keptA, keptB;
    if (e->Days.IsEmpty() || !KeepLessons(groupA, keptA) || !KeepLessons(groupB, keptB))
        return;
    e->RuleId = ruleId;
    e->Kind = kind;
    e->Form = 5;
    e->AppliesEverywhere = true;
    e->SchoolWide = schoolWide;
    e->LessonGroups = {std::move(keptA), std::move(keptB)};
    // Taken before the move because e is null afterwards. Exclusions now owns the object, which
    // stays at the same address for the log line.
    TUnifiedExclusion *stored = e.get();
    AppendExclusion(std::move(e));
    if (LogEnabled())
        Log(StrFormat("✅ 添加工作日课程组互斥：ID=%d, 工作日=%s, 课程组1=%s, 课程组2=%s", ruleId,
                      IntSetText(&stored->Days).c_str(), IntSetText(&stored->LessonGroups[0]).c_str(),
                      IntSetText(&stored->LessonGroups[1]).c_str()));
}

} // namespace engine

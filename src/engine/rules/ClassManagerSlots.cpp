// TClassManager: forbidden, fixed and placed slots, and the group queries.
#include "engine/rules/ClassManager.h"
#include "engine/rules/SurplusCells.h"

namespace engine
{

// Answers what the rules say about a slot or a lesson, from tables indexed by day and period or
// keyed by lesson or group id. Closure checks read one entry per slot, which can record a
// school-wide closure, named lessons, closed classes and spare classes; a slot may have no entry.
// FillSurplusCells plans spare cells and passes them to AddSpareCells, ReopenClassCells takes them
// back, and both keep a revision stamp for the plan. Group queries go from lesson to group id to
// group, then to what the group needs for the type of a period.
const TForbiddenSlotInfo *TClassManager::FindForbiddenSlot(int32_t day, int32_t period) const
{
    if (!ForbiddenSlots.InRange(day, period))
        return nullptr;
    return ForbiddenSlots.At(day, period).get();
}

// An entry alone does not close the slot, since it may exist only for some lessons or classes, so
// the flag decides.
bool TClassManager::IsSchoolForbidden(int32_t day, int32_t period) const
{
    const TForbiddenSlotInfo *info = FindForbiddenSlot(day, period);
    return info && info->SchoolWide;
}

bool TClassManager::IsClassForbidden(int32_t classId, int32_t day, int32_t period) const
{
    if (!IsValidSlot(day, period))
        return false;
    const TForbiddenSlotInfo *info = FindForbiddenSlot(day, period);
    return info && info->ClosedTo(classId);
}

bool TClassManager::IsSpareCell(int32_t classId, int32_t day, int32_t period) const
{
    const TForbiddenSlotInfo *info = IsValidSlot(day, period) ? FindForbiddenSlot(day, period) : nullptr;
    return info && info->SpareClasses.Contains(classId);
}

// The widest closure wins: school-wide gives 0 and 0, a named lesson gives its own rule, a closed
// class gives -2 and -2. A named lesson without a LessonRules entry still returns true, with
// ruleId and kind left as the caller set them.
bool TClassManager::ForbiddenReasonAt(const TForbiddenSlotInfo &info, int32_t lessonId, int32_t &ruleId,
                                      int32_t &kind) const
{
    int32_t classId;
    // This comes before the school-wide test, so a lesson the registry does not know, or one
    // without a class, gets false even in a slot closed to the whole school.
    if (!Registry.HasEntry(lessonId) || !Registry.TryGetLessonClass(lessonId, classId))
        return false;
    if (info.SchoolWide) {
        ruleId = 0;
        kind = 0;
        return true;
    }
    if (info.Names(lessonId)) {
        auto it = info.LessonRules.find(lessonId);
        if (it != info.LessonRules.end()) {
            ruleId = it->second.RuleId;
            kind = it->second.Kind;
        }
        return true;
    }
    if (info.ClosedTo(classId)) {
        ruleId = -2;
        kind = -2;
        return true;
    }
    return false;
}

bool TClassManager::AnyLessonForbidden(const TIntSet *lessons, int32_t day, int32_t period) const
{
    if (!lessons)
        return false;
    for (int32_t l : *lessons) {
        int32_t ruleId, kind;
        // Only the yes or no is used here; the rule and kind are dropped, and the first forbidden
        // lesson ends the walk.
        if (GetForbiddenReason(l, day, period, ruleId, kind))
            return true;
    }
    return false;
}

int32_t TClassManager::CountSchoolForbiddenOfType(int type) const
{
    int32_t n = 0;
    // Days and periods count from 1, so both bounds are inclusive and index 0 is not visited.
    for (int d = 1; d <= ForbiddenSlots.Days(); ++d)
        for (int p = 1; p <= ForbiddenSlots.Periods(); ++p) {
            const auto &info = ForbiddenSlots.At(d, p);
            TPeriodType t;
            if (info && info->SchoolWide && GetPeriodTypeOfIndex(p, t) && t == type)
                ++n;
        }
    return n;
}

int32_t TClassManager::CountClassForbiddenOfType(int32_t classId, int type) const
{
    int32_t n = 0;
    for (int d = 1; d <= ForbiddenSlots.Days(); ++d)
        for (int p = 1; p <= ForbiddenSlots.Periods(); ++p) {
            const auto &info = ForbiddenSlots.At(d, p);
            TPeriodType t;
            if (info && info->ClosedTo(classId) && GetPeriodTypeOfIndex(p, t) && t == type)
                ++n;
        }
    return n;
}

bool TClassManager::TryGetLessonForbiddenSlots(int32_t lessonId, int type, const TSlotSet *&slots) const
{
    auto it = LessonForbiddenSlots.find(lessonId);
    if (it == LessonForbiddenSlots.end())
        return false;
    const TSlotSet *found = it->second.Find(type);
    if (!found)
        return false;
    // Hands out the pointer from the lookup, not a copy, so it must not be kept across changes to
    // the table. On false, slots is left untouched.
    slots = found;
    return true;
}

bool TClassManager::IsFixedAt(int32_t lessonId, int32_t day, int32_t period) const
{
    // The range test must come first, as it keeps At from being called with a slot outside the
    // table.
    return FixedSlotLessons.InRange(day, period) && FixedSlotLessons.At(day, period).Contains(lessonId);
}

bool TClassManager::GetFixedSlots(int32_t lessonId, int type, TSlotSet &slots) const
{
    if (lessonId <= 0 || !IsActiveType(type))
        return false;
    auto it = FixedSlots.find(lessonId);
    if (it == FixedSlots.end())
        return false;
    const TSlotSet *found = it->second.Find(type);
    if (!found)
        return false;
    // Assigns into the caller's own set, whereas TryGetPlacedSlots hands out a pointer.
    slots = *found;
    return true;
}

bool TClassManager::TryGetPlacedSlots(int32_t lessonId, int type, const TSlotSet *&slots) const
{
    auto it = PlacedSlots.find(lessonId);
    if (it == PlacedSlots.end())
        return false;
    const TSlotSet *found = it->second.Find(type);
    if (!found)
        return false;
    slots = found;
    return true;
}

void TClassManager::FillSurplusCells()
{
    if (SurplusMarked())
        return;
    for (TPeriodType t : kScheduledTypes) {
        if (!IsActiveType(t))
            continue;
        // Planned inside the loop, so the plan for a later type is made after the spare cells of
        // the earlier types have been written.
        const TSurplusPlan plan = PlanSurplusCells(*this, t);
        // Walks the registry's classes rather than the plan, so cells are added in registry order
        // and a planned class the registry does not list is skipped.
        for (int32_t index = 0; index < Registry.ClassCount(); ++index) {
            int32_t classId;
            if (!Registry.GetClassIdByIndex(index, classId))
                continue;
            const auto it = plan.find(classId);
            if (it == plan.end())
                continue;
            std::vector<TByteArray> slots;
            for (const TTimeSlot &s : it->second)
                slots.push_back(TByteArray{s.Day, s.Period});
            AddSpareCells(classId, slots);
        }
    }
    // Stamped after the loop, so the stamp takes in whatever the AddSpareCells calls did to the
    // revision.
    surplusRevision_ = Revision();
    surplusMarked_ = true;
}

void TClassManager::AddSpareCells(int32_t classId, const std::vector<TByteArray> &slots)
{
    TouchCells();
    if (classId <= 0 || !Registry.Classes.count(classId))
        return;
    // Each item is a day and period pair. A malformed or invalid one is skipped alone and the rest
    // are still added.
    for (const TByteArray &s : slots)
        if (s.size() == 2 && IsValidSlot(s[0], s[1]))
            ForbiddenSlotAt(s[0], s[1]).SpareClasses.Add(classId);
}

// Removes the class from each slot where it is spare and returns those slots by day, then period,
// as the pairs AddSpareCells accepts. The slot entries stay, as they may hold other closures.
std::vector<TByteArray> TClassManager::ReopenClassCells(int32_t classId)
{
    // Cells taken back stay open: the builds after this (on any thread)
    // do not plan the given-up cells again.
    const bool marked = SurplusMarked();
    std::vector<TByteArray> cells;
    for (int d = 1; d <= ForbiddenSlots.Days(); ++d)
        for (int p = 1; p <= ForbiddenSlots.Periods(); ++p) {
            TForbiddenSlotInfo *info = ForbiddenSlots.At(d, p).get();
            if (info && info->SpareClasses.Contains(classId)) {
                info->SpareClasses.Remove(classId);
                cells.push_back(TByteArray{uint8_t(d), uint8_t(p)});
            }
        }
    if (!cells.empty())
        Touch();
    // Renews the stamp after Touch, but only if the marks were current on entry; otherwise a plan
    // that was already stale would pass as current.
    if (marked)
        surplusRevision_ = Revision();
    return cells;
}

int32_t TClassManager::CountForbiddenPenalty(const TTimeTable &table) const
{
    int32_t sum = 0;
    for (int d = 1; d <= ForbiddenSlots.Days(); ++d)
        for (int p = 1; p <= ForbiddenSlots.Periods(); ++p) {
            const TForbiddenSlotInfo *info = ForbiddenSlots.At(d, p).get();
            if (!info || !IsValidSlot(d, p) || !IsValidCell(table, d, p))
                continue;
            const TIntSet &cell = table[size_t(d)][size_t(p)];
            if (cell.IsEmpty())
                continue;
            if (info->SchoolWide) {
                // Each lesson is charged 500 times the cell's size, so the cost grows with the
                // square: one lesson costs 500, three cost 3 * 3 * 500 = 4500. The finer charges
                // below are then skipped.
                for (int32_t v : cell)
                    if (v >= 1)
                        sum += cell.Count() * 500;
                continue;
            }
            for (int32_t v : cell) {
                // This charge and the next can both apply: a named lesson whose class is also
                // closed here costs 300 + 200 = 500.
                if (v >= 1 && info->Names(v))
                    sum += 300;
                int32_t classId;
                // The two emptiness tests spare the registry lookup when the slot closes no class.
                if (v > 0 && (!info->ForbiddenClasses.IsEmpty() || !info->SpareClasses.IsEmpty()) &&
                    Registry.TryGetLessonClass(v, classId) && info->ClosedTo(classId))
                    sum += 200;
            }
        }
    return sum;
}

// ---- groups ---------------------------------------------------------------------------

bool TClassManager::TryGetLessonMergedGroup(int32_t lessonId, int32_t &groupId) const
{
    auto it = LessonMergedGroup.find(lessonId);
    if (it == LessonMergedGroup.end())
        return false;
    groupId = it->second;
    return true;
}

const TMergedGroup *TClassManager::FindMergedGroup(int32_t groupId) const
{
    auto it = MergedGroups.find(groupId);
    // The map keeps ownership; callers borrow the pointer and must expect null for an unknown id.
    return it == MergedGroups.end() ? nullptr : it->second.get();
}

bool TClassManager::GetMergedGroupRequired(int32_t groupId, int type, int32_t &n) const
{
    n = 0;
    const TMergedGroup *g = FindMergedGroup(groupId);
    if (!g)
        return false;
    // Periods needed, not blocks: 2 blocks of length 2 plus 1 single give 5. For other types n
    // stays 0 and the result is false.
    if (type == ptMorningReading || type == ptRegular || type == ptNightStudy)
        n = g->GetBlocks(type) * g->GetBlockLength(type) + g->GetSingles(type);
    return n > 0;
}

bool TClassManager::GetMergedGroupRequiredAt(int32_t groupId, int32_t period, int32_t &n) const
{
    n = 0;
    TPeriodType t;
    if (!GetPeriodTypeOfIndex(period, t))
        return false;
    return GetMergedGroupRequired(groupId, t, n);
}

bool TClassManager::GetLessonMergedRequiredAt(int32_t lessonId, int32_t period, int32_t &groupId,
                                              int32_t &n) const
{
    n = 0;
    // groupId is set as soon as the lesson has a group, so it may be filled in even when the
    // result is false because the group needs nothing at this type of period.
    if (!TryGetLessonMergedGroup(lessonId, groupId))
        return false;
    return GetMergedGroupRequiredAt(groupId, period, n);
}

bool TClassManager::TryGetLessonCrossGroup(int32_t lessonId, int32_t &groupId) const
{
    auto it = LessonCrossClassGroup.find(lessonId);
    if (it == LessonCrossClassGroup.end())
        return false;
    groupId = it->second;
    return true;
}

const TCrossClassConsecutive *TClassManager::FindCrossGroup(int32_t groupId) const
{
    auto it = CrossClassGroups.find(groupId);
    return it == CrossClassGroups.end() ? nullptr : it->second.get();
}

bool TClassManager::GetCrossChainsAt(int32_t groupId, int32_t period, int32_t &n) const
{
    n = 0;
    const TCrossClassConsecutive *g = FindCrossGroup(groupId);
    TPeriodType t;
    if (!g || !GetPeriodTypeOfIndex(period, t))
        return false;
    n = g->GetChains(t);
    // A group without chains for this type gives false, so true means n is at least 1.
    return n > 0;
}

bool TClassManager::GetLessonCrossChainsAt(int32_t lessonId, int32_t period, int32_t &groupId,
                                           int32_t &n) const
{
    n = 0;
    if (!TryGetLessonCrossGroup(lessonId, groupId))
        return false;
    return GetCrossChainsAt(groupId, period, n);
}

// With includeLesson the whole group must stand in the cell; without it, only the other members.
// For group 4, 7, 9 and lesson 7, a cell holding 4 and 9 gives true without includeLesson and
// false with it.
bool TClassManager::IsMergedGroupComplete(const TTimeTable &table, int32_t lessonId, int32_t day,
                                          int32_t period, bool includeLesson) const
{
    if (day < 0 || size_t(day) >= table.size() || period < 0 || size_t(period) >= table[size_t(day)].size())
        return false;
    int32_t groupId, n;
    if (!GetLessonMergedRequiredAt(lessonId, period, groupId, n))
        return false;
    const TIntSet &cell = table[size_t(day)][size_t(period)];
    // An empty cell is never complete, even for a group whose only member is the lesson left out.
    if (cell.IsEmpty())
        return false;
    if (includeLesson && !cell.Contains(lessonId))
        return false;
    // Cannot be null here: the requirement check above returns true only after finding this same
    // group.
    const TMergedGroup *g = FindMergedGroup(groupId);
    for (int32_t m : g->Members) {
        if (m == lessonId && !includeLesson)
            continue;
        if (!cell.Contains(m))
            return false;
    }
    return true;
}

bool TClassManager::HasOtherMergedGroupAt(const TTimeTable &table, int32_t groupId, int32_t day,
                                          int32_t period) const
{
    const TMergedGroup *g = FindMergedGroup(groupId);
    if (!g || day < 0 || size_t(day) >= table.size() || period < 0 ||
        size_t(period) >= table[size_t(day)].size())
        return false;
    const TIntSet &cell = table[size_t(day)][size_t(period)];
    // With an empty cell the group's own members are walked instead, which asks whether one of
    // them is mapped to a different group.
    const TIntSet &walk = cell.IsEmpty() ? g->Members : cell;
    for (int32_t l : walk) {
        int32_t other;
        // The count test ignores a lesson whose mapped group id has no entry in MergedGroups.
        if (TryGetLessonMergedGroup(l, other) && other != groupId && MergedGroups.count(other))
            return true;
    }
    return false;
}

} // namespace engine

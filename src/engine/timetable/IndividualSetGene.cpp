// TIndividual: the set-gene core, the one routine that writes genes and keeps
// every occupancy index in step with them.
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "engine/timetable/IndividualFacts.h"

namespace engine
{

namespace
{
void RemoveTypeSlot(TDenseMap<TTypeSlotMap> &map, int32_t key, int type, const TTimeSlot &s)
{
    TTypeSlotMap *slots = map.Find(key);
    if (!slots)
        return;
    slots->Get(type).Remove(s);
    if (slots->IsEmpty())
        map.erase(key);
}

void RemoveTypeSlot(TDenseMap<TScheduledSlotMap> &map, int32_t key, int type, const TTimeSlot &s)
{
    TScheduledSlotMap *slots = map.Find(key);
    TSlotSet *set = slots ? slots->Slots(type) : nullptr;
    if (!set)
        return;
    set->Remove(s);
    if (slots->IsEmpty())
        map.erase(key);
}

// The type is a period's type, which the map always has room for.
void AddTypeSlot(TDenseMap<TScheduledSlotMap> &map, int32_t key, int type, const TTimeSlot &s)
{
    if (TSlotSet *set = map[key].Slots(type))
        set->Add(s);
    else if (map.at(key).IsEmpty())
        map.erase(key);
}

// The same two by the key's index in the map's numbering, when it has one.
void RemoveTypeSlotAt(TDenseMap<TScheduledSlotMap> &map, int32_t at, int32_t key, int type,
                      const TTimeSlot &s)
{
    if (at < 0) {
        RemoveTypeSlot(map, key, type, s);
        return;
    }
    TScheduledSlotMap *slots = map.FindAt(at);
    TSlotSet *set = slots ? slots->Slots(type) : nullptr;
    if (!set)
        return;
    set->Remove(s);
    if (slots->IsEmpty())
        map.EraseAt(at);
}

void AddTypeSlotAt(TDenseMap<TScheduledSlotMap> &map, int32_t at, int32_t key, int type, const TTimeSlot &s)
{
    if (at < 0) {
        AddTypeSlot(map, key, type, s);
        return;
    }
    TScheduledSlotMap &slots = map.GetAt(at);
    if (TSlotSet *set = slots.Slots(type))
        set->Add(s);
    else if (slots.IsEmpty())
        map.EraseAt(at);
}

// Members are mostly written in ascending order, so the last ones are the
// likeliest to be missing: they are looked for first.
bool AllMembersIn(const TMergedGroup *g, const TIntSet &cell)
{
    if (!g)
        return false;
    const auto members = g->Members.Items();
    for (size_t i = members.size(); i > 0; --i)
        if (!cell.Contains(members[i - 1]))
            return false;
    return true;
}
} // namespace

bool TIndividual::ChainThrough(int32_t groupId, int32_t lessonId, int32_t day, int32_t period, int32_t &start,
                               int32_t &end) const
{
    const TCrossClassConsecutive *g = RuleStore->FindCrossGroup(groupId);
    if (!g)
        return false;
    int32_t k = -1;
    for (size_t i = 0; i < g->Members.size(); ++i)
        if (g->Members[i] == lessonId) {
            k = int32_t(i);
            break;
        }
    if (k < 0)
        return false;
    const int32_t n = int32_t(g->Members.size());
    TPeriodType t;
    if (!RuleStore->GetPeriodTypeOfIndex(period, t))
        return false;
    start = period - k;
    end = start + n - 1;
    if (start < RuleStore->GetFirstPeriodIndex(t) || end > RuleStore->GetLastPeriodIndex(t))
        return false;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t member = g->Members[size_t(j)];
        const TLessonFacts *f = FactsOf(member);
        if (!f || f->ClassIndex < 0)
            return false;
        const int32_t index = (f->ClassIndex * days_ + day - 1) * periods_ + start + j - 1;
        if (size_t(index) >= Genes.size() || Genes[size_t(index)] != member)
            return false;
    }
    return true;
}

void TIndividual::SetGene(int32_t index, int32_t value, bool fixed)
{
    // No lock: a timetable is written by one thread only (each build and
    // child has its own), and its readers take none either.
    int32_t d, p;
    if (!RuleStore || !DecodeSlot(index, d, p))
        return;
    // The store changed since the indices were laid out (a test or a second
    // load): carry them over to its new numbering first.
    if (!numbering_ || !numbering_->Fits(*RuleStore))
        Renumber();
    const TTimeSlot s(d, p);
    const int32_t old = Genes[size_t(index)];
    TPeriodType tau = ptAny;
    const bool hasType = RuleStore->GetPeriodTypeOfIndex(p, tau);
    const int32_t cells = days_ * periods_;
    const int32_t slotOffset = index % cells;
    const int32_t ownClassIndex = index / cells;
    // The numbering fits the store: a value's facts and its place in the
    // per-lesson indices come from one lookup of its index.
    const TRunNumbering &num = *numbering_;
    const TDenseIds &ids = *num.Lessons;
    const bool byIndex = LessonSlots.Numbering().get() == &ids && LessonTypeSlots.Numbering().get() == &ids &&
                         FixedPlacements.Numbering().get() == &ids;
    const bool countDays = byIndex && LessonDaysKept();
    if (!byIndex)
        lessonDays_.clear();
    const bool teachersByIndex = TeacherLoad.Numbering() == &num;
    const size_t dayStride = size_t(days_) + 1;
    auto factsAt = [&](int32_t i, int32_t v) {
        return i >= 0 ? num.LessonFacts[size_t(i)] : RuleStore->FindLessonFacts(v);
    };

    if (old != 0) {
        const int32_t oi = ids.IndexOf(old);
        const int32_t at = byIndex ? oi : -1;
        const TLessonFacts *f = factsAt(oi, old);
        // A value can stand at one slot in several class rows (the forbidden
        // markers do): the slot-keyed entries go only with the last of them.
        bool elsewhere = false;
        if (old < 0 || !f || f->ClassIndex != ownClassIndex) {
            for (int32_t c = 0; c < classes_ && !elsewhere; ++c)
                if (c != ownClassIndex && Genes[size_t(c * cells + slotOffset)] == old)
                    elsewhere = true;
        }
        if (!elsewhere) {
            SlotLessons[size_t(d)][size_t(p)].Remove(old);
            if (TSlotSet *slots = at >= 0 ? LessonSlots.FindAt(at) : LessonSlots.Find(old)) {
                if (slots->Remove(s) && countDays && at >= 0)
                    --lessonDays_[size_t(at) * dayStride + size_t(d)];
                if (slots->IsEmpty()) {
                    if (at >= 0)
                        LessonSlots.EraseAt(at);
                    else
                        LessonSlots.erase(old);
                }
            }
        }
        if (f && f->PlaceId > 0)
            SlotPlaceCounts[size_t(d)][size_t(p)].Decrement(f->PlaceId);
        if (hasType && !elsewhere)
            RemoveTypeSlotAt(LessonTypeSlots, at, old, tau, s);
        if (old > 0 && f && f->Teachers) {
            if (teachersByIndex && oi >= 0)
                for (int32_t k = num.TeacherSpans[size_t(oi)]; k < num.TeacherSpans[size_t(oi) + 1]; ++k)
                    TeacherLoad.Remove(num.LessonTeacherIndices[size_t(k)], d, p);
            else
                for (int32_t t : *f->Teachers)
                    TeacherLoad.Remove(TeacherLoad.IndexOf(t), d, p);
        }
        if (fixed) {
            if (TSlotSet *slots = at >= 0 ? FixedPlacements.FindAt(at) : FixedPlacements.Find(old)) {
                slots->Remove(s);
                if (slots->IsEmpty()) {
                    if (at >= 0)
                        FixedPlacements.EraseAt(at);
                    else
                        FixedPlacements.erase(old);
                }
            }
        }
        if (hasType && f && f->MergedGroup > 0)
            RemoveTypeSlot(MergedGroupSlots, f->MergedGroup, tau, s);
        if (hasType && f && f->CrossGroup > 0) {
            const int32_t group = f->CrossGroup;
            TTypeConsecutiveMap *cg = CrossClassGroups.Find(group);
            if (cg && cg->Present[tau] && cg->Infos[tau].Slots.Contains(s)) {
                TConsecutiveInfo &info = cg->Infos[tau];
                info.Count -= 1;
                int32_t start, end;
                // The chain is judged as it stood before this write.
                if (ChainThrough(group, old, d, p, start, end)) {
                    for (int32_t q = start; q <= end; ++q)
                        info.Slots.Remove(TTimeSlot(d, q));
                } else {
                    info.Slots.Remove(s);
                }
                if (info.Slots.IsEmpty() || info.Count < 1) {
                    cg->Present[tau] = false;
                    info = TConsecutiveInfo();
                }
                if (cg->IsEmpty())
                    CrossClassGroups.erase(group);
            }
        }
    }

    Genes[size_t(index)] = value;

    if (value == 0)
        return;
    const int32_t vi = ids.IndexOf(value);
    const int32_t at = byIndex ? vi : -1;
    const TLessonFacts *f = factsAt(vi, value);
    SlotLessons[size_t(d)][size_t(p)].Add(value);
    if ((at >= 0 ? LessonSlots.GetAt(at) : LessonSlots[value]).Add(s) && countDays && at >= 0)
        ++lessonDays_[size_t(at) * dayStride + size_t(d)];
    if (f && f->PlaceId > 0)
        SlotPlaceCounts[size_t(d)][size_t(p)].Increment(f->PlaceId);
    if (hasType)
        AddTypeSlotAt(LessonTypeSlots, at, value, tau, s);
    // the numbering fits the store, so it holds every teacher of the lesson
    if (value > 0 && f && f->Teachers) {
        if (teachersByIndex && vi >= 0)
            for (int32_t k = num.TeacherSpans[size_t(vi)]; k < num.TeacherSpans[size_t(vi) + 1]; ++k)
                TeacherLoad.Add(num.LessonTeacherIndices[size_t(k)], d, p);
        else
            for (int32_t t : *f->Teachers)
                TeacherLoad.Add(TeacherLoad.IndexOf(t), d, p);
    }
    if (fixed)
        (at >= 0 ? FixedPlacements.GetAt(at) : FixedPlacements[value]).Add(s);
    if (!hasType || !f)
        return;
    if (f->MergedGroup > 0) {
        const int32_t group = f->MergedGroup;
        int32_t required;
        const TTypeSlotMap *mg = MergedGroupSlots.Find(group);
        const TSlotSet *current = mg ? mg->Find(tau) : nullptr;
        const int32_t have = current ? current->Count() : 0;
        // The group is required in the type, so the store's completeness
        // check comes down to every member standing in the cell, which now
        // holds the value.
        if ((!current || !current->Contains(s)) && (required = MergedRequiredOf(group, tau)) > 0 &&
            have < required &&
            AllMembersIn(RuleStore->FindMergedGroup(group), SlotLessons[size_t(d)][size_t(p)]))
            MergedGroupSlots[group].Get(tau).Add(s);
    }
    if (f->CrossGroup > 0) {
        const int32_t group = f->CrossGroup;
        const TCrossClassConsecutive *g = RuleStore->FindCrossGroup(group);
        const int32_t chains = g ? g->GetChains(tau) : 0;
        int32_t start, end;
        if (chains > 0) {
            const TTypeConsecutiveMap *cg = CrossClassGroups.Find(group);
            const int32_t count = !cg || !cg->Present[tau] ? 0 : cg->Infos[tau].Count;
            if (count < chains && ChainThrough(group, value, d, p, start, end)) {
                TTypeConsecutiveMap &map = CrossClassGroups[group];
                map.Present[tau] = true;
                TConsecutiveInfo &info = map.Infos[tau];
                info.Count += 1;
                for (int32_t q = start; q <= end; ++q)
                    info.Slots.Add(TTimeSlot(d, q));
            }
        }
    }
}

} // namespace engine

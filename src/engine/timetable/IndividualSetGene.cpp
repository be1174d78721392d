// TIndividual: the set-gene core, the one routine that writes genes and keeps
// every occupancy index in step with them.
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{
void RemoveTypeSlot(std::unordered_map<int32_t, TTypeSlotMap> &map, int32_t key, int type, const TTimeSlot &s)
{
    auto it = map.find(key);
    if (it == map.end())
        return;
    it->second.Get(type).Remove(s);
    if (it->second.IsEmpty())
        map.erase(it);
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
        int32_t classIndex;
        if (!RuleStore->TryGetLessonClassIndex(member, classIndex))
            return false;
        const int32_t index = (classIndex * days_ + day - 1) * periods_ + start + j - 1;
        if (size_t(index) >= Genes.size() || Genes[size_t(index)] != member)
            return false;
    }
    return true;
}

void TIndividual::SetGene(int32_t index, int32_t value, bool fixed)
{
    std::lock_guard<std::mutex> guard(Lock);
    int32_t d, p;
    if (!RuleStore || !DecodeSlot(index, d, p))
        return;
    const TTimeSlot s(d, p);
    const int32_t old = Genes[size_t(index)];
    TPeriodType tau = ptAny;
    const bool hasType = RuleStore->GetPeriodTypeOfIndex(p, tau);
    const int32_t cells = days_ * periods_;
    const int32_t slotOffset = index % cells;
    const int32_t ownClassIndex = index / cells;

    if (old != 0) {
        const TLessonFacts *f = RuleStore->FindLessonFacts(old);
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
            auto ls = LessonSlots.find(old);
            if (ls != LessonSlots.end()) {
                ls->second.Remove(s);
                if (ls->second.IsEmpty())
                    LessonSlots.erase(ls);
            }
        }
        if (f && f->PlaceId > 0)
            SlotPlaceCounts[size_t(d)][size_t(p)].Decrement(f->PlaceId);
        if (hasType) {
            if (!elsewhere)
                RemoveTypeSlot(LessonTypeSlots, old, tau, s);
            if (old > 0 && f && f->ClassId > 0)
                RemoveTypeSlot(ClassTypeSlots, f->ClassId, tau, s);
        }
        if (old > 0 && f && f->Teachers) {
            for (int32_t t : *f->Teachers) {
                auto tl = TeacherLoad.find(t);
                if (tl == TeacherLoad.end())
                    continue;
                auto day = tl->second.Days.find(d);
                if (day == tl->second.Days.end())
                    continue;
                auto per = day->second.PeriodLessons.find(p);
                if (per != day->second.PeriodLessons.end()) {
                    per->second.Remove(old);
                    if (per->second.IsEmpty())
                        day->second.PeriodLessons.erase(per);
                }
                if (day->second.PeriodLessons.empty())
                    tl->second.Days.erase(day);
                if (tl->second.Days.empty())
                    TeacherLoad.erase(tl);
            }
        }
        if (fixed) {
            auto fp = FixedPlacements.find(old);
            if (fp != FixedPlacements.end()) {
                fp->second.Remove(s);
                if (fp->second.IsEmpty())
                    FixedPlacements.erase(fp);
            }
        }
        if (hasType && f && f->MergedGroup > 0)
            RemoveTypeSlot(MergedGroupSlots, f->MergedGroup, tau, s);
        if (hasType && f && f->CrossGroup > 0) {
            const int32_t group = f->CrossGroup;
            auto cg = CrossClassGroups.find(group);
            if (cg != CrossClassGroups.end() && cg->second.Present[tau] &&
                cg->second.Infos[tau].Slots.Contains(s)) {
                TConsecutiveInfo &info = cg->second.Infos[tau];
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
                    cg->second.Present[tau] = false;
                    info = TConsecutiveInfo();
                }
                if (cg->second.IsEmpty())
                    CrossClassGroups.erase(cg);
            }
        }
    }

    Genes[size_t(index)] = value;

    if (value == 0)
        return;
    const TLessonFacts *f = RuleStore->FindLessonFacts(value);
    SlotLessons[size_t(d)][size_t(p)].Add(value);
    LessonSlots[value].Add(s);
    if (f && f->PlaceId > 0)
        SlotPlaceCounts[size_t(d)][size_t(p)].Increment(f->PlaceId);
    if (hasType) {
        LessonTypeSlots[value].Get(tau).Add(s);
        if (value > 0 && f && f->ClassId > 0)
            ClassTypeSlots[f->ClassId].Get(tau).Add(s);
    }
    if (value > 0 && f && f->Teachers) {
        for (int32_t t : *f->Teachers) {
            auto tl = TeacherLoad.find(t);
            if (tl == TeacherLoad.end())
                tl = TeacherLoad.emplace(t, TTeacherData(t)).first;
            auto day = tl->second.Days.find(d);
            if (day == tl->second.Days.end()) {
                TTeacherDayData entry;
                int32_t perDay, total;
                if (RuleStore->GetTeacherDailyLoad(t, perDay, total)) {
                    entry.DailyCap = perDay;
                    entry.WeeklyTotal = total;
                }
                day = tl->second.Days.emplace(d, std::move(entry)).first;
            }
            day->second.PeriodLessons[p].Add(value);
        }
    }
    if (fixed)
        FixedPlacements[value].Add(s);
    if (!hasType || !f)
        return;
    if (f->MergedGroup > 0) {
        const int32_t group = f->MergedGroup;
        int32_t required;
        auto mg = MergedGroupSlots.find(group);
        const TSlotSet *current = mg == MergedGroupSlots.end() ? nullptr : mg->second.Find(tau);
        const int32_t have = current ? current->Count() : 0;
        if ((!current || !current->Contains(s)) && RuleStore->GetMergedGroupRequired(group, tau, required) &&
            have < required && RuleStore->IsMergedGroupComplete(SlotLessons, value, d, p, true))
            MergedGroupSlots[group].Get(tau).Add(s);
    }
    if (f->CrossGroup > 0) {
        const int32_t group = f->CrossGroup;
        const TCrossClassConsecutive *g = RuleStore->FindCrossGroup(group);
        const int32_t chains = g ? g->GetChains(tau) : 0;
        int32_t start, end;
        if (chains > 0) {
            auto cg = CrossClassGroups.find(group);
            const int32_t count =
                cg == CrossClassGroups.end() || !cg->second.Present[tau] ? 0 : cg->second.Infos[tau].Count;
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

#include "engine/search/EjectionSearch.h"
#include "engine/search/EjectionSearcher.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/base/EngineRandom.h"

namespace engine
{

namespace ejection
{

int32_t TEjection::Run(int steps, int32_t roam)
{
    if (first_ < 1 || last_ < first_)
        return 0;
    CollectOpenUnits();
    int32_t bestScore = 0;
    size_t bestMark = 0;
    // The stall counts from the lowest score seen since the start: members
    // lifted above leave the search behind the state it began in, and
    // winning those back is progress too.
    int32_t lowest = score_;
    int lowestStep = 0;
    for (int step = 0; step < steps && !open_.empty() && step - lowestStep < kStallSteps; ++step) {
        step_ = step;
        // The unit that came back most often goes first: the hardest to
        // place, it takes its slot while the others can still move.
        size_t pick = 0;
        int32_t pickWeight = WeightOf(open_[0]);
        for (size_t i = 1; i < open_.size(); ++i)
            if (const int32_t w = WeightOf(open_[i]); w > pickWeight) {
                pick = i;
                pickWeight = w;
            }
        const TUnit unit = open_[pick];
        open_[pick] = open_.back();
        open_.pop_back();
        ++State(unit.Key()).Weight;
        if (!Place(unit)) {
            // A run that fits nowhere as a whole comes back period by
            // period (a block is worth less than its periods).
            if (unit.Length > 1)
                open_.insert(open_.end(), size_t(unit.Length), TUnit{unit.Lesson, unit.Group, 1});
            else if (++State(unit.Key()).Failures < kFailuresAllowed)
                open_.push_back(unit);
            continue;
        }
        if (score_ < lowest) {
            lowest = score_;
            lowestStep = step;
        }
        if (score_ < bestScore) {
            bestScore = score_;
            bestMark = journal_.size();
            if (roam > 0)
                bestOpen_ = open_;
        } else if (roam > 0 && bestMark > 0 && score_ - bestScore > roam) {
            // Far behind its best, the search seldom finds its way back:
            // it goes back there itself, with the weights learnt since,
            // and may roam twice as far before the next return.
            Rollback(bestMark);
            open_ = bestOpen_;
            score_ = bestScore;
            roam *= 2;
        }
    }
    Rollback(bestMark);
    return -bestScore;
}

void TEjection::Lift(const TStanding &s)
{
    auto clear = [&](int32_t lesson, int32_t row) {
        for (int32_t p = s.From; p <= s.To; ++p) {
            const int32_t index = row + Offset(s.Day, p);
            if (ind_.Genes[size_t(index)] == lesson)
                Write(index, 0);
        }
    };
    if (s.Unit.Group > 0 && !s.Stray) {
        if (const TGroupNote *g = GroupNote(s.Unit.Group))
            for (const auto &[m, row] : g->Members)
                clear(m, row);
    } else if (const int32_t row = Note(s.Unit.Lesson).Row; row >= 0) {
        clear(s.Unit.Lesson, row);
    }
}

bool TEjection::DayFull(int32_t lesson, const TUnit &u, int32_t day) const
{
    if (u.Group > 0 && u.Length > 1 && ind_.CountLessonDaySlots(lesson, day) == 0)
        return false;
    return ind_.ExceedsLessonDailyMax(lesson, day, u.Length);
}

void TEjection::NoteMemberDays()
{
    memberDays_.clear();
    for (const auto &[m, row] : members_) {
        TMemberDays days{m, 0, nullptr};
        if (!ind_.LessonDayCounts(m, days.DailyMax, days.PerDay))
            days.PerDay = nullptr;
        memberDays_.push_back(days);
    }
}

bool TEjection::MemberFits(int32_t lesson, int32_t day, int32_t period)
{
    return !rs_.IsFixedAt(lesson, day, period) && !ind_.IsPlaceFull(lesson, day, period) &&
           !ind_.ExceedsPlannedHours(lesson, period) && !ind_.BreaksLimitsAt(lesson, day, period);
}

bool TEjection::PlaceAt(const TUnit &u, int32_t day, int32_t start)
{
    const size_t mark = journal_.size();
    const size_t opened = open_.size();
    const int32_t before = score_;
    for (const TStanding &b : blockers_) {
        Lift(b);
        score_ += Size(b);
        if (!b.Stray)
            open_.push_back(b.Unit);
    }
    // A group's run is judged against the day as a whole, before any
    // of its cells is written.
    const bool wholeRun = u.Group > 0 && u.Length > 1;
    bool ok = true;
    for (size_t i = 0; ok && wholeRun && i < members_.size(); ++i)
        ok = !DayFull(members_[i].first, u, day);
    for (int32_t p = start; ok && p < start + u.Length; ++p) {
        // A merged group passes the builder's group check once for all
        // its members (cells, exclusions, forbidden cells), then each
        // member the checks of its own hours, limits and place.
        if (u.Group > 0)
            ok = ind_.CanPlaceGroupAt(u.Group, day, p);
        for (size_t i = 0; ok && i < members_.size(); ++i) {
            const auto &[m, row] = members_[i];
            const int32_t index = row + Offset(day, p);
            ok = ind_.Genes[size_t(index)] == 0 && (wholeRun || !ind_.ExceedsLessonDailyMax(m, day, 1)) &&
                 (u.Group > 0 ? MemberFits(m, day, p) : ind_.CanPlace(m, day, p, true, true));
            if (ok)
                Write(index, m);
        }
    }
    if (!ok) {
        Rollback(mark);
        open_.resize(opened);
        score_ = before;
        return false;
    }
    score_ -= u.Length * int32_t(members_.size());
    TUnitState &st = State(u.Key());
    st.PlacedAt = step_;
    st.Placed = true;
    return true;
}

bool TEjection::Place(const TUnit &u)
{
    LoadMembers(u);
    if (members_.empty())
        return false;
    const std::vector<std::pair<int32_t, int32_t>> &rivals = RivalsOf(u);
    MarkRivals(u, rivals);
    NoteMemberDays();
    // The cheapest few slots, found with the cost of the worst of them
    // as a bound on the others.
    std::vector<TSlotCandidate> &best = best_;
    best.clear();
    for (int32_t d = 1; d <= rs_.DayCount; ++d) {
        if (std::any_of(memberDays_.begin(), memberDays_.end(),
                        [&](const TMemberDays &m) { return MemberDayFull(m, u, d); }))
            continue;
        for (int32_t s = first_; s + u.Length - 1 <= last_; ++s) {
            const int32_t bound = best.size() < kTriesPerUnit ? INT_MAX : best.back().Cost;
            if (!CollectBlockers(u, rivals, d, s, bound, true))
                continue;
            const TSlotCandidate c{d, s, blockCost_, Random(1 << 20)};
            if (best.size() == kTriesPerUnit && !(c < best.back()))
                continue;
            best.insert(std::upper_bound(best.begin(), best.end(), c), c);
            if (best.size() > kTriesPerUnit)
                best.pop_back();
        }
    }
    for (const TSlotCandidate &c : best) {
        // The blockers of the chosen slot, as they stand now (an earlier
        // try that was undone may have changed nothing, or its day's
        // count of the unit's lessons).
        if (CollectBlockers(u, rivals, c.Day, c.Start, INT_MAX) && PlaceAt(u, c.Day, c.Start))
            return true;
    }
    return false;
}

void TEjection::CollectOpenUnits()
{
    for (int32_t groupId : rs_.MergedGroupOrder) {
        int32_t required;
        if (!rs_.GetMergedGroupRequired(groupId, type_, required) || required <= 0)
            continue;
        const TGroupNote *g = GroupNote(groupId);
        if (!g || g->Members.empty() || !Schedulable(*g))
            continue;
        for (const auto &[m, row] : g->Members) {
            const TSlotSet *own = ind_.TryGetLessonTypeSlots(m, type_);
            if (!own)
                continue;
            const std::vector<TTimeSlot> slots(own->begin(), own->end());
            for (const TTimeSlot &s : slots)
                if (!GroupStandsAt(*g, s.Day, s.Period) && !Pinned(m, s.Day, s.Period)) {
                    Write(row + Offset(s.Day, s.Period), 0);
                    ++score_;
                }
        }
        for (int32_t k = ind_.GetMinUnplacedCount(groupId, type_); k > 0; --k)
            open_.push_back(TUnit{0, groupId, 1});
    }
    for (int32_t ci = 0; ci < rs_.GetClassCount(); ++ci) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        if (!rs_.GetClassIdByIndex(ci, classId) || !rs_.IsRunClass(classId) ||
            !rs_.TryGetClassInfo(classId, info))
            continue;
        for (int32_t lesson : info->LessonOrder) {
            const TNote n = Note(lesson);
            if (n.Row < 0 || n.Group || n.Stays || rs_.IsLessonLocked(lesson))
                continue;
            for (int32_t k = ind_.GetUnplacedCount(lesson, type_); k > 0; --k)
                open_.push_back(TUnit{lesson, 0, 1});
        }
    }
}

bool TEjection::Schedulable(const TGroupNote &g)
{
    for (const auto &[m, row] : g.Members) {
        const TLessonFacts *f = rs_.FindLessonFacts(m);
        if (!f || row < 0 || Note(m).Stays || !rs_.IsRunClass(f->ClassId) || rs_.IsLessonLocked(m))
            return false;
    }
    return true;
}

} // namespace ejection

std::shared_ptr<TEjectionCache> NewEjectionCache(const TClassManager &rules)
{
    return std::make_shared<TEjectionCache>(rules);
}

int32_t PlaceByEjection(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache, int32_t roam)
{
    if (!ind.RuleStore || steps <= 0)
        return 0;
    if (cache && &cache->Rules() != ind.RuleStore)
        cache = nullptr;
    return ejection::TEjection(ind, type, cache).Run(steps, roam);
}

} // namespace engine

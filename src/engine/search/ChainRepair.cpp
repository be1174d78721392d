#include "engine/search/ChainRepair.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/search/LiftedLessons.h"
#include "engine/search/SlotCandidate.h"

namespace engine
{

namespace
{

// Starts tried per missing chain, cheapest first: each try runs an
// ejection search, and a chain that fits at none of the cheapest rarely
// fits at a dearer one.
constexpr size_t kTriesPerChain = 8;
// What a chain in the way costs per link over a lesson-period that leaves:
// it has to find a whole run of its own elsewhere.
constexpr int32_t kMovedLinkCost = 2;

// A chain of a group standing whole on a day from a start.
struct TChainAt {
    const TCrossClassConsecutive *Group = nullptr;
    int32_t Day = 0;
    int32_t Start = 0;
    bool operator==(const TChainAt &o) const { return Group == o.Group && Day == o.Day && Start == o.Start; }
};

class TChainRepair : TLiftedLessons
{
public:
    TChainRepair(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
        : TLiftedLessons(ind, type, steps, cache)
    {
    }

    int32_t Run()
    {
        if (first_ < 1 || last_ < first_)
            return 0;
        int32_t gained = 0;
        for (int32_t groupId : rs_.CrossClassGroupOrder) {
            const TCrossClassConsecutive *g = rs_.FindCrossGroup(groupId);
            if (!g || !Schedulable(*g))
                continue;
            for (int32_t missing = g->GetChains(type_) - CompleteChains(*g, first_, last_); missing > 0;
                 --missing) {
                const int32_t won = PlaceChain(*g);
                if (won <= 0)
                    break;
                gained += won;
            }
        }
        return gained;
    }

private:
    // For the chain at one start, beside the cells that leave: the other
    // chains that leave as wholes.
    std::vector<TChainAt> moved_;

    // As the builder's chain pass: every link in a class the run schedules,
    // none locked.
    bool Schedulable(const TCrossClassConsecutive &g) const
    {
        if (g.Members.empty())
            return false;
        for (int32_t m : g.Members) {
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (m <= 0 || !f || f->ClassIndex < 0 || !rs_.IsRunClass(f->ClassId) || rs_.IsLessonLocked(m))
                return false;
        }
        return true;
    }

    bool StandsWhole(const TCrossClassConsecutive &g, int32_t day, int32_t start) const
    {
        for (size_t k = 0; k < g.Members.size(); ++k)
            if (!ind_.IsLessonAt(g.Members[k], day, start + int32_t(k)))
                return false;
        return true;
    }

    // Complete chains, counted as the builder's chain pass counts them: the
    // scan moves past a complete chain, so chains never overlap.
    int32_t CompleteChains(const TCrossClassConsecutive &g, int32_t first, int32_t last) const
    {
        const int32_t n = int32_t(g.Members.size());
        int32_t complete = 0;
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t p = first; p <= last - n + 1;) {
                if (StandsWhole(g, d, p)) {
                    ++complete;
                    p += n;
                } else {
                    ++p;
                }
            }
        return complete;
    }

    // The starts the builder's chain finder may choose on a day: in the
    // period type the chain's teachers keep to, else in the pass's type,
    // and there within one half of the day unless a run may cross midday.
    std::vector<int32_t> Starts(const TCrossClassConsecutive &g) const
    {
        TPeriodType type = type_;
        bool straddle = rs_.LastAmFirstPmConsecutive;
        TPeriodType restricted;
        if (rs_.GetCrossGroupPeriodType(g.GroupId, restricted)) {
            type = restricted;
            straddle = true;
        }
        return TLiftedLessons::Starts(type, int32_t(g.Members.size()), straddle);
    }

    // A link of another group standing in a whole chain: the chain leaves
    // as a whole when `moveChains`, to be placed again as a whole.
    bool LeaveChain(int32_t lesson, int32_t groupId, const TCrossClassConsecutive &placing, int32_t day,
                    int32_t period, bool moveChains)
    {
        const TCrossClassConsecutive *h = rs_.FindCrossGroup(groupId);
        if (!moveChains || !h || h == &placing || !Schedulable(*h))
            return false;
        const auto at = std::find(h->Members.begin(), h->Members.end(), lesson);
        if (at == h->Members.end())
            return false;
        const TChainAt chain{h, day, period - int32_t(at - h->Members.begin())};
        if (!StandsWhole(*h, day, chain.Start))
            return false;
        for (size_t k = 0; k < h->Members.size(); ++k)
            if (!Movable(h->Members[k], day, chain.Start + int32_t(k), true))
                return false;
        if (std::find(moved_.begin(), moved_.end(), chain) == moved_.end())
            moved_.push_back(chain);
        return true;
    }

    // The lesson at the slot leaves with what must go with it: the whole
    // merged group or block run standing there, the whole chain of a link.
    bool LeaveStanding(int32_t lesson, const TCrossClassConsecutive &placing, int32_t day, int32_t period,
                       bool moveChains)
    {
        TPeriodType type;
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        if (!f || !rs_.GetPeriodTypeOfIndex(period, type))
            return false;
        if (f->CrossGroup > 0)
            return LeaveChain(lesson, f->CrossGroup, placing, day, period, moveChains);
        return LeaveWithUnit(*f, lesson, day, period, type);
    }

    // What leaves for the chain at the start: the lessons in the links'
    // cells, the lessons of the links' teachers at those slots and those
    // in a link's place when it holds one class at a time. False when one
    // of them may not leave or a cell is closed.
    bool CollectLeaving(const TCrossClassConsecutive &g, int32_t day, int32_t start, bool moveChains)
    {
        leaving_.clear();
        moved_.clear();
        for (size_t j = 0; j < g.Members.size(); ++j) {
            const int32_t m = g.Members[j];
            const int32_t p = start + int32_t(j);
            const int32_t gene = ind_.Genes[size_t(Row(m) + Offset(day, p))];
            if (gene < 0 || (gene > 0 && !LeaveStanding(gene, g, day, p, moveChains)))
                return false;
            const auto link = [&](int32_t other) {
                return std::find(g.Members.begin(), g.Members.end(), other) != g.Members.end();
            };
            const auto leave = [&](int32_t other) { return LeaveStanding(other, g, day, p, moveChains); };
            if (!LeaveRivals(*rs_.FindLessonFacts(m), gene, day, p, link, leave))
                return false;
        }
        return true;
    }

    int32_t MovedLinks() const
    {
        int32_t links = 0;
        for (const TChainAt &c : moved_)
            links += int32_t(c.Group->Members.size());
        return links;
    }

    // The spots open to the chain, cheapest first: on the days none of its
    // links stands (as the builder's chain pass), at the starts its chain
    // finder may take, never over a merged group of a link.
    std::vector<TSlotCandidate> Spots(const TCrossClassConsecutive &g, bool moveChains)
    {
        const int32_t n = int32_t(g.Members.size());
        const std::vector<int32_t> starts = Starts(g);
        std::vector<TSlotCandidate> spots;
        for (int32_t day : ind_.GetCommonFreeDays(g.Members, type_, false))
            for (int32_t s : starts) {
                bool mergedThere = false;
                for (int32_t m : g.Members)
                    for (int32_t k = 0; k < n && !mergedThere; ++k)
                        mergedThere = ind_.IsMergedGroupAt(m, day, s + k);
                if (mergedThere || !CollectLeaving(g, day, s, moveChains))
                    continue;
                const int32_t cost = int32_t(leaving_.size()) + kMovedLinkCost * MovedLinks();
                spots.push_back({day, s, cost, Random(1 << 20)});
            }
        std::sort(spots.begin(), spots.end());
        return spots;
    }

    // A period of the link standing outside a whole chain of its group (a
    // single-period pass put it there when the chain found no room).
    bool FindLoose(const TCrossClassConsecutive &g, size_t link, TPeriodType type, TTimeSlot &loose) const
    {
        const TSlotSet *slots = ind_.TryGetLessonTypeSlots(g.Members[link], type);
        if (!slots)
            return false;
        for (const TTimeSlot &s : *slots)
            if (!StandsWhole(g, s.Day, s.Period - int32_t(link)) &&
                Movable(g.Members[link], s.Day, s.Period, true)) {
                loose = s;
                return true;
            }
        return false;
    }

    int32_t PlaceChain(const TCrossClassConsecutive &g)
    {
        const std::vector<int32_t> starts = Starts(g);
        TPeriodType linkType;
        if (starts.empty() || !rs_.GetPeriodTypeOfIndex(starts.front(), linkType))
            return 0;
        // A link without a missing period stands alone somewhere: it leaves
        // to stand in the chain instead.
        std::vector<int32_t> loose; // gene indices
        for (size_t j = 0; j < g.Members.size(); ++j)
            if (ind_.GetUnplacedCount(g.Members[j], linkType) <= 0) {
                TTimeSlot s;
                if (!FindLoose(g, j, linkType, s))
                    return 0;
                loose.push_back(Row(g.Members[j]) + Offset(s.Day, s.Period));
            }
        // Every link stands somewhere: nothing is missing.
        if (loose.size() == g.Members.size())
            return 0;
        SaveTimetable();
        for (int32_t index : loose)
            ind_.SetGene(index, 0, true);
        const int32_t looseLifted = int32_t(loose.size());
        std::vector<TSlotCandidate> spots = Spots(g, true);
        if (spots.size() > kTriesPerChain)
            spots.resize(kTriesPerChain);
        std::unique_ptr<TIndividual> base;
        for (const TSlotCandidate &spot : spots) {
            if (!base)
                base = ind_.Clone();
            else
                ind_.CopyFrom(*base);
            lifted_.clear();
            int32_t lifted = looseLifted;
            if (PutAt(g, spot.Day, spot.Start, true, lifted)) {
                TPeriodType type;
                if (rs_.GetPeriodTypeOfIndex(spot.Start, type)) {
                    const int32_t won =
                        int32_t(g.Members.size()) - lifted + PlaceLiftedBySearch(type, lifted);
                    // Fewer periods missing may still cost more: a merged
                    // group left out weighs more than its periods.
                    if (won > 0 && LowersPenalty())
                        return won;
                }
            }
        }
        PutBack();
        return 0;
    }

    // Lifts what stands in the way of the chain at the start and puts the
    // chain there through the builder's check; the chains that had to
    // leave go to their own cheapest spots, where no further chain moves.
    // `lifted` grows by the lesson-periods lifted and not put back.
    bool PutAt(const TCrossClassConsecutive &g, int32_t day, int32_t start, bool moveChains, int32_t &lifted)
    {
        if (!CollectLeaving(g, day, start, moveChains))
            return false;
        const std::vector<TChainAt> moved = moved_;
        lifted += LiftLeaving();
        for (const TChainAt &c : moved)
            for (size_t k = 0; k < c.Group->Members.size(); ++k)
                ind_.SetGene(Row(c.Group->Members[k]) + Offset(c.Day, c.Start + int32_t(k)), 0, true);
        const int32_t n = int32_t(g.Members.size());
        for (int32_t j = 0; j < n; ++j)
            if (!ind_.CanPlace(g.Members[size_t(j)], day, start + j, true, false))
                return false;
        for (int32_t j = 0; j < n; ++j)
            if (!ind_.PlaceLesson(g.Members[size_t(j)], day, start + j, true))
                return false;
        for (const TChainAt &c : moved) {
            const std::vector<TSlotCandidate> spots = Spots(*c.Group, false);
            if (spots.empty() || !PutAt(*c.Group, spots.front().Day, spots.front().Start, false, lifted))
                return false;
        }
        return true;
    }
};

} // namespace

int32_t PlaceMissingChains(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
{
    if (!ind.RuleStore || ind.RuleStore->CrossClassGroupOrder.empty())
        return 0;
    int32_t gained = 0;
    KeepRandomUnlessKept([&] {
        gained = TChainRepair(ind, type, steps, cache).Run();
        return gained > 0;
    });
    return gained;
}

} // namespace engine

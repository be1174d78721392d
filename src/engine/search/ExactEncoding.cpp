#include "engine/search/ExactEncoding.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/rules/TimeModel.h"
#include "engine/search/ExactClauses.h"
#include "engine/search/ExactRivals.h"
#include "engine/search/LessonUnits.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

int32_t PlannedHours(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    TCourseEntry entry;
    return rs.TryGetCourseEntry(lesson, entry) ? GetEntryHours(type, entry) : 0;
}

// The group places its members together in the type.
bool GroupTakesType(const TClassManager &rs, int32_t group, TPeriodType type)
{
    int32_t required = 0;
    return group > 0 && rs.GetMergedGroupRequired(group, type, required) && required > 0;
}

// A limit row's cap for one day or period (0: none).
int32_t RowCap(const std::unordered_map<int32_t, int32_t> &caps, int32_t key)
{
    auto it = caps.find(key);
    if (it == caps.end())
        it = caps.find(0);
    return it == caps.end() ? 0 : it->second;
}

// n choose k, for a few days.
int64_t Binomial(int32_t n, int32_t k)
{
    if (k < 0 || k > n)
        return 0;
    int64_t b = 1;
    for (int32_t i = 1; i <= k; ++i)
        b = b * (n - k + i) / i;
    return b;
}

// A lesson's days are bounded by a clause per choice of days up to this
// many clauses, by a counter past it.
constexpr int64_t kMostDayClauses = 20;

// Calls `visit` with each choice of k of 0..n-1, in increasing order.
template <typename TVisit> void ForEachChoice(int32_t n, int32_t k, TVisit visit)
{
    if (k < 0 || k > n)
        return;
    std::vector<int32_t> chosen(static_cast<size_t>(k));
    std::iota(chosen.begin(), chosen.end(), 0);
    for (;;) {
        visit(std::span<const int32_t>(chosen));
        int32_t i = k - 1;
        while (i >= 0 && chosen[size_t(i)] == n - k + i)
            --i;
        if (i < 0)
            return;
        ++chosen[size_t(i)];
        for (int32_t j = i + 1; j < k; ++j)
            chosen[size_t(j)] = chosen[size_t(j - 1)] + 1;
    }
}

// A class's row of a week, read by day and period: the class is looked up
// once, not once a cell as GetGene does.
class TClassRow
{
public:
    TClassRow(const TIndividual &ind, int32_t classId, int32_t periods)
        : genes_(ind.Genes), base_(ind.GetGeneIndex(classId, 1, 1)), periods_(periods)
    {
    }
    int32_t At(int32_t day, int32_t period) const
    {
        if (base_ < 0)
            return 0;
        const size_t i = size_t(base_ + (day - 1) * periods_ + period - 1);
        return i < genes_.size() ? genes_[i] : 0;
    }

private:
    const std::vector<int32_t> &genes_;
    int32_t base_;
    int32_t periods_;
};

// One variable that holds when any of the literals does.
int32_t Either(TExactClauses &c, const std::vector<int32_t> &lits)
{
    if (lits.size() == 1)
        return lits.front();
    const int32_t v = c.NewVar();
    for (int32_t lit : lits)
        c.Add({-lit, v});
    std::vector<int32_t> clause = lits;
    clause.push_back(-v);
    c.Add(clause);
    return v;
}

} // namespace

void TExactEncoding::NoteDoubling(const TClassManager &rs, int32_t a, int32_t b)
{
    const TIntSet *ta = rs.FindLessonTeachers(a);
    const TIntSet *tb = rs.FindLessonTeachers(b);
    if (ta && tb)
        for (int32_t t : *ta)
            if (tb->Contains(t))
                doubling_.insert(t);
}

const TExactEncoding::TCell *TExactEncoding::TLesson::Find(int32_t day, int32_t period) const
{
    for (const TCell &c : Cells)
        if (c.Day == day && c.Period == period)
            return &c;
    return nullptr;
}

TExactEncoding::TExactEncoding(const TIndividual &from, std::span<const int32_t> classes,
                               std::span<const TPeriodType> types, std::span<const TPlanShortfall> shortfalls)
    : from_(from), types_(types.begin(), types.end()), shortfalls_(shortfalls.begin(), shortfalls.end()),
      classes_(classes.begin(), classes.end())
{
    ChooseLessons(classes);
}

TExactEncoding::~TExactEncoding() = default;

void TExactEncoding::ChooseLessons(std::span<const int32_t> classes)
{
    const TClassManager &rs = *from_.RuleStore;
    std::unordered_set<int32_t> freed;
    for (int32_t classId : classes) {
        TClassInfo *info = nullptr;
        if (!rs.IsRunClass(classId) || !rs.TryGetClassInfo(classId, info))
            continue;
        for (int32_t lesson : info->LessonOrder) {
            if (!rs.IsLessonLocked(lesson))
                freed.insert(lesson);
        }
    }
    // A merged group or a chain of classes is freed whole, its members
    // planned alike, or not at all.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = freed.begin(); it != freed.end();) {
            int32_t group = 0, cross = 0;
            const TMergedGroup *g =
                rs.TryGetLessonMergedGroup(*it, group) ? rs.FindMergedGroup(group) : nullptr;
            bool keep = true;
            if (rs.TryGetLessonCrossGroup(*it, cross) && cross > 0) {
                const TCrossClassConsecutive *chain = rs.FindCrossGroup(cross);
                keep = chain && !chain->Members.empty();
                if (chain)
                    for (int32_t m : chain->Members)
                        keep = keep && freed.count(m) != 0;
            }
            if (g)
                for (int32_t m : g->Members) {
                    if (!freed.count(m))
                        keep = false;
                    for (TPeriodType t : types_)
                        if (GroupTakesType(rs, group, t) &&
                            PlannedHours(rs, m, t) != PlannedHours(rs, *it, t))
                            keep = false;
                }
            if (keep) {
                ++it;
            } else {
                it = freed.erase(it);
                changed = true;
            }
        }
    }
    for (int32_t classId : classes) {
        TClassInfo *info = nullptr;
        if (!rs.IsRunClass(classId) || !rs.TryGetClassInfo(classId, info))
            continue;
        for (int32_t lesson : info->LessonOrder)
            if (freed.count(lesson)) {
                TLesson l;
                l.Id = lesson;
                l.ClassId = classId;
                int32_t group = 0;
                if (rs.TryGetLessonMergedGroup(lesson, group) && rs.FindMergedGroup(group))
                    l.Group = group;
                int32_t cross = 0;
                if (rs.TryGetLessonCrossGroup(lesson, cross) && rs.FindCrossGroup(cross))
                    l.Chain = cross;
                lessons_.push_back(std::move(l));
            }
    }
}

void TExactEncoding::Strip()
{
    const TClassManager &rs = *from_.RuleStore;
    stripped_ = from_.Clone();
    for (TLesson &l : lessons_) {
        const TClassRow row(*stripped_, l.ClassId, rs.PeriodsPerDay);
        for (int32_t d = 1; d <= rs.DayCount; ++d)
            for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
                if (row.At(d, p) != l.Id)
                    continue;
                TPeriodType type = ptRegular;
                rs.GetPeriodTypeOfIndex(p, type);
                const bool scheduled = std::find(types_.begin(), types_.end(), type) != types_.end();
                // cells fixed by hand or kept from an earlier run stay (the
                // builder's own marks on blocks and groups do not hold them)
                const TSlotSet *kept = nullptr;
                const bool fixed = rs.IsFixedAt(l.Id, d, p) || (rs.TryGetPlacedSlots(l.Id, type, kept) &&
                                                                kept->Contains(TTimeSlot(d, p)));
                if (scheduled && !fixed)
                    stripped_->SetGeneAt(l.ClassId, d, p, 0, true);
                else
                    l.Cells.push_back({d, p, type, 0, true});
            }
    }
}

void TExactEncoding::MakeCells(TExactClauses &c, int64_t most, const std::map<int32_t, int64_t> *least)
{
    const TClassManager &rs = *from_.RuleStore;
    Strip();
    cellsMade_ = true;
    // Spreading solves a part on a few hundred conflicts, and writing its
    // clauses costs as much as solving them: what the week fixes is known
    // as they are written, and a held cell is no variable of its own.
    if (spread_)
        c.SimplifyAsWritten();
    // The cells are found first, the variables made after in the lessons'
    // own order, so the order they are found in changes no variable. The
    // classes of known cells come last: each counts as its known cells
    // until it has found more, so a part past `most` stops before them.
    std::vector<size_t> order(lessons_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::map<int32_t, int64_t> owed; // by class: known cells not found yet
    int64_t cells = 0, bound = 0;    // found; found and owed
    if (least) {
        for (const TLesson &l : lessons_)
            if (const auto it = least->find(l.ClassId); it != least->end() && !owed.count(l.ClassId)) {
                owed[l.ClassId] = std::max<int64_t>(it->second, 0);
                bound += owed[l.ClassId];
            }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const auto known = [&](size_t i) {
                const auto it = least->find(lessons_[i].ClassId);
                return it == least->end() ? int64_t(0) : it->second;
            };
            return known(a) < known(b);
        });
    }
    std::vector<char> found(lessons_.size(), 0);
    // by period: its type, where the run schedules it and the lesson has
    // hours in it (asked once a lesson, not once a cell)
    std::vector<std::optional<TPeriodType>> open(size_t(rs.PeriodsPerDay) + 1);
    for (size_t k : order) {
        if (bound > most) {
            cellsCut_ = true;
            break;
        }
        TLesson &l = lessons_[k];
        for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
            TPeriodType type = ptRegular;
            open[size_t(p)].reset();
            if (rs.GetPeriodTypeOfIndex(p, type) &&
                std::find(types_.begin(), types_.end(), type) != types_.end() &&
                PlannedHours(rs, l.Id, type) > 0)
                open[size_t(p)] = type;
        }
        // after the held cells Strip left
        const TClassRow row(*stripped_, l.ClassId, rs.PeriodsPerDay);
        for (int32_t d = 1; d <= rs.DayCount; ++d)
            for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
                if (!open[size_t(p)] || row.At(d, p) != 0 || !stripped_->CanPlace(l.Id, d, p, true, true))
                    continue;
                l.Cells.push_back({d, p, *open[size_t(p)], 0, false});
            }
        found[k] = 1;
        const int64_t more = int64_t(l.Cells.size());
        cells += more;
        int64_t paid = 0;
        if (const auto it = owed.find(l.ClassId); it != owed.end()) {
            paid = std::min(it->second, more);
            it->second -= paid;
        }
        bound += more - paid;
    }
    for (size_t k = 0; k < lessons_.size(); ++k) {
        if (!found[k])
            continue;
        for (TCell &cell : lessons_[k].Cells) {
            if (!cell.Held) {
                cell.Var = c.NewVar();
            } else if (spread_) {
                cell.Var = c.True();
            } else {
                cell.Var = c.NewVar();
                c.Add({cell.Var});
            }
        }
    }
    cellCount_ = int32_t(cellsCut_ ? bound : cells);
}

void TExactEncoding::WriteGoals(TExactClauses &c)
{
    const TClassManager &rs = *from_.RuleStore;
    for (size_t i = 0; i < lessons_.size(); ++i)
        for (TPeriodType t : types_) {
            const TLesson &l = lessons_[i];
            TGoal g;
            g.Lesson = i;
            g.Type = t;
            g.Planned = PlannedHours(rs, l.Id, t);
            g.Target = g.Planned;
            for (const TPlanShortfall &s : shortfalls_)
                if (s.LessonId == l.Id && s.Type == t)
                    g.Target = std::max(0, g.Planned - s.Missing());
            if (spread_) {
                // spreading places no more than the week does: each goal is
                // a rule at what the week places, written as one
                const int32_t placed = from_.CountLessonTypeSlots(l.Id, t);
                if (placed < g.Target) {
                    lowered_ += g.Target - placed;
                    g.Target = placed;
                }
            }
            g.Top = g.Target;
            goals_.push_back(std::move(g));
        }
    std::vector<int32_t> lits;
    for (TGoal &g : goals_) {
        const TLesson &l = lessons_[g.Lesson];
        const TPeriodType t = g.Type;
        if (spread_ && l.Chain == 0 && g.Planned > 0 && SpreadDayCap(l, t) == 1) {
            WriteOnePerDay(c, g);
            continue;
        }
        if (spread_ && l.Chain == 0 && g.Planned > 0 && WriteBlocksPerDay(c, g))
            continue;
        lits.clear();
        for (const TCell &cell : l.Cells)
            if (cell.Type == t)
                lits.push_back(cell.Var);
        // never more than the plan, at least k where the goal for k is assumed
        if (g.Planned > 0) {
            // A spread lesson holds no more than a unit a day: its days'
            // counts need not reach further, which keeps them small.
            const int32_t dayCap = SpreadDayCap(l, t);
            const int32_t dayCut = dayCap > 0 ? std::min(g.Planned, dayCap) + 1 : g.Planned + 1;
            g.DayCount.resize(size_t(rs.DayCount) + 1);
            for (int32_t d = 1; d <= rs.DayCount; ++d) {
                lits.clear();
                for (const TCell &cell : l.Cells)
                    if (cell.Type == t && cell.Day == d)
                        lits.push_back(cell.Var);
                std::vector<int32_t> &count = g.DayCount[size_t(d)];
                if (dayCap == 1 && !lits.empty()) {
                    // a period or none: whether the day holds it is all to count
                    c.AtMostOne(lits);
                    count = {Either(c, lits)};
                    continue;
                }
                count = c.Count(lits, dayCut);
                // the day's count is exact only below its cut
                if (dayCap > 0 && int32_t(count.size()) > dayCap)
                    c.Add({-count[size_t(dayCap)]});
            }
            g.Count = c.Sum(std::span(g.DayCount).subspan(1), g.Planned + 1);
        } else {
            g.Count = c.Count(lits, g.Planned + 1);
        }
        if (int32_t(g.Count.size()) > std::max(g.Planned, 0))
            c.Add({-g.Count[size_t(std::max(g.Planned, 0))]});
        if (spread_ && g.Target > 0) {
            // the goal is a rule: its literals hold, its count reaches it
            g.AtLeast.assign(size_t(g.Target), c.True());
            if (g.Target <= int32_t(g.Count.size()))
                c.Add({g.Count[size_t(g.Target - 1)]});
            else
                c.Add(std::span<const int32_t>());
        }
        for (int32_t k = int32_t(g.AtLeast.size()) + 1; k <= g.Target; ++k) {
            g.AtLeast.push_back(c.NewVar());
            if (k <= int32_t(g.Count.size()))
                c.Add({-g.AtLeast.back(), g.Count[size_t(k - 1)]});
            else
                c.Add({-g.AtLeast.back()});
        }
    }
}

void TExactEncoding::WriteOnePerDay(TExactClauses &c, TGoal &g) const
{
    const TClassManager &rs = *from_.RuleStore;
    const TLesson &l = lessons_[g.Lesson];
    // the cells of each day open to it
    std::vector<std::vector<int32_t>> days(size_t(rs.DayCount) + 1);
    for (const TCell &cell : l.Cells)
        if (cell.Type == g.Type)
            days[size_t(cell.Day)].push_back(cell.Var);
    std::erase_if(days, [](const std::vector<int32_t> &lits) { return lits.empty(); });
    for (const std::vector<int32_t> &lits : days)
        c.AtMostOne(lits);
    g.DayMost = 1;
    const int32_t least = std::max(g.Target, 0);
    g.AtLeast.assign(size_t(least), c.True());
    WriteDaysBetween(c, days, least, g.Planned);
}

bool TExactEncoding::WriteBlocksPerDay(TExactClauses &c, TGoal &g)
{
    const TClassManager &rs = *from_.RuleStore;
    const TLesson &l = lessons_[g.Lesson];
    const TPeriodType t = g.Type;
    TConsecutiveReq req;
    if (!rs.TryGetConsecutiveReq(l.Id, req))
        return false;
    const int32_t blocks = GetReqBlocks(t, req), length = GetReqBlockLength(t, req);
    const int32_t singles = g.Planned - blocks * length;
    const TLessonUnits u = GetLessonUnits(rs, l.Id, t);
    if (blocks <= 0 || length <= 1 || singles < 0 || GroupTakesType(rs, l.Group, t) || u.Blocks != blocks ||
        u.Length != length || u.Units != blocks + singles || g.Target != g.Planned ||
        SpreadDayCap(l, t) != length)
        return false;
    // The week places it all, a unit a day: a day holds a run that stands
    // or a single cell alone. Counting the days of each in place of the
    // cells needs no counter of its cells.
    std::vector<std::vector<int32_t>> &byDay = dayRuns_[{g.Lesson, t}];
    std::vector<std::vector<int32_t>> firsts;
    WriteRunStarts(
        c, t, length, [&l](int32_t, int32_t d, int32_t q) { return l.Find(d, q); }, &byDay, &firsts);
    std::vector<std::vector<int32_t>> cells(size_t(rs.DayCount) + 1);
    for (const TCell &cell : l.Cells)
        if (cell.Type == t)
            cells[size_t(cell.Day)].push_back(cell.Var);
    // a day of a single: no run, one cell
    std::vector<int32_t> alone(size_t(rs.DayCount) + 1, 0);
    std::vector<int32_t> clause;
    for (int32_t d = 1; d <= rs.DayCount && singles > 0; ++d) {
        const std::vector<int32_t> &lits = cells[size_t(d)];
        if (lits.empty())
            continue;
        const int32_t a = alone[size_t(d)] = c.NewVar();
        for (int32_t s : byDay[size_t(d)])
            c.Add({-a, -s});
        clause = lits;
        clause.push_back(-a);
        c.Add(clause);
        c.AtMostOne(lits, a);
    }
    // a cell only within a run that stands, or alone on its day
    for (const TCell &cell : l.Cells) {
        if (cell.Type != t)
            continue;
        clause.assign({-cell.Var});
        if (const int32_t a = alone[size_t(cell.Day)]; a != 0)
            clause.push_back(a);
        const std::vector<int32_t> &starts = byDay[size_t(cell.Day)], &from = firsts[size_t(cell.Day)];
        for (size_t k = 0; k < starts.size(); ++k)
            if (from[k] <= cell.Period && cell.Period < from[k] + length)
                clause.push_back(starts[k]);
        c.Add(clause);
    }
    std::vector<std::vector<int32_t>> days = byDay;
    std::erase_if(days, [](const std::vector<int32_t> &lits) { return lits.empty(); });
    for (const std::vector<int32_t> &lits : days)
        c.AtMostOne(lits);
    g.DayMost = length;
    g.AtLeast.assign(size_t(g.Target), c.True());
    WriteDaysBetween(c, days, blocks, blocks);
    if (singles > 0) {
        days.clear();
        for (int32_t a : alone)
            if (a != 0)
                days.push_back({a});
        WriteDaysBetween(c, days, singles, singles);
    }
    return true;
}

void TExactEncoding::WriteDaysBetween(TExactClauses &c, const std::vector<std::vector<int32_t>> &days,
                                      int32_t least, int32_t most) const
{
    const int32_t open = int32_t(days.size());
    least = std::max(least, 0);
    if (least > open) {
        c.Add(std::span<const int32_t>());
        return;
    }
    // At least `least` days: of any open - least + 1 days one holds it, a
    // clause of their literals each. Unit propagation decides as early as
    // with a counter, without its variables and clauses.
    std::vector<int32_t> clause;
    const bool fewLeast = least == 0 || Binomial(open, open - least + 1) <= kMostDayClauses;
    if (least > 0 && fewLeast)
        ForEachChoice(open, open - least + 1, [&](std::span<const int32_t> chosen) {
            clause.clear();
            for (int32_t d : chosen)
                clause.insert(clause.end(), days[size_t(d)].begin(), days[size_t(d)].end());
            c.Add(clause);
        });
    // At most `most`: a literal per day that holds where the day does (one
    // way; both where the lower bound needs it too), counted. (A clause per
    // choice of days here left the solver more weeks short of an answer.)
    const bool bounded = most < open;
    if (!bounded && fewLeast)
        return;
    std::vector<int32_t> held;
    for (const std::vector<int32_t> &lits : days) {
        if (lits.size() == 1) {
            held.push_back(lits.front());
            continue;
        }
        const int32_t y = c.NewVar();
        if (!fewLeast) {
            clause = lits;
            clause.push_back(-y);
            c.Add(clause);
        }
        if (bounded)
            for (int32_t lit : lits)
                c.Add({-lit, y});
        held.push_back(y);
    }
    c.Between(held, fewLeast ? 0 : least, bounded ? most : open, {});
}

const TExactEncoding::TGoal *TExactEncoding::FindGoal(size_t lesson, TPeriodType type) const
{
    // written lesson by lesson, a goal per scheduled type
    const auto t = std::find(types_.begin(), types_.end(), type);
    const size_t at = lesson * types_.size() + size_t(t - types_.begin());
    return t == types_.end() || at >= goals_.size() ? nullptr : &goals_[at];
}

int32_t TExactEncoding::TopGoal(size_t lesson, TPeriodType type) const
{
    const TGoal *g = FindGoal(lesson, type);
    return g && g->Top > 0 ? g->AtLeast[size_t(g->Top - 1)] : 0;
}

void TExactEncoding::TieRunsToGoal(TExactClauses &c, const std::vector<int32_t> &runCount, int32_t blocks,
                                   int32_t length, size_t lesson, TPeriodType type) const
{
    const TGoal *g = FindGoal(lesson, type);
    if (!g)
        return;
    // k periods count while no more blocks are missing than the plan can
    // lose whole: (planned - k) / length of them
    for (int32_t k = 1; k <= g->Top; ++k) {
        const int32_t need = blocks - (g->Planned - k) / length;
        if (need <= 0)
            continue;
        if (need <= int32_t(runCount.size()))
            c.Add({-g->AtLeast[size_t(k - 1)], runCount[size_t(need - 1)]});
        else
            c.Add({-g->AtLeast[size_t(k - 1)]});
    }
}

std::vector<int32_t> TExactEncoding::Assumptions() const
{
    std::vector<int32_t> out;
    for (const TGoal &g : goals_)
        if (g.Target > 0)
            out.push_back(g.AtLeast[size_t(g.Target - 1)]);
    return out;
}

bool TExactEncoding::LowerFailedGoal(const TExactClauses &clauses)
{
    TGoal *pick = nullptr;
    int rank = -1;
    for (TGoal &g : goals_) {
        if (g.Target <= 0 || !clauses.Failed(g.AtLeast[size_t(g.Target - 1)]))
            continue;
        const TLesson &l = lessons_[g.Lesson];
        // the search's week leaves it short: most likely the one that cannot fit
        const bool shortNow = from_.CountLessonTypeSlots(l.Id, g.Type) < g.Target;
        const int r = (shortNow ? 2 : 0) + (l.Group == 0 ? 1 : 0);
        if (r > rank) {
            rank = r;
            pick = &g;
        }
    }
    if (!pick)
        return false;
    --pick->Target;
    ++lowered_;
    return true;
}

std::vector<int32_t> TExactEncoding::ShortfallLiterals() const
{
    int32_t unit = 0;
    for (const TGoal &g : goals_)
        if (g.Top > 0)
            unit = std::gcd(unit, GetShortfallWeight(g.Type));
    std::vector<int32_t> out;
    for (const TGoal &g : goals_)
        for (int32_t k = 1; k <= g.Top; ++k)
            out.insert(out.end(), size_t(GetShortfallWeight(g.Type) / unit), -g.AtLeast[size_t(k - 1)]);
    return out;
}

int32_t TExactEncoding::GivenUp(const TExactClauses &clauses) const
{
    int32_t n = 0;
    for (const TGoal &g : goals_)
        for (int32_t k = 1; k <= g.Top; ++k)
            n += clauses.IsTrue(g.AtLeast[size_t(k - 1)]) ? 0 : 1;
    return n;
}

void TExactEncoding::WriteClassCells(TExactClauses &c) const
{
    const TClassManager &rs = *from_.RuleStore;
    // by class (in id order), day and period
    std::vector<int32_t> ids;
    for (const TLesson &l : lessons_)
        ids.push_back(l.ClassId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const size_t days = size_t(rs.DayCount) + 1, periods = size_t(rs.PeriodsPerDay) + 1;
    std::vector<std::vector<int32_t>> cells(ids.size() * days * periods);
    for (const TLesson &l : lessons_) {
        const size_t at = size_t(std::lower_bound(ids.begin(), ids.end(), l.ClassId) - ids.begin());
        for (const TCell &cell : l.Cells)
            cells[(at * days + size_t(cell.Day)) * periods + size_t(cell.Period)].push_back(cell.Var);
    }
    for (const std::vector<int32_t> &lits : cells)
        c.AtMostOne(lits);
}

void TExactEncoding::WriteGroups(TExactClauses &c)
{
    const TClassManager &rs = *from_.RuleStore;
    std::map<int32_t, std::vector<size_t>> groups;
    for (size_t i = 0; i < lessons_.size(); ++i)
        if (lessons_[i].Group > 0)
            groups[lessons_[i].Group].push_back(i);
    for (const auto &[group, members] : groups) {
        const TLesson &first = lessons_[members.front()];
        for (size_t m : members)
            for (const TCell &cell : lessons_[m].Cells) {
                if (!GroupTakesType(rs, group, cell.Type))
                    continue;
                // where one member stands, every member stands
                for (size_t o : members) {
                    if (o == m)
                        continue;
                    const TCell *other = lessons_[o].Find(cell.Day, cell.Period);
                    if (other)
                        c.Add({-cell.Var, other->Var});
                    else
                        c.Add({-cell.Var});
                }
            }
        for (TPeriodType t : types_) {
            const TMergedGroup *g = rs.FindMergedGroup(group);
            if (!GroupTakesType(rs, group, t) || !g || g->GetBlocks(t) <= 0)
                continue;
            const int32_t length = g->GetBlockLength(t) > 0 ? g->GetBlockLength(t) : 2;
            std::vector<std::vector<int32_t>> byDay;
            const std::vector<int32_t> starts = WriteRunStarts(
                c, t, length, [&first](int32_t, int32_t d, int32_t q) { return first.Find(d, q); }, &byDay);
            const std::vector<int32_t> runs = c.Count(starts, g->GetBlocks(t));
            for (size_t m : members) {
                TieRunsToGoal(c, runs, g->GetBlocks(t), length, m, t);
                dayRuns_[{m, t}] = byDay;
            }
        }
    }
}

bool TExactEncoding::WritePairs(TExactClauses &c, const std::function<bool()> &stop)
{
    const TClassManager &rs = *from_.RuleStore;
    std::vector<int32_t> ids;
    for (const TLesson &l : lessons_)
        ids.push_back(l.Id);
    const TExactRivals rivals = FindExactRivals(rs, ids);
    std::vector<int32_t> varAt(lessons_.size(), 0); // each lesson's freed cell at the slot, else 0
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
            if (stop && stop())
                return false;
            for (size_t i = 0; i < lessons_.size(); ++i) {
                const TCell *cell = lessons_[i].Find(d, p);
                varAt[i] = cell && !cell->Held ? cell->Var : 0;
            }
            // each lesson stands at the slot in turn, and the placement
            // check asks each of its rivals in another class beside it
            for (size_t i = 0; i < lessons_.size(); ++i) {
                if (varAt[i] == 0)
                    continue;
                const TLesson &a = lessons_[i];
                bool standing = false;
                for (uint32_t j : rivals.Later[i]) {
                    const TLesson &b = lessons_[j];
                    if (varAt[j] == 0 || b.ClassId == a.ClassId || (a.Group > 0 && a.Group == b.Group))
                        continue;
                    if (!standing) {
                        stripped_->PlaceLesson(a.Id, d, p, false);
                        standing = true;
                    }
                    if (!stripped_->CanPlace(b.Id, d, p, true, true))
                        c.Add({-varAt[i], -varAt[j]});
                    else
                        NoteDoubling(rs, a.Id, b.Id);
                }
                if (standing)
                    stripped_->SetGeneAt(a.ClassId, d, p, 0, false);
            }
        }
    return true;
}

std::vector<int32_t> TExactEncoding::WriteRunStarts(TExactClauses &c, TPeriodType type, int32_t length,
                                                    const TCellOfRun &cellOf,
                                                    std::vector<std::vector<int32_t>> *byDay,
                                                    std::vector<std::vector<int32_t>> *firsts) const
{
    const TClassManager &rs = *from_.RuleStore;
    std::vector<int32_t> starts;
    if (byDay)
        byDay->assign(size_t(rs.DayCount) + 1, {});
    if (firsts)
        firsts->assign(size_t(rs.DayCount) + 1, {});
    for (int32_t d = 1; d <= rs.DayCount; ++d) {
        std::vector<std::pair<int32_t, int32_t>> day; // start period, its variable
        for (int32_t p = 1; p + length - 1 <= rs.PeriodsPerDay; ++p) {
            if (!RunStaysInBreaks(rs, p, length))
                continue;
            std::vector<int32_t> cells;
            for (int32_t k = 0; k < length; ++k) {
                const TCell *cell = cellOf(k, d, p + k);
                if (!cell || cell->Type != type || (k > 0 && !BlockJoins(rs, p + k - 1, p + k)))
                    break;
                cells.push_back(cell->Var);
            }
            if (int32_t(cells.size()) != length)
                continue;
            const int32_t s = c.NewVar();
            for (int32_t v : cells)
                c.Add({-s, v});
            day.emplace_back(p, s);
        }
        // runs of one day do not overlap
        for (size_t i = 0; i < day.size(); ++i)
            for (size_t j = i + 1; j < day.size() && day[j].first < day[i].first + length; ++j)
                c.Add({-day[i].second, -day[j].second});
        for (const auto &[p, s] : day) {
            starts.push_back(s);
            if (byDay)
                (*byDay)[size_t(d)].push_back(s);
            if (firsts)
                (*firsts)[size_t(d)].push_back(p);
        }
    }
    return starts;
}

void TExactEncoding::WriteBlocks(TExactClauses &c)
{
    const TClassManager &rs = *from_.RuleStore;
    for (size_t i = 0; i < lessons_.size(); ++i) {
        const TLesson &l = lessons_[i];
        TConsecutiveReq req;
        if (!rs.TryGetConsecutiveReq(l.Id, req))
            continue;
        for (TPeriodType t : types_) {
            const int32_t blocks = GetReqBlocks(t, req), length = GetReqBlockLength(t, req);
            // a merged group that takes the type keeps its blocks itself
            if (blocks <= 0 || length <= 1 || GroupTakesType(rs, l.Group, t) ||
                PlannedHours(rs, l.Id, t) <= 0 || dayRuns_.contains({i, t}))
                continue;
            std::vector<std::vector<int32_t>> &byDay = dayRuns_[{i, t}];
            const std::vector<int32_t> starts = WriteRunStarts(
                c, t, length, [&l](int32_t, int32_t d, int32_t q) { return l.Find(d, q); }, &byDay);
            TieRunsToGoal(c, c.Count(starts, blocks), blocks, length, i, t);
        }
    }
}

int32_t TExactEncoding::SpreadDayCap(const TLesson &l, TPeriodType type) const
{
    const TClassManager &rs = *from_.RuleStore;
    if (!spread_ || !WantsSpread(rs, l.Id, type))
        return 0;
    // only where the days it has a cell on, held or free, leave room
    std::vector<bool> onDay(size_t(rs.DayCount) + 1, false);
    for (const TCell &cell : l.Cells)
        if (cell.Type == type)
            onDay[size_t(cell.Day)] = true;
    const TLessonUnits u = GetLessonUnits(rs, l.Id, type);
    if (u.Units > int32_t(std::count(onDay.begin(), onDay.end(), true)))
        return 0;
    return u.Blocks > 0 ? u.Length : 1;
}

const TExactEncoding::TLesson *TExactEncoding::FindLesson(int32_t id) const
{
    const auto it =
        std::find_if(lessons_.begin(), lessons_.end(), [id](const TLesson &l) { return l.Id == id; });
    return it == lessons_.end() ? nullptr : &*it;
}

TExactEncoding::TSpreadReach TExactEncoding::SpreadReach() const
{
    const TClassManager &rs = *from_.RuleStore;
    TSpreadReach reach;
    for (int32_t classId : classes_) {
        TClassInfo *info = nullptr;
        if (!rs.IsRunClass(classId) || !rs.TryGetClassInfo(classId, info))
            continue;
        for (int32_t lesson : info->LessonOrder) {
            const TLesson *freed = FindLesson(lesson);
            bool stuck = false;
            for (TPeriodType t : types_) {
                const int32_t clumps = CountLessonClumps(from_, lesson, t);
                if (clumps > 0 && freed && (SpreadDayCap(*freed, t) > 0 || !DaysToFill(*freed, t).empty()))
                    reach.Clumps += clumps;
                else
                    stuck = stuck || clumps > 0;
            }
            if (stuck)
                reach.Stuck.push_back(lesson);
        }
    }
    return reach;
}

std::vector<bool> TExactEncoding::OpenDays(const TLesson &l, TPeriodType type) const
{
    const TClassManager &rs = *from_.RuleStore;
    std::vector<bool> onDay(size_t(rs.DayCount) + 1, false);
    for (const TCell &cell : l.Cells)
        if (cell.Type == type)
            onDay[size_t(cell.Day)] = true;
    if (!GroupTakesType(rs, l.Group, type))
        return onDay;
    // a merged group stands on a day only where every member has a cell;
    // a member not freed here holds the group where it stands
    const TMergedGroup *g = rs.FindMergedGroup(l.Group);
    for (int32_t m : g ? g->Members.Items() : std::span<const int32_t>()) {
        const TLesson *member = FindLesson(m);
        if (!member)
            return std::vector<bool>(onDay.size(), false);
        std::vector<bool> its(onDay.size(), false);
        for (const TCell &cell : member->Cells)
            if (cell.Type == type)
                its[size_t(cell.Day)] = true;
        for (size_t d = 0; d < onDay.size(); ++d)
            onDay[d] = onDay[d] && its[d];
    }
    return onDay;
}

std::vector<bool> TExactEncoding::DaysToFill(const TLesson &l, TPeriodType type) const
{
    const TClassManager &rs = *from_.RuleStore;
    if (!spread_ || rs.DailyDuplicateCourse || l.Chain != 0 || WantsSpread(rs, l.Id, type))
        return {};
    std::vector<bool> open = OpenDays(l, type);
    const int32_t days = int32_t(std::count(open.begin(), open.end(), true));
    const int32_t units = GetLessonUnits(rs, l.Id, type).Units;
    if (units > 1 && days > 0 && units > days)
        return open;
    return {};
}

void TExactEncoding::WriteSpread(TExactClauses &c) const
{
    const TClassManager &rs = *from_.RuleStore;
    for (size_t i = 0; i < lessons_.size(); ++i)
        for (TPeriodType t : types_) {
            const TLesson &l = lessons_[i];
            const TGoal *g = FindGoal(i, t);
            const TLessonUnits u = GetLessonUnits(rs, l.Id, t);
            // more units than days, all placed: every day it may stand on
            // holds one
            if (g && !g->DayCount.empty() && g->Target == g->Planned)
                if (const std::vector<bool> open = DaysToFill(l, t); !open.empty()) {
                    for (int32_t d = 1; d <= rs.DayCount; ++d)
                        if (open[size_t(d)] && !g->DayCount[size_t(d)].empty())
                            c.Add({g->DayCount[size_t(d)][0]});
                    continue;
                }
            if (!g || g->DayCount.empty() || SpreadDayCap(l, t) == 0)
                continue;
            const auto runs = dayRuns_.find({i, t});
            std::vector<int32_t> twice; // a day holds two periods or more
            for (int32_t d = 1; d <= rs.DayCount; ++d) {
                const std::vector<int32_t> &count = g->DayCount[size_t(d)];
                if (count.size() < 2)
                    continue;
                // one single, or one block standing whole and nothing beside it
                twice.push_back(count[1]);
                std::vector<int32_t> clause{-count[1]};
                if (u.Blocks > 0 && runs != dayRuns_.end() && size_t(d) < runs->second.size()) {
                    if (size_t(u.Length) < count.size())
                        c.Add({-count[size_t(u.Length)]});
                    const std::vector<int32_t> &starts = runs->second[size_t(d)];
                    clause.insert(clause.end(), starts.begin(), starts.end());
                }
                c.Add(clause);
            }
            // and no more such days than blocks
            if (u.Blocks > 0)
                if (const std::vector<int32_t> days = c.Count(twice, u.Blocks + 1);
                    int32_t(days.size()) > u.Blocks)
                    c.Add({-days[size_t(u.Blocks)]});
        }
}

void TExactEncoding::WriteChains(TExactClauses &c) const
{
    const TClassManager &rs = *from_.RuleStore;
    std::map<int32_t, bool> seen;
    for (const TLesson &l : lessons_) {
        if (l.Chain <= 0 || seen[l.Chain])
            continue;
        seen[l.Chain] = true;
        const TCrossClassConsecutive *g = rs.FindCrossGroup(l.Chain);
        std::vector<size_t> links;
        for (int32_t m : g->Members)
            for (size_t o = 0; o < lessons_.size(); ++o)
                if (lessons_[o].Id == m)
                    links.push_back(o);
        const int32_t n = int32_t(links.size());
        for (TPeriodType t : types_) {
            const int32_t chains = g->GetChains(t);
            if (chains <= 0 || n != int32_t(g->Members.size()))
                continue;
            // link k of a chain from p stands at p + k, the links one after
            // another within one part of the day
            const std::vector<int32_t> starts = WriteRunStarts(c, t, n, [&](int32_t k, int32_t d, int32_t q) {
                return lessons_[links[size_t(k)]].Find(d, q);
            });
            // the chains stand wherever every link has the periods for them
            std::vector<int32_t> clause;
            bool possible = true;
            for (size_t o : links)
                if (const TGoal *goal = FindGoal(o, t)) {
                    if (int32_t(goal->Count.size()) < chains)
                        possible = false;
                    else
                        clause.push_back(-goal->Count[size_t(chains - 1)]);
                }
            if (!possible)
                continue;
            const std::vector<int32_t> runs = c.Count(starts, chains);
            if (int32_t(runs.size()) >= chains)
                clause.push_back(runs[size_t(chains - 1)]);
            c.Add(clause);
        }
    }
}

void TExactEncoding::WriteDayLimits(TExactClauses &c) const
{
    const TClassManager &rs = *from_.RuleStore;
    std::vector<int32_t> lits;
    for (size_t i = 0; i < lessons_.size(); ++i) {
        const TLesson &l = lessons_[i];
        const int32_t most = rs.GetLessonDailyMax(l.Id);
        for (int32_t d = 1; d <= rs.DayCount; ++d) {
            lits.clear();
            const TCell *first = nullptr;
            bool oneType = true;
            for (const TCell &cell : l.Cells)
                if (cell.Day == d) {
                    lits.push_back(cell.Var);
                    first = first ? first : &cell;
                    oneType = oneType && cell.Type == first->Type;
                }
            // the goal's count of the day, where it counts every cell of it
            const TGoal *g = first && oneType ? FindGoal(i, first->Type) : nullptr;
            const std::vector<int32_t> *counted =
                g && size_t(d) < g->DayCount.size() ? &g->DayCount[size_t(d)] : nullptr;
            auto bound = [&](int32_t cap) {
                if (g && g->DayMost > 0 && cap >= g->DayMost)
                    return; // a unit a day at most, already
                if (!counted)
                    c.AtMost(lits, cap);
                else if (size_t(cap) < counted->size())
                    c.Add({-(*counted)[size_t(cap)]});
                // else the count cannot pass it: the cut is beyond the plan
            };
            if (most > 0)
                bound(most);
            if (const int32_t cap = rs.GetLessonDayCap(l.Id, d); cap > 0)
                bound(cap);
        }
        for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
            const int32_t cap = rs.GetLessonPeriodCap(l.Id, p);
            if (cap <= 0)
                continue;
            lits.clear();
            for (const TCell &cell : l.Cells)
                if (cell.Period == p)
                    lits.push_back(cell.Var);
            c.AtMost(lits, cap);
        }
    }
}

const TExactEncoding::TSlotVars &TExactEncoding::TeacherSlots(TExactClauses &c, int32_t teacher)
{
    const TClassManager &rs = *from_.RuleStore;
    auto [it, fresh] = teacherSlots_.try_emplace(teacher);
    if (!fresh)
        return it->second;
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> cells;
    for (const TLesson &l : lessons_)
        if (const TIntSet *teachers = rs.FindLessonTeachers(l.Id); teachers && teachers->Contains(teacher))
            for (const TCell &cell : l.Cells)
                if (!cell.Held)
                    cells[{cell.Day, cell.Period}].push_back(cell.Var);
    for (const auto &[slot, lits] : cells)
        it->second[slot] = Either(c, lits);
    return it->second;
}

void TExactEncoding::WriteFills(TExactClauses &c)
{
    const TClassManager &rs = *from_.RuleStore;
    // What is left of a lesson's periods of a type when the cells it holds
    // are taken off: of its plan (most) and of its goal's target (least,
    // where the goal's literal `when` holds).
    struct TOpen {
        int32_t Most = 0, Least = 0;
        std::vector<int32_t> When;
        void Add(const TOpen &o)
        {
            Most += o.Most;
            Least += o.Least;
            When.insert(When.end(), o.When.begin(), o.When.end());
        }
    };
    auto open = [&](size_t i, TPeriodType t) {
        const TLesson &l = lessons_[i];
        int32_t held = 0;
        for (const TCell &cell : l.Cells)
            held += cell.Held && cell.Type == t ? 1 : 0;
        TOpen o;
        o.Most = PlannedHours(rs, l.Id, t) - held;
        if (const int32_t top = TopGoal(i, t); top != 0) {
            o.Least = std::max(0, FindGoal(i, t)->Top - held);
            o.When.push_back(top);
        }
        return o;
    };
    for (TPeriodType t : types_) {
        // a class holds one lesson per cell
        std::map<int32_t, std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>> classCells;
        std::map<int32_t, TOpen> classNeeds;
        for (size_t i = 0; i < lessons_.size(); ++i) {
            const TLesson &l = lessons_[i];
            classNeeds[l.ClassId].Add(open(i, t));
            for (const TCell &cell : l.Cells)
                if (!cell.Held && cell.Type == t)
                    classCells[l.ClassId][{cell.Day, cell.Period}].push_back(cell.Var);
        }
        std::vector<int32_t> fills;
        for (const auto &[classId, slots] : classCells) {
            const TOpen &need = classNeeds[classId];
            // every free cell of the class is to be filled: a clause a cell
            // says it without a count
            if (need.Least == int32_t(slots.size()) && need.Most >= need.Least &&
                std::all_of(need.When.begin(), need.When.end(), [&](int32_t w) { return c.KnownTrue(w); })) {
                for (const auto &[slot, lits] : slots)
                    c.Add(lits);
                continue;
            }
            fills.clear();
            for (const auto &[slot, lits] : slots)
                fills.push_back(Either(c, lits));
            c.Between(fills, need.Least, need.Most, need.When);
        }
        // Spreading holds every lesson at the periods the week places: a
        // teacher's count follows from her lessons' without helping the
        // solver, and its clauses were a third of the step's (measured).
        if (spread_)
            continue;
        // A teacher teaches one lesson at a time, a merged group once; one
        // the placement check lets teach two at once is not counted.
        std::map<int32_t, std::map<int32_t, size_t>> units; // teacher -> lesson or -group
        std::set<int32_t> uncounted = doubling_;
        for (size_t i = 0; i < lessons_.size(); ++i) {
            const TLesson &l = lessons_[i];
            const TIntSet *teachers = rs.FindLessonTeachers(l.Id);
            if (!teachers || open(i, t).Most <= 0)
                continue;
            const bool grouped = GroupTakesType(rs, l.Group, t);
            for (int32_t teacher : *teachers) {
                if (l.Group > 0 && !grouped)
                    uncounted.insert(teacher);
                const auto [it, fresh] = units[teacher].try_emplace(grouped ? -l.Group : l.Id, i);
                if (!fresh && open(it->second, t).Most != open(i, t).Most)
                    uncounted.insert(teacher);
            }
        }
        for (const auto &[teacher, list] : units) {
            if (uncounted.count(teacher))
                continue;
            TOpen need;
            for (const auto &[key, i] : list)
                need.Add(open(i, t));
            fills.clear();
            for (const auto &[slot, v] : TeacherSlots(c, teacher))
                if (TPeriodType type = ptRegular; rs.GetPeriodTypeOfIndex(slot.second, type) && type == t)
                    fills.push_back(v);
            c.Between(fills, need.Least, need.Most, need.When);
        }
    }
}

void TExactEncoding::WriteTeacherLimits(TExactClauses &c)
{
    const TClassManager &rs = *from_.RuleStore;
    std::set<int32_t> teachers;
    for (const TLesson &l : lessons_)
        if (const TIntSet *ts = rs.FindLessonTeachers(l.Id))
            teachers.insert(ts->begin(), ts->end());
    std::vector<int32_t> lits;
    for (int32_t teacher : teachers) {
        const auto dayRow = rs.LimitDayCaps.find({RuleKind::TeacherLimit, teacher});
        const auto periodRow = rs.LimitPeriodCaps.find({RuleKind::TeacherLimit, teacher});
        if (dayRow == rs.LimitDayCaps.end() && periodRow == rs.LimitPeriodCaps.end())
            continue;
        const TSlotVars &teaches = TeacherSlots(c, teacher);
        if (dayRow != rs.LimitDayCaps.end())
            for (int32_t d = 1; d <= rs.DayCount; ++d) {
                const int32_t cap = RowCap(dayRow->second, d);
                if (cap <= 0)
                    continue;
                lits.clear();
                for (const auto &[slot, v] : teaches)
                    if (slot.first == d)
                        lits.push_back(v);
                c.AtMost(lits, std::max(0, cap - stripped_->GetTeacherDayCount(teacher, d)));
            }
        if (periodRow != rs.LimitPeriodCaps.end())
            for (int32_t p = 1; p <= rs.PeriodsPerDay; ++p) {
                const int32_t cap = RowCap(periodRow->second, p);
                if (cap <= 0)
                    continue;
                lits.clear();
                for (const auto &[slot, v] : teaches)
                    if (slot.second == p)
                        lits.push_back(v);
                c.AtMost(lits, std::max(0, cap - stripped_->GetTeacherPeriodCount(teacher, p)));
            }
    }
}

void TExactEncoding::WritePlaces(TExactClauses &c) const
{
    const TClassManager &rs = *from_.RuleStore;
    // place, day, period -> one variable per lesson (per merged group)
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<int32_t>> uses;
    std::unordered_set<int32_t> groupsSeen;
    for (const TLesson &l : lessons_) {
        int32_t place = 0, capacity = 0;
        if (!rs.TryGetLessonPlace(l.Id, place) || !rs.TryGetPlaceCapacity(place, capacity) || capacity < 1)
            continue;
        if (l.Group > 0 && !groupsSeen.insert(l.Group).second)
            continue;
        for (const TCell &cell : l.Cells)
            if (!cell.Held)
                uses[{place, cell.Day, cell.Period}].push_back(cell.Var);
    }
    for (const auto &[at, lits] : uses) {
        const auto [place, d, p] = at;
        int32_t capacity = 0;
        rs.TryGetPlaceCapacity(place, capacity);
        const int32_t taken = stripped_->SlotPlaceCounts[size_t(d)][size_t(p)].Get(place);
        c.AtMost(lits, std::max(0, capacity - taken));
    }
}

void TExactEncoding::WriteWeekdayRules(TExactClauses &c) const
{
    const TClassManager &rs = *from_.RuleStore;
    std::unordered_map<int32_t, size_t> freed;
    for (size_t i = 0; i < lessons_.size(); ++i)
        freed.emplace(lessons_[i].Id, i);
    auto freedOf = [&](const TIntSet &set) {
        std::vector<size_t> out;
        for (int32_t l : set)
            if (const auto it = freed.find(l); it != freed.end())
                out.push_back(it->second);
        return out;
    };
    // a variable per freed lesson and day: the lesson stands on the day
    std::map<std::pair<size_t, int32_t>, int32_t> onDay;
    auto dayVar = [&](size_t i, int32_t d) {
        const auto [it, fresh] = onDay.try_emplace({i, d}, 0);
        if (fresh) {
            std::vector<int32_t> lits;
            for (const TCell &cell : lessons_[i].Cells)
                if (cell.Day == d)
                    lits.push_back(cell.Var);
            it->second = lits.empty() ? 0 : Either(c, lits);
        }
        return it->second;
    };
    auto apart = [&](size_t i, size_t j, int32_t d) {
        if (i == j)
            return;
        const int32_t x = dayVar(i, d), y = dayVar(j, d);
        if (x != 0 && y != 0)
            c.Add({-x, -y});
    };
    // Two lessons of a weekday rule (of its two groups) never on one of its
    // days together; the rest of the week is asked by the placement check.
    for (const auto &e : rs.Exclusions) {
        if (e->Form == 4) {
            const std::vector<size_t> all = freedOf(e->Lessons);
            for (int32_t d : e->Days)
                for (size_t i = 0; i < all.size(); ++i)
                    for (size_t j = i + 1; j < all.size(); ++j)
                        apart(all[i], all[j], d);
        } else if (e->Form == 5 && e->LessonGroups.size() >= 2) {
            const std::vector<size_t> a = freedOf(e->LessonGroups[0]), b = freedOf(e->LessonGroups[1]);
            for (int32_t d : e->Days)
                for (size_t i : a)
                    for (size_t j : b)
                        apart(i, j, d);
        }
    }
}

bool TExactEncoding::Write(TExactClauses &c, const std::function<bool()> &stop)
{
    if (!cellsMade_)
        MakeCells(c);
    if (cellsCut_ || (stop && stop()))
        return false;
    WriteGoals(c);
    WriteClassCells(c);
    WriteGroups(c);
    if (!WritePairs(c, stop))
        return false;
    WriteBlocks(c);
    if (spread_)
        WriteSpread(c);
    WriteChains(c);
    WriteDayLimits(c);
    WriteTeacherLimits(c);
    WritePlaces(c);
    WriteWeekdayRules(c);
    WriteFills(c);
    return true;
}

std::vector<int32_t> TExactEncoding::FromWeek() const
{
    std::vector<int32_t> out;
    for (const TLesson &l : lessons_) {
        const TClassRow row(from_, l.ClassId, from_.RuleStore->PeriodsPerDay);
        for (const TCell &cell : l.Cells)
            if (!cell.Held)
                out.push_back(row.At(cell.Day, cell.Period) == l.Id ? cell.Var : -cell.Var);
    }
    return out;
}

std::unique_ptr<TIndividual> TExactEncoding::Decode(TExactClauses &c) const
{
    std::unique_ptr<TIndividual> out = stripped_->Clone();
    for (const TLesson &l : lessons_)
        for (const TCell &cell : l.Cells)
            if (!cell.Held && c.IsTrue(cell.Var))
                out->PlaceLesson(l.Id, cell.Day, cell.Period, false);
    return out;
}

} // namespace engine

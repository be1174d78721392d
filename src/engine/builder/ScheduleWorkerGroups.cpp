// Group and block passes of the builder: merged-class groups, cross-class
// chains and consecutive blocks of one lesson, all written with the fixed flag.
#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// One locked lesson is enough for true, and an empty list gives false. Both group passes ask this
// before counting, so a group or chain with a locked member gets no statistics and is passed over
// in the placing loop too.
bool AnyLocked(const TClassManager &rs, std::span<const int32_t> lessons)
{
    for (int32_t l : lessons)
        if (rs.IsLessonLocked(l))
            return true;
    return false;
}

// Period ranges in which a block is counted: the type's own range, or for the
// regular day without straddling each of its parts in turn.
std::vector<std::pair<int32_t, int32_t>> BlockRanges(const TClassManager &rs, TPeriodType type)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    // Splitting the day keeps a run over the border between two parts from counting as a block.
    // With parts 1-4 and 5-8, a pair standing at 4 and 5 lies in neither range and stays
    // uncounted, while the single range 1-8 would count it.
    if (type == ptRegular && !rs.LastAmFirstPmConsecutive) {
        for (TPeriodType sub : rs.GetRegularSubTypes())
            ranges.emplace_back(rs.GetFirstPeriodIndex(sub), rs.GetLastPeriodIndex(sub));
    } else {
        ranges.emplace_back(rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type));
    }
    return ranges;
}

// A member id of zero or less makes the answer false, so a group with such an entry never counts
// as complete. An empty list would answer true; the callers skip groups without members before
// they get here.
bool AllMembersAt(const TIndividual &ind, std::span<const int32_t> members, int32_t day, int32_t period)
{
    for (int32_t m : members)
        if (m <= 0 || !ind.IsLessonAt(m, day, period))
            return false;
    return true;
}

bool PlaceGroupBlock(TIndividual &ind, const TMergedGroup &g, int32_t day, bool fixed, int32_t length,
                     int32_t start)
{
    // The whole run is checked for the group before its first period is written, so a run blocked
    // at its last period is turned down before any of its lessons is placed.
    for (int32_t p = start; p < start + length; ++p)
        if (!ind.CanPlaceGroupAt(g.GroupId, day, p))
            return false;
    // Period by period, all members are written before the next period starts. True means that
    // every member stands in every period of the run.
    for (int32_t p = start; p < start + length; ++p)
        for (int32_t m : g.Members)
            if (!ind.PlaceLesson(m, day, p, fixed))
                return false;
    return true;
}

// A run of `length` more periods of the group on the day keeps every
// member's teachers within their daily limits.
bool WithinTeacherDailyLimits(const TIndividual &ind, std::span<const int32_t> members, int32_t day,
                              int32_t length)
{
    for (int32_t m : members)
        if (ind.ExceedsTeacherDailyLimit(m, day, length))
            return false;
    return true;
}

// The group's free days in their drawn order, those within its teachers'
// daily limits first: a day beyond them is taken only when no other has
// room, so the group is never left out for a limit (the penalty counts the
// excess). Without limits the order is the drawn one.
std::vector<int32_t> FreeDaysWithinTeacherLimitsFirst(const TIndividual &ind,
                                                      std::span<const int32_t> members, TPeriodType type,
                                                      int32_t length)
{
    std::vector<int32_t> days = ind.GetCommonFreeDays(members, type, false);
    // The partition must be stable: it moves days over a limit to the back and keeps the random
    // order inside both halves. Drawn days 3, 1, 5, 2 with day 1 over a limit become 3, 5, 2, 1. A
    // plain partition could change the order of the rest.
    std::stable_partition(days.begin(), days.end(),
                          [&](int32_t day) { return WithinTeacherDailyLimits(ind, members, day, length); });
    return days;
}

// Blocks of the group placed on days where no member stands yet; answers the
// number of blocks that were placed.
int32_t PlaceMergedBlocks(TIndividual &ind, const TMergedGroup &g, TPeriodType type, int32_t missing,
                          int32_t length)
{
    int32_t toPlace = missing;
    int32_t placed = 0;
    // The caller passes required minus complete blocks, and a length below one would make an empty
    // run that places nothing yet counts as a block.
    if (toPlace <= 0 || length <= 0)
        return 0;
    const auto members = g.Members.Items();
    for (int32_t day : FreeDaysWithinTeacherLimitsFirst(ind, members, type, length)) {
        if (toPlace <= 0)
            break;
        if (ind.GroupHasSlotOnDay(members, day, type) || ind.GroupHasRunOnDay(members, day, length, type))
            continue;
        int32_t start = 0;
        if (ind.FindMergedBlockStart(g.GroupId, type, length, day, start)) {
            if (PlaceGroupBlock(ind, g, day, true, length, start))
                ++placed;
            // A day where a start was found uses up one wanted block, while the answer counts just
            // the blocks written. The caller takes the difference and hands those hours on as
            // single periods.
            --toPlace;
        }
    }
    return placed;
}

// A period of the group where none of the classes it silences has an open
// cell (see SilencedClasses.h): elsewhere each of them loses a period.
// Days in the given order; false when no day has one.
bool PlaceSingleWhereQuiet(TIndividual &ind, const TMergedGroup &g, TPeriodType type,
                           std::span<const int32_t> days, std::span<const int32_t> silenced)
{
    const TClassManager &rs = *ind.RuleStore;
    TPeriodType own;
    // A group with a period type of its own is searched in that type's periods; the type of the
    // pass serves when there is none. The test for a day already taken still uses the type of the
    // pass.
    if (!rs.GetMergedGroupPeriodType(g.GroupId, own))
        own = type;
    const int32_t first = rs.GetFirstPeriodIndex(own), last = rs.GetLastPeriodIndex(own);
    std::vector<int32_t> quiet;
    for (int32_t day : days) {
        if (ind.GroupHasSlotOnDay(g.Members.Items(), day, type))
            continue;
        quiet.clear();
        // The lower bound of 1 keeps a type whose first index is below 1 from asking for a period
        // that does not exist. A period is quiet when all silenced classes have a nonzero gene
        // there, so a single class with an open cell rules it out.
        for (int32_t p = std::max(first, 1); p <= last; ++p)
            if (std::all_of(silenced.begin(), silenced.end(),
                            [&](int32_t classId) { return ind.GetGene(classId, day, p) != 0; }) &&
                ind.CanPlaceGroupAt(g.GroupId, day, p))
                quiet.push_back(p);
        // The first day with a quiet period settles the call: one of its periods is drawn at
        // random and at most one is placed. The caller repeats the call for more, and a refused
        // write answers false, which ends its loop.
        if (!quiet.empty())
            return PlaceGroupBlock(ind, g, day, true, 1, quiet[size_t(Random(int32_t(quiet.size())))]);
    }
    return false;
}

void PlaceMergedSingles(TIndividual &ind, const TMergedGroup &g, TPeriodType type, int32_t missing,
                        std::span<const int32_t> silenced = {})
{
    // The smaller number rules, so the group gets no more periods than the members can still take
    // together. With 3 missing and an unplaced count of 2, two are placed. It also makes a second
    // call for the same group count what the first one used.
    int32_t toPlace = std::min(missing, ind.GetMinUnplacedCount(g.GroupId, type));
    if (toPlace <= 0)
        return;
    const auto members = g.Members.Items();
    if (!silenced.empty()) {
        // The day order is drawn once for all quiet periods. Days used by an earlier round drop
        // out because each call asks again whether the group already stands there.
        const std::vector<int32_t> days = FreeDaysWithinTeacherLimitsFirst(ind, members, type, 1);
        while (toPlace > 0 && PlaceSingleWhereQuiet(ind, g, type, days, silenced))
            --toPlace;
    }
    // Quiet cells are a preference, not a condition: what found none goes to other days here. The
    // days are asked for again because the quiet periods just placed may have changed which are
    // free and within the limits.
    for (int32_t day : FreeDaysWithinTeacherLimitsFirst(ind, members, type, 1)) {
        if (toPlace < 1 || ind.GroupHasSlotOnDay(members, day, type))
            continue;
        int32_t start = 0;
        if (ind.FindMergedBlockStart(g.GroupId, type, 1, day, start)) {
            PlaceGroupBlock(ind, g, day, true, 1, start);
            --toPlace;
        }
    }
}

} // namespace

// Works in two steps: it first counts, per group, the blocks and singles already complete in the
// timetable, then places the difference. Given or earlier placed lessons are thus not placed
// twice, provided all members of the group stand together in the cell.
void TScheduleWorker::PlaceMergedGroups(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    const auto ranges = BlockRanges(rs, type);

    // Statistics of what already stands complete. A group with a locked
    // member is left alone: its members of the run, if any, are tied and
    // stand beside the locked one (PlaceTiedMembers).
    std::unordered_map<int32_t, TMergedStat> stats;
    for (int32_t groupId : rs.MergedGroupOrder) {
        const TMergedGroup *g = rs.FindMergedGroup(groupId);
        if (!g || g->Members.IsEmpty() || AnyLocked(rs, g->Members.Items()))
            continue;
        const int32_t blocks = g->GetBlocks(type);
        const int32_t length = g->GetBlockLength(type);
        const int32_t singles = g->GetSingles(type);
        // A group that asks for nothing in this period type gets no entry, and the placing loop
        // skips groups without one.
        if (blocks < 1 && singles < 1)
            continue;
        TMergedStat st;
        st.BlocksRequired = blocks;
        st.BlockLength = length;
        // Cells taken by counted blocks, so that the same period is not counted again as a single.
        // For one block of 2 and one single, members standing at 1, 2 and 3 count as block 1-2 and
        // single 3.
        TSlotSet used;
        const auto members = g->Members.Items();
        if (blocks > 0 && length > 0) {
            for (const auto &[lo, hi] : ranges)
                for (int32_t d = 1; d <= rs.DayCount; ++d) {
                    int32_t p = lo;
                    // The last possible start is hi - length + 1: in a range ending at 8, a block
                    // of 3 starts at 6 at the latest. A range starting below 1 is not scanned.
                    while (p >= 1 && p <= hi - length + 1) {
                        bool whole = !used.Contains(TTimeSlot(d, p));
                        for (int32_t k = 0; whole && k < length; ++k)
                            whole = AllMembersAt(ind, members, d, p + k);
                        if (whole) {
                            ++st.CompleteBlocks;
                            st.PlacedPeriods += length;
                            st.BlockPeriods += length;
                            for (int32_t k = 0; k < length; ++k)
                                used.Add(TTimeSlot(d, p + k));
                            // Jumping over the whole block keeps blocks from overlapping: four
                            // periods in a row hold two blocks of 2, not three.
                            p += length;
                        } else {
                            ++p;
                        }
                    }
                }
        }
        // Has to come after the block count, since it relies on the cells noted there. It scans
        // the type's full range, because a single cannot straddle two parts of the day.
        if (singles > 0 && first >= 1)
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = first; p <= last; ++p)
                    if (!used.Contains(TTimeSlot(d, p)) && AllMembersAt(ind, members, d, p)) {
                        ++st.CompleteSingles;
                        ++st.PlacedPeriods;
                    }
        stats.emplace(groupId, st);
    }
    if (stats.empty())
        return;

    // The registry's order is followed here, not the map's, whose order is unspecified. Placing
    // draws random numbers and earlier groups take room from later ones, so another order would
    // give another timetable from the same seed.
    for (int32_t groupId : rs.MergedGroupOrder) {
        auto it = stats.find(groupId);
        if (it == stats.end())
            continue;
        const TMergedGroup &g = *rs.FindMergedGroup(groupId);
        const TMergedStat &st = it->second;
        // Can be negative when more blocks stand than are required; the tests below then skip both
        // the block placing and its fallback to singles.
        const int32_t missingBlocks = st.BlocksRequired - st.CompleteBlocks;
        int32_t placedBlocks = 0;
        if (missingBlocks > 0)
            placedBlocks = PlaceMergedBlocks(ind, g, type, missingBlocks, st.BlockLength);
        const int32_t missingSingles = g.GetSingles(type) - st.CompleteSingles;
        // Groups that silence no class are not listed, and the empty span passed for them skips
        // the search for quiet periods.
        const auto quiet = silenced_[size_t(type)].find(groupId);
        if (missingSingles > 0)
            PlaceMergedSingles(ind, g, type, missingSingles,
                               quiet == silenced_[size_t(type)].end()
                                   ? std::span<const int32_t>()
                                   : std::span<const int32_t>(quiet->second));
        // Blocks that found no room are placed period by period, so the
        // group's hours are not lost when no day has a free run of the length.
        const int32_t unplacedBlocks = missingBlocks - placedBlocks;
        // The hours are blocks times length: with 2 blocks of 2 missing and one placed, 1 * 2 = 2
        // single periods are tried. This runs after the group's own singles, so those get first
        // choice of the days.
        if (unplacedBlocks > 0 && st.BlockLength > 0)
            PlaceMergedSingles(ind, g, type, unplacedBlocks * st.BlockLength);
    }
}

// A chain is the members' lessons in successive periods of one day, member j at start + j, so the
// order of the member list is the order in the day. Complete chains are counted first, then the
// missing ones are placed, at most one a day for each group.
void TScheduleWorker::PlaceCrossClassChains(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);

    std::unordered_map<int32_t, TCrossClassConsecutiveStat> stats;
    for (int32_t groupId : rs.CrossClassGroupOrder) {
        const TCrossClassConsecutive *g = rs.FindCrossGroup(groupId);
        if (!g || g->Members.empty() || AnyLocked(rs, g->Members))
            continue;
        TCrossClassConsecutiveStat st;
        st.ChainsRequired = g->GetChains(type);
        const int32_t n = static_cast<int32_t>(g->Members.size());
        // the scan moves past a complete chain, so chains never overlap
        for (int32_t d = 1; d <= rs.DayCount && first >= 1; ++d) {
            int32_t p = first;
            // For a chain of 3 in periods 1 to 6 the last start is 4. A chain longer than the
            // range makes the bound fall below the first period, so nothing is scanned.
            while (p <= last - n + 1) {
                bool whole = true;
                for (int32_t j = 0; whole && j < n; ++j) {
                    const int32_t m = g->Members[size_t(j)];
                    whole = m > 0 && ind.IsLessonAt(m, d, p + j);
                }
                if (whole) {
                    ++st.CompleteChains;
                    st.PlacedPeriods += n;
                    st.ChainPeriods += n;
                    p += n;
                } else {
                    ++p;
                }
            }
        }
        stats.emplace(groupId, st);
    }
    if (stats.empty())
        return;

    for (int32_t groupId : rs.CrossClassGroupOrder) {
        const TCrossClassConsecutive *g = rs.FindCrossGroup(groupId);
        auto it = stats.find(groupId);
        if (!g || g->Members.empty() || it == stats.end())
            continue;
        int32_t missing = it->second.ChainsRequired - it->second.CompleteChains;
        if (missing < 1)
            continue;
        const int32_t n = static_cast<int32_t>(g->Members.size());
        for (int32_t day : ind.GetCommonFreeDays(g->Members, type, false)) {
            if (missing <= 0)
                break;
            int32_t start = -1;
            if (!ind.FindChainStart(groupId, type, day, start))
                continue;
            bool mergedThere = false;
            // Each member is tested against all periods of the chain, not just the one it would
            // take, and a single hit rules out the day.
            for (int32_t m : g->Members)
                for (int32_t k = 0; k < n && !mergedThere; ++k)
                    mergedThere = ind.IsMergedGroupAt(m, day, start + k);
            if (mergedThere)
                continue;
            // every member must fit before any is written, and have a period
            // left: one whose period is fixed elsewhere would stand twice
            bool fits = true;
            for (int32_t j = 0; fits && j < n; ++j)
                fits = ind.GetUnplacedCount(g->Members[size_t(j)], type) > 0 &&
                       ind.CanPlace(g->Members[size_t(j)], day, start + j, true, false);
            if (fits)
                for (int32_t j = 0; j < n; ++j)
                    if (!ind.PlaceLesson(g->Members[size_t(j)], day, start + j, true))
                        break;
            --missing;
        }
    }
}

// Runs twice. The strict phase looks for days that also keep the lesson, the teacher and the class
// from doubling up; the second drops those wishes for what is still missing. The list is rebuilt
// from the timetable in each phase, so blocks placed strictly are counted as complete and not
// placed again.
void TScheduleWorker::PlaceConsecutiveBlocks(TIndividual &ind, TPeriodType type) const
{
    const TClassManager &rs = *RuleStore;
    const int32_t first = rs.GetFirstPeriodIndex(type);
    const int32_t last = rs.GetLastPeriodIndex(type);
    for (int phase = 0; phase < 2; ++phase) {
        const bool strict = phase == 0;
        std::vector<TConsecutiveStat> list;
        for (int32_t lesson : RunLessonsInRegistryOrder()) {
            TConsecutiveReq req;
            TCourseEntry entry;
            if (rs.IsLessonLocked(lesson) || !rs.TryGetConsecutiveReq(lesson, req) ||
                !rs.TryGetCourseEntry(lesson, entry))
                continue;
            const int32_t blocks = GetReqBlocks(type, req);
            const int32_t length = GetReqBlockLength(type, req);
            // A lesson whose hours cannot hold all its blocks is left out altogether: 2 blocks of
            // 2 need 4 hours, so with 3 not even one block is placed here.
            if (blocks <= 0 || length <= 0 || GetEntryHours(type, entry) < blocks * length)
                continue;
            int32_t complete = 0;
            for (int32_t d = 1; d <= rs.DayCount && first >= 1; ++d) {
                int32_t p = first;
                while (p <= last) {
                    if (ind.HasLessonRun(lesson, type, length, p, d)) {
                        ++complete;
                        // Going on behind the run keeps its periods from counting towards a second
                        // block.
                        p += length;
                    } else {
                        ++p;
                    }
                }
            }
            if (blocks - complete > 0)
                list.push_back({lesson, blocks - complete, length, rs.GetMaxTeacherDailyLoad(lesson)});
        }
        if (list.empty())
            continue;
        if (strict)
            PlaceLongBlocksFirst(ind, type, list);
        // Sorted after the long blocks were tried, since that pass works on the same list. Lessons
        // missing the most blocks come first, and the stable sort keeps the list's order among
        // equals.
        std::stable_sort(list.begin(), list.end(), [](const TConsecutiveStat &a, const TConsecutiveStat &b) {
            return a.MissingBlocks > b.MissingBlocks;
        });
        // Each round gives a lesson at most one block, so the lessons take turns and one with many
        // blocks does not use up the good days at once. With 3 and 1 missing, the first round
        // serves both and the next two just the first lesson.
        const int32_t rounds = list.front().MissingBlocks;
        for (int32_t r = 0; r < rounds; ++r) {
            for (TConsecutiveStat &st : list) {
                int32_t classId = 0;
                if (!rs.TryGetLessonClass(st.LessonId, classId) || st.MissingBlocks <= 0 ||
                    st.BlockLength <= 0)
                    continue;
                const int32_t lesson = st.LessonId;
                const int32_t length = st.BlockLength;
                for (int32_t day : ind.GetCommonFreeDays(lesson, type, strict)) {
                    // These wishes hold in the strict phase alone: no period of the lesson on that
                    // day yet, the teacher's day cap kept, and no run of this length in the class
                    // that day.
                    if (strict && (ind.HasLessonOnDay(lesson, day, type) ||
                                   ind.ExceedsTeacherDayCap(lesson, day, length) ||
                                   ind.ClassHasRunOnDay(lesson, day, length, type)))
                        continue;
                    // The daily limits hold in both phases. Unlike a merged group, which may take
                    // a day over its teachers' limits as a last resort, a block here stays missing
                    // when no day is within them.
                    if (ind.ExceedsTeacherDailyLimit(lesson, day, length) ||
                        ind.ExceedsLessonDailyMax(lesson, day, length))
                        continue;
                    int32_t start = 0;
                    if (!ind.FindLessonStart(lesson, day, length, type, start))
                        continue;
                    bool free = true;
                    // The cells of the run are all checked before the first is written, so a taken
                    // cell sends the search to the next day without starting the block.
                    for (int32_t p = start; free && p < start + length; ++p)
                        free = ind.IsCellFree(lesson, day, p);
                    if (!free)
                        continue;
                    bool ok = true;
                    for (int32_t p = start; ok && p < start + length; ++p)
                        ok = ind.PlaceLesson(lesson, day, p, true);
                    if (!ok)
                        continue;
                    --st.MissingBlocks;
                    // Ends the search over days after one block; the lesson's next block waits for
                    // the next round, where the free days are asked for again.
                    break;
                }
            }
        }
    }
}

} // namespace engine

#include "engine/search/BlockRoom.h"

#include <algorithm>
#include <limits>

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/LessonUnits.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

struct TBlockLesson {
    int32_t Id = 0;
    int32_t Blocks = 0;
    int32_t Length = 0;
    int32_t Planned = 0;
    std::vector<char> Open; // by day, then period of the type
};

// Blocks of `length` the runs of open joined cells hold, a run as many as
// fit in it whole, at most `perDay` a day.
template <typename TOpen>
int32_t RunRoom(const TClassManager &rs, int32_t first, int32_t width, int32_t length, TOpen open,
                int32_t perDay = std::numeric_limits<int32_t>::max())
{
    int32_t room = 0;
    for (int32_t d = 1; d <= rs.DayCount; ++d) {
        int32_t run = 0, day = 0;
        for (int32_t k = 0; k < width; ++k) {
            if (run > 0 && !BlockJoins(rs, first + k - 1, first + k)) {
                day += run / length;
                run = 0;
            }
            if (open(size_t((d - 1) * width + k))) {
                ++run;
            } else {
                day += run / length;
                run = 0;
            }
        }
        day += run / length;
        room += std::min(day, perDay);
    }
    return room;
}

// The least a lesson's penalty grows by when `lost` of its blocks stand
// nowhere whole: each block's periods and one for the block, as the
// penalty counts them; all of them left out, the plan's periods alone when
// that is less (the lesson is then not placed at all).
int64_t LostBlocksCost(const TBlockLesson &l, int32_t lost, int32_t weight)
{
    const int64_t each = int64_t(l.Length) * weight + 1;
    if (lost < l.Blocks)
        return lost * each;
    return std::min(l.Blocks * each, int64_t(l.Planned) * weight);
}

// The least penalty of `lost` blocks left out among the lessons' blocks.
int64_t LeastCost(const std::vector<TBlockLesson> &lessons, int32_t lost, int32_t weight)
{
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 4;
    std::vector<int64_t> best(size_t(lost) + 1, kNone); // by blocks lost so far, capped at `lost`
    best[0] = 0;
    for (const TBlockLesson &l : lessons) {
        std::vector<int64_t> next = best;
        for (int32_t had = 0; had <= lost; ++had) {
            if (best[size_t(had)] >= kNone)
                continue;
            for (int32_t j = 1; j <= std::min(l.Blocks, lost); ++j) {
                const size_t to = size_t(std::min(lost, had + j));
                next[to] = std::min(next[to], best[size_t(had)] + LostBlocksCost(l, j, weight));
            }
        }
        best = std::move(next);
    }
    return best[size_t(lost)] >= kNone ? 0 : best[size_t(lost)];
}

} // namespace

std::vector<TBlockRoomShortfall> FindBlockRoomShortfalls(TIndividual &given,
                                                         std::span<const TPeriodType> types,
                                                         std::span<const TPlanShortfall> named)
{
    std::vector<TBlockRoomShortfall> out;
    if (!given.RuleStore)
        return out;
    const TClassManager &rs = *given.RuleStore;
    auto isNamed = [&](int32_t lesson, TPeriodType type) {
        return std::any_of(named.begin(), named.end(),
                           [&](const TPlanShortfall &s) { return s.LessonId == lesson && s.Type == type; });
    };
    auto hasBlocks = [&](int32_t lesson, TPeriodType type) {
        int32_t blocks = 0, length = 0;
        return TryGetBuiltBlocks(rs, lesson, type, blocks, length);
    };
    std::vector<TBlockLesson> lessons;
    for (int32_t ci = 0; ci < rs.GetClassCount(); ++ci) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        if (!rs.GetClassIdByIndex(ci, classId) || !rs.IsRunClass(classId) ||
            !rs.TryGetClassInfo(classId, info))
            continue;
        for (TPeriodType type : types) {
            const int32_t first = rs.GetFirstPeriodIndex(type), last = rs.GetLastPeriodIndex(type);
            if (first < 1 || last < first)
                continue;
            const int32_t width = last - first + 1;
            lessons.clear();
            for (int32_t lesson : info->LessonOrder) {
                TBlockLesson l;
                TCourseEntry entry;
                if (!TryGetBuiltBlocks(rs, lesson, type, l.Blocks, l.Length) ||
                    RequiredMergedGroup(rs, lesson, type) || isNamed(lesson, type) ||
                    !rs.TryGetCourseEntry(lesson, entry))
                    continue;
                l.Id = lesson;
                l.Planned = GetEntryHours(type, entry);
                l.Open.assign(size_t(rs.DayCount * width), 0);
                lessons.push_back(std::move(l));
            }
            if (lessons.empty())
                continue;
            // A cell is open to a block of the lesson where the week of given
            // cells lets it stand, or where another block lesson of the class
            // is fixed (that lesson's block may pass through it). A cell
            // given up for want of periods may be taken back: it is open.
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = first; p <= last; ++p) {
                    if (rs.IsSchoolForbidden(d, p))
                        continue;
                    const int32_t held = given.GetGene(classId, d, p);
                    const bool spare = rs.IsSpareCell(classId, d, p);
                    for (TBlockLesson &l : lessons)
                        l.Open[size_t((d - 1) * width + p - first)] =
                            held > 0 ? hasBlocks(held, type)
                                     : spare || (held == 0 && given.CanPlace(l.Id, d, p, true, true));
                }
            const int32_t weight = GetShortfallWeight(type);
            TBlockRoomShortfall worst;
            // Each block of `length` periods or more takes a run of its own
            // that long, of cells open to its lesson: a run holds as many as
            // fit in it whole.
            for (const TBlockLesson &shortest : lessons) {
                const int32_t length = shortest.Length;
                std::vector<TBlockLesson> longer;
                int32_t blocks = 0;
                for (const TBlockLesson &l : lessons)
                    if (l.Length >= length) {
                        longer.push_back(l);
                        blocks += l.Blocks;
                    }
                const int32_t room = RunRoom(rs, first, width, length, [&](size_t cell) {
                    return std::any_of(longer.begin(), longer.end(),
                                       [&](const TBlockLesson &l) { return l.Open[cell] != 0; });
                });
                if (blocks > room) {
                    const int64_t cost = LeastCost(longer, blocks - room, weight);
                    if (cost > worst.Penalty)
                        worst = {classId, type, length,
                                 blocks,  room, int32_t(std::min<int64_t>(cost, 1 << 30))};
                }
            }
            // Each lesson alone: a day holds as many of its blocks as its
            // daily maximum allows.
            int64_t alone = 0;
            for (const TBlockLesson &l : lessons) {
                const int32_t most = rs.GetLessonDailyMax(l.Id);
                const int32_t perDay =
                    most > 0 ? std::max(1, most / l.Length) : std::numeric_limits<int32_t>::max();
                const int32_t room = RunRoom(
                    rs, first, width, l.Length, [&](size_t cell) { return l.Open[cell] != 0; }, perDay);
                if (l.Blocks > room)
                    alone += LostBlocksCost(l, l.Blocks - room, weight);
            }
            if (alone > worst.Penalty)
                worst = {classId, type, 0, 0, 0, int32_t(std::min<int64_t>(alone, 1 << 30))};
            if (worst.Penalty > 0)
                out.push_back(worst);
        }
    }
    return out;
}

} // namespace engine

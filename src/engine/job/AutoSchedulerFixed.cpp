// The job's periods fixed by hand against the rules, the blocks no free
// half-day holds, and the why of a lesson the written week leaves short.
#include "engine/job/AutoScheduler.h"
#include "engine/job/LogMemo.h"
#include "engine/rules/BlockRuns.h"
#include "engine/rules/LessonTitle.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace
{

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Joins the day title and the period label. The label falls back to the bare index when the index
// has no id, the id has no label or the label is empty, so period 3 then reads "第3节".
QString CellText(const engine::TClassManager &store, int32_t day, int32_t period)
{
    int32_t periodId = 0;
    std::string label;
    if (!store.TryGetPeriodId(period, periodId) || !store.TryGetPeriodLabel(periodId, label) || label.empty())
        label = "第" + std::to_string(period) + "节";
    return Q(engine::DayTitle(store, day) + label);
}

// Cells of the class that a short lesson could still take are few; the
// reason names this many and counts the rest.
constexpr int kNamedCells = 3;

} // namespace

// Fixed periods are settled before the block check, so the half-days are judged with those periods
// in place. FixedConflicts is added to, while BlockRooms is replaced on each call.
void TAutoScheduler::SettleFixedAndBlocks(bool keptStand)
{
    // All seven fields must match, so one period that breaks two rules stays as two entries.
    auto same = [](const engine::TFixedConflict &a, const engine::TFixedConflict &b) {
        return std::tie(a.LessonId, a.Day, a.Period, a.Why, a.Kind, a.RuleId, a.Other) ==
               std::tie(b.LessonId, b.Day, b.Period, b.Why, b.Kind, b.RuleId, b.Other);
    };
    for (const engine::TFixedConflict &c : engine::SettleFixedPeriods(RuleStore, keptStand)) {
        if (std::none_of(FixedConflicts.begin(), FixedConflicts.end(),
                         [&](const engine::TFixedConflict &o) { return same(o, c); }))
            FixedConflicts.push_back(c);
        // Logged even when the conflict was already held; only the stored list is free of repeats.
        Log(QStringLiteral("⚠ [固排]") + Q(engine::DescribeFixedConflict(RuleStore, c)));
    }
    engine::TPeriodTypeSet types;
    for (engine::TPeriodType t : RunTypes())
        types.Include(t);
    BlockRooms = engine::FindBlockRoomShorts(RuleStore, types, keptStand);
    for (const engine::TBlockRoomShort &s : BlockRooms)
        Log(QStringLiteral("⚠ [连堂]") + Q(engine::DescribeBlockRoom(RuleStore, s)));
}

QStringList TAutoScheduler::WeekApproved() const
{
    // The periods the log names as kept on a cell a rule closes to them, and
    // those it names as placed elsewhere because the week cannot hold them
    // where they were fixed. The other rules kept against (limits, weekday
    // rules) are no finding of the week's audit; a period off the calendar
    // has no cell in the week.
    QStringList keys;
    for (const engine::TFixedConflict &c : FixedConflicts) {
        const bool closed =
            c.Why == engine::TFixedConflict::LessonRule || c.Why == engine::TFixedConflict::ClassCell;
        // A closed cell passes whether its period was kept or moved. Of the rest, only a moved
        // period that lies on the grid goes on, and it gets the fixed-cell key.
        if (!closed && (c.Kept() || c.Why == engine::TFixedConflict::OffGrid))
            continue;
        int32_t classId = 0, weeklyId = 0, periodId = 0;
        // Conflicts hold day and period indexes while the keys need ids; if one lookup fails, no
        // key is made for that conflict.
        if (!RuleStore.TryGetLessonClass(c.LessonId, classId) || !RuleStore.TryGetWeeklyId(c.Day, weeklyId) ||
            !RuleStore.TryGetPeriodId(c.Period, periodId))
            continue;
        keys << (closed ? ClosedCellKey : FixedCellKey)(classId, weeklyId, periodId, c.LessonId);
    }
    return keys;
}

// Sets both counts on every call; write decides only whether the lines are logged, so a caller can
// take the counts for its headline first and log the details later.
void TAutoScheduler::LogFixedConflicts(int &kept, int &moved, bool write)
{
    // Sets count cells, not conflicts: a period kept against two rules counts once.
    std::set<std::tuple<int32_t, int32_t, int32_t>> keptCells, movedCells;
    for (const engine::TFixedConflict &c : FixedConflicts)
        (c.Kept() ? keptCells : movedCells).insert({c.LessonId, c.Day, c.Period});
    // A cell with both kinds of conflict counts as moved only. Lesson 7 on day 2, period 3, listed
    // once as kept and once as moved, gives kept 0 and moved 1.
    for (const auto &cell : movedCells)
        keptCells.erase(cell);
    kept = int(keptCells.size());
    moved = int(movedCells.size());
    if (write)
        for (const engine::TFixedConflict &c : FixedConflicts)
            Log(QStringLiteral("    ● [固排]%1.").arg(Q(engine::DescribeFixedConflict(RuleStore, c))));
}

// Walks the class's empty cells of the type in the given week and says for the first few why the
// lesson does not stand there. Empty when the lesson has no class.
QString TAutoScheduler::WeekReason(engine::TIndividual &best, int32_t lesson, engine::TPeriodType type) const
{
    int32_t classId = 0;
    if (!RuleStore.TryGetLessonClass(lesson, classId))
        return QString();
    const int32_t first = RuleStore.GetFirstPeriodIndex(type), last = RuleStore.GetLastPeriodIndex(type);
    int32_t blocks = 0, length = 0;
    const bool blocked = engine::TryGetBuiltBlocks(RuleStore, lesson, type, blocks, length);
    QStringList cells;
    int count = 0;
    for (int32_t d = 1; d <= RuleStore.DayCount; ++d)
        for (int32_t p = std::max(first, 1); p <= last; ++p) {
            if (best.GetGene(classId, d, p) != 0)
                continue;
            // Counted before the limit on named cells, so the total covers every empty cell.
            ++count;
            if (cells.size() >= kNamedCells)
                continue;
            std::string why;
            QString text;
            if (!best.CanPlace(lesson, d, p, why, true, true)) {
                text = Q(why);
                int32_t kind = 0, ruleId = 0;
                std::string message;
                // The rule's label replaces the general refusal only when both checks find a
                // conflict; otherwise the text from CanPlace stays.
                if (best.HasMutexConflict(lesson, d, p) &&
                    RuleStore.CheckMutexAt(best.SlotLessons, lesson, d, p, kind, ruleId, message)) {
                    std::string label;
                    engine::GetExclusionKindLabel(kind, false, label);
                    const auto culprit = RuleStore.FindSlotCulprit(best.SlotLessons, lesson, d, p);
                    text = Q(label.empty() ? why : label);
                    // A lesson is named only when a single one is to blame; in other cases the
                    // label stands alone.
                    if (culprit.Kind == engine::TClassManager::TSlotCulprit::One && culprit.Culprit > 0)
                        text += (best.IsFixedPlacement(culprit.Culprit, d, p) ? QStringLiteral("，固排的")
                                                                              : QStringLiteral("，")) +
                                Q(engine::LessonTitle(RuleStore, culprit.Culprit));
                }
            } else if (best.ExceedsLessonDailyMax(lesson, d, 1)) {
                text = QStringLiteral("当天已满每日最多%1节").arg(RuleStore.GetLessonDailyMax(lesson));
            } else if (blocked) {
                text = QStringLiteral("连不成%1节连堂").arg(length);
            } else {
                // Reached when no rule, daily limit or block length speaks against the cell.
                text = QStringLiteral("可排");
            }
            cells << CellText(RuleStore, d, p) + QStringLiteral("：") + text;
        }
    if (count == 0)
        return QStringLiteral("班级已无空余课位");
    QString out = QStringLiteral("班级空位") + cells.join(QStringLiteral("；"));
    // The number is the total: with 5 empty cells, three are named and "等5处" follows.
    if (count > cells.size())
        out += QStringLiteral("等%1处").arg(count);
    return out;
}

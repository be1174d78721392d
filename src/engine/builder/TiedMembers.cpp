/*
 * Places tied members of merged groups at the cells their outside members already hold, and words
 * the reason when a tied lesson falls short. Both entry points work out those cells from the
 * timetable as it stands, so the outside members must be in place before PlaceTiedMembers is
 * called. The reason text names the outside members first, then the missed cells, then a lack of
 * cells.
 */
#include "engine/builder/TiedMembers.h"

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/LessonTitle.h"
#include "engine/rules/MergedPartners.h"
#include "engine/timetable/Individual.h"

#include <vector>

namespace engine
{

namespace
{

// Cells of the type where every outside member of the group stands, in the
// order of the week.
std::vector<TTimeSlot> AnchorCells(const TIndividual &ind, const std::vector<int32_t> &outside,
                                   TPeriodType type)
{
    const TClassManager &rs = *ind.RuleStore;
    std::vector<TTimeSlot> cells;
    const int32_t first = rs.GetFirstPeriodIndex(type), last = rs.GetLastPeriodIndex(type);
    // With no outside member the test below would hold for every cell of the week, so an empty
    // list must give no cells.
    if (outside.empty() || first < 1)
        return cells;
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        for (int32_t p = first; p <= last; ++p) {
            bool all = true;
            for (int32_t m : outside)
                all = all && ind.IsLessonAt(m, d, p);
            if (all)
                cells.emplace_back(d, p);
        }
    return cells;
}

// Null when the lesson is not tied or has no merged group, which TiedShortReason turns into an
// empty text.
const TMergedGroup *TiedGroup(const TClassManager &rs, int32_t lesson)
{
    int32_t groupId = 0;
    if (!rs.IsLessonTied(lesson) || !rs.TryGetLessonMergedGroup(lesson, groupId))
        return nullptr;
    return rs.FindMergedGroup(groupId);
}

std::string CellName(const TClassManager &rs, int32_t day, int32_t period)
{
    std::string label;
    int32_t periodId = 0;
    // Without a period id or label the bare index is shown, so period 3 reads "第3节".
    if (!rs.TryGetPeriodId(period, periodId) || !rs.TryGetPeriodLabel(periodId, label))
        label = StrFormat("第%d节", period);
    return DayTitle(rs, day) + label;
}

// What keeps the lesson from the cell: the lesson its class already has
// there, or the placement check's reason.
std::string CellReason(TIndividual &ind, int32_t lesson, int32_t day, int32_t period)
{
    const TClassManager &rs = *ind.RuleStore;
    const int32_t held = ind.GetLessonCell(lesson, day, period);
    // The occupant is named before the placement check is asked; the lesson's own id passes on to
    // that check.
    if (held > 0 && held != lesson) {
        const TCourseInfo *info = rs.FindLessonInfo(held);
        return "已排" + (info ? info->CourseName : std::string("其他课程"));
    }
    if (held < 0) // closed to the school or the class
        return "已禁排";
    std::string reason;
    // An empty result means nothing keeps the lesson out, and the caller then leaves the cell
    // unmentioned.
    if (ind.CanPlace(lesson, day, period, reason, true, false))
        return std::string();
    return reason;
}

std::string ClassTitleOf(const TClassManager &rs, int32_t lesson)
{
    int32_t classId = 0;
    TClassInfo *info = nullptr;
    if (!rs.TryGetLessonClass(lesson, classId) || !rs.TryGetClassInfo(classId, info))
        return std::string();
    return ClassTitle(info->GradeName, info->ClassName);
}

} // namespace

void PlaceTiedMembers(TIndividual &ind, TPeriodType type)
{
    const TClassManager &rs = *ind.RuleStore;
    for (int32_t groupId : rs.MergedGroupOrder) {
        const TMergedGroup *g = rs.FindMergedGroup(groupId);
        int32_t required = 0;
        if (!g || !rs.GetMergedGroupRequired(groupId, type, required) || required <= 0)
            continue;
        std::vector<int32_t> tied;
        for (int32_t m : g->Members)
            if (rs.IsLessonTied(m))
                tied.push_back(m);
        if (tied.empty())
            continue;
        // Found once per group and shared by all its tied members.
        const std::vector<TTimeSlot> cells = AnchorCells(ind, OutsideRunMembers(rs, *g), type);
        for (int32_t m : tied) {
            int32_t planned = 0;
            rs.GetLessonTypeHours(m, type, planned);
            for (const TTimeSlot &c : cells) {
                // Counted again before each cell, so periods already standing use up the plan:
                // with 3 planned and 1 standing, at most 2 are added, earliest in the week first.
                // A plan of 0 stops at the first cell.
                if (ind.CountLessonTypeSlots(m, type) >= planned)
                    break;
                if (!ind.IsLessonAt(m, c.Day, c.Period) && ind.CanPlace(m, c.Day, c.Period, true, false))
                    ind.PlaceLesson(m, c.Day, c.Period, true);
            }
        }
    }
}

std::string TiedShortReason(TIndividual &ind, int32_t lesson, TPeriodType type)
{
    const TClassManager &rs = *ind.RuleStore;
    const TMergedGroup *g = TiedGroup(rs, lesson);
    if (!g)
        return std::string();
    const std::vector<int32_t> outside = OutsideRunMembers(rs, *g);
    std::string text;
    for (int32_t m : outside) {
        if (!text.empty())
            text += "，";
        text += "合班的" + ClassTitleOf(rs, m) + (rs.IsLessonLocked(m) ? "已锁定" : "不在本次排课中");
    }
    const std::vector<TTimeSlot> cells = AnchorCells(ind, outside, type);
    int32_t planned = 0;
    rs.GetLessonTypeHours(lesson, type, planned);
    // Cells the lesson already holds are passed over, as are those with no reason to give.
    for (const TTimeSlot &c : cells)
        if (!ind.IsLessonAt(lesson, c.Day, c.Period))
            if (const std::string why = CellReason(ind, lesson, c.Day, c.Period); !why.empty())
                text += "，" + CellName(rs, c.Day, c.Period) + why;
    // Too few anchor cells is a cause of its own: with 4 planned and 3 cells, the lesson stays one
    // short even if it takes them all.
    if (int32_t(cells.size()) < planned)
        text += StrFormat("，合班课只排了%d节", int32_t(cells.size()));
    return text;
}

} // namespace engine

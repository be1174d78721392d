#include "core/audit/WrittenClumpCauses.h"

#include "core/audit/WrittenChecks.h"

#include <algorithm>
#include <map>
#include <set>

namespace written
{

namespace
{

// What a cell of a day without the lesson holds against one of its single
// periods, from the nearest to a move to the farthest.
enum TCellCause {
    kFree,         // open, the class's cell free, teachers and place free: only mutexes or limits left
    kClassSwap,    // the class's cell holds a lesson that might trade, teachers free
    kTeacherBusy,  // a teacher of the lesson teaches another class then
    kPlaceFull,    // its place is full
    kClassPinned,  // the class's cell holds a fixed lesson or a merged group
    kDayEnd,       // past the class's last lesson of the day: a cell the run gives up
    kClosedLesson, // a rule of the lesson, its teacher, course or place closes the cell
    kClosedClass,  // the school or the class closes the cell
    kNoDay,        // every day of the type holds the lesson already
};

const char *CauseName(TCellCause c)
{
    switch (c) {
    case kFree:
        return "free cell (mutex or limit)";
    case kClassSwap:
        return "class cell taken, teacher free";
    case kTeacherBusy:
        return "teacher busy in another class";
    case kPlaceFull:
        return "place full";
    case kClassPinned:
        return "class cell fixed or merged";
    case kDayEnd:
        return "past the class's day (a cell the run gives up)";
    case kClosedLesson:
        return "closed to the lesson (teacher/course/place rule)";
    case kClosedClass:
        return "closed to the class or school";
    default:
        return "no day without the lesson";
    }
}

using TTaught = std::map<TCell, std::vector<std::pair<int, const TLine *>>>;
using TDayEnds = std::map<std::pair<int, int>, int>; // class, day → the order of its last period

TCellCause CellCause(const TSchool &s, const TForbiddenCells &closed, const std::set<int> &fixed,
                     const std::map<std::pair<int, TCell>, int> &byClassCell, const TTaught &taught,
                     const std::map<std::pair<int, TCell>, std::set<int>> &inPlace, const TDayEnds &ends,
                     int lesson, const TCell &cell)
{
    const TLesson &l = s.Lessons.at(lesson);
    switch (closed.Closed(l.Class, lesson, cell)) {
    case TForbiddenCells::TClosed::ToLesson:
        return kClosedLesson;
    case TForbiddenCells::TClosed::ToClass:
        return kClosedClass;
    case TForbiddenCells::TClosed::Open:
        break;
    }
    auto held = byClassCell.find({l.Class, cell});
    const int other = held == byClassCell.end() ? 0 : held->second;
    if (other != 0 && (fixed.count(other) || s.Lessons.count(other) == 0 || s.Lessons.at(other).Group))
        return kClassPinned;
    auto end = ends.find({l.Class, cell.Day});
    if (other == 0 && (end == ends.end() || s.Periods.at(cell.Period).Order > end->second))
        return kDayEnd;
    auto busy = taught.find(cell);
    const bool teacherBusy =
        busy != taught.end() && std::any_of(l.Lines.begin(), l.Lines.end(), [&](const TLine &own) {
            return std::any_of(busy->second.begin(), busy->second.end(), [&](const auto &b) {
                return b.first != l.Class && LinesMeet(own, *b.second);
            });
        });
    if (teacherBusy)
        return kTeacherBusy;
    const bool placeFull = std::any_of(l.Lines.begin(), l.Lines.end(), [&](const TLine &own) {
        auto limit = s.Capacity.find(own.Place);
        auto at = inPlace.find({own.Place, cell});
        return own.Place > 0 && limit != s.Capacity.end() && limit->second > 0 && at != inPlace.end() &&
               int(at->second.size()) >= limit->second;
    });
    if (placeFull)
        return kPlaceFull;
    return other != 0 ? kClassSwap : kFree;
}

} // namespace

bool ExplainClumps(TUniConnection &con, const TRunRules &rules, std::vector<TClumpCause> &out, QString &msg)
{
    TSchool s;
    if (!s.Read(con, msg))
        return false;
    TForbiddenCells closed;
    if (!ReadForbidden(con, s, rules, closed, msg))
        return false;
    std::map<std::pair<int, TCell>, int> byClassCell; // class, cell → lesson
    TTaught taught;
    TDayEnds ends;
    std::map<std::pair<int, TCell>, std::set<int>> inPlace; // place, cell → classes
    for (const TRow &r : s.Rows) {
        byClassCell[{r.Class, r.Cell}] = r.Lesson;
        if (auto period = s.Periods.find(r.Cell.Period); period != s.Periods.end()) {
            int &end = ends.try_emplace({r.Class, r.Cell.Day}, period->second.Order).first->second;
            end = std::max(end, period->second.Order);
        }
        auto it = s.Lessons.find(r.Lesson);
        if (it == s.Lessons.end())
            continue;
        for (const TLine &line : it->second.Lines) {
            taught[r.Cell].push_back({r.Class, &line});
            if (line.Place > 0)
                inPlace[{line.Place, r.Cell}].insert(r.Class);
        }
    }
    std::set<int> fixed;
    for (const TRow &f : s.Fixed)
        fixed.insert(f.Lesson);
    for (const TClumpDay &c : FindClumps(s, closed, rules)) {
        const TLesson &l = s.Lessons.at(c.Lesson);
        std::set<int> days;
        for (const TCell &cell : CellsOfType(s, l.Cells, c.Type))
            days.insert(cell.Day);
        TCellCause best = kNoDay;
        for (const auto &[day, dayName] : s.Days) {
            if (days.count(day))
                continue;
            for (const auto &[period, info] : s.Periods) {
                if (s.TypeOf(period) != c.Type)
                    continue;
                const TCell cell{day, period};
                // A merged group moves whole: the cell is as far as its
                // farthest member's.
                const std::vector<int> members =
                    l.Group ? s.Groups.at(l.Group).Members : std::vector<int>{c.Lesson};
                TCellCause why = kFree;
                for (int m : members)
                    why = std::max(why,
                                   CellCause(s, closed, fixed, byClassCell, taught, inPlace, ends, m, cell));
                best = std::min(best, why);
            }
        }
        QStringList traits;
        if (l.Group)
            traits << QStringLiteral("merged group");
        if (l.Blocks[c.Type].Count > 0)
            traits << QStringLiteral("blocks %1x%2").arg(l.Blocks[c.Type].Count).arg(l.Blocks[c.Type].Length);
        if (fixed.count(c.Lesson))
            traits << QStringLiteral("fixed");
        QStringList where;
        for (const TCell &cell : c.Cells)
            where << s.CellName(cell);
        const char *kind = l.Group ? " [merged group]" : l.Blocks[c.Type].Count > 0 ? " [with blocks]" : "";
        out.push_back({QString::fromLatin1(CauseName(best)) + QLatin1String(kind),
                       QStringLiteral("%1 %2 %3 (%4 units, %5 open days; %6) at %7")
                           .arg(l.ClassName, l.Course, l.Teachers)
                           .arg(c.Units)
                           .arg(c.OpenDays)
                           .arg(traits.join(QStringLiteral(", ")), where.join(QStringLiteral(", ")))});
    }
    return true;
}

} // namespace written

// The checks whose rules live in tables of their own: forbidden cells,
// lessons fixed by hand, mutual exclusions and limits.
#include "core/audit/WeekAudit.h"
#include "core/audit/WrittenChecks.h"
#include "core/audit/WrittenSql.h"
#include "core/lang/LangText.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace written
{

namespace
{

// The lessons whose lines name a course, teacher, teacher group or place:
// what a rule on one of them reaches.
struct TLessonsBy {
    using TIndex = std::unordered_map<int, std::vector<int>>;
    TIndex Course, Teacher, Group, Place;

    explicit TLessonsBy(const TSchool &s)
    {
        for (const auto &[id, l] : s.Lessons)
            for (const TLine &line : l.Lines) {
                Add(Course, line.Course, id);
                Add(Teacher, line.Teacher, id);
                Add(Group, line.TeacherGroup, id);
                Add(Place, line.Place, id);
            }
    }
    static const std::vector<int> &Of(const TIndex &index, int value)
    {
        static const std::vector<int> none;
        auto it = index.find(value);
        return it == index.end() ? none : it->second;
    }

private:
    static void Add(TIndex &index, int value, int lesson)
    {
        if (value <= 0)
            return;
        std::vector<int> &lessons = index[value];
        if (lessons.empty() || lessons.back() != lesson)
            lessons.push_back(lesson);
    }
};

// Lessons standing at each cell of the written week, over all classes.
std::map<TCell, std::vector<int>> LessonsByCell(const TSchool &s)
{
    std::map<TCell, std::vector<int>> at;
    for (const TRow &r : s.Rows)
        at[r.Cell].push_back(r.Lesson);
    return at;
}

QString Names(const TSchool &s, const std::vector<int> &lessons, const TCell &cell)
{
    QStringList out;
    for (int l : lessons)
        out << s.Where(l, cell);
    return out.join(QStringLiteral(" / "));
}

} // namespace

TForbiddenCells::TClosed TForbiddenCells::Closed(int classId, int lesson, const TCell &cell) const
{
    const int at = Grid.Index(cell);
    if (at < 0)
        return TClosed::Open;
    if (auto it = ByLesson.find(lesson); it != ByLesson.end() && it->second[size_t(at)])
        return TClosed::ToLesson;
    if (School[size_t(at)])
        return TClosed::ToClass;
    if (auto it = ByClass.find(classId); it != ByClass.end() && it->second[size_t(at)])
        return TClosed::ToClass;
    return TClosed::Open;
}

QStringList TForbiddenCells::Why(const TRow &r) const
{
    QStringList why;
    const int at = Grid.Index(r.Cell);
    if (at < 0)
        return why;
    auto name = [this](int rule) { return Rules[size_t(rule - 1)].Name; };
    if (School[size_t(at)])
        why << QStringLiteral("school");
    if (auto it = ByClass.find(r.Class); it != ByClass.end() && it->second[size_t(at)])
        why << QStringLiteral("class rule %1").arg(name(it->second[size_t(at)]));
    if (auto it = ByLesson.find(r.Lesson); it != ByLesson.end() && it->second[size_t(at)]) {
        const TRuleName &rule = Rules[size_t(it->second[size_t(at)] - 1)];
        why << QStringLiteral("rule %1 (%2)").arg(rule.Name).arg(rule.Kind);
    }
    return why;
}

QStringList TForbiddenCells::WhySaid(const TRow &r) const
{
    QStringList why;
    const int at = Grid.Index(r.Cell);
    if (at < 0)
        return why;
    auto said = [this](int rule) {
        const TRuleName &named = Rules[size_t(rule - 1)];
        static const char *const kinds[] = {"全校禁排",   "班级禁排", "班级课程禁排", "课程禁排",
                                            "班主任禁排", "教师禁排", "教研组禁排",   "场地禁排"};
        const int kind = named.Kind - 1001;
        const QString what = GetLangText(QString::fromUtf8(kind >= 0 && kind < 8 ? kinds[kind] : "禁排"));
        return named.Name.isEmpty() || named.Name == what ? what
                                                          : QStringLiteral("%1（%2）").arg(what, named.Name);
    };
    if (School[size_t(at)])
        why << GetLangText(QStringLiteral("这一节是%1")).arg(said(School[size_t(at)]));
    if (auto it = ByClass.find(r.Class); it != ByClass.end() && it->second[size_t(at)])
        why << GetLangText(QStringLiteral("这一节是%1")).arg(said(it->second[size_t(at)]));
    if (auto it = ByLesson.find(r.Lesson); it != ByLesson.end() && it->second[size_t(at)])
        why << GetLangText(QStringLiteral("这一节是%1")).arg(said(it->second[size_t(at)]));
    return why;
}

bool ReadForbidden(TUniConnection &con, const TSchool &s, const TRunRules &rules, TForbiddenCells &out,
                   QString &msg)
{
    out = TForbiddenCells();
    out.Grid = s.Grid;
    const size_t cells = size_t(s.Grid.Cells());
    out.School.assign(cells, 0);
    // What a rule names: its class, lesson, course, teacher, teacher group or
    // place; a rule naming nothing has one object of zeros.
    struct TObject {
        int Class = 0, Lesson = 0, Course = 0, Teacher = 0, Group = 0, Place = 0;
    };
    std::unordered_map<int, int> ruleAt; // rule id → 1 + its place in out.Rules
    std::unordered_map<int, std::vector<TObject>> objects;
    // The three tables are read apart and joined here, each line of a rule
    // with each of its objects in turn.
    if (!Each(con,
              "select id, disable_type, name from course_disable "
              "where active=1 and disable_type between 1001 and 1008",
              msg,
              [&](const TColumns &r) {
                  if (ruleAt.try_emplace(r.Int(0), int(out.Rules.size()) + 1).second)
                      out.Rules.push_back({r.Int(1), r.Text(2)});
              }) ||
        !Each(
            con,
            "select order_id, class_id, class_hours_id, course_id, teacher_id, teacher_group_id, place_id "
            "from course_disable_object order by order_id, id",
            msg, [&](const TColumns &r) {
                if (ruleAt.count(r.Int(0)))
                    objects[r.Int(0)].push_back({r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6)});
            }))
        return false;
    const TLessonsBy by(s);
    const std::vector<TObject> nothing(1);
    auto close = [cells](std::vector<int> &row, int cell, int rule) {
        if (row.empty())
            row.assign(cells, 0);
        row[size_t(cell)] = rule;
    };
    auto closeAll = [&](const std::vector<int> &lessons, int cell, int rule) {
        for (int l : lessons)
            close(out.ByLesson[l], cell, rule);
    };
    return Each(con,
                "select order_id, weekly_id, section_period_id, is_schedule from course_disable_line "
                "where is_schedule>0 order by id",
                msg, [&](const TColumns &r) {
                    auto ruleOf = ruleAt.find(r.Int(0));
                    if (ruleOf == ruleAt.end())
                        return;
                    // A cell outside the week closes nothing a week holds.
                    const int cell = s.Grid.Index({r.Int(1), r.Int(2)});
                    if (cell < 0)
                        return;
                    const int rule = ruleOf->second, kind = out.Rules[size_t(rule - 1)].Kind;
                    if (kind == 1001) {
                        out.School[size_t(cell)] = rule;
                        return;
                    }
                    auto named = objects.find(ruleOf->first);
                    const std::vector<TObject> &objs = named == objects.end() ? nothing : named->second;
                    if (kind == 1002) {
                        for (const TObject &o : objs)
                            if (o.Class > 0)
                                close(out.ByClass[o.Class], cell, rule);
                        return;
                    }
                    // A lesson rule forbids its cells outright; a larger mark is a
                    // class's public course alone.
                    if (!rules.LessonForbidden || r.Int(3) != 1)
                        return;
                    for (const TObject &o : objs)
                        switch (kind) {
                        case 1003:
                            if (s.Lessons.count(o.Lesson))
                                close(out.ByLesson[o.Lesson], cell, rule);
                            break;
                        case 1004:
                            closeAll(TLessonsBy::Of(by.Course, o.Course), cell, rule);
                            break;
                        case 1005: {
                            // The lessons the class teacher teaches in her class.
                            auto teacher = s.ClassTeacher.find(o.Class);
                            if (teacher == s.ClassTeacher.end())
                                break;
                            for (int l : TLessonsBy::Of(by.Teacher, teacher->second))
                                if (s.Lessons.at(l).Class == o.Class)
                                    close(out.ByLesson[l], cell, rule);
                            break;
                        }
                        case 1006:
                            closeAll(TLessonsBy::Of(by.Teacher, o.Teacher), cell, rule);
                            break;
                        case 1007:
                            closeAll(TLessonsBy::Of(by.Group, o.Group), cell, rule);
                            break;
                        default:
                            closeAll(TLessonsBy::Of(by.Place, o.Place), cell, rule);
                            break;
                        }
                });
}

bool LinesMeet(const TLine &a, const TLine &b)
{
    return a.Teacher == b.Teacher && (a.Week == 0 || b.Week == 0 || a.Week == b.Week);
}

// No lesson stands in a cell forbidden to the whole school (全校禁排, also a
// public course's cell), to its class (班级禁排), or by a rule of the lesson,
// its course, class teacher, teacher, teacher group or place; nor on a day
// or period the calendar no longer has.
void CheckForbidden(const TSchool &s, const TForbiddenCells &forbidden, TWrittenReport &report)
{
    auto add = [&](const TRow &r, const QString &text, const QString &why) {
        TViolation v{TRule::Forbidden, 1, text};
        v.Key = ClosedCellKey(r.Class, r.Cell.Day, r.Cell.Period, r.Lesson);
        v.Said = GetLangText(QStringLiteral("%1：%2")).arg(s.LessonCellText(r.Lesson, r.Cell), why);
        v.Row = r.Id;
        v.Classes = {r.Class};
        if (auto l = s.Lessons.find(r.Lesson); l != s.Lessons.end() && l->second.Class != r.Class)
            v.Classes.push_back(l->second.Class);
        report.Violations.push_back(std::move(v));
    };
    for (const TRow &r : s.Rows)
        if (!forbidden.Open(r.Class, r.Lesson, r.Cell))
            add(r,
                QStringLiteral("%1 forbidden by %2")
                    .arg(s.Where(r.Lesson, r.Cell), forbidden.Why(r).join(QStringLiteral(", "))),
                forbidden.WhySaid(r).join(QStringLiteral("，")));
    for (const TRow &r : s.OffGrid) {
        const bool dayGone = !s.Days.count(r.Cell.Day);
        const QString gone = dayGone ? s.AllDays.count(r.Cell.Day) ? s.AllDays.at(r.Cell.Day) : QString()
                             : s.AllPeriods.count(r.Cell.Period) ? s.AllPeriods.at(r.Cell.Period).Name
                                                                 : QString();
        add(r, QStringLiteral("%1 on a cell the week no longer has").arg(s.Where(r.Lesson, r.Cell)),
            GetLangText(dayGone ? QStringLiteral("作息中已没有%1这一天")
                                : QStringLiteral("作息中已没有%1这一节"))
                .arg(gone));
    }
}

// A lesson with periods fixed by hand keeps its other periods: one left out
// while its class has an empty cell of the kind the lesson could take (not
// forbidden, its day under the lesson's daily maximum, its teachers free and
// its place not full) is a period the week had room for. Lessons taught
// together are left to the merged-group check.
void CheckFixedShort(const TSchool &s, const TForbiddenCells &forbidden, TWrittenReport &report)
{
    std::set<int> fixed;
    for (const TRow &f : s.Fixed)
        fixed.insert(f.Lesson);
    if (fixed.empty())
        return;
    std::set<std::pair<int, TCell>> taken; // class, cell
    std::map<TCell, std::vector<const TLine *>> taught;
    std::map<std::pair<int, TCell>, std::set<int>> inPlace; // place, cell → classes
    for (const TRow &r : s.Rows) {
        taken.insert({r.Class, r.Cell});
        auto it = s.Lessons.find(r.Lesson);
        if (it == s.Lessons.end())
            continue;
        for (const TLine &line : it->second.Lines) {
            taught[r.Cell].push_back(&line);
            if (line.Place > 0)
                inPlace[{line.Place, r.Cell}].insert(r.Class);
        }
    }
    for (int id : fixed) {
        auto it = s.Lessons.find(id);
        if (it == s.Lessons.end() || it->second.Group)
            continue;
        const TLesson &l = it->second;
        const int cap = DailyCapOf(s, l);
        for (int t = 0; t < kTypes; ++t) {
            std::map<int, int> perDay;
            int placed = 0;
            for (const TCell &c : l.Cells)
                if (s.TypeOf(c.Period) == t) {
                    ++perDay[c.Day];
                    ++placed;
                }
            const int missing = l.Planned[t] - placed;
            if (missing <= 0)
                continue;
            QStringList room;
            for (const auto &[day, dayName] : s.Days)
                for (const auto &[period, info] : s.Periods) {
                    const TCell cell{day, period};
                    if (s.TypeOf(period) != t || perDay[day] >= cap || taken.count({l.Class, cell}) ||
                        !forbidden.Open(l.Class, id, cell))
                        continue;
                    const std::vector<const TLine *> &busy = taught[cell];
                    const bool free = std::none_of(l.Lines.begin(), l.Lines.end(), [&](const TLine &own) {
                        if (own.Place > 0) {
                            auto limit = s.Capacity.find(own.Place);
                            auto at = inPlace.find({own.Place, cell});
                            if (limit != s.Capacity.end() && limit->second > 0 && at != inPlace.end() &&
                                int(at->second.size()) >= limit->second)
                                return true;
                        }
                        return std::any_of(busy.begin(), busy.end(),
                                           [&own](const TLine *other) { return LinesMeet(own, *other); });
                    });
                    if (free)
                        room << s.CellName(cell);
                }
            if (room.isEmpty())
                continue;
            report.Violations.push_back({TRule::FixedShort, std::min(missing, int(room.size())),
                                         QStringLiteral("%1 %2 %3: %4 of %5 periods placed, room at %6")
                                             .arg(l.ClassName, l.Course, l.Teachers)
                                             .arg(l.Planned[t] - missing)
                                             .arg(l.Planned[t])
                                             .arg(room.join(QStringLiteral(", ")))});
        }
    }
}

namespace
{

// Days with a cell of the type open to every member.
int OpenDays(const TSchool &s, const TForbiddenCells &closed, const std::vector<int> &members, int type)
{
    std::vector<const int *> rows; // the closed marks of the members' classes and lessons
    for (int m : members) {
        if (auto it = closed.ByClass.find(s.Lessons.at(m).Class); it != closed.ByClass.end())
            rows.push_back(it->second.data());
        if (auto it = closed.ByLesson.find(m); it != closed.ByLesson.end())
            rows.push_back(it->second.data());
    }
    const size_t periods = s.Grid.PeriodIds.size();
    int open = 0;
    for (size_t d = 0; d < s.Grid.DayIds.size(); ++d)
        for (size_t p = 0; p < periods; ++p) {
            const size_t at = d * periods + p;
            if (s.Grid.PeriodType[p] == type && !closed.School[at] &&
                std::none_of(rows.begin(), rows.end(), [at](const int *row) { return row[at] != 0; })) {
                ++open;
                break;
            }
        }
    return open;
}

} // namespace

// A lesson's units of a kind of period are its blocks and its single
// periods. Where it has no more of them than days with a cell open to it
// (to its class and to every member of its merged group), each unit takes a
// day of its own: every further unit on a day is a clump. Where it has more,
// every open day takes one before any day takes a second: each open day
// left without it is a clump, counted on the days holding more than one. A
// merged group counts once, with its group's blocks; a block not standing
// whole counts as its single periods (the block check names it).
std::vector<TClumpDay> FindClumps(const TSchool &s, const TForbiddenCells &closed, const TRunRules &rules)
{
    std::vector<TClumpDay> out;
    for (const auto &[id, l] : s.Lessons) {
        const TGroup *group = l.Group ? &s.Groups.at(l.Group) : nullptr;
        if (group && group->Members.front() != id)
            continue;
        const std::vector<int> members = group ? group->Members : std::vector<int>{id};
        for (int t = 0; t < kTypes; ++t) {
            const TBlocks want = group && group->Required[t] > 0 ? group->Blocks[t] : l.Blocks[t];
            const int length = want.Count > 0 && want.Length > 1 ? want.Length : 1;
            const int blocks = length > 1 ? want.Count : 0;
            const int units = blocks + std::max(0, l.Planned[t] - blocks * length);
            if (units <= 1)
                continue;
            const int openDays = OpenDays(s, closed, members, t);
            const std::vector<TCell> sorted = CellsOfType(s, l.Cells, t);
            std::vector<TClumpDay> crowded; // days holding more than one unit
            int placedUnits = 0, daysHeld = 0, blocksLeft = blocks;
            for (size_t i = 0, j; i < sorted.size(); i = j) {
                for (j = i; j < sorted.size() && sorted[j].Day == sorted[i].Day; ++j) {
                }
                const int day = sorted[i].Day;
                const std::vector<TCell> cells(sorted.begin() + long(i), sorted.begin() + long(j));
                const int whole =
                    length > 1 ? std::min(blocksLeft, WholeBlocks(s, cells, length, rules.BlocksAcrossBreaks))
                               : 0;
                blocksLeft -= whole;
                const int onDay = int(cells.size()) - whole * (length - 1);
                placedUnits += onDay;
                ++daysHeld;
                if (onDay > 1)
                    crowded.push_back({id, t, day, onDay - 1, units, openDays, cells});
            }
            // every unit beyond the first on a day, or where the units
            // outnumber the open days, the open days without it
            int avoidable = units <= openDays ? placedUnits - daysHeld
                                              : std::max(0, std::min(placedUnits, openDays) - daysHeld);
            for (TClumpDay &c : crowded) {
                c.Extra = std::min(c.Extra, avoidable);
                avoidable -= c.Extra;
                if (c.Extra > 0)
                    out.push_back(std::move(c));
            }
        }
    }
    return out;
}

void CheckClumps(const TSchool &s, const TForbiddenCells &closed, const TRunRules &rules,
                 TWrittenReport &report)
{
    for (const TClumpDay &c : FindClumps(s, closed, rules)) {
        const TLesson &l = s.Lessons.at(c.Lesson);
        QStringList where;
        for (const TCell &cell : c.Cells)
            where << s.CellName(cell);
        report.Violations.push_back(
            {TRule::Clump, c.Extra,
             QStringLiteral("%1 %2 %3: %4 units on one day, %5 a week over %6 open days (%7)")
                 .arg(l.ClassName, l.Course, l.Teachers)
                 .arg(c.Extra + 1)
                 .arg(c.Units)
                 .arg(c.OpenDays)
                 .arg(where.join(QStringLiteral(", ")))});
    }
}

// A lesson fixed by hand stands in the cell it was fixed to.
void CheckFixed(const TSchool &s, TWrittenReport &report, bool mayWait)
{
    auto byClassCell = [](const TRow &a, const TRow &b) {
        return std::tie(a.Class, a.Cell) < std::tie(b.Class, b.Cell);
    };
    for (const TRow &f : s.Fixed) {
        // The rows stand by class and cell: the last of the fixed cell's run
        // is what the week holds there.
        auto after = std::upper_bound(s.Rows.begin(), s.Rows.end(), f, byClassCell);
        const TRow *held = after != s.Rows.begin() && !byClassCell(*(after - 1), f) ? &*(after - 1) : nullptr;
        if (held && held->Lesson == f.Lesson)
            continue;
        if (!held && mayWait && !PlanFilled(s, f.Lesson, s.TypeOf(f.Cell.Period)))
            continue;
        TViolation v{TRule::Fixed, 1,
                     QStringLiteral("%1 was fixed there, the week holds %2")
                         .arg(s.Where(f.Lesson, f.Cell))
                         .arg(held ? QString::number(held->Lesson) : QStringLiteral("nothing"))};
        v.Key = FixedCellKey(f.Class, f.Cell.Day, f.Cell.Period, f.Lesson);
        v.Said = held ? GetLangText(QStringLiteral("%1：手动固定在这一节，课表中现在排的是%2"))
                            .arg(s.LessonCellText(f.Lesson, f.Cell), s.LessonText(held->Lesson))
                      : GetLangText(QStringLiteral("%1：手动固定在这一节，课表中这一节现在空着"))
                            .arg(s.LessonCellText(f.Lesson, f.Cell));
        v.Row = held ? held->Id : f.Id;
        v.Classes = {f.Class};
        report.Violations.push_back(std::move(v));
    }
}

// Mutual exclusions (互斥): by cell, the lessons of a rule's teachers,
// courses or places do not meet at its cells (at every cell when global; one
// group against the other for a group rule); by period, the lessons of one
// object do not stand both in the rule's first cells and in its second; by
// weekday, inside each class (班内范围) a class has at most one lesson of
// the rule on each of its days (one group's, not the other's, for a group
// rule), and over the whole school at most one object of the rule (one
// group) stands on each of its days. Members of one merged group meet as one.
bool CheckMutex(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg)
{
    struct THead {
        int Id, Type;
        bool Global, Group, InClass;
        QString Name;
    };
    struct TObject {
        int Rule, Index, Teacher, Course, Place;
    };
    struct TMutexLine {
        int Rule, Index;
        TCell Cell;
    };
    std::vector<THead> heads;
    std::vector<TObject> objects;
    std::vector<TMutexLine> lines;
    if (!Each(
            con,
            "select id, mutex_type, is_global, is_group, name, is_class from course_mutex where active=1",
            msg, [&heads](const TColumns &h) {
                heads.push_back({h.Int(0), h.Int(1), h.Int(2) == 1, h.Int(3) != 0, h.Int(5) == 1, h.Text(4)});
            }))
        return false;
    if (heads.empty())
        return true;
    if (!Each(con,
              "select o.order_id, o.group_index, o.teacher_id, o.course_id, o.place_id from "
              "course_mutex_object o join course_mutex m on m.id=o.order_id where m.active=1",
              msg,
              [&objects](const TColumns &o) {
                  objects.push_back({o.Int(0), o.Int(1), o.Int(2), o.Int(3), o.Int(4)});
              }) ||
        !Each(con,
              "select l.order_id, l.group_index, l.weekly_id, l.section_period_id from course_mutex_line l "
              "join course_mutex m on m.id=l.order_id where m.active=1 and l.is_mutex>0",
              msg, [&lines](const TColumns &l) {
                  lines.push_back({l.Int(0), l.Int(1), {l.Int(2), l.Int(3)}});
              }))
        return false;
    const std::map<TCell, std::vector<int>> at = LessonsByCell(s);
    const TLessonsBy by(s);
    for (const THead &h : heads) {
        const int id = h.Id, type = h.Type;
        const bool global = h.Global, group = h.Group;
        const QString &name = h.Name;
        const bool inClass = h.InClass;
        const int family = type / 100 * 100, object = type % 10;
        std::map<int, std::set<int>> byIndex; // group index → lessons
        std::vector<std::set<int>> perObject;
        for (const TObject &o : objects) {
            if (o.Rule != id)
                continue;
            const std::vector<int> &named = object == 1   ? TLessonsBy::Of(by.Teacher, o.Teacher)
                                            : object == 2 ? TLessonsBy::Of(by.Course, o.Course)
                                                          : TLessonsBy::Of(by.Place, o.Place);
            const std::set<int> ls(named.begin(), named.end());
            byIndex[o.Index].insert(ls.begin(), ls.end());
            perObject.push_back(ls);
        }
        std::map<int, std::set<TCell>> cells; // group index → cells
        std::set<int> days;
        for (const TMutexLine &l : lines)
            if (l.Rule == id) {
                cells[l.Index].insert(l.Cell);
                cells[-1].insert(l.Cell);
                if (l.Cell.Period == 0)
                    days.insert(l.Cell.Day);
            }
        auto add = [&](int amount, const QString &what) {
            report.Violations.push_back(
                {TRule::Mutex, amount, QStringLiteral("rule %1 (%2): %3").arg(name).arg(type).arg(what)});
        };
        if (family == 2000) {
            const std::set<int> &a = byIndex[group ? 1 : 0], &b = byIndex[2];
            for (const auto &[cell, here] : at) {
                if (!global && !cells[-1].count(cell))
                    continue;
                std::set<int> unitsA, unitsB;
                std::vector<int> named;
                for (int l : here) {
                    const bool inA = a.count(l) > 0, inB = group && b.count(l) > 0;
                    if (inA)
                        unitsA.insert(s.UnitOf(l));
                    if (inB)
                        unitsB.insert(s.UnitOf(l));
                    if (inA || inB)
                        named.push_back(l);
                }
                if (!group && unitsA.size() > 1)
                    add(int(unitsA.size()) - 1, Names(s, named, cell));
                if (group && !unitsA.empty() && !unitsB.empty() &&
                    (unitsA.size() > 1 || unitsB.size() > 1 || unitsA != unitsB))
                    add(1, Names(s, named, cell));
            }
        } else if (family == 2200) {
            for (const std::set<int> &ls : perObject) {
                const TCell *first = nullptr, *second = nullptr;
                int l1 = 0, l2 = 0;
                for (int l : ls)
                    for (const TCell &c : s.Lessons.at(l).Cells) {
                        if (!first && cells[1].count(c)) {
                            first = &c;
                            l1 = l;
                        }
                        if (!second && cells[2].count(c)) {
                            second = &c;
                            l2 = l;
                        }
                    }
                if (first && second)
                    add(1, s.Where(l1, *first) + QStringLiteral(" and ") + s.Where(l2, *second));
            }
        } else if (family == 2300 && !inClass) {
            // The sides: the two groups, or each object of a single list.
            std::vector<std::set<int>> sides;
            if (group)
                sides = {byIndex[1], byIndex[2]};
            else
                sides = perObject;
            for (int day : days) {
                QStringList names;
                std::set<int> seen;
                int present = 0;
                for (const std::set<int> &side : sides) {
                    bool here = false;
                    for (const TRow &r : s.Rows)
                        if (r.Cell.Day == day && side.count(r.Lesson)) {
                            here = true;
                            if (seen.insert(r.Lesson).second)
                                names << s.Lessons.at(r.Lesson).ClassName + s.Lessons.at(r.Lesson).Course;
                        }
                    present += here ? 1 : 0;
                }
                if (present > 1)
                    add(present - 1, QStringLiteral("%1 on %2")
                                         .arg(names.join(QLatin1Char(',')),
                                              s.Days.count(day) ? s.Days.at(day) : QString::number(day)));
            }
        } else if (family == 2300) {
            const std::set<int> &a = byIndex[group ? 1 : 0], &b = byIndex[2];
            std::map<std::pair<int, int>, std::pair<std::set<int>, std::set<int>>> onDay; // (class, day)
            for (const TRow &r : s.Rows) {
                if (!days.count(r.Cell.Day))
                    continue;
                if (a.count(r.Lesson))
                    onDay[{r.Class, r.Cell.Day}].first.insert(r.Lesson);
                if (group && b.count(r.Lesson))
                    onDay[{r.Class, r.Cell.Day}].second.insert(r.Lesson);
            }
            for (const auto &[key, sets] : onDay) {
                const auto &[inA, inB] = sets;
                const int n = int(inA.size());
                const bool broken =
                    group ? !inA.empty() && !inB.empty() && (n > 1 || inB.size() > 1 || inA != inB) : n > 1;
                if (!broken)
                    continue;
                QStringList names;
                for (int l : inA)
                    names << s.Lessons.at(l).Course;
                for (int l : inB)
                    names << s.Lessons.at(l).Course;
                add(group ? 1 : n - 1,
                    QStringLiteral("%1 has %2 on %3")
                        .arg(s.Lessons.at(*(inA.empty() ? inB : inA).begin()).ClassName,
                             names.join(QLatin1Char(',')),
                             s.Days.count(key.second) ? s.Days.at(key.second) : QString::number(key.second)));
            }
        }
    }
    return true;
}

// Limits (教师特殊设置 3001, 班级课程特殊设置 3003): a teacher teaches, or a
// lesson stands, at most the rule's count on each of its weekdays and at
// each of its periods over the week.
bool CheckLimits(TUniConnection &con, const TSchool &s, TWrittenReport &report, QString &msg)
{
    // (teacher, or -lesson; weekday id or -period id) → the smallest count
    std::map<std::pair<int, int>, std::pair<int, QString>> caps;
    auto cap = [&caps](int who, int where, int most, const QString &name) {
        if (who == 0 || where == 0 || most <= 0)
            return;
        auto [it, added] = caps.try_emplace({who, where}, most, name);
        if (!added && most < it->second.first)
            it->second = {most, name};
    };
    if (!Each(con,
              "select r.limit_type, r.name, o.teacher_id, o.class_hours_id, r.weekly_max_count, "
              "r.section_max_count, l.weekly_id, l.section_period_id from course_limit r "
              "join course_limit_object o on o.order_id=r.id join course_limit_line l on l.order_id=r.id "
              "where r.active=1 and r.limit_type in (3001,3003) and l.is_limit>0",
              msg, [&cap](const TColumns &r) {
                  const int who = r.Int(0) == 3001 ? r.Int(2) : -r.Int(3);
                  const QString name = r.Text(1);
                  cap(who, r.Int(6), r.Int(4), name);
                  cap(who, -r.Int(7), r.Int(5), name);
              }))
        return false;
    if (caps.empty())
        return true;
    // Cells each teacher teaches, and each lesson stands in.
    std::map<int, std::set<TCell>> taught;
    for (const TRow &r : s.Rows) {
        auto it = s.Lessons.find(r.Lesson);
        if (it == s.Lessons.end())
            continue;
        taught[-r.Lesson].insert(r.Cell);
        for (const TLine &line : it->second.Lines)
            taught[line.Teacher].insert(r.Cell);
    }
    for (const auto &[key, limit] : caps) {
        const auto &[who, where] = key;
        int n = 0;
        for (const TCell &c : taught[who])
            n += where > 0 ? c.Day == where : c.Period == -where;
        if (n <= limit.first)
            continue;
        const QString whoName =
            who > 0 ? QStringLiteral("teacher %1").arg(who)
                    : (s.Lessons.count(-who)
                           ? s.Lessons.at(-who).ClassName + QLatin1Char(' ') + s.Lessons.at(-who).Course
                           : QStringLiteral("lesson %1").arg(-who));
        const QString whereName =
            where > 0 ? (s.Days.count(where) ? s.Days.at(where) : QString::number(where))
                      : (s.Periods.count(-where) ? s.Periods.at(-where).Name : QString::number(-where));
        report.Violations.push_back({TRule::Limit, n - limit.first,
                                     QStringLiteral("rule %1: %2 has %3 periods at %4, at most %5")
                                         .arg(limit.second, whoName)
                                         .arg(n)
                                         .arg(whereName)
                                         .arg(limit.first)});
    }
    return true;
}

} // namespace written

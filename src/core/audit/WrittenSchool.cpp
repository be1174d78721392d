#include "core/audit/WrittenSchool.h"

#include "core/audit/WrittenSql.h"
#include "core/lang/LangText.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <unordered_map>

namespace written
{

int CoarseType(int timeType)
{
    switch (timeType) {
    case 1:
        return 0;
    case 2:
    case 3:
    case 4:
        return 1;
    case 5:
        return 2;
    default:
        return -1;
    }
}

namespace
{

// Planned periods may be stored with a fraction; a run plans them rounded.
int Hours(double v)
{
    return int(std::lround(v));
}

bool ReadGrid(TUniConnection &con, TSchool &s, QString &msg)
{
    // Every period row, in order: the lesson periods in use make the day.
    if (!Each(con,
              "select id, time_type, section_index, name, active=1 and is_course=1 and section_index>0 "
              "from school_section_period order by time_type, section_index, id",
              msg, [&s](const TColumns &r) {
                  const TPeriod period{r.Int(1), r.Int(2), -1, r.Text(3)};
                  s.AllPeriods[r.Int(0)] = period;
                  if (r.Int(4)) {
                      const int order = int(s.Periods.size());
                      s.Periods[r.Int(0)] = {period.TimeType, period.Index, order, period.Name};
                  }
              }))
        return false;
    // The week type picks the ordinary week (ids 1-7) or the long one (above 7).
    if (!Each(con,
              "select id, name, active=1 and (case coalesce((select keyvalue from res_config where "
              "keyname='asweektype' limit 1),'weekly') when 'weekend' then id>7 else id<8 end) "
              "from school_section_weekly order by id",
              msg, [&s](const TColumns &r) {
                  s.AllDays[r.Int(0)] = r.Text(1);
                  if (r.Int(2))
                      s.Days[r.Int(0)] = r.Text(1);
              }))
        return false;
    for (const auto &[id, name] : s.Days)
        s.Grid.DayIds.push_back(id);
    for (const auto &[id, period] : s.Periods) {
        s.Grid.PeriodIds.push_back(id);
        s.Grid.PeriodType.push_back(CoarseType(period.TimeType));
        s.Grid.PeriodOrder.push_back(period.Order);
    }
    s.Grid.MakePlaces();
    return true;
}

// Lessons as a run takes them: a class, and lines naming a teacher and a
// course. Each table is read on its own and joined here: plain passes over
// the tables cost less than the statement's lookups row by row.
bool ReadLessons(TUniConnection &con, TSchool &s, QString &msg)
{
    std::unordered_map<int, int> teacherGroups;
    if (!Each(con,
              "select id, class_teacher_id, coalesce(nullif(complete_name,''), name, '') from school_class",
              msg,
              [&](const TColumns &r) {
                  s.ClassTeacher[r.Int(0)] = r.Int(1);
                  s.ClassNames[r.Int(0)] = r.Text(2);
              }) ||
        !Each(con, "select id, teacher_group_id, name from course_teacher", msg, [&](const TColumns &r) {
            teacherGroups[r.Int(0)] = r.Int(1);
            s.TeacherNames[r.Int(0)] = r.Text(2);
        }))
        return false;
    if (!Each(con,
              "select id, class_id, course_all_name, teacher_all_name, morning_weekly_class_hours, "
              "weekly_class_hours, evening_weekly_class_hours, morning_continuous_count, "
              "morning_continuous_qty, continuous_count, continuous_qty, evening_continuous_count, "
              "evening_continuous_qty from course_class_hours where class_id>0",
              msg,
              [&](const TColumns &r) {
                  TLesson &l = s.Lessons[r.Int(0)];
                  l.Id = r.Int(0);
                  l.Class = r.Int(1);
                  if (auto name = s.ClassNames.find(l.Class); name != s.ClassNames.end())
                      l.ClassName = name->second;
                  l.Course = r.Text(2);
                  l.Teachers = r.Text(3);
                  for (int t = 0; t < kTypes; ++t) {
                      l.Planned[t] = Hours(r.Real(4 + t));
                      l.Blocks[t] = {r.Int(7 + 2 * t), r.Int(8 + 2 * t)};
                  }
              }) ||
        !Each(con,
              "select order_id, teacher_id, course_id, place_id, week_num from course_class_hours_line "
              "where teacher_id>0 and course_id>0 order by id",
              msg, [&](const TColumns &r) {
                  auto lesson = s.Lessons.find(r.Int(0));
                  if (lesson == s.Lessons.end())
                      return;
                  const int teacher = r.Int(1);
                  auto group = teacherGroups.find(teacher);
                  lesson->second.Lines.push_back({teacher, r.Int(2), r.Int(3), r.Int(4),
                                                  group == teacherGroups.end() ? 0 : group->second});
              }))
        return false;
    // A lesson without a line is no lesson a run takes.
    std::erase_if(s.Lessons, [](const auto &entry) { return entry.second.Lines.empty(); });
    return true;
}

// A lesson belongs to the first merged group that names it; a group of
// fewer than two such members, or of no periods, merges nothing.
bool ReadGroups(TUniConnection &con, TSchool &s, QString &msg)
{
    struct TMerge {
        TBlocks Blocks[kTypes];
        int Singles[kTypes] = {};
    };
    std::map<int, TMerge> merges;
    std::vector<std::pair<int, int>> members; // group, lesson: by group, in the order of the lines
    if (!Each(con,
              "select id, morning_continuous_count, morning_continuous_qty, continuous_count, "
              "continuous_qty, evening_continuous_count, evening_continuous_qty, morning_single_qty, "
              "single_qty, evening_single_qty from course_class_merge where active=1",
              msg, [&merges](const TColumns &r) {
                  TMerge &m = merges[r.Int(0)];
                  for (int t = 0; t < kTypes; ++t) {
                      m.Blocks[t] = {r.Int(1 + 2 * t), r.Int(2 + 2 * t)};
                      m.Singles[t] = r.Int(7 + t);
                  }
              }))
        return false;
    if (!merges.empty() &&
        !Each(
            con,
            "select order_id, class_hours_id from course_class_merge_line where class_hours_id>0 order by id",
            msg, [&](const TColumns &r) {
                if (merges.count(r.Int(0)))
                    members.push_back({r.Int(0), r.Int(1)});
            }))
        return false;
    std::stable_sort(members.begin(), members.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[id, lessonId] : members) {
        auto lesson = s.Lessons.find(lessonId);
        if (lesson == s.Lessons.end() || lesson->second.Group != 0)
            continue;
        const TMerge &m = merges.at(id);
        TGroup &g = s.Groups[id];
        g.Id = id;
        for (int t = 0; t < kTypes; ++t) {
            g.Blocks[t] = m.Blocks[t];
            g.Required[t] = std::max(0, g.Blocks[t].Count) * std::max(0, g.Blocks[t].Length) + m.Singles[t];
        }
        g.Members.push_back(lesson->first);
        lesson->second.Group = g.Id;
    }
    for (auto it = s.Groups.begin(); it != s.Groups.end();) {
        const int *need = it->second.Required;
        if (it->second.Members.size() >= 2 && std::any_of(need, need + kTypes, [](int n) { return n > 0; })) {
            ++it;
            continue;
        }
        for (int m : it->second.Members)
            s.Lessons[m].Group = 0;
        it = s.Groups.erase(it);
    }
    return true;
}

bool ReadPlaces(TUniConnection &con, TSchool &s, QString &msg)
{
    return Each(con, "select id, name, class_max_count from course_place", msg, [&s](const TColumns &r) {
        s.PlaceNames[r.Int(0)] = r.Text(1);
        s.Capacity[r.Int(0)] = std::max(0, r.Int(2));
    });
}

// The lessons whose rows a finding about the scope's classes can stand on:
// theirs, those sharing a teacher (a substitute of a dated order too), a
// place with a capacity, or a merged group with them.
std::set<int> LessonsInScope(const TSchool &s, const TReadScope &scope)
{
    std::set<int> lessons, teachers, places, groups;
    for (const auto &[id, l] : s.Lessons) {
        if (!scope.Classes.count(l.Class))
            continue;
        lessons.insert(id);
        for (const TLine &line : l.Lines) {
            teachers.insert(line.Teacher);
            auto cap = s.Capacity.find(line.Place);
            if (cap != s.Capacity.end() && cap->second > 0)
                places.insert(line.Place);
        }
        if (l.Group)
            groups.insert(l.Group);
        for (auto [it, end] = scope.DatedTeachers.equal_range(id); it != end; ++it)
            teachers.insert(it->second);
    }
    for (const auto &[id, l] : s.Lessons) {
        if (l.Group && groups.count(l.Group)) {
            lessons.insert(id);
            continue;
        }
        for (const TLine &line : l.Lines)
            if (teachers.count(line.Teacher) || places.count(line.Place)) {
                lessons.insert(id);
                break;
            }
    }
    return lessons;
}

QByteArray IdList(const std::set<int> &ids)
{
    QByteArray out;
    for (int id : ids) {
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(id);
    }
    return out;
}

bool ReadWeek(TUniConnection &con, TSchool &s, const TReadScope *scope, QString &msg)
{
    struct TWritten {
        TRow Row;
        bool Fixed = false;
    };
    std::vector<TWritten> written;
    auto take = [&](const TColumns &r) {
        const TRow row{r.Int(1), {r.Int(2), r.Int(3)}, r.Int(4), r.Int64(5)};
        // Rows outside the week's grid (a period or day no longer in use)
        // are no part of the week; a lesson scheduled there is kept apart.
        if (s.Grid.Index(row.Cell) >= 0)
            written.push_back({row, r.Int(0) == 1});
        else if (r.Int(0) == 2)
            s.OffGrid.push_back(row);
    };
    if (!scope) {
        // One pass over the table in the order of the row ids and a sort of
        // plain numbers here cost less than the statement's own walk of an
        // index and sort.
        if (!Each(con,
                  "select schedule_type, class_id, weekly_id, section_period_id, class_hours_id, id "
                  "from course_timetable not indexed where schedule_type in (1,2) and class_hours_id>0 "
                  "order by id",
                  msg, take))
            return false;
    } else {
        // The scope's classes by the class index, the lessons beside them by
        // the lesson index; a row both find is taken once. Their order is
        // made here: sorting whole rows in the statement to drop the second
        // copy cost more than the rest of the audit.
        const std::set<int> lessons = LessonsInScope(s, *scope);
        const QByteArray sql =
            "select schedule_type, class_id, weekly_id, section_period_id, class_hours_id, id "
            "from course_timetable where schedule_type in (1,2) and class_hours_id>0 and (class_id in (" +
            IdList(scope->Classes) + ") or class_hours_id in (" + IdList(lessons) + "))";
        if (!Each(con, sql.constData(), msg, take))
            return false;
    }
    // by class and cell, rows of one cell in the order they were written
    std::sort(written.begin(), written.end(), [](const TWritten &a, const TWritten &b) {
        return std::tie(a.Row.Class, a.Row.Cell, a.Row.Id) < std::tie(b.Row.Class, b.Row.Cell, b.Row.Id);
    });
    for (const TWritten &w : written) {
        if (w.Fixed) {
            s.Fixed.push_back(w.Row);
            continue;
        }
        s.Rows.push_back(w.Row);
        auto it = s.Lessons.find(w.Row.Lesson);
        if (it != s.Lessons.end())
            it->second.Cells.push_back(w.Row.Cell);
    }
    return true;
}

} // namespace

bool TSchool::Read(TUniConnection &con, QString &msg, const TReadScope *scope)
{
    return ReadGrid(con, *this, msg) && ReadLessons(con, *this, msg) && ReadGroups(con, *this, msg) &&
           ReadPlaces(con, *this, msg) && ReadWeek(con, *this, scope, msg);
}

namespace
{

// The place of id among ascending ids, -1 when it is none of them.
int PlaceOf(const std::vector<int> &ids, const std::vector<int> &places, int id)
{
    if (!places.empty()) {
        const long long at = (long long)id - ids.front();
        return at >= 0 && at < (long long)places.size() ? places[size_t(at)] : -1;
    }
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it == ids.end() || *it != id ? -1 : int(it - ids.begin());
}

std::vector<int> PlacesOf(const std::vector<int> &ids)
{
    if (ids.empty() || (long long)ids.back() - ids.front() >= 4096)
        return {};
    std::vector<int> places(size_t(ids.back() - ids.front() + 1), -1);
    for (size_t i = 0; i < ids.size(); ++i)
        places[size_t(ids[i] - ids.front())] = int(i);
    return places;
}

} // namespace

void TGrid::MakePlaces()
{
    DayPlaces = PlacesOf(DayIds);
    PeriodPlaces = PlacesOf(PeriodIds);
}

int TGrid::PeriodAt(int period) const
{
    return PlaceOf(PeriodIds, PeriodPlaces, period);
}

int TGrid::Index(const TCell &cell) const
{
    const int day = PlaceOf(DayIds, DayPlaces, cell.Day), period = PeriodAt(cell.Period);
    return day < 0 || period < 0 ? -1 : day * int(PeriodIds.size()) + period;
}

int TSchool::TypeOf(int period) const
{
    const int at = Grid.PeriodAt(period);
    return at < 0 ? -1 : Grid.PeriodType[size_t(at)];
}

int TSchool::FormerTypeOf(int period) const
{
    auto it = AllPeriods.find(period);
    return it == AllPeriods.end() || it->second.Index <= 0 ? -1 : CoarseType(it->second.TimeType);
}

int TSchool::UnitOf(int lesson) const
{
    auto it = Lessons.find(lesson);
    return it != Lessons.end() && it->second.Group ? -it->second.Group : lesson;
}

bool TSchool::Joins(int a, int b, bool acrossBreaks) const
{
    auto pa = Periods.find(a), pb = Periods.find(b);
    if (pa == Periods.end() || pb == Periods.end() || pb->second.Order != pa->second.Order + 1)
        return false;
    const TPeriod &x = pa->second, &y = pb->second;
    if (x.TimeType == y.TimeType)
        return y.Index == x.Index + 1;
    return acrossBreaks && CoarseType(x.TimeType) >= 0 && CoarseType(x.TimeType) == CoarseType(y.TimeType);
}

QString TSchool::CellName(const TCell &cell) const
{
    auto d = Days.find(cell.Day);
    auto p = Periods.find(cell.Period);
    return (d == Days.end() ? QStringLiteral("day %1").arg(cell.Day) : d->second) + QLatin1Char(' ') +
           (p == Periods.end() ? QStringLiteral("period %1").arg(cell.Period) : p->second.Name);
}

QString TSchool::Where(int lesson, const TCell &cell) const
{
    auto it = Lessons.find(lesson);
    const QString who =
        it == Lessons.end()
            ? QStringLiteral("lesson %1").arg(lesson)
            : QStringLiteral("%1 %2 %3").arg(it->second.ClassName, it->second.Course, it->second.Teachers);
    return who + QLatin1Char(' ') + CellName(cell);
}

namespace
{

QString Named(const std::map<int, QString> &names, int id, const char *otherwise)
{
    auto it = names.find(id);
    return it != names.end() && !it->second.isEmpty() ? it->second
                                                      : GetLangText(QString::fromUtf8(otherwise)).arg(id);
}

} // namespace

QString TSchool::LessonText(int lesson) const
{
    auto it = Lessons.find(lesson);
    if (it == Lessons.end())
        return GetLangText(QStringLiteral("课时%1")).arg(lesson);
    const TLesson &l = it->second;
    // A lesson without a course name reads as its class and teachers, with
    // no blank left where the course would stand.
    QString text = l.ClassName;
    if (!l.Course.isEmpty())
        text += QLatin1Char(' ') + l.Course;
    if (!l.Teachers.isEmpty())
        text += QStringLiteral("（%1）").arg(l.Teachers);
    return text;
}

QString TSchool::CellText(const TCell &cell) const
{
    auto p = AllPeriods.find(cell.Period);
    const QString period = p != AllPeriods.end() && !p->second.Name.isEmpty()
                               ? p->second.Name
                               : GetLangText(QStringLiteral("节次%1")).arg(cell.Period);
    return Named(AllDays, cell.Day, "工作日%1") + QLatin1Char(' ') + period;
}

QString TSchool::LessonCellText(int lesson, const TCell &cell) const
{
    // "初一(1)班 物理（张三）星期三 上午第3节": the bracket parts them already.
    const QString who = LessonText(lesson);
    return who + (who.endsWith(QStringLiteral("）")) ? QString() : QStringLiteral(" ")) + CellText(cell);
}

QString TSchool::ClassText(int classId) const
{
    return Named(ClassNames, classId, "班级%1");
}

QString TSchool::TeacherText(int teacher) const
{
    return Named(TeacherNames, teacher, "教师%1");
}

} // namespace written

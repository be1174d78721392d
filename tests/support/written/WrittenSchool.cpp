/*
 * Loads a school and its written week from the database into one TSchool, then answers questions
 * about cells, periods and lessons from memory. Read runs its steps in a fixed order and stops at
 * the first that fails: groups attach to lessons already read, and timetable rows need both the
 * grid and the lessons. The steps add to the members without clearing them, so Read expects an
 * empty TSchool.
 */
#include "support/written/WrittenSchool.h"

#include "support/written/WrittenSql.h"

#include <algorithm>
#include <cmath>

namespace written
{

// Time types 2, 3 and 4 count as one kind. Any other than 1 to 5 gives -1, which callers must rule
// out before comparing kinds, as two unknown types would look alike.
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
    // Halves round away from zero: 2.5 becomes 3, where a plain cast would give 2.
    return int(std::lround(v));
}

bool ReadGrid(TUniConnection &con, TSchool &s, QString &msg)
{
    if (!Each(con,
              "select id, time_type, section_index, name from school_section_period "
              "where active=1 and is_course=1 and section_index>0 order by time_type, section_index, id",
              msg, [&s](const TColumns &r) {
                  // The place in the query's order, taken before the insert so that the first
                  // period gets 0. Joins relies on it to find neighbours.
                  const int order = int(s.Periods.size());
                  s.Periods[r.Int(0)] = {r.Int(1), r.Int(2), order, r.Text(3)};
              }))
        return false;
    // The week type picks the ordinary week (ids 1-7) or the long one (above 7).
    if (!Each(con,
              "select id, name from school_section_weekly where active=1 and (case coalesce((select "
              "keyvalue from res_config where keyname='asweektype' limit 1),'weekly') when 'weekend' then "
              "id>7 else id<8 end) order by id",
              msg, [&s](const TColumns &r) { s.Days[r.Int(0)] = r.Text(1); }))
        return false;
    // Index searches both lists by halving, so they must stand in ascending id order. A period's
    // place here follows its id and can differ from its Order.
    for (const auto &[id, name] : s.Days)
        s.Grid.DayIds.push_back(id);
    for (const auto &[id, period] : s.Periods)
        s.Grid.PeriodIds.push_back(id);
    return true;
}

// Lessons as a run takes them: a class, and lines naming a teacher and a
// course.
bool ReadLessons(TUniConnection &con, TSchool &s, QString &msg)
{
    if (!Each(con,
              "select l.order_id, l.teacher_id, l.course_id, l.place_id, l.week_num, "
              "coalesce(t.teacher_group_id,0) from course_class_hours_line l "
              "join course_class_hours h on h.id=l.order_id "
              "left join course_teacher t on t.id=l.teacher_id "
              "where h.class_id>0 and l.teacher_id>0 and l.course_id>0 order by l.order_id, l.id",
              msg, [&s](const TColumns &r) {
                  // The first line of a lesson creates its entry; the next query only fills
                  // entries that exist, so a lesson without a usable line is left out.
                  s.Lessons[r.Int(0)].Lines.push_back({r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5)});
              }))
        return false;
    if (!Each(con,
              "select h.id, h.class_id, coalesce(nullif(c.complete_name,''), c.name, ''), "
              "h.course_all_name, h.teacher_all_name, h.morning_weekly_class_hours, h.weekly_class_hours, "
              "h.evening_weekly_class_hours, h.morning_continuous_count, h.morning_continuous_qty, "
              "h.continuous_count, h.continuous_qty, h.evening_continuous_count, h.evening_continuous_qty "
              "from course_class_hours h left join school_class c on c.id=h.class_id",
              msg, [&s](const TColumns &r) {
                  auto it = s.Lessons.find(r.Int(0));
                  if (it == s.Lessons.end())
                      return;
                  TLesson &l = it->second;
                  l.Id = it->first;
                  l.Class = r.Int(1);
                  l.ClassName = r.Text(2);
                  l.Course = r.Text(3);
                  l.Teachers = r.Text(4);
                  for (int t = 0; t < kTypes; ++t) {
                      l.Planned[t] = Hours(r.Real(5 + t));
                      // Count and length stand in pairs from column 8, so t = 1 reads columns 10
                      // and 11. A count of 1 with a quantity of 2 is one block of two periods.
                      l.Blocks[t] = {r.Int(8 + 2 * t), r.Int(9 + 2 * t)};
                  }
              }))
        return false;
    // Lines whose lesson row is gone belong to no lesson.
    std::erase_if(s.Lessons, [](const auto &entry) { return entry.second.Id == 0; });
    return true;
}

// A lesson belongs to the first merged group that names it; a group of
// fewer than two such members, or of no periods, merges nothing.
bool ReadGroups(TUniConnection &con, TSchool &s, QString &msg)
{
    if (!Each(con,
              "select m.id, l.class_hours_id, m.morning_continuous_count, m.morning_continuous_qty, "
              "m.continuous_count, m.continuous_qty, m.evening_continuous_count, m.evening_continuous_qty, "
              "m.morning_single_qty, m.single_qty, m.evening_single_qty "
              "from course_class_merge m join course_class_merge_line l on l.order_id=m.id "
              "where m.active=1 and l.class_hours_id>0 order by m.id, l.id",
              msg, [&s](const TColumns &r) {
                  auto lesson = s.Lessons.find(r.Int(1));
                  // Rows come by group id, so the lowest id claims a lesson and later groups pass
                  // it over.
                  if (lesson == s.Lessons.end() || lesson->second.Group != 0)
                      return;
                  TGroup &g = s.Groups[r.Int(0)];
                  g.Id = r.Int(0);
                  for (int t = 0; t < kTypes; ++t) {
                      g.Blocks[t] = {r.Int(2 + 2 * t), r.Int(3 + 2 * t)};
                      // Blocks plus single periods: one block of two and 2 singles require 4. Each
                      // factor is held at 0 or more because two negatives would multiply to a
                      // positive. The group's figures repeat on every member row, so they are
                      // assigned, not summed.
                      g.Required[t] =
                          std::max(0, g.Blocks[t].Count) * std::max(0, g.Blocks[t].Length) + r.Int(8 + t);
                  }
                  g.Members.push_back(lesson->first);
                  lesson->second.Group = g.Id;
              }))
        return false;
    for (auto it = s.Groups.begin(); it != s.Groups.end();) {
        const int *need = it->second.Required;
        if (it->second.Members.size() >= 2 && std::any_of(need, need + kTypes, [](int n) { return n > 0; })) {
            ++it;
            continue;
        }
        // Members of a dropped group become lessons of their own again, otherwise UnitOf would
        // still answer with the group.
        for (int m : it->second.Members)
            s.Lessons[m].Group = 0;
        // erase hands back the next entry, which is why the loop header has no step.
        it = s.Groups.erase(it);
    }
    return true;
}

bool ReadPlaces(TUniConnection &con, TSchool &s, QString &msg)
{
    return Each(con, "select id, class_teacher_id from school_class", msg,
                [&s](const TColumns &r) { s.ClassTeacher[r.Int(0)] = r.Int(1); }) &&
           Each(con, "select id, name, class_max_count from course_place", msg, [&s](const TColumns &r) {
               s.PlaceNames[r.Int(0)] = r.Text(1);
               // A negative maximum is stored as 0.
               s.Capacity[r.Int(0)] = std::max(0, r.Int(2));
           });
}

bool ReadWeek(TUniConnection &con, TSchool &s, QString &msg)
{
    // Only positive lesson ids are read, so rows holding 0, -1 or -2 stay out of the week.
    return Each(con,
                "select schedule_type, class_id, weekly_id, section_period_id, class_hours_id "
                "from course_timetable where schedule_type in (1,2) and class_hours_id>0 "
                "order by class_id, weekly_id, section_period_id, id",
                msg, [&s](const TColumns &r) {
                    const TRow row{r.Int(1), {r.Int(2), r.Int(3)}, r.Int(4)};
                    // Rows outside the week's grid (a period or day no longer
                    // in use) are no part of the week.
                    if (s.Grid.Index(row.Cell) < 0)
                        return;
                    // Rows of type 1 go to Fixed alone. A lesson with a type 1 and a type 2 row in
                    // the same cell therefore counts that cell once.
                    if (r.Int(0) == 1) {
                        s.Fixed.push_back(row);
                        return;
                    }
                    s.Rows.push_back(row);
                    // find keeps a row of an unknown lesson from creating an empty one; the row
                    // itself stays in Rows.
                    auto it = s.Lessons.find(row.Lesson);
                    if (it != s.Lessons.end())
                        it->second.Cells.push_back(row.Cell);
                });
}

} // namespace

bool TSchool::Read(TUniConnection &con, QString &msg)
{
    return ReadGrid(con, *this, msg) && ReadLessons(con, *this, msg) && ReadGroups(con, *this, msg) &&
           ReadPlaces(con, *this, msg) && ReadWeek(con, *this, msg);
}

// Numbers the cells day by day, or gives -1 outside the grid. With 7 periods a day, the second
// day's third period is 1 * 7 + 2 = 9.
int TGrid::Index(const TCell &cell) const
{
    auto day = std::lower_bound(DayIds.begin(), DayIds.end(), cell.Day);
    auto period = std::lower_bound(PeriodIds.begin(), PeriodIds.end(), cell.Period);
    if (day == DayIds.end() || *day != cell.Day || period == PeriodIds.end() || *period != cell.Period)
        return -1;
    return int(day - DayIds.begin()) * int(PeriodIds.size()) + int(period - PeriodIds.begin());
}

int TSchool::TypeOf(int period) const
{
    auto it = Periods.find(period);
    return it == Periods.end() ? -1 : CoarseType(it->second.TimeType);
}

// Merged lessons share one number, their group's id negated, so it cannot be taken for a positive
// lesson id: 5005 and 5006 in group 9001 both give -9001. Other lessons stand for themselves.
int TSchool::UnitOf(int lesson) const
{
    auto it = Lessons.find(lesson);
    return it != Lessons.end() && it->second.Group ? -it->second.Group : lesson;
}

// True only when b comes directly after a; swapping them gives false.
bool TSchool::Joins(int a, int b, bool acrossBreaks) const
{
    auto pa = Periods.find(a), pb = Periods.find(b);
    if (pa == Periods.end() || pb == Periods.end() || pb->second.Order != pa->second.Order + 1)
        return false;
    const TPeriod &x = pa->second, &y = pb->second;
    // Neighbours in Order may still have a gap between them: with section 3 not in use, sections 2
    // and 4 do not join.
    if (x.TimeType == y.TimeType)
        return y.Index == x.Index + 1;
    // Types 2 and 3 join only when acrossBreaks is set; types 1 and 2 never do, being of different
    // kinds.
    return acrossBreaks && CoarseType(x.TimeType) >= 0 && CoarseType(x.TimeType) == CoarseType(y.TimeType);
}

// Falls back to the bare id for a day or period that was not read, so a report can still name the
// cell.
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

} // namespace written

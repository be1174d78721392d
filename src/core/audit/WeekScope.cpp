// The classes the rows a transaction wrote bear on, for the audit of the
// stored week: every finding names a lesson, so the classes of the lessons
// a row can change a finding of are all the audit needs to look at.
#include "core/audit/WeekAudit.h"

#include "core/audit/WrittenSql.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

using namespace written;

namespace
{

// The ids as SQL lists of at most a few hundred each.
std::vector<QByteArray> IdLists(const QSet<qint64> &ids)
{
    std::vector<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<QByteArray> out;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i % 500 == 0)
            out.emplace_back();
        QByteArray &list = out.back();
        if (!list.isEmpty())
            list += ',';
        list += QByteArray::number(sorted[i]);
    }
    return out;
}

// The classes a 禁排 rule bears on, for the rules, objects or cells that
// "%W" picks (over d, the rule, and o, its object): those its objects name
// (a class, the class of a lesson, the classes of the lessons of a course,
// teacher, teacher group or place); a rule of the school bears on all.
QByteArray RuleClasses(const char *where)
{
    QByteArray sql =
        "select 1, 0 from course_disable d left join course_disable_object o on o.order_id=d.id "
        "where d.disable_type=1001 and (%W) union all "
        "select 0, o.class_id from course_disable d join course_disable_object o on o.order_id=d.id "
        "where d.disable_type in (1002,1005) and (%W) union all "
        "select 0, h.class_id from course_disable d join course_disable_object o on o.order_id=d.id "
        "join course_class_hours h on h.id=o.class_hours_id where d.disable_type=1003 and (%W) union all "
        "select 0, h.class_id from course_disable d join course_disable_object o on o.order_id=d.id "
        "join course_class_hours_line l on (d.disable_type=1004 and o.course_id>0 and "
        "l.course_id=o.course_id) "
        "or (d.disable_type=1006 and o.teacher_id>0 and l.teacher_id=o.teacher_id) "
        "or (d.disable_type=1008 and o.place_id>0 and l.place_id=o.place_id) "
        "join course_class_hours h on h.id=l.order_id where (%W) union all "
        "select 0, h.class_id from course_disable d join course_disable_object o on o.order_id=d.id "
        "join course_teacher t on o.teacher_group_id>0 and t.teacher_group_id=o.teacher_group_id "
        "join course_class_hours_line l on l.teacher_id=t.id join course_class_hours h on h.id=l.order_id "
        "where d.disable_type=1007 and (%W)";
    return sql.replace("%W", where);
}

struct TTableScope {
    const char *Table;
    // Selects (whole, class) for the ids in "%1": whole is 1 when a row
    // bears on the whole week.
    QByteArray Sql;
};

std::vector<TTableScope> TableScopes()
{
    return {
        // A row of the week: its class, and the class of its lesson.
        {"course_timetable", "select 0, class_id from course_timetable where id in (%1) union all "
                             "select 0, h.class_id from course_timetable t join course_class_hours h on "
                             "h.id=t.class_hours_id where t.id in (%1)"},
        {"course_class_hours", "select 0, class_id from course_class_hours where id in (%1)"},
        {"course_class_hours_line",
         "select 0, h.class_id from course_class_hours_line l join course_class_hours h "
         "on h.id=l.order_id where l.id in (%1)"},
        // A merged class: the classes of all its members.
        {"course_class_merge",
         "select 0, h.class_id from course_class_merge_line m join course_class_hours h "
         "on h.id=m.class_hours_id where m.order_id in (%1)"},
        {"course_class_merge_line",
         "select 0, h.class_id from course_class_merge_line m join course_class_hours h on "
         "h.id=m.class_hours_id where m.order_id in (select order_id from course_class_merge_line where id "
         "in "
         "(%1))"},
        // A place, a teacher: the classes of the lessons on their lines.
        {"course_place", "select 0, h.class_id from course_class_hours_line l join course_class_hours h on "
                         "h.id=l.order_id where l.place_id in (%1)"},
        {"course_teacher", "select 0, h.class_id from course_class_hours_line l join course_class_hours h on "
                           "h.id=l.order_id where l.teacher_id in (%1)"},
        // A class (its class teacher's 禁排).
        {"school_class", "select 0, id from school_class where id in (%1)"},
        // The calendar: the whole week.
        {"school_section_period", "select 1, 0 from school_section_period where id in (%1)"},
        {"school_section_weekly", "select 1, 0 from school_section_weekly where id in (%1)"},
        {"res_config", "select 1, 0 from res_config where id in (%1) and keyname='asweektype'"},
        // A 禁排 rule, one of its objects, one of its cells.
        {"course_disable", RuleClasses("d.id in (%1)")},
        {"course_disable_object", RuleClasses("o.id in (%1)")},
        {"course_disable_line",
         RuleClasses("d.id in (select order_id from course_disable_line where id in (%1))")},
        // An order or a line: the classes of its lessons.
        {"course_timetable_adjust_order",
         "select 0, src_class_id from course_timetable_adjust_line where order_id in (%1) union all "
         "select 0, h.class_id from course_timetable_adjust_line l join course_class_hours h on h.id in "
         "(l.src_class_hours_id, l.dest_class_hours_id) where l.order_id in (%1)"},
        {"course_timetable_adjust_line",
         "select 0, src_class_id from course_timetable_adjust_line where id in (%1) union all "
         "select 0, h.class_id from course_timetable_adjust_line l join course_class_hours h on h.id in "
         "(l.src_class_hours_id, l.dest_class_hours_id) where l.id in (%1)"},
        {"course_timetable_takeover_order",
         "select 0, h.class_id from course_timetable_takeover_line l join course_class_hours h on "
         "h.id=l.class_hours_id where l.order_id in (%1)"},
        {"course_timetable_takeover_line",
         "select 0, h.class_id from course_timetable_takeover_line l join course_class_hours h on "
         "h.id=l.class_hours_id where l.id in (%1)"},
    };
}

} // namespace

bool AddRowsToScope(TUniConnection &con, const TChangedRows &rows, TWeekScope &scope, QString &msg)
{
    static const std::vector<TTableScope> scopes = TableScopes();
    TUniConnection::Guard hold(con);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (it.value().isEmpty() || scope.Whole)
            continue;
        auto table = std::find_if(scopes.begin(), scopes.end(),
                                  [&it](const TTableScope &t) { return it.key() == QLatin1String(t.Table); });
        if (table == scopes.end())
            continue;
        for (const QByteArray &ids : IdLists(it.value())) {
            QByteArray sql = table->Sql;
            sql.replace("%1", ids);
            if (!Each(con, sql.constData(), msg, [&scope](const TColumns &r) {
                    // A row of no class (its class set to 0, or blank)
                    // stands for none the scope could name: the whole week.
                    if (r.Int(0) || r.Int(1) <= 0)
                        scope.Whole = true;
                    else
                        scope.Classes.insert(r.Int(1));
                }))
                return false;
        }
    }
    return true;
}

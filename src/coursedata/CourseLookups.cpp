/*
 * Builds the query texts for courses, classes and plan rows, and composes the combined names that
 * plan rows carry. The reads go through one helper that fills the caller's query lists with a
 * single query and runs it into one table. The name functions work on plain values without
 * touching the database, so they can be used before a row is saved. The rebuild at the end is the
 * writing part: it collects the updates in the request and executes them only if there are some.
 */
#include "coursedata/CourseLookups.h"
#include <algorithm>

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/StoredNames.h"
#include "coursedata/TableRows.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

bool queryOne(TRemoteApi &api, TQMemTable &dest, const QString &model, const QString &where,
              const QString &fields, QString &msg, bool showErrors)
{
    // The lists are cleared first, so the condition, model and fields added here line up with the
    // single target table. A caller must not have queries of its own waiting in the same object.
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(model);
    api.AddQueryFields(fields);
    return api.Query({&dest}, msg, showErrors);
}

// Appends name to the "&"-joined text unless it equals the whole text.
void appendName(QString &text, const QString &name)
{
    if (name.isEmpty() || name == text)
        return;
    text = text.isEmpty() ? name : text + QLatin1Char('&') + name;
}

} // namespace

bool LoadCourses(TRemoteApi &api, TQMemTable &dataset)
{
    QString msg;
    // The sort order travels inside the condition text, as queryOne takes no separate argument for
    // it.
    return queryOne(api, dataset, S("course.course"),
                    S(" 1=1 and is_public_course =0  order by sequence,id "),
                    S("id,name,alias,complete_name,short_name,sequence"), msg, true);
}

void LoadClasses(TRemoteApi &api, TQMemTable &dataset, const QString &where)
{
    if (dataset.Active())
        dataset.EmptyDataSet();
    QString msg;
    // The result is not passed on, so a caller cannot tell a failed query from one without rows.
    queryOne(api, dataset, S("school.class"), where,
             S("id,name,grade_id,grade_name,dept_id,dept_name,class_teacher_id"), msg, true);
}

QString GetClassHoursFieldList(bool withCounts)
{
    // Several columns are the same stored hours under other names: a row with 5 weekly hours
    // arrives with 5 as both scheduled_qty and schedule_wait_qty. Code that needs the real
    // progress has to overwrite them after loading. In course_hours a null counts as 0.00.
    QString s =
        S("id,dept_id,dept_name,grade_id,grade_name") + S(",class_id,class_name,class_complete_name") +
        S(",class_teacher_id,class_teacher_name") + S(",teacher_all_name,teacher_group_all_name") +
        S(",course_all_name,place_all_name") + S(",weekly_class_hours") +
        S(",weekly_class_hours as schedule_wait_qty") + S(",weekly_class_hours as scheduled_qty") +
        S(",morning_weekly_class_hours,evening_weekly_class_hours") +
        S(",morning_weekly_class_hours as morning_scheduled_qty") +
        S(",morning_weekly_class_hours as morning_schedule_wait_qty") +
        S(",evening_weekly_class_hours as evening_scheduled_qty") +
        S(",evening_weekly_class_hours as evening_schedule_wait_qty") +
        S(",coalesce(coalesce(weekly_class_hours,0.00)||' / '||coalesce(weekly_class_hours,0.00),'') as "
          "course_hours") +
        S(",continuous_count,continuous_qty") + S(",morning_continuous_count,morning_continuous_qty") +
        S(",evening_continuous_count,evening_continuous_qty") + S(",plan_type,is_multiple_weeks");
    // Pieces after the first start with their own comma, so this optional group can be left out
    // without breaking the list.
    if (withCounts)
        s += S(",class_count,weekly_class_hours_count") + S(",morning_weekly_class_hours_count") +
             S(",evening_weekly_class_hours_count") + S(",class_max_count");
    s += S(",(weekly_class_hours+morning_weekly_class_hours + evening_weekly_class_hours ) as total_qty") +
         S(",sequence,id as class_hours_id,0 as checked");
    return s;
}

QString GetWeekTypeName(int weekType)
{
    if (weekType == 1)
        return S("单周");
    if (weekType == 2)
        return S("双周");
    return QString();
}

bool GetClassHoursIdFilter(TRemoteApi &api, const QString &where, QString &filter)
{
    filter.clear();
    if (where.isEmpty())
        return false;
    TQMemTable rows;
    QString msg;
    // The grouping gives one row per plan row however many of its lines match: lines with order_id
    // 7, 7 and 9 end as "class_hours_id in (7,9)". Since it is appended to the text, `where` must
    // not bring its own grouping or ordering.
    if (!queryOne(api, rows, S("course.class.hours.line"), where + S(" group by order_id"), S("order_id"),
                  msg, true))
        return false;
    const TTableRows r(rows);
    if (r.Count() == 0)
        return false;
    // An "or" chain of a large plan's ids is too deep for SQLite; a list is not.
    QStringList ids;
    ids.reserve(r.Count());
    const int c = r.Col("order_id");
    for (int i = 0; i < r.Count(); ++i)
        ids << QString::number(r.Int(i, c));
    filter = S("class_hours_id in (") + ids.join(QLatin1Char(',')) + S(")");
    return true;
}

QString ClassFullName(const QString &completeName, const QString &gradeName, const QString &className)
{
    return completeName.isEmpty() ? gradeName + className : completeName;
}

QString ClassHoursDisplayName(const QString &classFullName, const QString &courseText)
{
    if (classFullName.isEmpty())
        return courseText;
    if (courseText.isEmpty())
        return classFullName;
    return classFullName + QLatin1Char(' ') + courseText;
}

TClassHoursNames BuildClassHoursNames(QList<TClassHoursNameLine> lines)
{
    // The list was passed by value, so sorting leaves the caller's order alone. Lines with week 0
    // come before those of week 1 and 2.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const TClassHoursNameLine &a, const TClassHoursNameLine &b) { return a.WeekNum < b.WeekNum; });
    TClassHoursNames n;
    QStringList courses;
    for (const TClassHoursNameLine &l : lines) {
        // Courses are not merged, unlike the names below: 数学 in week 1 and again in week 2, both
        // with teacher A, gives "数学(单)&数学(双)" but just "A".
        if (!l.Course.isEmpty())
            courses << (l.WeekNum == 1   ? S("%1(单)").arg(l.Course)
                        : l.WeekNum == 2 ? S("%1(双)").arg(l.Course)
                                         : l.Course);
        appendName(n.Teacher, l.Teacher);
        appendName(n.TeacherGroup, l.TeacherGroup);
        appendName(n.Place, l.Place);
    }
    n.Course = courses.join(QLatin1Char('&'));
    return n;
}

int RebuildClassHoursNames(TRemoteApi &api, QString *msgOut)
{
    QString msg;
    // Must come before the updates are added, so that the batch holds nothing left from an earlier
    // request.
    api.ResetRequest();
    const int changed = AddClassHoursNameUpdates(api, msg);
    // With nothing to change, no command is sent and 0 is returned. A negative count skips the
    // write too and is returned as it is; 12 pending changes with an Execute result of 0 give -1.
    const bool failed = changed > 0 && api.Execute(msg, true, false, false) <= 0;
    if (msgOut)
        *msgOut = msg;
    return failed ? -1 : changed;
}

/*
 * Builds the where texts and column lists for the scheduler's reads, runs them in batches into
 * memory tables, and reads and sets the lock flags of classes and teachers. ScheduleQueries pairs
 * the built texts with model names, and RunSchedulerQueries hands them to the api along with the
 * tables to fill. Query and table are matched by position alone, so ScheduleQueries and
 * TScheduleTables::All have to keep the same order. MarkLockedRows and SetLockState walk a table
 * by its cursor and then go back to the row they started on.
 */
#include "engine/job/SchedulerQueries.h"

#include "core/client/DBClient.h"
#include "core/data/ControlsOff.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"

#include <QSet>

namespace
{

// The condition goes in without brackets. In SQL "and" binds tighter than "or", so a caller whose
// condition holds an "or" has to bracket it: "(id = 3 or id = 4)" stays under the active filter in
// front of it.
QString And(const QString &condition)
{
    return QStringLiteral(" and %1").arg(condition);
}

} // namespace

// Only active course periods with a positive section_index are read, by time type and then by
// index. The id comes back a second time as section_period_id, the column name that the disable,
// mutex and limit lines and the timetable use.
void BuildPeriodQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active =1 and is_course = 1  and section_index > 0 ") +
            QStringLiteral(" order by time_type,section_index");
    fields = QStringLiteral("id,name,time_type,section_index,is_course,active") +
             QStringLiteral(",from_time,to_time") + QStringLiteral(",from_time_bak,to_time_bak") +
             QStringLiteral(",id as section_period_id");
}

// The id alone decides which days are read: "weekly" keeps the ids below 8, "weekend" those from 8
// up. Id 7 therefore comes with "weekly" and id 8 with "weekend"; for other texts both come.
void BuildWeekdayQueryFor(const QString &weekType, QString &where, QString &fields)
{
    where = QStringLiteral(" active = 1 ");
    if (weekType == QLatin1String("weekly"))
        where += QStringLiteral(" and id < 8 ");
    else if (weekType == QLatin1String("weekend"))
        where += QStringLiteral(" and id > 7 ");
    where += QStringLiteral("  order by id");
    fields = QStringLiteral("id,name,short_name,active");
}

void BuildWeekdayQuery(QString &where, QString &fields)
{
    BuildWeekdayQueryFor(TSettings::GetStr(QStringLiteral("asweektype")), where, fields);
}

void BuildClassQuery(QString &where, QString &fields)
{
    where =
        QStringLiteral(" 1=1 and active = 1 ") + QStringLiteral("  order by sequence,dept_id,grade_id,id");
    fields = QStringLiteral("id,name,complete_name,grade_id,grade_name,dept_id,dept_name") +
             QStringLiteral(",is_locked,active");
}

void BuildTeacherQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active = 1 ");
    fields = QStringLiteral("id,name,is_locked");
}

void BuildPlaceQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active = 1 ");
    fields = QStringLiteral("id,name,class_max_count,is_locked");
}

// The lines carry ids only: a lesson's texts and counts are the same on each
// of its lines, and are read once per lesson by BuildLessonQuery.
void BuildClassHoursLineQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1  and class_id > 0 and teacher_id > 0 and course_id > 0  ") +
            QStringLiteral("  order by dept_sequence,dept_id") +
            QStringLiteral("  ,grade_sequence,grade_id,class_sequence,class_id ");
    fields = QStringLiteral("class_id,teacher_id,teacher_group_id,course_id,place_id") +
             QStringLiteral(",order_id as class_hours_id,week_num") +
             QStringLiteral(",class_is_locked,teacher_is_locked,place_is_locked");
}

// The group by folds the lines of a lesson into one row: a lesson with three lines gives three
// rows in BuildClassHoursLineQuery and one here. Both use the same id filters and return order_id
// as class_hours_id, the key that joins the two results.
void BuildLessonQuery(QString &where, QString &fields)
{
    // Every column below follows from the lesson (order_id) alone, so any
    // line of a lesson answers for it.
    where = QStringLiteral(" 1=1  and class_id > 0 and teacher_id > 0 and course_id > 0  group by order_id ");
    fields = QStringLiteral("order_id as class_hours_id,grade_name,class_name,class_complete_name") +
             QStringLiteral(",course_all_name,teacher_all_name,place_all_name,is_multiple_weeks") +
             QStringLiteral(",weekly_class_hours,continuous_count,continuous_qty") +
             QStringLiteral(",morning_weekly_class_hours,morning_continuous_count,morning_continuous_qty") +
             QStringLiteral(",evening_weekly_class_hours,evening_continuous_count,evening_continuous_qty");
}

void BuildDisableQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active =1 ") + And(condition);
    fields = QStringLiteral("id,name,disable_type");
}

void BuildDisableObjectQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and order_active =1 ") + And(condition);
    fields = QStringLiteral("order_id,disable_type,class_id,class_teacher_id") +
             QStringLiteral(",teacher_group_id,teacher_id") +
             QStringLiteral(",course_id,place_id,class_hours_id");
}

// Only lines with is_schedule above 0 are loaded; the mutex and limit line queries filter likewise
// on is_mutex and is_limit. A reader cannot tell a line stored with 0 from one that does not
// exist.
void BuildDisableLineQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and order_active =1 and is_schedule > 0 ") + And(condition);
    fields = QStringLiteral("order_id,disable_type,section_period_id,time_type") +
             QStringLiteral(",section_index,weekly_id") + QStringLiteral(",is_schedule,is_schedule_name");
}

void BuildMutexQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active =1 ") + And(condition);
    fields = QStringLiteral("id,name,mutex_type,is_global,is_group,is_class");
}

void BuildMutexObjectQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and order_active =1 ") + And(condition);
    fields = QStringLiteral("order_id,mutex_type,group_index") +
             QStringLiteral(",class_id,class_teacher_id,teacher_group_id,teacher_id") +
             QStringLiteral(",course_id,place_id,class_hours_id");
}

void BuildMutexLineQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and order_active =1 and is_mutex > 0 ") + And(condition);
    fields = QStringLiteral("order_id,mutex_type,group_index") +
             QStringLiteral(",section_period_id,time_type,section_index") +
             QStringLiteral(",weekly_id,is_mutex");
}

void BuildLimitQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active =1 ") + And(condition);
    fields = QStringLiteral("id,name,limit_type,weekly_max_count,section_max_count,schedule_period");
}

void BuildLimitObjectQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and order_active =1 ") + And(condition);
    fields = QStringLiteral("order_id,limit_type,class_id") + QStringLiteral(",teacher_group_id,teacher_id") +
             QStringLiteral(",course_id,place_id,class_hours_id");
}

void BuildLimitLineQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and order_active =1 and is_limit > 0 ") + And(condition);
    fields = QStringLiteral("order_id,limit_type,section_period_id,time_type") +
             QStringLiteral(",section_index,weekly_id");
}

void BuildMergeQuery(QString &where, QString &fields)
{
    where = QStringLiteral("1=1 and active =1 ");
    fields = QStringLiteral("id,name,sequence,active") +
             QStringLiteral(",continuous_count,continuous_qty,single_qty") +
             QStringLiteral(",morning_continuous_count,morning_continuous_qty,morning_single_qty") +
             QStringLiteral(",evening_continuous_count,evening_continuous_qty,evening_single_qty");
}

void BuildMergeLineQuery(QString &where, QString &fields)
{
    // The members only: a merged group keeps them as a set.
    where = QStringLiteral(" order_active =1 ");
    fields = QStringLiteral("order_id,class_hours_id");
}

void BuildCrossClassQuery(QString &where, QString &fields)
{
    where = QStringLiteral("1=1 and active =1 ");
    fields = QStringLiteral("id,name,continuous_count,morning_continuous_count,evening_continuous_count,is_"
                            "random,sequence,active");
}

// The rows come by sequence alone, so lines with different order_id values can alternate, and a
// reader that needs them per order has to group them itself.
void BuildCrossClassLineQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" order_active =1 order by sequence ");
    fields = QStringLiteral("order_id,order_name,continuous_count,order_sequence"
                            ",class_hours_id,is_multiple_weeks"
                            ",dept_id,dept_name"
                            ",grade_id,grade_name"
                            ",class_id,class_name"
                            ",class_teacher_id,class_teacher_name"
                            ",teacher_group_all_name"
                            ",teacher_all_name"
                            ",course_all_name"
                            ",place_all_name");
}

// Cells without a lesson are left out. The condition is bracketed here, so an "or" inside it
// cannot get round that filter: "class_id = 3 or class_id = 4" becomes "class_hours_id > 0 and
// (class_id = 3 or class_id = 4)".
void BuildTimetableQuery(const QString &condition, QString &where, QString &fields)
{
    where = QStringLiteral("  class_hours_id > 0 ");
    if (!condition.isEmpty())
        where += QStringLiteral(" and (%1)").arg(condition);
    // Where each lesson stands, without its texts: a run on a few classes
    // reads every other class's rows.
    fields = QStringLiteral("id,schedule_type,section_period_id,weekly_id,class_hours_id");
}

void BuildClassHoursQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and class_id > 0 and course_all_name <> '' and teacher_all_name <> ''  ") +
            QStringLiteral("  order by dept_id,grade_id,class_id");
    // Without the view's class totals (class_count, *_class_hours_count):
    // each is a sub-select over the class's plan rows, per row, which made
    // the check quadratic in the rows of a large plan. The check sums the
    // hours itself.
    fields = QStringLiteral("id,dept_id,dept_name,grade_id,grade_name") +
             QStringLiteral(",class_id,class_name,class_complete_name") +
             QStringLiteral(",teacher_all_name") + QStringLiteral(",teacher_group_all_name") +
             QStringLiteral(",course_all_name") + QStringLiteral(",place_all_name") +
             QStringLiteral(",weekly_class_hours,continuous_count,continuous_qty") +
             QStringLiteral(",morning_weekly_class_hours,morning_continuous_count,morning_continuous_qty") +
             QStringLiteral(",evening_weekly_class_hours,evening_continuous_count,evening_continuous_qty") +
             QStringLiteral(",is_multiple_weeks") + QStringLiteral(",id as class_hours_id");
}

// The brackets keep the "or" under is_schedule > 0; without them, lines of order 1 with
// is_schedule 0 would come in too. As written, order 1 contributes its lines of every
// disable_type, other orders only those of type 1002.
void BuildCheckDisableLineQuery(QString &where, QString &fields)
{
    where = QStringLiteral("1=1 and  is_schedule > 0 ") +
            QStringLiteral(" and (disable_type =%1 or order_id = 1)").arg(1002);
    fields = QStringLiteral("id,disable_type,order_id,class_id") +
             QStringLiteral(",section_period_id,time_type,section_index") +
             QStringLiteral(",weekly_id,is_schedule,is_schedule_name");
}

QList<TQMemTable *> TScheduleTables::All()
{
    // The same order as the queries in ScheduleQueries. A new table needs its entry at the same
    // position in both lists; an entry in only one of them would shift the later results into the
    // wrong tables.
    return {&Periods,      &Weekdays,        &Classes,        &Teachers,     &Places,  &ClassHoursLines,
            &Lessons,      &Disables,        &DisableObjects, &DisableLines, &Mutexes, &MutexObjects,
            &MutexLines,   &Limits,          &LimitObjects,   &LimitLines,   &Merges,  &MergeLines,
            &CrossClasses, &CrossClassLines, &Timetable};
}

// Each rule condition serves three reads: disableCondition goes to course.disable,
// course.disable.object and course.disable.line, and the mutex and limit conditions work likewise.
// It may therefore name only columns that all three models have, such as disable_type, which is
// read from each of them.
QList<TSchedulerQuery> ScheduleQueries(const QString &timetableCondition, const QString &limitCondition,
                                       const QString &mutexCondition, const QString &disableCondition)
{
    QList<TSchedulerQuery> q;
    auto add = [&q](const char *model, const QString &where, const QString &fields) {
        q.append({QString::fromLatin1(model), where, fields});
    };
    // One pair of strings serves all the calls: each builder assigns both anew, and add stores
    // copies in the list before the next builder runs.
    QString w, f;
    BuildPeriodQuery(w, f);
    add("school.section.period", w, f);
    BuildWeekdayQuery(w, f);
    add("school.section.weekly", w, f);
    BuildClassQuery(w, f);
    add("school.class", w, f);
    BuildTeacherQuery(w, f);
    add("course.teacher", w, f);
    BuildPlaceQuery(w, f);
    add("course.place", w, f);
    BuildClassHoursLineQuery(w, f);
    add("course.class.hours.line", w, f);
    BuildLessonQuery(w, f);
    add("course.class.hours.line", w, f);
    BuildDisableQuery(disableCondition, w, f);
    add("course.disable", w, f);
    BuildDisableObjectQuery(disableCondition, w, f);
    add("course.disable.object", w, f);
    BuildDisableLineQuery(disableCondition, w, f);
    add("course.disable.line", w, f);
    BuildMutexQuery(mutexCondition, w, f);
    add("course.mutex", w, f);
    BuildMutexObjectQuery(mutexCondition, w, f);
    add("course.mutex.object", w, f);
    BuildMutexLineQuery(mutexCondition, w, f);
    add("course.mutex.line", w, f);
    BuildLimitQuery(limitCondition, w, f);
    add("course.limit", w, f);
    BuildLimitObjectQuery(limitCondition, w, f);
    add("course.limit.object", w, f);
    BuildLimitLineQuery(limitCondition, w, f);
    add("course.limit.line", w, f);
    BuildMergeQuery(w, f);
    add("course.class.merge", w, f);
    BuildMergeLineQuery(w, f);
    add("course.class.merge.line", w, f);
    BuildCrossClassQuery(w, f);
    add("course.cross.class.consecutive", w, f);
    BuildCrossClassLineQuery(w, f);
    add("course.cross.class.consecutive.line", w, f);
    BuildTimetableQuery(timetableCondition, w, f);
    add("course.timetable", w, f);
    return q;
}

// The two lists must have the same length and order, as nothing here compares them. Where text,
// model and fields of a query are added together, after ClearQuery, so that the api's query lists
// stay in step with the tables.
bool RunSchedulerQueries(TRemoteApi &api, const QList<TSchedulerQuery> &queries,
                         const QList<TQMemTable *> &tables, QString &msg, bool showErrors)
{
    api.ClearQuery();
    for (const TSchedulerQuery &q : queries) {
        api.AddQueryWhere(q.Where);
        api.AddQueryModel(q.Model);
        api.AddQueryFields(q.Fields);
    }
    for (TQMemTable *t : tables)
        if (t && t->Active())
            t->Close();
    return api.Query(tables, msg, showErrors, false);
}

bool FetchScheduleTables(TRemoteApi &api, TScheduleTables &tables, const QString &timetableCondition,
                         const QString &limitCondition, const QString &mutexCondition,
                         const QString &disableCondition, QString *msg)
{
    QString text;
    const bool ok = RunSchedulerQueries(
        api, ScheduleQueries(timetableCondition, limitCondition, mutexCondition, disableCondition),
        tables.All(), text);
    if (msg)
        *msg = text;
    return ok;
}

// The message text is dropped on purpose: showErrors keeps its default of true, so the caller
// needs only the result. The other openers below do the same.
bool OpenTeachers(TRemoteApi &api, TQMemTable &table)
{
    QString w, f, msg;
    BuildTeacherQuery(w, f);
    return RunSchedulerQueries(api, {{QStringLiteral("course.teacher"), w, f}}, {&table}, msg);
}

bool OpenPeriodsAndWeekdays(TRemoteApi &api, TQMemTable &periods, TQMemTable &weekdays)
{
    QString pw, pf, ww, wf, msg;
    BuildPeriodQuery(pw, pf);
    BuildWeekdayQuery(ww, wf);
    return RunSchedulerQueries(api,
                               {{QStringLiteral("school.section.period"), pw, pf},
                                {QStringLiteral("school.section.weekly"), ww, wf}},
                               {&periods, &weekdays}, msg);
}

bool OpenClassHoursSummary(TRemoteApi &api, TQMemTable &table, const QString &condition)
{
    QString where =
        QStringLiteral("1=1 and class_id > 0 and course_all_name <> '' and teacher_all_name <> ''  ");
    // The condition has to go in before the order by, which ends the text; the brackets keep an
    // "or" in it under the filters above.
    if (!condition.isEmpty())
        where += QStringLiteral(" and ( %1 )").arg(condition);
    where += QStringLiteral("  order by dept_id,grade_id,class_id");
    // Each part of name has its own coalesce because in SQL a null joined with || makes the whole
    // text null. Class "7A", course "Art" and teacher "T1" give "7A-Art:T1"; with a null class
    // text the name is still "-Art:T1".
    const QString fields =
        QStringLiteral("id,dept_id,dept_name,grade_id,grade_name") +
        QStringLiteral(",class_id,class_name,class_complete_name") + QStringLiteral(",teacher_all_name") +
        QStringLiteral(",teacher_group_all_name") + QStringLiteral(",course_all_name") +
        QStringLiteral(",place_all_name") + QStringLiteral(",weekly_class_hours") +
        QStringLiteral(",continuous_count,continuous_qty") + QStringLiteral(",morning_weekly_class_hours") +
        QStringLiteral(",morning_continuous_count,morning_continuous_qty") +
        QStringLiteral(",evening_weekly_class_hours") +
        QStringLiteral(",evening_continuous_count,evening_continuous_qty") +
        QStringLiteral(",id as class_hours_id") +
        QStringLiteral(
            ",coalesce(coalesce(class_complete_name,'')||'-'||coalesce(course_all_name,'')||':'||coalesce("
            "teacher_all_name,''),'') as name ");
    QString msg;
    return RunSchedulerQueries(api, {{QStringLiteral("course.class.hours"), where, fields}}, {&table}, msg);
}

// Reads the plan line by line with single course and teacher ids, where OpenClassHoursSummary
// reads the combined texts. Here id is the line's own and class_hours_id is its order_id; in the
// summary class_hours_id equals id. Code that serves both lists should identify a lesson by
// class_hours_id.
bool OpenClassHoursLines(TRemoteApi &api, TQMemTable &table, const QString &condition)
{
    QString where = QStringLiteral(" 1=1 and class_id > 0 and course_id > 0 and teacher_id > 0 ");
    if (!condition.isEmpty())
        where += QStringLiteral(" and ( %1 )").arg(condition);
    where += QStringLiteral("  order by dept_id,grade_id,class_id");
    const QString fields =
        QStringLiteral("id,dept_id,dept_name,grade_id,grade_name") +
        QStringLiteral(",class_id,class_name,class_complete_name") +
        QStringLiteral(",course_id,course_name") + QStringLiteral(",teacher_id,teacher_name") +
        QStringLiteral(",weekly_class_hours") + QStringLiteral(",continuous_count,continuous_qty") +
        QStringLiteral(",morning_weekly_class_hours") +
        QStringLiteral(",morning_continuous_count,morning_continuous_qty") +
        QStringLiteral(",evening_weekly_class_hours") +
        QStringLiteral(",evening_continuous_count,evening_continuous_qty") +
        QStringLiteral(",order_id as class_hours_id");
    QString msg;
    return RunSchedulerQueries(api, {{QStringLiteral("course.class.hours.line"), where, fields}}, {&table},
                               msg);
}

namespace
{

// Only "teacher_id" selects teachers, and every other field name means classes, so a new kind of
// key needs its own case here and in SetLockStateByTreeNode.
QString LockModel(const QString &keyField)
{
    return keyField == QLatin1String("teacher_id") ? QStringLiteral("course.teacher")
                                                   : QStringLiteral("school.class");
}

} // namespace

// Reads the locked ids with one query and marks the rows from that set, instead of asking once per
// row. Nothing happens when the table is closed or lacks the key field or img_state, and rows with
// a key of 0 or below keep the img_state they had.
void MarkLockedRows(TQMemTable &table, const QString &keyField, int connectApi)
{
    if (!table.Active())
        return;
    TField *key = table.FindField(keyField);
    TField *state = table.FindField(QStringLiteral("img_state"));
    if (!key || !state)
        return;
    TQMemTable locked;
    QString msg;
    DBGetData(locked, LockModel(keyField), QStringLiteral(" is_locked > 0 "), QStringLiteral("id"), msg, true,
              connectApi);
    QSet<int> ids;
    if (locked.Active()) {
        const int idField = locked.FieldIndex(QStringLiteral("id"));
        for (int r = 0; idField >= 0 && r < locked.RecordCount(); ++r)
            ids.insert(locked.RowValue(r, idField).toInt());
    }
    // The loop ends behind the last row, so the starting row is remembered first. The off object
    // lives until the function returns and so covers the jump back as well.
    const int recNo = table.RecNo();
    TControlsOff off(&table);
    for (table.First(); !table.Eof(); table.Next()) {
        const int id = key->AsInteger();
        if (id <= 0)
            continue;
        table.Edit();
        state->SetAsInteger(ids.contains(id) ? 3 : 1);
        table.Post();
    }
    if (recNo > 0)
        table.SetRecNo(recNo);
}

// Collects one update per distinct id and sends them in a single Execute: the ids 12, 12, 0, 15
// give two updates, for 12 and 15. The table's own columns are not touched, so img_state shows the
// new state only after MarkLockedRows has run again, which takes any is_locked above 0 as locked.
bool SetLockState(TRemoteApi &api, TQMemTable &table, int state, const QString &keyField)
{
    if (!table.Active())
        return false;
    TField *key = table.FindField(keyField);
    if (!key)
        return false;
    const QString model = LockModel(keyField);
    api.ResetRequest();
    QSet<int> seen;
    const int recNo = table.RecNo();
    for (table.First(); !table.Eof(); table.Next()) {
        const int id = key->AsInteger();
        if (id <= 0 || seen.contains(id))
            continue;
        seen.insert(id);
        api.AddGroup(model);
        api.AddUpdate(QStringLiteral(" id = %1").arg(id), id);
        api.SetDataInt(QStringLiteral("is_locked"), state);
    }
    if (recNo > 0)
        table.SetRecNo(recNo);
    QString msg;
    return api.Execute(msg, true, true, false) > 0;
}

// Missing fields and ids of 0 or below are left out, so a higher node gives a wider filter:
// dept_id 2, grade_id 5 and class_id 0 give " and dept_id =2 and grade_id =5", which takes in
// every class of that grade. The text begins with " and ", so whoever uses it has to put a term in
// front.
void BuildClassNodeFilter(TQMemTable &table, QString &filter)
{
    filter.clear();
    for (const char *name : {"dept_id", "grade_id", "class_id"}) {
        TField *f = table.FindField(QString::fromLatin1(name));
        if (f && f->AsInteger() > 0)
            filter += QStringLiteral(" and %1 =%2").arg(QString::fromLatin1(name)).arg(f->AsInteger());
    }
}

// Works like BuildClassNodeFilter on two levels: teacher_group_id 4 with teacher_id 0 gives " and
// teacher_group_id =4", the whole group.
void BuildTeacherNodeFilter(TQMemTable &table, QString &filter)
{
    filter.clear();
    for (const char *name : {"teacher_group_id", "teacher_id"}) {
        TField *f = table.FindField(QString::fromLatin1(name));
        if (f && f->AsInteger() > 0)
            filter += QStringLiteral(" and %1 =%2").arg(QString::fromLatin1(name)).arg(f->AsInteger());
    }
}

// The node comes from the current row of treeTable and is read before the copy is made. Filtering
// and walking the copy leaves the filter and current row of treeTable alone. Rows of the copy
// without a positive key are skipped later by SetLockState.
bool SetLockStateByTreeNode(TRemoteApi &api, TQMemTable &treeTable, int state, const QString &keyField)
{
    if (!treeTable.Active() || treeTable.IsEmpty())
        return false;
    QString node;
    if (keyField == QLatin1String("teacher_id"))
        BuildTeacherNodeFilter(treeTable, node);
    else
        BuildClassNodeFilter(treeTable, node);
    TQMemTable copy;
    copy.Assign(treeTable);
    // The 1=1 gives the node's first "and" something to follow. When the node has no positive id
    // it is the whole filter, and every row passes.
    copy.SetFilter(QStringLiteral(" 1=1 ") + node);
    copy.SetFiltered(true);
    if (copy.IsEmpty())
        return false;
    return SetLockState(api, copy, state, keyField);
}

// Adds to what counts already holds, so for a plain count it has to come in empty. Periods of the
// types 2, 2 and 3 then give a count of 2 for type 2 and 1 for type 3. The periods are read by row
// number, which needs no cursor, while the current row of counts moves.
void CountPeriodsByTimeType(TQMemTable &periods, TQMemTable &counts)
{
    if (!periods.Active() || !counts.Active())
        return;
    const int tt = periods.FieldIndex(QStringLiteral("time_type"));
    if (tt < 0)
        return;
    for (int r = 0; r < periods.RecordCount(); ++r) {
        const int type = periods.RowValue(r, tt).toInt();
        // Edit works on the current row, so it depends on Locate having moved there.
        if (counts.Locate(QStringLiteral("time_type"), type)) {
            counts.Edit();
            counts.FieldByName(QStringLiteral("count"))
                ->SetAsInteger(counts.FieldByName(QStringLiteral("count"))->AsInteger() + 1);
            counts.Post();
        } else {
            counts.Append();
            counts.FieldByName(QStringLiteral("time_type"))->SetAsInteger(type);
            counts.FieldByName(QStringLiteral("count"))->SetAsInteger(1);
            counts.Post();
        }
    }
}

/*
 * Holds the record operations for one grid slot and the queries that load periods, weekdays and
 * courses. Each loader builds a condition and passes it through runQuery, which refills the
 * caller's table. The record functions keep a slot's identity apart from its marks, so marks can
 * be copied or swapped between slots.
 */
#include "grids/course/CourseGridData.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

namespace
{

const char *const kPeriodModel = "school.section.period";
const char *const kPeriodFields =
    "id,name,time_type,section_index,is_course,from_time,to_time,from_time_bak,to_time_bak,active";
const char *const kPeriodOrder = " order by time_type,section_index";
const char *const kWeekdayModel = "school.section.weekly";
const char *const kWeekdayFields = "id,name,short_name,active";
const char *const kWeekdayOrder = "  order by id";

bool runQuery(TRemoteApi &api, TQMemTable &table, const QString &model, const QString &fields,
              const QString &where)
{
    // The api object keeps its query parts between calls, so they are cleared before new ones are
    // added.
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(model);
    api.AddQueryFields(fields);
    if (table.Active())
        table.Close();
    QString msg;
    // The error text stays in this local; callers learn only whether the query succeeded.
    return api.Query({&table}, msg, true);
}

} // namespace

// Puts every field back to its default except time_type, which is saved across the reset.
void InitCellRecord(TCourseGridData &rec)
{
    const int timeType = rec.time_type;
    rec = TCourseGridData();
    rec.time_type = timeType;
}

void CopyCellRecord(const TCourseGridData &source, TCourseGridData &target, bool withIds)
{
    // The reset comes first, so without withIds the target loses its old ids instead of keeping
    // them. Passing the same record as source and target would wipe its marks.
    InitCellRecord(target);
    if (withIds) {
        target.section_period_id = source.section_period_id;
        target.weekly_id = source.weekly_id;
    }
    target.disable_name = source.disable_name;
    target.disable_type = source.disable_type;
    target.is_schedule = source.is_schedule;
    target.mutex_name = source.mutex_name;
    target.mutex_type = source.mutex_type;
    target.is_mutex = source.is_mutex;
}

// Ids and time_type stay where they are: only the marks change places.
void SwapCellRecords(TCourseGridData &a, TCourseGridData &b)
{
    std::swap(a.disable_name, b.disable_name);
    std::swap(a.disable_type, b.disable_type);
    std::swap(a.is_schedule, b.is_schedule);
    std::swap(a.mutex_name, b.mutex_name);
    std::swap(a.mutex_type, b.mutex_type);
    std::swap(a.is_mutex, b.is_mutex);
}

QString CellKey(int sectionPeriodId, int weeklyId)
{
    // The dash keeps pairs apart: 1 and 12 give "1-12", 11 and 2 give "11-2", where bare digits
    // would both read 112.
    return QStringLiteral("%1-%2").arg(sectionPeriodId).arg(weeklyId);
}

bool LoadPeriodRows(TRemoteApi &api, TQMemTable &table, const QString &where)
{
    return runQuery(api, table, QString::fromLatin1(kPeriodModel), QString::fromLatin1(kPeriodFields),
                    where + QString::fromLatin1(kPeriodOrder));
}

bool LoadCoursePeriods(TRemoteApi &api, TQMemTable &table)
{
    // The outer brackets make active apply to both alternatives. A course period with index 3 and
    // a non-course one with index 0 are loaded; a course period with index 0 is not.
    const QString where = QStringLiteral("1=1 and active =1 and (") +
                          QStringLiteral(" ( is_course = 1  and section_index > 0 ) ") +
                          QStringLiteral(" or ( is_course = 0  and section_index = 0 )") +
                          QStringLiteral(" )");
    return LoadPeriodRows(api, table, where);
}

bool LoadWeekdayRows(TRemoteApi &api, TQMemTable &table, const QString &where)
{
    return runQuery(api, table, QString::fromLatin1(kWeekdayModel), QString::fromLatin1(kWeekdayFields),
                    where + QString::fromLatin1(kWeekdayOrder));
}

bool LoadWeekdays(TRemoteApi &api, TQMemTable &table, bool weekend)
{
    // The two sets never overlap: id 7 belongs to the ordinary days, id 8 to the weekend set.
    return LoadWeekdayRows(api, table, weekend ? QStringLiteral(" id > 7") : QStringLiteral("  id < 8"));
}

bool LoadCourseList(TRemoteApi &api, TQMemTable &table, const QString &where)
{
    return runQuery(api, table, QStringLiteral("course.course"), QStringLiteral("id,name"), where);
}

#include "engine/job/TimetableWriter.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using engine::TClassManager;
using engine::TIndividual;

bool CollectTimetableRows(const TIndividual &individual, TClassManager &store,
                          std::vector<TTimetableRow> &rows)
{
    rows.clear();
    for (engine::TPeriodType type : engine::kScheduledTypes) {
        if (store.IsCancelled())
            return false;
        const bool enabled = type == engine::ptMorningReading ? store.MorningSelfStudyEnabled
                             : type == engine::ptRegular      ? store.RegularEnabled
                                                              : store.EveningSelfStudyEnabled;
        if (!enabled || !store.IsActiveType(type))
            continue;
        const int first = store.GetFirstPeriodIndex(type);
        const int last = store.GetLastPeriodIndex(type);
        if (last < first)
            continue;
        for (int ci = 0; ci < store.GetClassCount(); ++ci) {
            if (store.IsCancelled())
                return false;
            int32_t classId = 0;
            if (!store.GetClassIdByIndex(ci, classId) || !store.IsRunClass(classId))
                continue;
            for (int day = 1; day <= store.DayCount; ++day) {
                for (int period = first; period <= last; ++period) {
                    // A cancel stops the collection at the very next cell.
                    if (store.IsCancelled())
                        return false;
                    int32_t weeklyId = 0, periodId = 0;
                    if (!store.TryGetWeeklyId(day, weeklyId) || !store.TryGetPeriodId(period, periodId))
                        continue;
                    if (weeklyId <= 0 || periodId <= 0 || classId <= 0)
                        continue;
                    rows.push_back({classId, periodId, weeklyId, individual.GetGene(classId, day, period)});
                }
            }
        }
    }
    return !store.IsCancelled();
}

bool SaveIndividualTimetable(TRemoteApi &api, const TIndividual &individual, TClassManager &store,
                             int scheduleType, QString *msg)
{
    std::vector<TTimetableRow> rows;
    if (!CollectTimetableRows(individual, store, rows))
        return false;
    return SaveTimetableRows(api, rows, scheduleType, ScheduledTimeTypes(store), msg, &store);
}

QList<int> ScheduledTimeTypes(const TClassManager &store)
{
    QList<int> types;
    if (store.MorningSelfStudyEnabled)
        types << 1;
    if (store.RegularEnabled)
        types << 2 << 3 << 4;
    if (store.EveningSelfStudyEnabled)
        types << 5;
    return types;
}

namespace
{

QString JoinIds(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString CellKey(int classId, int periodId, int weeklyId)
{
    return QStringLiteral("%1,%2,%3").arg(classId).arg(periodId).arg(weeklyId);
}

struct TExisting {
    int Id = 0;
    int ClassHoursId = 0;
};

} // namespace

bool SaveTimetableRows(TRemoteApi &api, const std::vector<TTimetableRow> &rows, int scheduleType,
                       const QList<int> &timeTypes, QString *msg, const TClassManager *cancelSource)
{
    QString text;
    if (rows.empty()) {
        if (msg)
            msg->clear();
        return false;
    }
    // The scope of the pass: its classes in its period types. Rows of other
    // classes and of period types the pass did not schedule stay.
    QList<int> classes;
    {
        QSet<int> seen;
        for (const TTimetableRow &r : rows)
            if (!seen.contains(r.ClassId)) {
                seen.insert(r.ClassId);
                classes << r.ClassId;
            }
    }
    const QString classScope =
        QStringLiteral("schedule_type = %1 and (class_id IN (%2))").arg(scheduleType).arg(JoinIds(classes));
    QString scope = classScope;
    if (!timeTypes.isEmpty())
        scope +=
            QStringLiteral(
                " and (section_period_id IN (select id from school_section_period where time_type IN (%1)))")
                .arg(JoinIds(timeTypes));

    // One read of the classes' rows instead of one look-up per cell. All
    // their period types are read: a cell whose period row has another
    // time type than the settings place it in is updated, not doubled.
    QHash<QString, TExisting> existing;
    {
        TQMemTable table;
        api.ClearQuery();
        api.AddQueryWhere(classScope);
        api.AddQueryModel(QStringLiteral("course.timetable"));
        api.AddQueryFields(QStringLiteral("id,class_id,section_period_id,weekly_id,class_hours_id"));
        if (!api.Query({&table}, text, true, false)) {
            if (msg)
                *msg = text;
            return false;
        }
        if (table.Active()) {
            const int id = table.FieldIndex(QStringLiteral("id")),
                      c = table.FieldIndex(QStringLiteral("class_id")),
                      p = table.FieldIndex(QStringLiteral("section_period_id")),
                      w = table.FieldIndex(QStringLiteral("weekly_id")),
                      l = table.FieldIndex(QStringLiteral("class_hours_id"));
            for (int r = 0; r < table.RecordCount(); ++r) {
                const QString key = CellKey(table.RowValue(r, c).toInt(), table.RowValue(r, p).toInt(),
                                            table.RowValue(r, w).toInt());
                if (!existing.contains(key))
                    existing.insert(key, {table.RowValue(r, id).toInt(), table.RowValue(r, l).toInt()});
            }
        }
    }

    api.ResetRequest();
    QSet<QString> written;
    for (const TTimetableRow &r : rows) {
        if (cancelSource && cancelSource->IsCancelled())
            return false;
        const QString key = CellKey(r.ClassId, r.SectionPeriodId, r.WeeklyId);
        if (written.contains(key))
            continue;
        written.insert(key);
        api.AddExcludedKey(key);
        auto found = existing.constFind(key);
        if (found != existing.constEnd()) {
            if (found->ClassHoursId == r.ClassHoursId)
                continue; // the row already says so
            api.AddGroup(QStringLiteral("course.timetable"));
            api.AddUpdate(QStringLiteral("id=%1").arg(found->Id), found->Id);
            api.SetDataInt(QStringLiteral("class_hours_id"), r.ClassHoursId);
            continue;
        }
        api.AddGroup(QStringLiteral("course.timetable"));
        api.AddInsert();
        api.SetDataInt(QStringLiteral("schedule_type"), scheduleType);
        api.SetDataInt(QStringLiteral("class_id"), r.ClassId);
        api.SetDataInt(QStringLiteral("section_period_id"), r.SectionPeriodId);
        api.SetDataInt(QStringLiteral("weekly_id"), r.WeeklyId);
        api.SetDataInt(QStringLiteral("class_hours_id"), r.ClassHoursId);
    }
    // The stale rows of the scope: every cell the new rows do not cover.
    QString notIn;
    api.BuildNotInFilter(
        1, {QStringLiteral("class_id"), QStringLiteral("section_period_id"), QStringLiteral("weekly_id")},
        notIn);
    api.AddGroup(QStringLiteral("course.timetable"));
    api.AddDelete(scope + notIn, false);

    if (cancelSource && cancelSource->IsCancelled())
        return false;
    const qint64 answer = api.Execute(text, true, true, false);
    if (msg)
        *msg = text;
    return answer > 0;
}

#include "engine/job/TimetableWriter.h"

#include "core/api/QMsgPack.h"
#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "engine/ClassManager.h"
#include "engine/Individual.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using engine::TClassManager;
using engine::TIndividual;

bool CollectTimetableRows(const TIndividual &individual, TClassManager &store, std::vector<TTimetableRow> &rows)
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

bool SaveIndividualTimetable(const TIndividual &individual, TClassManager &store, int scheduleType, QString *msg)
{
    std::vector<TTimetableRow> rows;
    if (!CollectTimetableRows(individual, store, rows))
        return false;
    return SaveTimetableRows(rows, scheduleType, msg, &store);
}

namespace {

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

bool SaveTimetableRows(const std::vector<TTimetableRow> &rows, int scheduleType, QString *msg,
                       const TClassManager *cancelSource)
{
    QString text;
    if (rows.empty()) {
        if (msg)
            msg->clear();
        return false;
    }
    // The scope of the pass: its classes, section periods and weekdays.
    // Rows outside it (other classes, period types the pass did not
    // schedule, days outside the week) are none of its business.
    QList<int> classes, periods, weekdays;
    {
        QSet<int> c, p, w;
        for (const TTimetableRow &r : rows) {
            if (!c.contains(r.ClassId)) {
                c.insert(r.ClassId);
                classes << r.ClassId;
            }
            if (!p.contains(r.SectionPeriodId)) {
                p.insert(r.SectionPeriodId);
                periods << r.SectionPeriodId;
            }
            if (!w.contains(r.WeeklyId)) {
                w.insert(r.WeeklyId);
                weekdays << r.WeeklyId;
            }
        }
    }
    const QString scope = QStringLiteral("schedule_type = %1 and (class_id IN (%2)) and (section_period_id IN (%3)) "
                                         "and (weekly_id IN (%4))")
                              .arg(scheduleType)
                              .arg(JoinIds(classes), JoinIds(periods), JoinIds(weekdays));

    // One read of the rows in scope instead of one look-up per cell.
    QHash<QString, TExisting> existing;
    {
        TQMemTable table;
        DBGetData(table, QStringLiteral("course.timetable"), scope,
                  QStringLiteral("id,class_id,section_period_id,weekly_id,class_hours_id"), text, true);
        if (!text.isEmpty() && !table.Active()) {
            if (msg)
                *msg = text;
            return false;
        }
        if (table.Active()) {
            const int id = table.FieldIndex(QStringLiteral("id")), c = table.FieldIndex(QStringLiteral("class_id")),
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

    TQMsgPack doc;
    int groups = 0;
    QSet<QString> written;
    QStringList keptKeys;
    auto group = [&](const QString &method) {
        ++groups;
        TQMsgPack *g = doc.ForcePath(QStringLiteral("Group%1").arg(groups));
        g->SetString(QStringLiteral("modename"), QStringLiteral("course.timetable"));
        g->SetString(QStringLiteral("method"), method);
        return g;
    };
    for (const TTimetableRow &r : rows) {
        if (cancelSource && cancelSource->IsCancelled())
            return false;
        const QString key = CellKey(r.ClassId, r.SectionPeriodId, r.WeeklyId);
        if (written.contains(key))
            continue;
        written.insert(key);
        keptKeys << QStringLiteral("'%1'").arg(key);
        auto found = existing.constFind(key);
        if (found != existing.constEnd()) {
            if (found->ClassHoursId == r.ClassHoursId)
                continue; // the row already says so
            TQMsgPack *g = group(QStringLiteral("cmd.update"));
            g->SetString(QStringLiteral("where"), QStringLiteral("id=%1").arg(found->Id));
            g->SetInteger(QStringLiteral("id"), found->Id);
            g->SetInteger(QStringLiteral("data.class_hours_id"), r.ClassHoursId);
            continue;
        }
        TQMsgPack *g = group(QStringLiteral("cmd.insert"));
        g->SetString(QStringLiteral("procname"), QStringLiteral("P_GetSysID"));
        g->SetInteger(QStringLiteral("data.schedule_type"), scheduleType);
        g->SetInteger(QStringLiteral("data.class_id"), r.ClassId);
        g->SetInteger(QStringLiteral("data.section_period_id"), r.SectionPeriodId);
        g->SetInteger(QStringLiteral("data.weekly_id"), r.WeeklyId);
        g->SetInteger(QStringLiteral("data.class_hours_id"), r.ClassHoursId);
    }
    // The stale rows of the scope: every cell the new rows do not cover.
    TQMsgPack *del = group(QStringLiteral("cmd.delete"));
    del->SetString(QStringLiteral("where"),
                   scope + QStringLiteral(" AND (class_id || ',' || section_period_id || ',' || weekly_id NOT IN (%1))")
                               .arg(keptKeys.join(QLatin1Char(','))));
    del->SetString(QStringLiteral("chkfieldname"), QString());
    del->SetString(QStringLiteral("action"), QStringLiteral("cascade"));
    doc.SetInteger(QStringLiteral("TotalGroup"), groups);
    doc.SetInteger(QStringLiteral("connectapi"), 1);

    if (cancelSource && cancelSource->IsCancelled())
        return false;
    const qint64 answer = DBCommand(doc, text, true, true, false);
    if (msg)
        *msg = text;
    return answer > 0;
}

#include "engine/job/TimetableWriter.h"

#include "core/api/QMsgPack.h"
#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

// Changed rows per update statement: long enough that a school's timetable
// takes a few statements, short enough to stay a modest text.
constexpr size_t kRowsPerStatement = 500;

QString JoinIds(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The statements are built as plain ASCII and turned into a QString once:
// a school's week is thousands of numbers.
void AppendNumber(std::string &text, int value)
{
    char digits[12];
    const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, size_t(end - digits));
}

// Numbers joined by ',': hundreds of rows go into one statement.
void AppendIds(std::string &text, std::initializer_list<int> ids)
{
    bool first = true;
    for (int id : ids) {
        if (!first)
            text += ',';
        first = false;
        AppendNumber(text, id);
    }
}

QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString CellKey(int classId, int periodId, int weeklyId)
{
    std::string key;
    AppendIds(key, {classId, periodId, weeklyId});
    return Latin1(key);
}

struct TCell {
    int ClassId, PeriodId, WeeklyId;
    bool operator==(const TCell &o) const
    {
        return ClassId == o.ClassId && PeriodId == o.PeriodId && WeeklyId == o.WeeklyId;
    }
};

struct TCellHash {
    size_t operator()(const TCell &c) const
    {
        return std::hash<quint64>()((quint64(quint32(c.ClassId)) << 32) ^
                                    (quint64(quint32(c.PeriodId)) << 16) ^ quint64(quint32(c.WeeklyId)));
    }
};

struct TExisting {
    int Id = 0;
    int ClassHoursId = 0;
};

// One statement of the batch as a command group of its own. The texts hold
// only numbers the job computed, never a value typed in.
void AddStatement(TRemoteApi &api, const QString &sql)
{
    api.AddGroup(QStringLiteral("course.timetable"));
    api.AddSql(sql);
}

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
    std::unordered_map<TCell, TExisting, TCellHash> existing;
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
            existing.reserve(size_t(table.RecordCount()));
            for (int r = 0; r < table.RecordCount(); ++r)
                existing.emplace(TCell{table.RowValue(r, c).toInt(), table.RowValue(r, p).toInt(),
                                       table.RowValue(r, w).toInt()},
                                 TExisting{table.RowValue(r, id).toInt(), table.RowValue(r, l).toInt()});
        }
    }

    // The changes: new cells, cells whose lesson changed; unchanged cells
    // cost nothing.
    api.ResetRequest();
    std::unordered_set<TCell, TCellHash> written;
    written.reserve(rows.size());
    std::vector<TCell> cells; // the written cells in the order of the rows
    cells.reserve(rows.size());
    std::vector<const TTimetableRow *> inserts;
    std::vector<std::pair<int, int>> updates; // row id, lesson
    for (const TTimetableRow &r : rows) {
        if (cancelSource && cancelSource->IsCancelled())
            return false;
        const TCell cell{r.ClassId, r.SectionPeriodId, r.WeeklyId};
        if (!written.insert(cell).second)
            continue;
        cells.push_back(cell);
        const auto found = existing.find(cell);
        if (found == existing.end())
            inserts.push_back(&r);
        else if (found->second.ClassHoursId != r.ClassHoursId)
            updates.emplace_back(found->second.Id, r.ClassHoursId);
    }

    // The new rows' ids in one request, as each insert would take its own.
    QList<int> ids;
    if (!inserts.empty() && (!DBReserveIDList(QStringLiteral("course.timetable"), int(inserts.size()), ids,
                                              text, api.ConnectApi) ||
                             size_t(ids.size()) < inserts.size())) {
        if (msg)
            *msg = text.isEmpty() ? QStringLiteral("获得系统ID失败") : text;
        return false;
    }
    // The stale rows of the scope: every cell the new rows do not cover. They
    // go first, while the scope holds only the rows the file had: each row
    // it reads is matched against every written cell. When every row the
    // classes had is a written cell there is nothing to drop, and the long
    // filter is neither built nor compiled.
    const bool anyStale =
        std::any_of(existing.begin(), existing.end(), [&](const auto &e) { return !written.count(e.first); });
    if (anyStale) {
        for (const TCell &c : cells)
            api.AddExcludedKey(CellKey(c.ClassId, c.PeriodId, c.WeeklyId));
        QString notIn;
        api.BuildNotInFilter(
            1, {QStringLiteral("class_id"), QStringLiteral("section_period_id"), QStringLiteral("weekly_id")},
            notIn);
        api.AddGroup(QStringLiteral("course.timetable"));
        api.AddDelete(scope + notIn, false);
    }
    // The new rows: one statement compiled once and run per row of values.
    if (!inserts.empty()) {
        constexpr int kColumns = 6;
        QByteArray values(qsizetype(inserts.size()) * kColumns * qsizetype(sizeof(qint64)),
                          Qt::Uninitialized);
        char *at = values.data();
        for (size_t i = 0; i < inserts.size(); ++i) {
            const TTimetableRow &r = *inserts[i];
            for (int v : {ids.at(qsizetype(i)), scheduleType, r.ClassId, r.SectionPeriodId, r.WeeklyId,
                          r.ClassHoursId}) {
                qToLittleEndian<qint64>(v, at);
                at += sizeof(qint64);
            }
        }
        api.AddGroup(QStringLiteral("course.timetable"));
        api.AddRows(
            QStringLiteral("insert into course_timetable (id,schedule_type,class_id,section_period_id,"
                           "weekly_id,class_hours_id) values (?,?,?,?,?,?)"),
            kColumns, values);
    }
    for (size_t at = 0; at < updates.size(); at += kRowsPerStatement) {
        std::string cases, keys;
        const size_t end = std::min(updates.size(), at + kRowsPerStatement);
        for (size_t i = at; i < end; ++i) {
            cases += " when ";
            AppendNumber(cases, updates[i].first);
            cases += " then ";
            AppendNumber(cases, updates[i].second);
            if (i > at)
                keys += ',';
            AppendNumber(keys, updates[i].first);
        }
        AddStatement(
            api, QStringLiteral("update course_timetable set class_hours_id = case id%1 end where id in (%2)")
                     .arg(Latin1(cases), Latin1(keys)));
    }
    if (cancelSource && cancelSource->IsCancelled())
        return false;
    if (api.GetGroupCount() == 0) { // the file holds the week already
        if (msg)
            msg->clear();
        return true;
    }
    const qint64 answer = api.Execute(text, true, true, false);
    if (msg)
        *msg = text;
    return answer > 0;
}

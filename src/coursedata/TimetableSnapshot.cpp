/*
 * Copies the timetable rows of schedule_type 2, together with the locked classes, teachers and
 * places, into a snapshot record, and puts such a snapshot back in place of the current rows. Both
 * directions read everything with one Query, then build one request and send it with a single
 * Execute. The pending queries and the request live in the api object passed in, so each is
 * cleared before use, and every field set belongs to the group and record opened last. The two
 * directions are tied together by the snapshot id, the shared field list and the lock kinds 1 to
 * 3.
 */
#include "coursedata/TimetableSnapshot.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/TableRows.h"

#include <QSet>
#include <QVector>

#include <array>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Selected from both the live timetable and the snapshot lines, so a name added here must exist in
// both models.
const char *const kCellFields =
    "class_id,section_period_id,weekly_id,class_hours_id,is_locked,rule_type,sequence";
// Indexed directly by the stored locked_type, hence the null slot 0. The order must match the
// locks array in SaveTimetableSnapshot; changing it would make existing snapshots lock the wrong
// kind of record.
const char *const kLockModels[4] = {nullptr, "school.class", "course.teacher", "course.place"};

// Callers may pass null when they don't want the message.
void setMsg(QString *out, const QString &msg)
{
    if (out)
        *out = msg;
}

} // namespace

QString SnapshotName(const QDateTime &moment)
{
    return QStringLiteral("【%1】课表快照").arg(moment.toString(S("yyyy-MM-dd hh:mm:ss")));
}

// Returns false without writing when the query fails or the timetable is empty; *snapshotId is
// then left untouched. Once Execute has run it holds the new id, or 0 on failure.
bool SaveTimetableSnapshot(TRemoteApi &api, int *snapshotId, QString *msgOut, const QDateTime &moment)
{
    TQMemTable cells, classes, teachers, places;
    api.ClearQuery();
    // Each where, model and fields triple describes one query, and the four must stay in the order
    // of the tables handed to Query.
    api.AddQueryWhere(S(" 1=1 and schedule_type =2 "));
    api.AddQueryModel(S("course.timetable"));
    api.AddQueryFields(QString::fromLatin1(kCellFields));
    api.AddQueryWhere(S(" is_locked = 1 "));
    api.AddQueryModel(S("school.class"));
    api.AddQueryFields(S("id as class_id"));
    api.AddQueryWhere(S(" is_locked = 1 "));
    api.AddQueryModel(S("course.teacher"));
    api.AddQueryFields(S("id as teacher_id"));
    api.AddQueryWhere(S(" is_locked = 1 "));
    api.AddQueryModel(S("course.place"));
    api.AddQueryFields(S("id as place_id"));
    QString msg;
    const bool ok = api.Query({&cells, &classes, &teachers, &places}, msg, false);
    setMsg(msgOut, msg);
    const TTableRows c(cells);
    if (!ok || c.Count() == 0)
        return false;

    const QString stamp = moment.toString(S("yyyy-MM-dd hh:mm:ss"));
    api.ResetRequest();
    api.AddGroup(S("course.timetable.snapshot"), S("one2many"));
    api.AddInsert();
    api.SetDataString(S("name"), SnapshotName(moment));
    api.SetDataString(S("snapshot_date"), stamp);

    // order_id is the field RestoreTimetableSnapshot filters on to find the lines and locks of one
    // snapshot.
    api.AddSubGroup(S("course.timetable.snapshot.line"), S("order_id"));
    const std::array<const char *, 6> cols{"class_id",       "section_period_id", "weekly_id",
                                           "class_hours_id", "is_locked",         "rule_type"};
    std::array<int, 6> idx{};
    for (size_t k = 0; k < cols.size(); ++k)
        idx[k] = c.Col(cols[k]);
    for (int i = 0; i < c.Count(); ++i) {
        api.AddSubRecordInsert();
        for (size_t k = 0; k < cols.size(); ++k)
            api.SetSubRecordInt(QString::fromLatin1(cols[k]), c.Int(i, idx[k]));
    }
    const std::array<std::pair<TQMemTable *, const char *>, 3> locks{
        {{&classes, "class_id"}, {&teachers, "teacher_id"}, {&places, "place_id"}}};
    // The loop value is stored as locked_type: 1 class, 2 teacher, 3 place. A kind with nothing
    // locked gets no subgroup.
    for (int kind = 1; kind <= 3; ++kind) {
        const TTableRows l(*locks[kind - 1].first);
        if (l.Count() == 0)
            continue;
        api.AddSubGroup(S("course.timetable.snapshot.locked"), S("order_id"));
        const int col = l.Col(locks[kind - 1].second);
        for (int i = 0; i < l.Count(); ++i) {
            api.AddSubRecordInsert();
            api.SetSubRecordInt(S("locked_type"), kind);
            api.SetSubRecordInt(S("locked_id"), l.Int(i, col));
        }
    }
    const qint64 id = api.Execute(msg, true, false, false);
    setMsg(msgOut, msg);
    if (snapshotId)
        *snapshotId = id > 0 ? static_cast<int>(id) : 0;
    return id > 0;
}

// Reads the snapshot completely before building any change, so an unknown id or a snapshot without
// lines returns false and leaves the current timetable alone. showErrors reaches only the final
// Execute; the query always gets false.
bool RestoreTimetableSnapshot(TRemoteApi &api, int snapshotId, QString *msgOut, bool showErrors)
{
    TQMemTable lines, locked;
    const QString where = QStringLiteral("order_id = %1").arg(snapshotId);
    api.ClearQuery();
    api.AddQueryWhere(where + S(" order by id"));
    api.AddQueryModel(S("course.timetable.snapshot.line"));
    api.AddQueryFields(QString::fromLatin1(kCellFields));
    api.AddQueryWhere(where + S(" order by id"));
    api.AddQueryModel(S("course.timetable.snapshot.locked"));
    api.AddQueryFields(S("locked_type,locked_id"));
    QString msg;
    const bool ok = api.Query({&lines, &locked}, msg, false);
    setMsg(msgOut, msg);
    const TTableRows l(lines);
    if (!ok || l.Count() == 0)
        return false;

    api.ResetRequest();
    api.AddGroup(S("course.timetable"));
    // Has to come before the inserts, as its condition would match the restored rows too.
    api.AddDelete(S("1=1 and schedule_type =2 "), false, S("id"));
    // Unlocks every class, teacher and place first. Without this, whatever was locked after the
    // snapshot was taken would stay locked; run after the loop at the end, it would undo the
    // restored locks.
    for (int kind = 1; kind <= 3; ++kind) {
        api.AddGroup(QString::fromLatin1(kLockModels[kind]));
        api.AddUpdate(S("1 = 1"));
        api.SetDataInt(S("is_locked"), 0);
    }
    const int cClass = l.Col("class_id"), cPeriod = l.Col("section_period_id"), cDay = l.Col("weekly_id"),
              cLesson = l.Col("class_hours_id"), cLocked = l.Col("is_locked"), cRule = l.Col("rule_type");
    // One row is restored per class, period and weekly_id. Class 7, period 3, day 2 gives "7,3,2";
    // a second line with that key is skipped even if its lesson differs, and the query's order by
    // id makes the lowest id win.
    QSet<QString> cellsSeen;
    for (int i = 0; i < l.Count(); ++i) {
        const QString key =
            QStringLiteral("%1,%2,%3").arg(l.Int(i, cClass)).arg(l.Int(i, cPeriod)).arg(l.Int(i, cDay));
        if (cellsSeen.contains(key))
            continue;
        cellsSeen.insert(key);
        api.AddGroup(S("course.timetable"));
        api.AddInsert();
        // The snapshot lines carry no schedule_type; 2 is the only one SaveTimetableSnapshot
        // reads.
        api.SetDataInt(S("schedule_type"), 2);
        api.SetDataInt(S("class_id"), l.Int(i, cClass));
        api.SetDataInt(S("section_period_id"), l.Int(i, cPeriod));
        api.SetDataInt(S("weekly_id"), l.Int(i, cDay));
        api.SetDataInt(S("class_hours_id"), l.Int(i, cLesson));
        api.SetDataInt(S("is_locked"), l.Int(i, cLocked));
        api.SetDataInt(S("rule_type"), l.Int(i, cRule));
    }
    const TTableRows k(locked);
    const int cKind = k.Col("locked_type"), cId = k.Col("locked_id");
    QSet<QPair<int, int>> locksSeen;
    for (int i = 0; i < k.Count(); ++i) {
        const int kind = k.Int(i, cKind);
        const int id = k.Int(i, cId);
        // The range check must come before kLockModels[kind]: 0 would give the null entry and 4
        // would read past the array. Repeated locks are set once.
        if (kind < 1 || kind > 3 || locksSeen.contains(qMakePair(kind, id)))
            continue;
        locksSeen.insert(qMakePair(kind, id));
        api.AddGroup(QString::fromLatin1(kLockModels[kind]));
        api.AddUpdate(QStringLiteral("id =%1  ").arg(id));
        api.SetDataInt(S("is_locked"), 1);
    }
    const bool written = api.Execute(msg, true, showErrors, false) > 0;
    setMsg(msgOut, msg);
    return written;
}

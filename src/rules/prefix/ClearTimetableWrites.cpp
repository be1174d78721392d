/*
 * Deletes scheduled rows for classes or teachers, limited to the chosen kinds of periods. Both
 * entry points gather their refusals first, then look up the locked classes afresh, drop what
 * belongs to them, and hand one condition to deleteScheduled. Teachers are first resolved to
 * lessons, because the locks sit on classes and the delete goes by lesson. An outcome with neither
 * refusals nor Written means that a read failed, the batch failed or the user declined.
 */
#include "rules/prefix/ClearTimetableWrites.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/SchoolTrees.h"
#include "rules/prefix/FixedTimetableWrites.h"

#include <QHash>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The periods to clear, or the refusal line when none is chosen.
bool periodsToClear(TRemoteApi &api, const TPeriodKinds &kinds, QList<int> &ids, TToolOutcome &outcome,
                    bool &readFailed)
{
    // Separates the two ways of returning false: a failed read, which must end the caller
    // silently, and no periods, which adds a refusal.
    readFailed = false;
    // With no kind chosen the read is skipped and the caller's empty list leads to the refusal
    // below. Chosen kinds that have no periods end there too.
    if (kinds.Any() && !ChosenPeriodIds(api, kinds, ids)) {
        readFailed = true;
        return false;
    }
    if (ids.isEmpty()) {
        outcome.Refusals << S("请选择清空时段，操作被取消");
        return false;
    }
    return true;
}

// Deletes the objects' scheduled rows in the periods. Orders of days to
// come stay as they are: the week gate names those whose lessons go, and a
// "no" leaves everything and says nothing more.
void deleteScheduled(TRemoteApi &api, const QString &objects, const QList<int> &periods,
                     TToolOutcome &outcome)
{
    // For classes 3 and 5 and periods 1 and 2 this gives: class_id in(3,5) and schedule_type =2
    // and (section_period_id in(1,2)). The objects part must not be empty, since it opens the
    // condition.
    const QString where = objects + S(" and schedule_type =%1").arg(2) +
                          S(" and (%1)").arg(IdInList(S("section_period_id"), periods));
    api.ResetRequest();
    api.AddGroup(S("course.timetable"));
    api.AddDelete(where);
    RunTimetableBatch(api, outcome);
}
} // namespace

bool ChosenPeriodIds(TRemoteApi &api, const TPeriodKinds &kinds, QList<int> &periodIds)
{
    // Cleared first, so a failed read leaves no ids from an earlier call.
    periodIds.clear();
    TQMemTable periods;
    if (!LoadSectionPeriods(api, periods))
        return false;
    FilterPeriodsByTimeType(periods, kinds.Morning, kinds.Regular, kinds.Evening);
    const int id = periods.FieldIndex(S("id"));
    for (int r = 0; r < periods.RecordCount(); ++r)
        periodIds << periods.RowValue(r, id).toInt();
    return true;
}

TToolOutcome ClearClassTimetableRows(TRemoteApi &api, const QList<int> &classIds, const TPeriodKinds &kinds)
{
    TToolOutcome outcome;
    if (classIds.isEmpty())
        outcome.Refusals << S("至少勾选一个要清除课表的班级");
    QList<int> periods;
    bool failed = false;
    // Only a failed read returns here. A missing choice of periods goes on to the next test, so
    // the user sees it together with the line for missing classes.
    if (!periodsToClear(api, kinds, periods, outcome, failed) && failed)
        return outcome;
    if (!outcome.Refusals.isEmpty())
        return outcome;
    // A class locked since the tree was loaded keeps its timetable.
    QList<int> classes = classIds;
    QHash<int, QString> locked;
    if (!LockedClassNames(api, classes, locked))
        return outcome; // the data layer has shown why
    if (!locked.isEmpty()) {
        QStringList names;
        // Walks the ticked ids, not the hash, so the names come in ticking order; the removal
        // works on the copy and leaves this loop's list alone.
        for (int id : classIds)
            if (locked.contains(id)) {
                names << locked.value(id);
                classes.removeAll(id);
            }
        const QString line = S("以下班级课表已锁定，未清除：%1").arg(names.join(S("、")));
        // With every class locked the line becomes a refusal, since nothing is left to delete;
        // otherwise it is a note beside the success.
        if (classes.isEmpty()) {
            outcome.Refusals << line;
            return outcome;
        }
        outcome.Notes << line;
    }
    deleteScheduled(api, IdInList(S("class_id"), classes), periods, outcome);
    return outcome;
}

TToolOutcome ClearTeacherTimetableRows(TRemoteApi &api, const QList<int> &teacherIds,
                                       const TPeriodKinds &kinds)
{
    TToolOutcome outcome;
    QHash<int, int> lessonClass; // lesson -> class, in the order read
    QList<int> lessons;
    if (!teacherIds.isEmpty()) {
        TQMemTable t;
        QString msg;
        // This view carries teacher_id and gives a row per teacher, so a lesson can come back
        // several times; the rows are reduced to distinct lessons below.
        DBGetData(t, S("course.timetable.1"),
                  IdInList(S("teacher_id"), teacherIds) + S("  and  schedule_type =%1 ").arg(2),
                  S("id,class_id,section_period_id,weekly_id,class_hours_id"), msg, true, api.ConnectApi);
        if (!msg.isEmpty())
            return outcome; // the data layer has shown why
        const int l = t.FieldIndex(S("class_hours_id")), c = t.FieldIndex(S("class_id"));
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r) {
            const int lesson = t.RowValue(r, l).toInt();
            // Rows without a lesson are skipped: an emptied slot holds 0 and belongs to no
            // teacher's lesson.
            if (lesson > 0 && !lessonClass.contains(lesson)) {
                lessonClass.insert(lesson, t.RowValue(r, c).toInt());
                lessons << lesson;
            }
        }
    }
    // With no teacher ticked this list is empty as well, so both refusals are shown.
    if (lessons.isEmpty())
        outcome.Refusals << S("该无要清空课程教师，操作被取消");
    if (teacherIds.isEmpty())
        outcome.Refusals << S("至少勾选一个要清除课表的教师");
    QList<int> periods;
    bool failed = false;
    if (!periodsToClear(api, kinds, periods, outcome, failed) && failed)
        return outcome;
    if (!outcome.Refusals.isEmpty())
        return outcome;

    // A locked class keeps its timetable, whoever teaches in it.
    QList<int> classes;
    // Several lessons can share a class; each class is asked for once and named once.
    for (int lesson : lessons)
        if (!classes.contains(lessonClass.value(lesson)))
            classes << lessonClass.value(lesson);
    QHash<int, QString> locked;
    if (!LockedClassNames(api, classes, locked))
        return outcome; // the data layer has shown why
    if (!locked.isEmpty()) {
        QStringList names;
        for (int id : classes)
            if (locked.contains(id))
                names << locked.value(id);
        const QString line = S("以下班级课表已锁定，未清除：%1").arg(names.join(S("、")));
        QList<int> kept;
        // Only the lessons of locked classes fall out, so a teacher with lessons in classes 3 and
        // 5, where 5 is locked, still loses those in 3.
        for (int lesson : lessons)
            if (!locked.contains(lessonClass.value(lesson)))
                kept << lesson;
        lessons = kept;
        if (lessons.isEmpty()) {
            outcome.Refusals << line;
            return outcome;
        }
        outcome.Notes << line;
    }
    // The delete names lessons and periods, not the rows read above, so those rows serve only to
    // find the lessons.
    deleteScheduled(api, IdInList(S("class_hours_id"), lessons), periods, outcome);
    return outcome;
}

/*
 * Moves lessons between the fixed timetable (schedule type 1) and the scheduled one (type 2), and
 * clears fixed rows. The make functions read cells with readCells, turn them into check records
 * with addRow and send them through RunTimetableBatch, which also tells the open views. Going from
 * fixed to scheduled takes two more steps: locked classes are dropped, and scheduledWrites empties
 * surplus cells so that a lesson does not gain periods. Each function resets the shared request
 * before queuing, and refusals return before anything is queued.
 */
#include "rules/prefix/FixedTimetableWrites.h"

#include "core/audit/WrittenSchool.h"
#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskEvents.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/SchoolTrees.h"
#include "shell/session/Lookups.h"

#include <QSet>

#include <algorithm>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One slot of one class; Lesson 0 means that the slot is empty.
struct TCell {
    int ClassId = 0, PeriodId = 0, WeeklyId = 0, Lesson = 0;
};

using TSlot = std::pair<int, int>; // period, weekday

// The rows of a timetable model matching where, one per class and slot.
bool readCells(TRemoteApi &api, const QString &model, const QString &where, QList<TCell> &cells)
{
    TQMemTable t;
    QString msg;
    DBGetData(t, model, where, S("id,class_id,section_period_id,weekly_id,class_hours_id"), msg, true,
              api.ConnectApi);
    // An error message or an inactive table counts as a failed read, while an active table without
    // rows is a success with no cells. Callers rely on this to tell a silent return from a
    // refusal.
    if (!msg.isEmpty() || !t.Active())
        return false;
    const int c = t.FieldIndex(S("class_id")), p = t.FieldIndex(S("section_period_id")),
              w = t.FieldIndex(S("weekly_id")), l = t.FieldIndex(S("class_hours_id"));
    QSet<QString> seen;
    for (int r = 0; r < t.RecordCount(); ++r) {
        const TCell cell{t.RowValue(r, c).toInt(), t.RowValue(r, p).toInt(), t.RowValue(r, w).toInt(),
                         t.RowValue(r, l).toInt()};
        // The underscores keep the numbers apart: class 1, period 12 and class 11, period 2 on the
        // same weekday would otherwise give the same key.
        const QString key = S("%1_%2_%3").arg(cell.ClassId).arg(cell.PeriodId).arg(cell.WeeklyId);
        if (seen.contains(key))
            continue; // the teacher view gives a row per teacher of a lesson
        seen.insert(key);
        cells << cell;
    }
    return true;
}

// A check record: the slot's row updated, or inserted when there is none.
void addRow(TRemoteApi &api, int scheduleType, const TCell &cell, bool fixedExtras)
{
    const QString match = TimetableMatch(scheduleType, cell.ClassId, cell.PeriodId, cell.WeeklyId);
    // One record per type, class and slot in a batch: the first cell queued for a slot wins and
    // later ones are ignored.
    if (!api.MarkKeyOnce(match))
        return;
    api.AddGroup(S("course.timetable"));
    api.AddCheck(match, true);
    api.SetDataInt(S("schedule_type"), scheduleType);
    api.SetDataInt(S("class_id"), cell.ClassId);
    api.SetDataInt(S("section_period_id"), cell.PeriodId);
    api.SetDataInt(S("weekly_id"), cell.WeeklyId);
    api.SetDataInt(S("class_hours_id"), cell.Lesson);
    // Only rows written as fixed lessons set these two fields; scheduled rows are sent without
    // them.
    if (fixedExtras) {
        api.SetDataInt(S("is_locked"), 0);
        api.SetDataInt(S("sequence"), 0);
    }
}

// Each period's place in the school day (type, then index) and its kind
// (早读, 正课, 晚修), which the plan counts apart.
struct TPeriodOrder {
    QHash<int, int> Place, Kind;
};
TPeriodOrder periodOrder(TRemoteApi &api)
{
    TPeriodOrder order;
    TQMemTable periods;
    // After a failed read both maps stay empty. The callers' lookups then fall back to kind -1 and
    // to the period id as the place, so all periods count as one kind.
    if (!LoadSectionPeriods(api, periods))
        return order;
    const int id = periods.FieldIndex(S("id")), type = periods.FieldIndex(S("time_type"));
    for (int r = 0; r < periods.RecordCount(); ++r) {
        // The row number serves as the place, which relies on the periods being loaded in
        // school-day order.
        order.Place.insert(periods.RowValue(r, id).toInt(), r);
        order.Kind.insert(periods.RowValue(r, id).toInt(),
                          written::CoarseType(periods.RowValue(r, type).toInt()));
    }
    return order;
}

// The scheduled cells the fixed ones turn into: the fixed cells themselves
// and, per lesson whose count of a kind of period would grow, its last other
// cells of that kind emptied.
QList<TCell> scheduledWrites(const QList<TCell> &fixed, const QList<TCell> &scheduled,
                             const TPeriodOrder &order)
{
    QHash<int, QHash<TSlot, int>> current, merged; // class -> slot -> lesson
    for (const TCell &c : scheduled)
        current[c.ClassId].insert({c.PeriodId, c.WeeklyId}, c.Lesson);
    // current keeps the state before the change for counting; merged takes the fixed cells and,
    // later, the emptied ones.
    merged = current;
    QHash<int, QSet<TSlot>> fixedSlots; // lesson -> its fixed slots
    QList<int> lessons;
    for (const TCell &c : fixed) {
        // Overwrites whatever lesson was scheduled in the slot. The lesson pushed out is not
        // placed elsewhere; only lessons with fixed cells are balanced below.
        merged[c.ClassId].insert({c.PeriodId, c.WeeklyId}, c.Lesson);
        fixedSlots[c.Lesson].insert({c.PeriodId, c.WeeklyId});
        if (!lessons.contains(c.Lesson))
            lessons << c.Lesson;
    }
    // The fixed cells go first, so they keep their slots when addRow meets a repeated key.
    QList<TCell> writes = fixed;
    QHash<int, int> lessonClass;
    // A lesson is taken to belong to one class, so its cells are counted in that class's table
    // alone.
    for (const TCell &c : fixed)
        lessonClass.insert(c.Lesson, c.ClassId);
    const auto kindOf = [&order](const TSlot &s) { return order.Kind.value(s.first, -1); };
    for (int lesson : lessons) {
        const int classId = lessonClass.value(lesson);
        QHash<TSlot, int> &cells = merged[classId];
        const QHash<TSlot, int> &before = current[classId];
        // Counts the cells that hold this lesson in periods of one kind. Emptied cells hold 0 and
        // never match, as the fixed cells are read with a lesson id above 0.
        const auto countOf = [lesson, &kindOf](const QHash<TSlot, int> &h, int kind) {
            int n = 0;
            for (auto it = h.cbegin(); it != h.cend(); ++it)
                n += it.value() == lesson && kindOf(it.key()) == kind;
            return n;
        };
        QSet<int> kinds;
        // Only kinds that received a fixed cell can have grown, so the others need no check.
        for (const TSlot &s : fixedSlots[lesson])
            kinds.insert(kindOf(s));
        for (int kind : kinds) {
            // Example: a lesson sits in period 1 on weekday 1 and period 2 on weekday 3, and is
            // fixed at period 3 on weekday 5, all of one kind. It had 2 cells and now has 3, so
            // the excess is 1. Had it been fixed at a slot it already held, the excess would be 0
            // and nothing would be emptied.
            int excess = countOf(cells, kind) - countOf(before, kind);
            if (excess <= 0)
                continue;
            QList<TSlot> others;
            // The lesson's own fixed slots are left out, so balancing cannot undo what is being
            // written.
            for (auto it = cells.cbegin(); it != cells.cend(); ++it)
                if (it.value() == lesson && kindOf(it.key()) == kind &&
                    !fixedSlots[lesson].contains(it.key()))
                    others << it.key();
            // Latest first: higher weekday, then later place in the day. In the example weekday 3
            // comes before weekday 1, so period 2 on weekday 3 is emptied and period 1 on weekday
            // 1 stays.
            std::sort(others.begin(), others.end(), [&order](const TSlot &a, const TSlot &b) {
                if (a.second != b.second)
                    return a.second > b.second;
                return order.Place.value(a.first, a.first) > order.Place.value(b.first, b.first);
            });
            for (const TSlot &s : others) {
                // Stops once the surplus is gone; if there are fewer other cells than surplus, the
                // loop simply runs out of them.
                if (excess-- <= 0)
                    break;
                // Written as lesson 0 and not removed, so that the stored row at this slot is
                // updated to empty. The change in merged keeps later counts right.
                cells.insert(s, 0);
                writes << TCell{classId, s.first, s.second, 0};
            }
        }
    }
    return writes;
}

// Leaves out the cells of locked classes and names those classes; false
// when the lock states could not be read.
bool dropLocked(TRemoteApi &api, QList<TCell> &cells, TToolOutcome &outcome)
{
    // Classes are collected once each in cell order, which is also the order of the names in the
    // note.
    QList<int> classes;
    for (const TCell &c : cells)
        if (!classes.contains(c.ClassId))
            classes << c.ClassId;
    QHash<int, QString> locked;
    if (!LockedClassNames(api, classes, locked))
        return false;
    if (locked.isEmpty())
        return true;
    QStringList names;
    for (int id : classes)
        if (locked.contains(id))
            names << locked.value(id);
    // remove_if only moves the kept cells to the front; erase then cuts off the tail. The list may
    // end up empty, which the caller must test.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&locked](const TCell &c) { return locked.contains(c.ClassId); }),
                cells.end());
    outcome.Notes << S("以下班级课表已锁定，未生成：%1").arg(names.join(S("、")));
    return true;
}

// Fixed cells into the scheduled timetable, with the count rule.
TToolOutcome writeScheduledFromFixed(TRemoteApi &api, QList<TCell> fixed, TToolOutcome outcome)
{
    if (!dropLocked(api, fixed, outcome))
        return outcome; // the data layer has shown why
    if (fixed.isEmpty()) {
        // Every cell belonged to a locked class, so the note becomes the refusal and is not shown
        // twice.
        outcome.Refusals << outcome.Notes;
        outcome.Notes.clear();
        return outcome;
    }
    QList<int> classes;
    for (const TCell &c : fixed)
        if (!classes.contains(c.ClassId))
            classes << c.ClassId;
    // The whole scheduled timetable of these classes is read, not just the fixed slots, because
    // the counts need every cell of a lesson.
    QList<TCell> scheduled;
    if (!readCells(api, S("course.timetable"),
                   S(" schedule_type =2 and (%1)").arg(IdInList(S("class_id"), classes)), scheduled))
        return outcome;
    // Worked out before ResetRequest, so that the reads are finished when the batch starts to
    // fill.
    const QList<TCell> writes = scheduledWrites(fixed, scheduled, periodOrder(api));
    api.ResetRequest();
    for (const TCell &c : writes)
        addRow(api, 2, c, false);
    RunTimetableBatch(api, outcome);
    return outcome;
}
} // namespace

QString TimetableMatch(int scheduleType, int classId, int periodId, int weeklyId)
{
    // For type 2, class 7, period 3, weekday 1 the condition asks for schedule_type =2,
    // class_id=7, section_period_id=3 and weekly_id=1. It doubles as the duplicate key in
    // MarkKeyOnce, so its text must be built the same way everywhere.
    return S(" schedule_type =%1 ").arg(scheduleType) + S(" and class_id=%1 ").arg(classId) +
           S(" and section_period_id=%1 ").arg(periodId) + S(" and weekly_id=%1 ").arg(weeklyId);
}

QString IdInList(const QString &field, const QList<int> &ids)
{
    // An empty list gives an empty string, which limits nothing, and not the invalid "in()".
    // Callers therefore test their ids before they build a delete from it.
    if (ids.isEmpty())
        return QString();
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return S("%1 in(%2)").arg(field, parts.join(QLatin1Char(',')));
}

bool LockedClassNames(TRemoteApi &api, const QList<int> &classIds, QHash<int, QString> &locked)
{
    locked.clear();
    if (classIds.isEmpty())
        return true;
    TQMemTable t;
    QString msg;
    DBGetData(t, S("school.class"), IdInList(S("id"), classIds) + S(" and is_locked > 0"),
              S("id,name,complete_name"), msg, true, api.ConnectApi);
    // False means only that the read failed; callers stop then, as they cannot tell which classes
    // are locked. An inactive table without a message counts as no locked class.
    if (!msg.isEmpty())
        return false;
    if (!t.Active())
        return true;
    const int id = t.FieldIndex(S("id")), name = t.FieldIndex(S("name")),
              full = t.FieldIndex(S("complete_name"));
    for (int r = 0; r < t.RecordCount(); ++r) {
        // The short name stands in when the complete one is missing from the result or empty.
        const QString complete = full >= 0 ? t.RowValue(r, full).toString() : QString();
        locked.insert(t.RowValue(r, id).toInt(),
                      complete.isEmpty() ? t.RowValue(r, name).toString() : complete);
    }
    return true;
}

bool RunTimetableBatch(TRemoteApi &api, TToolOutcome &outcome)
{
    // Nothing queued is no error: false comes back with Error left empty and no request is sent.
    if (api.GetGroupCount() < 1)
        return false;
    QString msg;
    // A result of 0 counts as not written too; Written stays false and the message is kept for the
    // caller.
    if (api.Execute(msg) <= 0) {
        outcome.Error = msg;
        return false;
    }
    outcome.Written = true;
    // Sent only after a successful write, so views do not reload for a batch that changed nothing.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    return true;
}

TToolOutcome ClearClassFixedRows(TRemoteApi &api, int scheduleType, const QList<int> &classIds)
{
    TToolOutcome outcome;
    if (classIds.isEmpty()) {
        outcome.Refusals << S("至少勾选一个要生成固排的班级");
        return outcome;
    }
    api.ResetRequest();
    api.AddGroup(S("course.timetable"));
    api.AddDelete(S(" schedule_type = %1 and (%2)").arg(scheduleType).arg(IdInList(S("class_id"), classIds)));
    RunTimetableBatch(api, outcome);
    return outcome;
}

TToolOutcome ClearTeacherFixedRows(TRemoteApi &api, int scheduleType, const QList<int> &teacherIds)
{
    TToolOutcome outcome;
    QList<int> lessons;
    bool anyRow = false;
    if (!teacherIds.isEmpty()) {
        TQMemTable t;
        QString msg;
        DBGetData(
            t, S("course.timetable.1"),
            S(" schedule_type = %1 and (%2)").arg(scheduleType).arg(IdInList(S("teacher_id"), teacherIds)),
            S("id,class_id,section_period_id,weekly_id,class_hours_id"), msg, true, api.ConnectApi);
        if (!msg.isEmpty())
            return outcome; // the data layer has shown why
        // Kept apart from the lesson list, because rows can exist without a lesson id; that case
        // gets its own refusal below.
        anyRow = t.Active() && t.RecordCount() > 0;
        const int l = t.FieldIndex(S("class_hours_id"));
        for (int r = 0; anyRow && r < t.RecordCount(); ++r) {
            const int lesson = t.RowValue(r, l).toInt();
            if (lesson > 0 && !lessons.contains(lesson))
                lessons << lesson;
        }
    }
    if (!anyRow)
        outcome.Refusals << S("该无教师固排，操作被取消");
    // With no teacher ticked the read was skipped, so this line follows the one about missing
    // fixed lessons and both are shown.
    if (teacherIds.isEmpty())
        outcome.Refusals << S("至少勾选一个要生成固排的教师");
    if (anyRow && lessons.isEmpty())
        outcome.Refusals << S("该无教师课程固排，操作被取消");
    if (!outcome.Refusals.isEmpty())
        return outcome;
    api.ResetRequest();
    api.AddGroup(S("course.timetable"));
    // Deletes by lesson, so a lesson shared by two teachers loses its fixed rows for both, even if
    // only one was ticked.
    api.AddDelete(
        S(" schedule_type = %1 and (%2)").arg(scheduleType).arg(IdInList(S("class_hours_id"), lessons)));
    RunTimetableBatch(api, outcome);
    return outcome;
}

TToolOutcome MakeClassFixedTimetable(TRemoteApi &api, const QList<int> &classIds)
{
    TToolOutcome outcome;
    if (classIds.isEmpty()) {
        outcome.Refusals << S("至少勾选一个要生成固排的班级");
        return outcome;
    }
    QList<TCell> fixed;
    // Empty fixed slots are left out by the lesson condition; otherwise they would overwrite
    // scheduled lessons with 0.
    if (!readCells(api, S("course.timetable"),
                   S(" schedule_type =%1  and class_hours_id > 0 ").arg(1) +
                       S(" and (%1)").arg(IdInList(S("class_id"), classIds)),
                   fixed))
        return outcome;
    if (fixed.isEmpty()) {
        outcome.Refusals << S("该无班级固排，操作被取消");
        return outcome;
    }
    return writeScheduledFromFixed(api, fixed, outcome);
}

TToolOutcome MakeTeacherFixedTimetable(TRemoteApi &api, const QList<int> &teacherIds)
{
    TToolOutcome outcome;
    QList<TCell> fixed;
    QString filter;
    // The teachers are turned into a lesson filter first, then the fixed cells of those lessons
    // are read. Only a failed readCells returns silently; when the filter call gives false, fixed
    // stays empty and the refusal below is shown.
    if (!teacherIds.isEmpty() && GetClassHoursIdFilter(api, IdInList(S("teacher_id"), teacherIds), filter) &&
        !readCells(api, S("course.timetable.1"),
                   S("schedule_type =%1 and (%2)").arg(1).arg(filter) + S(" and class_hours_id > 0"), fixed))
        return outcome;
    if (fixed.isEmpty())
        outcome.Refusals << S("该无教师固排，操作被取消");
    if (teacherIds.isEmpty())
        outcome.Refusals << S("至少勾选一个要生成固排的教师");
    if (!outcome.Refusals.isEmpty())
        return outcome;
    return writeScheduledFromFixed(api, fixed, outcome);
}

TToolOutcome MakeClassFixedRows(TRemoteApi &api, const QList<int> &classIds, bool clearFirst)
{
    TToolOutcome outcome;
    if (classIds.isEmpty()) {
        outcome.Refusals << S("至少勾选一个要生成固排课表的班级");
        return outcome;
    }
    const QString classes = IdInList(S("class_id"), classIds);
    QList<TCell> scheduled;
    // Only slots that hold a lesson are copied, so empty scheduled slots do not blank fixed
    // lessons already there.
    if (!readCells(api, S("course.timetable"),
                   S(" schedule_type =%1 and class_hours_id > 0 ").arg(2) + S(" and (%1)").arg(classes),
                   scheduled))
        return outcome;
    if (scheduled.isEmpty()) {
        outcome.Refusals << S("该无班级固排，操作被取消");
        return outcome;
    }
    api.ResetRequest();
    if (clearFirst) {
        // Only the ticked classes: other classes' fixed lessons stay.
        api.AddGroup(S("course.timetable"));
        api.AddDelete(S(" schedule_type =%1 ").arg(1) + S(" and (%1)").arg(classes));
    }
    // Without the delete, addRow's check updates a fixed row at the same class and slot or inserts
    // a new one. No counts are balanced in this direction, so a lesson can keep older fixed slots
    // beside the new ones.
    for (const TCell &c : scheduled)
        addRow(api, 1, c, true);
    RunTimetableBatch(api, outcome);
    return outcome;
}

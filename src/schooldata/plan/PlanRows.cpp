/*
 * Checks, saves and reloads one teaching-plan record together with its lines. CheckPlanRecord
 * gathers the refusals and is not called by the save, so callers run it first. SavePlanRecord does
 * its reads, then fills one command batch on the shared api object with the plan row, its lines,
 * the deletion of dropped lines and the teacher change in coming swaps, and sends it with a single
 * Execute. The order of calls on api matters, since each setter fills the group or row opened just
 * before it.
 */
#include "schooldata/plan/PlanRows.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/TableRows.h"
#include "shell/session/Lookups.h"

#include <QDate>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kPlan = QStringLiteral("course.class.hours");
const QString kLine = QStringLiteral("course.class.hours.line");

// The class's name as plan rows show it (empty when the class is unknown).
QString classFullName(TRemoteApi &api, int classId)
{
    TQMemTable rows;
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("id=%1").arg(classId));
    api.AddQueryModel(QStringLiteral("school.class"));
    api.AddQueryFields(QStringLiteral("id,name,complete_name,grade_name"));
    // A failed read and an unknown class both give an empty text, and the message is dropped, so
    // the save goes on without a class name.
    if (!api.Query({&rows}, msg, false))
        return QString();
    const TTableRows r(rows);
    if (r.Count() == 0)
        return QString();
    return ClassFullName(r.Text(0, r.Col("complete_name")), r.Text(0, r.Col("grade_name")),
                         r.Text(0, r.Col("name")));
}
} // namespace

// This order ties TPlanRecord::Hours to the columns: SavePlanRecord writes Hours[i] to field i,
// and CheckPlanRecord picks the weekly hours by position. Index 4, for example, is
// morning_continuous_count. An index outside 0 to 8 gives an empty name.
const char *PlanHourField(int index)
{
    static const char *const fields[PlanHourCount] = {
        "weekly_class_hours",         "continuous_count",         "continuous_qty",
        "morning_weekly_class_hours", "morning_continuous_count", "morning_continuous_qty",
        "evening_weekly_class_hours", "evening_continuous_count", "evening_continuous_qty"};
    return index >= 0 && index < PlanHourCount ? fields[index] : "";
}

TPlanAllNames BuildPlanAllNames(const QList<TPlanLine> &lines)
{
    QList<TClassHoursNameLine> named;
    for (const TPlanLine &l : lines)
        named.append({l.CourseName, l.TeacherName, l.TeacherGroupName, l.PlaceName, l.WeekNum});
    const TClassHoursNames n = BuildClassHoursNames(named);
    return {n.Course, n.Teacher, n.TeacherGroup, n.Place};
}

// Collects every refusal instead of stopping at the first, so one OK press can report several
// lines. Line numbers in the messages count from 1.
QStringList CheckPlanRecord(const TPlanRecord &record)
{
    QStringList out;
    if (record.ClassId < 1)
        out << S("班级名称不能为空，操作被取消");
    int odd = 0, even = 0;
    bool weeks = false;
    for (int i = 0; i < record.Lines.size(); ++i) {
        const TPlanLine &l = record.Lines.at(i);
        if (l.CourseId < 1)
            out << S("行:%1 课程必须要设置，操作被取消").arg(i + 1);
        if (l.TeacherId < 1)
            out << S("行:%1 教师必须要设置，操作被取消").arg(i + 1);
        odd += l.WeekNum == 1;
        even += l.WeekNum == 2;
        weeks = weeks || l.WeekNum > 0;
    }
    // One line with a week type puts the whole record under the odd/even rule: exactly one line of
    // week 1 and one of week 2. Lines of week 0 may stand beside them. Week types 1, 2, 0 pass; 1,
    // 1, 2 is refused for the odd week, and a lone 1 for the even week.
    if (weeks) {
        if (odd != 1)
            out << S("单双周课程必须要设置单周，操作被取消");
        if (even != 1)
            out << S("单双周课程必须要设置双周，操作被取消");
    }
    // weekly_class_hours, morning_…, evening_… are fields 0, 3 and 6.
    if (record.Hours[0] < 1 && record.Hours[3] < 1 && record.Hours[6] < 1)
        out << S("正课，早读，晚修课时不能所有为零，操作被取消");
    return out;
}

// Swaps of days to come name each lesson's first teacher, whom their
// notices go to: a lesson given to another teacher takes its swaps along,
// in the same write.
static void AddSwapTeacherGroups(TRemoteApi &api, int lesson, const QList<TPlanLine> &lines)
{
    // The first teacher is the one with the lowest positive id, whatever the line order: ids 9, 0,
    // 4 give 4. Without any teacher the swaps stay as they are.
    int first = 0;
    for (const TPlanLine &l : lines)
        if (l.TeacherId > 0 && (first == 0 || l.TeacherId < first))
            first = l.TeacherId;
    if (first <= 0)
        return;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A swap can name the lesson on its src or its dest side, so each side gets its own update.
    // The "<>" test leaves out rows that already carry the right teacher, and ">=" keeps today's
    // swaps in.
    for (const char *side : {"src", "dest"}) {
        api.AddGroup(QStringLiteral("course.timetable.adjust.line"));
        api.AddUpdate(
            QStringLiteral("%1_class_hours_id=%2 and %1_teacher_id<>%3 and order_id in (select id from "
                           "course_timetable_adjust_order where to_time>='%4')")
                .arg(QLatin1String(side))
                .arg(lesson)
                .arg(first)
                .arg(today));
        api.SetDataInt(QLatin1String(side) + QStringLiteral("_teacher_id"), first);
    }
}

// Expects a record that has passed CheckPlanRecord. The class query and the id reservation come
// before ResetRequest, so from there to Execute the api object only collects the batch.
int SavePlanRecord(TRemoteApi &api, const TPlanRecord &record, QString &msg, bool showErrors)
{
    msg.clear();
    const bool editing = record.Id > 0;
    const QString classFull = classFullName(api, record.ClassId);
    int id = record.Id;
    if (!editing) {
        // Reserving the id up front lets the insert carry it and the function return it without
        // reading the row back.
        id = api.ReserveID(kPlan);
        if (id <= 0) {
            msg = S("无法取得新的记录编号");
            return 0;
        }
    }
    const TPlanAllNames names = BuildPlanAllNames(record.Lines);
    bool weeks = false;
    for (const TPlanLine &l : record.Lines)
        weeks = weeks || l.WeekNum > 0;

    api.ResetRequest();
    api.DefaultModel = kPlan;
    api.AddGroup(kPlan, QStringLiteral("one2many"));
    if (editing)
        api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
    else
        api.AddInsert(id);
    api.SetDataInt(QStringLiteral("class_id"), record.ClassId);
    api.SetDataString(QStringLiteral("name"), ClassHoursDisplayName(classFull, names.Course));
    api.SetDataString(QStringLiteral("course_all_name"), names.Course);
    api.SetDataString(QStringLiteral("teacher_all_name"), names.Teacher);
    api.SetDataString(QStringLiteral("teacher_group_all_name"), names.TeacherGroup);
    api.SetDataString(QStringLiteral("place_all_name"), names.Place);
    for (int i = 0; i < PlanHourCount; ++i)
        api.SetDataInt(QString::fromLatin1(PlanHourField(i)), record.Hours[i]);
    api.SetDataInt(QStringLiteral("sequence"), record.Sequence);
    api.SetDataInt(QStringLiteral("is_multiple_weeks"), weeks ? 1 : 0);
    // These flags are written as 0 on every save, so an update also resets whatever a stored row
    // held. Only is_multiple_weeks is worked out from the lines.
    for (const char *flag : {"is_continuous", "is_morning_evening", "is_multiple_courses",
                             "is_multiple_teachers", "is_multiple_places", "is_self_study", "is_main_course"})
        api.SetDataInt(QString::fromLatin1(flag), 0);
    api.SetDataInt(QStringLiteral("active"), 1);

    if (!record.Lines.isEmpty()) {
        api.AddSubGroup(kLine, QStringLiteral("order_id"));
        for (const TPlanLine &l : record.Lines) {
            // Four values identify a line: course 12, teacher 5, no place, odd week gives
            // "12,5,0,1". The order must match the column list given to BuildNotInFilter below, or
            // the delete would compare values with the wrong columns.
            const QString key =
                QStringLiteral("%1,%2,%3,%4").arg(l.CourseId).arg(l.TeacherId).arg(l.PlaceId).arg(l.WeekNum);
            api.AddExcludedKey(key);
            // Two equal lines are one row.
            if (!api.MarkKeyOnce(key))
                continue;
            QString condition =
                QStringLiteral("course_id=%1 and teacher_id=%2 and place_id=%3 and week_num=%4")
                    .arg(l.CourseId)
                    .arg(l.TeacherId)
                    .arg(l.PlaceId)
                    .arg(l.WeekNum);
            // Another plan may hold a line with the same four values, so for a stored record the
            // check is tied to this order_id.
            if (editing)
                condition = QStringLiteral("order_id=%1 and %2").arg(id).arg(condition);
            api.AddSubRecordCheck(condition, true);
            api.SetSubRecordInt(QStringLiteral("course_id"), l.CourseId);
            api.SetSubRecordInt(QStringLiteral("teacher_id"), l.TeacherId);
            api.SetSubRecordInt(QStringLiteral("place_id"), l.PlaceId);
            api.SetSubRecordInt(QStringLiteral("week_num"), l.WeekNum);
            api.SetSubRecordInt(QStringLiteral("sequence"), 0);
            api.SetSubRecordInt(QStringLiteral("active"), 1);
        }
    }
    // Pruning and the swap update concern stored records only: a freshly reserved id has no old
    // lines, and no swap can refer to it yet.
    if (editing) {
        // The lines taken out in the dialog, and the old rows of changed ones.
        QString notIn;
        api.BuildNotInFilter(1,
                             {QStringLiteral("course_id"), QStringLiteral("teacher_id"),
                              QStringLiteral("place_id"), QStringLiteral("week_num")},
                             notIn);
        api.AddGroup(kLine);
        api.AddDelete(QStringLiteral("order_id = %1").arg(id) + notIn, true, QStringLiteral("id"));
        AddSwapTeacherGroups(api, id, record.Lines);
    }
    // A result of 0 or less counts as failure; the caller then gets 0 and finds the reason in msg.
    if (api.Execute(msg, true, showErrors) <= 0)
        return 0;
    return id;
}

// Clears lines before the query, so a failure can't leave the lines of an earlier record behind.
// The sort order travels inside the where text.
bool LoadPlanLines(TRemoteApi &api, int recordId, QList<TPlanLine> &lines)
{
    lines.clear();
    TQMemTable rows;
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("order_id = %1 order by id").arg(recordId));
    api.AddQueryModel(kLine);
    api.AddQueryFields(QStringLiteral("id,course_id,course_name,teacher_id,teacher_name,teacher_group_id,"
                                      "teacher_group_name,place_id,place_name,week_num,0 as checked"));
    if (!api.Query({&rows}, msg, true))
        return false;
    const TTableRows r(rows);
    const int course = r.Col("course_id"), courseName = r.Col("course_name"), teacher = r.Col("teacher_id"),
              teacherName = r.Col("teacher_name"), group = r.Col("teacher_group_id"),
              groupName = r.Col("teacher_group_name"), place = r.Col("place_id"),
              placeName = r.Col("place_name"), week = r.Col("week_num");
    // The values follow the member order of TPlanLine, so a member added or moved there must be
    // matched here.
    for (int i = 0; i < r.Count(); ++i)
        lines << TPlanLine{r.Int(i, course),       r.Text(i, courseName), r.Int(i, teacher),
                           r.Text(i, teacherName), r.Int(i, group),       r.Text(i, groupName),
                           r.Int(i, place),        r.Text(i, placeName),  r.Int(i, week)};
    return true;
}

// The condition "1=1" makes all plan records share one numbering, not one per class.
int NextPlanSequence(TRemoteApi &api)
{
    return NextSequenceNumber(api, kPlan, QStringLiteral("1=1"));
}

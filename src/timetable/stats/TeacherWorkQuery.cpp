/*
 * Answers two questions about teachers from a few table reads joined in memory: how much each one
 * teaches per course, and who has or lacks a lesson in chosen slots. Both queries define the
 * result first, queue their reads, send them as one request and then append rows by position. The
 * workload starts from the lesson plan, adds weekly counts from the timetable and puts
 * substitutions on the matching rows, creating a row where a teacher has none.
 */
#include "timetable/stats/TeacherWorkQuery.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QVector>

namespace
{

// Queues one read. The tables handed to Query must be listed in the same order as these calls, or
// rows end up in the wrong table.
void queue(TRemoteApi &api, const char *model, const QString &where, const QString &fields)
{
    api.AddQueryModel(QString::fromLatin1(model));
    api.AddQueryWhere(where);
    api.AddQueryFields(fields);
}

// All counts start at zero, so a pair looked up in the hash without any lesson yields zeros.
struct TCounts {
    double Morning = 0, Regular = 0, Evening = 0;
};

} // namespace

// QueryWorkload appends its values by position, so the order of the fields here and of the values
// there must change together.
void DefineWorkloadFields(TQMemTable &table)
{
    table.Close();
    table.ClearFields();
    table.AddField(QStringLiteral("checked"), ftInteger);
    // The name ending decides the type: a field ending in _id is an integer, the others are texts
    // of size 32.
    for (const char *f :
         {"teacher_group_id", "teacher_group_name", "teacher_id", "teacher_name", "course_id", "course_name"})
        table.AddField(QString::fromLatin1(f), QByteArray(f).endsWith("_id") ? ftInteger : ftWideString,
                       QByteArray(f).endsWith("_id") ? 0 : 32);
    for (const char *f : {"morning_class_hours", "weekly_class_hours", "evening_class_hours",
                          "class_hours_total", "adjust_count", "take_over_count", "weights"})
        table.AddField(QString::fromLatin1(f), ftFloat);
    table.Open();
}

bool QueryWorkload(TRemoteApi &api, const QDate &from, const QDate &to, TQMemTable &result, QString &msg)
{
    // Done before the request, so the result is open and empty, with its fields in place, even
    // when the request fails.
    DefineWorkloadFields(result);
    TQMemTable plan, lessons, swaps, planLines;
    const QString groupFields = QStringLiteral("teacher_id,teacher_name") +
                                QStringLiteral(",teacher_group_name,teacher_group_id") +
                                QStringLiteral(",course_id,course_name");
    api.ClearQuery();
    // Grouping reduces the plan lines to one line per teacher, group and course, however many
    // classes the teacher has in that course. The result rows keep the order of these lines.
    queue(api, "course.class.hours.line",
          QStringLiteral("1=1 and class_id > 0 and course_id  > 0 and teacher_id > 0 ") +
              QStringLiteral(" group by %1").arg(groupFields) +
              QStringLiteral(" order by dept_sequence,dept_id") +
              QStringLiteral(",grade_sequence,grade_id,class_sequence,class_id "),
          groupFields);
    queue(api, "course.timetable.1",
          QStringLiteral("  schedule_type =2 and  class_hours_id > 0  ") +
              QStringLiteral(" order by class_id,section_period_id,weekly_id,section_index"),
          QStringLiteral("teacher_id,course_id,week_num,time_type"));
    // The days come from date pickers, never from typed text.
    queue(api, "course.timetable.takeover.line",
          QStringLiteral(" takeover_time >= '%1' and takeover_time <= '%2' ")
              .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))),
          QStringLiteral("id,class_hours_id,src_teacher_id,dest_teacher_id"));
    // This second read of the plan is not grouped, since it must tell which teacher and course
    // belong to each single lesson. The order by id decides which course wins below.
    queue(api, "course.class.hours.line", QStringLiteral(" 1=1 and teacher_id > 0 order by id"),
          QStringLiteral("order_id,teacher_id,course_id"));
    TQMemTable teachers, groups, courses;
    queue(api, "course.teacher", QStringLiteral(" 1=1 "), QStringLiteral("id,name,teacher_group_id"));
    queue(api, "course.teacher.group", QStringLiteral(" 1=1 "), QStringLiteral("id,name"));
    queue(api, "course.course", QStringLiteral(" 1=1 "), QStringLiteral("id,name"));
    if (!api.Query({&plan, &lessons, &swaps, &planLines, &teachers, &groups, &courses}, msg, true))
        return false;

    QHash<QPair<int, int>, TCounts> counts;
    for (int r = 0; r < lessons.RecordCount(); ++r) {
        TCounts &c = counts[qMakePair(IntAt(lessons, r, "teacher_id"), IntAt(lessons, r, "course_id"))];
        // A lesson with a week number above 0 counts half. Regular lessons with week numbers 0, 0
        // and 1 add up to 2.5.
        const double w = IntAt(lessons, r, "week_num") > 0 ? 0.5 : 1.0;
        switch (IntAt(lessons, r, "time_type")) {
        case 1:
            c.Morning += w;
            break;
        case 2:
        case 3:
        case 4:
            c.Regular += w;
            break;
        case 5:
            c.Evening += w;
            break;
        // A lesson of another time type is left out of the three counts and therefore also out of
        // their total.
        default:
            break;
        }
    }
    // A substituted lesson counts on the row of its course (the course the
    // replaced teacher teaches in it); a teacher without that course counts
    // it on the first row, so each line is counted once per teacher.
    QHash<QPair<int, int>, int> lessonCourse; // (lesson, teacher) -> course
    for (int r = 0; r < planLines.RecordCount(); ++r) {
        const QPair<int, int> key(IntAt(planLines, r, "order_id"), IntAt(planLines, r, "teacher_id"));
        // Only the first line of a lesson and teacher is kept, which is the one with the lowest
        // id.
        if (!lessonCourse.contains(key))
            lessonCourse.insert(key, IntAt(planLines, r, "course_id"));
    }
    struct TRow {
        int GroupId = 0;
        QString GroupName;
        int TeacherId = 0;
        QString TeacherName;
        int CourseId = 0;
        QString CourseName;
        int Covers = 0, Absences = 0;
    };
    QVector<TRow> rows;
    QHash<QPair<int, int>, int> rowOf; // (teacher, course) -> result row
    QHash<int, int> firstRow;
    // Both indexes take the size before the append, which is the position the new row will get.
    // firstRow is set only once per teacher, while rowOf points to the latest row of a pair.
    auto addRow = [&](const TRow &row) {
        rowOf.insert(qMakePair(row.TeacherId, row.CourseId), int(rows.size()));
        if (!firstRow.contains(row.TeacherId))
            firstRow.insert(row.TeacherId, int(rows.size()));
        rows.append(row);
    };
    for (int r = 0; r < plan.RecordCount(); ++r)
        addRow({IntAt(plan, r, "teacher_group_id"), TextAt(plan, r, "teacher_group_name"),
                IntAt(plan, r, "teacher_id"), TextAt(plan, r, "teacher_name"), IntAt(plan, r, "course_id"),
                TextAt(plan, r, "course_name")});
    // A teacher without a plan line who taught or was away in the span gets
    // a row of the substituted lesson's course.
    const auto rowsById = [](const TQMemTable &t) {
        QHash<int, int> at;
        for (int r = 0; r < t.RecordCount(); ++r)
            at.insert(IntAt(t, r, "id"), r);
        return at;
    };
    const QHash<int, int> teacherAt = rowsById(teachers), groupAt = rowsById(groups),
                          courseAt = rowsById(courses);
    // Finds the row for a substitution in three steps: the exact teacher and course, else the
    // teacher's first row, else a new row. If teacher 7 has row 3 for course 1 and row 4 for
    // course 2, course 2 gives 4 and course 9 gives 3. The result is -1 when the teacher is not in
    // the teacher table.
    auto rowFor = [&](int teacher, int course) {
        if (const int row = rowOf.value(qMakePair(teacher, course), firstRow.value(teacher, -1)); row >= 0)
            return row;
        const int t = teacherAt.value(teacher, -1);
        if (t < 0)
            return -1;
        const int group = IntAt(teachers, t, "teacher_group_id");
        const int g = groupAt.value(group, -1), c = courseAt.value(course, -1);
        // A group or course that is not found leaves its name empty. addRow also indexes the new
        // row, so the teacher's next substitution finds it instead of adding another.
        addRow({group, g < 0 ? QString() : TextAt(groups, g, "name"), teacher, TextAt(teachers, t, "name"),
                course, c < 0 ? QString() : TextAt(courses, c, "name")});
        return int(rows.size()) - 1;
    };
    for (int r = 0; r < swaps.RecordCount(); ++r) {
        const int src = IntAt(swaps, r, "src_teacher_id");
        // The course is looked up through the replaced teacher and then used for both sides. A
        // lesson without a plan line gives course 0, which normally leads to the teacher's first
        // row.
        const int course = lessonCourse.value(qMakePair(IntAt(swaps, r, "class_hours_id"), src));
        if (const int row = src > 0 ? rowFor(src, course) : -1; row >= 0)
            ++rows[row].Absences;
        const int dest = IntAt(swaps, r, "dest_teacher_id");
        // rowFor returns an index and not a reference, because adding a row may move the list in
        // memory. An id of 0 or less means there is nobody to count on this side.
        if (const int row = dest > 0 ? rowFor(dest, course) : -1; row >= 0)
            ++rows[row].Covers;
    }
    for (const TRow &row : std::as_const(rows)) {
        // Lessons are matched by the exact pair only. A row that exists just for a substitution
        // may have none and then shows zeros.
        const TCounts c = counts.value(qMakePair(row.TeacherId, row.CourseId));
        // The leading 0 leaves the row unticked. The total is the sum of the three kinds: 1
        // morning, 2.5 regular and 0 evening lessons give 3.5.
        result.AppendRecord({0, row.GroupId, row.GroupName, row.TeacherId, row.TeacherName, row.CourseId,
                             row.CourseName, c.Morning, c.Regular, c.Evening,
                             c.Morning + c.Regular + c.Evening, row.Covers, row.Absences, 0.0});
    }
    return true;
}

void DefineFreeTeacherFields(TQMemTable &table)
{
    table.Close();
    table.ClearFields();
    table.AddField(QStringLiteral("teacher_id"), ftInteger);
    table.AddField(QStringLiteral("teacher_name"), ftWideString, 32);
    table.AddField(QStringLiteral("checked"), ftInteger);
    table.Open();
}

bool QueryFreeTeachers(TRemoteApi &api, const QString &slotCondition, bool withLesson, TQMemTable &result,
                       QString &msg)
{
    DefineFreeTeacherFields(result);
    // slotCondition is placed between the fixed conditions and the grouping, so it must bring its
    // own leading "and". When it is empty, a lesson in any slot makes a teacher busy.
    const QString busyWhere = QStringLiteral(" schedule_type =2 and class_hours_id > 0 and teacher_id > 0 ") +
                              slotCondition + QStringLiteral(" group by teacher_id,teacher_name") +
                              QStringLiteral(" order by class_id,section_period_id,weekly_id,section_index");
    const QString fields = QStringLiteral("teacher_id,teacher_name,0 as checked");
    TQMemTable busy, all;
    api.ClearQuery();
    queue(api, "course.timetable.1", busyWhere, fields);
    // The list of active teachers is needed only to find those without a lesson, so it is not
    // requested otherwise.
    if (!withLesson)
        queue(api, "course.teacher", QStringLiteral(" 1=1 and active = 1 order by sequence,id"),
              QStringLiteral("id as teacher_id,name as teacher_name,0 as checked"));
    // The number of tables has to match the number of queued reads, hence the two forms of the
    // call.
    if (!(withLesson ? api.Query({&busy}, msg, true) : api.Query({&busy, &all}, msg, true)))
        return false;
    TQMemTable &source = withLesson ? busy : all;
    QSet<int> busyIds;
    for (int r = 0; r < busy.RecordCount(); ++r)
        busyIds.insert(IntAt(busy, r, "teacher_id"));
    for (int r = 0; r < source.RecordCount(); ++r) {
        const int id = IntAt(source, r, "teacher_id");
        // Free teachers are the active ones minus the busy ones: with 1, 2 and 3 active and 2
        // busy, 1 and 3 remain in their school order. The busy list is taken as it comes and is
        // not limited to active teachers.
        if (withLesson || !busyIds.contains(id))
            result.AppendRecord({id, TextAt(source, r, "teacher_name"), 0});
    }
    return true;
}

/*
 * Builds the whole-school timetable as a flat table with one record per class, teacher or place.
 * QuerySchoolTable defines the result fields, queues the list of objects and the lessons (for
 * classes also the blocked-slot marks), sends them as one request and hands the answers to the
 * fill function of the kind. The fill functions index the lesson rows by object, period and
 * weekday, then walk the axis to write one text per slot. Records are appended by position, so
 * field definitions and fill functions must keep the same order. PlanLineFilter and
 * TeacherIdFilter prepare conditions for the query beforehand.
 */
#include "timetable/stats/SchoolTables.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/CellNames.h"

#include <QHash>
#include <QSet>
#include <QVariantList>

#include <algorithm>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Object holds a class, teacher or place id, or 0 for marks of the whole school. All three
// arguments are ints, so swapping period and weekday would compile and simply find nothing or the
// wrong slot.
struct TSlotKey {
    int Object = 0, Period = 0, Weekday = 0;
    TSlotKey(int o, int p, int w) : Object(o), Period(p), Weekday(w) {}
    bool operator==(const TSlotKey &) const = default;
};

// Has to cover the same fields as the comparison above, since keys that compare equal must hash
// equally for QHash to find them.
size_t qHash(const TSlotKey &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.Object, k.Period, k.Weekday);
}

// Rows of a table grouped by (object, period, weekday), in table order.
QHash<TSlotKey, QVector<int>> indexRows(const TQMemTable &t, const QString &objectField)
{
    QHash<TSlotKey, QVector<int>> index;
    // An empty object field gives -1, and then each row is filed under object 0, the key used to
    // look up the school's marks.
    const int o = objectField.isEmpty() ? -1 : t.FieldIndex(objectField);
    const int p = t.FieldIndex(QStringLiteral("section_period_id"));
    const int w = t.FieldIndex(QStringLiteral("weekly_id"));
    // A table that is not active counts as empty and gives an empty index.
    const int n = t.Active() ? t.RecordCount() : 0;
    // Rows are appended in ascending order, so each list keeps the sort order of the query and
    // first() is the row sorted first.
    for (int r = 0; r < n; ++r)
        index[TSlotKey(o < 0 ? 0 : t.RowValue(r, o).toInt(), t.RowValue(r, p).toInt(),
                       t.RowValue(r, w).toInt())]
            .append(r);
    return index;
}

// The values of the rows joined by "|", in row order.
QString joinRows(const TQMemTable &t, const QVector<int> &rows, const char *field)
{
    QStringList values;
    for (int r : rows)
        values << TextAt(t, r, field);
    return CellNames::JoinDistinct(values);
}

// Replaces a condition on plan lines by a condition on ids: it queries the matching lines and
// wraps their ids as " and (...) ". A blank condition succeeds with an empty out, meaning no
// restriction. A failed query returns false, also with an empty out, so callers must check the
// result before using it.
bool inListFilter(TRemoteApi &api, const QString &condition, const QString &where, const QString &fields,
                  const QString &listField, QString &out, QString &msg)
{
    out.clear();
    if (condition.trimmed().isEmpty())
        return true;
    TQMemTable rows;
    api.ClearQuery();
    api.AddQueryModel(QStringLiteral("course.class.hours.line"));
    // The condition goes in at %1, ahead of the group by; appended at the end of the text it would
    // not be valid SQL.
    api.AddQueryWhere(where.arg(condition));
    api.AddQueryFields(fields);
    if (!api.Query({&rows}, msg, true))
        return false;
    QString list;
    // When no list can be built, the filter must match nothing. Leaving out empty instead would
    // mean no restriction and return all rows.
    if (!BuildInListSQL(&rows, listField, list))
        list = QStringLiteral("1=0");
    out = QStringLiteral(" and (%1) ").arg(list);
    return true;
}

// Ends without a comma, so whatever is appended has to begin with one.
const char *const kLessonFields = "id,section_period_id,section_index,weekly_id,is_locked"
                                  ",class_hours_id,is_multiple_weeks,dept_id,dept_name,grade_id,grade_name";
} // namespace

// The position is what counts: item i belongs to Show[i] and to part i given to JoinCellParts.
// Reordering a list here means reordering the parts in the matching fill function.
QStringList SchoolTableShowItems(TSchoolTableKind kind)
{
    switch (kind) {
    case TSchoolTableKind::Class:
        return {S("课程"), S("教师"), S("场地")};
    case TSchoolTableKind::Teacher:
        return {S("课程"), S("班级"), S("场地")};
    case TSchoolTableKind::Place:
        break;
    }
    return {S("班级"), S("课程"), S("教师")};
}

// The alias names the ids after the timetable column they are compared with. If the matching lines
// belong to orders 4 and 9, the timetable is limited to class_hours_id 4 and 9.
bool PlanLineFilter(TRemoteApi &api, const QString &condition, QString &out, QString &msg)
{
    return inListFilter(api, condition, QStringLiteral("1=1 %1 group by order_id "),
                        QStringLiteral("order_id as class_hours_id"), QStringLiteral("class_hours_id"), out,
                        msg);
}

// The alias is id because the result is applied to the teacher list, where the teacher's key has
// that name.
bool TeacherIdFilter(TRemoteApi &api, const QString &condition, QString &out, QString &msg)
{
    return inListFilter(api, condition, QStringLiteral("1=1 %1  group by teacher_id"),
                        QStringLiteral("teacher_id as id"), QStringLiteral("id"), out, msg);
}

QString SchoolTableKeyField(TSchoolTableKind kind)
{
    return kind == TSchoolTableKind::Class     ? QStringLiteral("class_id")
           : kind == TSchoolTableKind::Teacher ? QStringLiteral("teacher_id")
                                               : QStringLiteral("place_id");
}

QString SchoolTableNameField(TSchoolTableKind kind)
{
    return kind == TSchoolTableKind::Class     ? QStringLiteral("class_complete_name")
           : kind == TSchoolTableKind::Teacher ? QStringLiteral("teacher_name")
                                               : QStringLiteral("place_name");
}

// Field order is a contract with the fill functions, which append plain value lists. Class records
// start with five fields, Place records with three and Teacher records with those three plus four
// counts; the slot fields follow.
void DefineSchoolTableFields(TSchoolTableKind kind, const TSlotAxis &axis, TQMemTable &table)
{
    // The table is closed while its fields are replaced and opened again once the new set is
    // complete.
    table.Close();
    table.ClearFields();
    table.AddField(QStringLiteral("checked"), ftInteger);
    if (kind == TSchoolTableKind::Class) {
        table.AddField(QStringLiteral("grade_id"), ftInteger);
        table.AddField(QStringLiteral("class_id"), ftInteger);
        table.AddField(QStringLiteral("class_name"), ftWideString, 32);
        table.AddField(QStringLiteral("class_complete_name"), ftWideString, 32);
    } else {
        table.AddField(SchoolTableKeyField(kind), ftInteger);
        table.AddField(SchoolTableNameField(kind), ftWideString, 32);
    }
    if (kind == TSchoolTableKind::Teacher)
        for (const char *f : {"morning_weekly_class_hours", "weekly_class_hours",
                              "evening_weekly_class_hours", "weekly_class_hours_count"})
            table.AddField(QString::fromLatin1(f), ftFloat);
    // Weekday outside and period inside, as in the loops that fill the slots; swapping them in one
    // place would put texts under the wrong day.
    for (int w = 1; w <= axis.Weekdays.size(); ++w)
        for (int p = 1; p <= axis.Periods.size(); ++p)
            table.AddField(SlotFieldName(w, p), ftWideString, 32);
    table.Open();
}

// Hidden and empty parts are skipped along with their line break, so no blank line appears. With
// all three shown, "A", "" and "C" give "A\r\nC"; with the first hidden, just "C".
QString JoinCellParts(const QStringList &parts, const bool show[3])
{
    QString text;
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        if (!show[i] || parts[i].isEmpty())
            continue;
        text = text.isEmpty() ? parts[i] : text + QStringLiteral("\r\n") + parts[i];
    }
    return text;
}

QStringList SchoolTableCellLines(const QString &text)
{
    // Splitting an empty text would give one empty line, which would count towards the row height.
    if (text.isEmpty())
        return {};
    // Splitting at the line feed and dropping carriage returns accepts both kinds of line end.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.remove(QLatin1Char('\r'));
    return lines;
}

namespace
{

// Adds one query to the pending request. The tables passed to api.Query must be listed in the
// order of these calls.
void queue(TRemoteApi &api, const char *model, const QString &where, const QString &fields)
{
    api.AddQueryModel(QString::fromLatin1(model));
    api.AddQueryWhere(where);
    api.AddQueryFields(fields);
}

// A mark hides the lesson of its slot: where the school or the class has one, the lesson is not
// looked up at all.
void fillClassTable(const TSlotAxis &axis, const TSchoolTableQuery &q, TQMemTable &classes,
                    TQMemTable &school, TQMemTable &classMarks, TQMemTable &lessons, TQMemTable &result)
{
    const auto schoolIdx = indexRows(school, QString());
    const auto markIdx = indexRows(classMarks, QStringLiteral("class_id"));
    const auto lessonIdx = indexRows(lessons, QStringLiteral("class_id"));
    for (int r = 0; r < classes.RecordCount(); ++r) {
        const int classId = IntAt(classes, r, "id");
        // These five values match the leading fields of a Class table; 0 is the unticked checked
        // field.
        QVariantList row{0, IntAt(classes, r, "grade_id"), classId, TextAt(classes, r, "name"),
                         TextAt(classes, r, "complete_name")};
        for (const TSlotAxis::Weekday &w : axis.Weekdays) {
            for (const TSlotAxis::Period &p : axis.Periods) {
                QString text;
                // the school's mark first, then the class's, then the lesson
                if (auto it = schoolIdx.find(TSlotKey(0, p.Id, w.Id)); it != schoolIdx.end())
                    text = TextAt(school, it->first(), "is_schedule_name");
                else if (auto m = markIdx.find(TSlotKey(classId, p.Id, w.Id)); m != markIdx.end())
                    text = TextAt(classMarks, m->first(), "is_schedule_name");
                else if (auto l = lessonIdx.find(TSlotKey(classId, p.Id, w.Id)); l != lessonIdx.end()) {
                    // One row stands for the slot. The query sorts by section_index last, so this
                    // is the row with the lowest one.
                    const int row0 = l->first();
                    text = JoinCellParts({TextAt(lessons, row0, "course_all_name"),
                                          TextAt(lessons, row0, "teacher_all_name"),
                                          TextAt(lessons, row0, "place_all_name")},
                                         q.Show);
                }
                row << text;
            }
        }
        result.AppendRecord(row);
    }
}

// The counts stand before the slots in the record but are known only after all slots were visited,
// so the slot texts are gathered apart and appended last.
void fillTeacherTable(const TSlotAxis &axis, const TSchoolTableQuery &q, TQMemTable &teachers,
                      TQMemTable &lessons, TQMemTable &result)
{
    const auto lessonIdx = indexRows(lessons, QStringLiteral("teacher_id"));
    for (int r = 0; r < teachers.RecordCount(); ++r) {
        const int teacherId = IntAt(teachers, r, "id");
        double morning = 0, regular = 0, evening = 0;
        QStringList slotTexts;
        for (const TSlotAxis::Weekday &w : axis.Weekdays) {
            for (const TSlotAxis::Period &p : axis.Periods) {
                const auto it = lessonIdx.find(TSlotKey(teacherId, p.Id, w.Id));
                if (it == lessonIdx.end()) {
                    // An empty text still has to be added, or the later slots would move one
                    // column to the left.
                    slotTexts << QString();
                    continue;
                }
                // Every lesson of the slot shows and counts; a lesson's lines of
                // this teacher in odd or even weeks only count half each.
                QList<int> order;
                QHash<int, double> weight;
                QHash<int, int> firstRow;
                for (int row : *it) {
                    const int lesson = IntAt(lessons, row, "class_hours_id");
                    if (!weight.contains(lesson)) {
                        order << lesson;
                        firstRow.insert(lesson, row);
                    }
                    // The weight starts at 0 on first access. Two rows of one lesson with week_num
                    // 1 and 2 add up to 0.5 + 0.5 = 1, a single such row stays at 0.5.
                    weight[lesson] += IntAt(lessons, row, "week_num") > 0 ? 0.5 : 1.0;
                }
                QStringList courses, classes, places;
                double count = 0;
                for (int lesson : order) {
                    const int row = firstRow.value(lesson);
                    courses << TextAt(lessons, row, "course_all_name");
                    classes << TextAt(lessons, row, "class_complete_name");
                    places << TextAt(lessons, row, "place_all_name");
                    // The cap keeps a lesson with several rows from counting more than once: two
                    // rows with week_num 0 weigh 2.0 but add 1. Different lessons in the same slot
                    // are added up.
                    count += std::min(1.0, weight.value(lesson));
                }
                slotTexts << JoinCellParts({CellNames::JoinDistinct(courses),
                                            CellNames::JoinDistinct(classes),
                                            CellNames::JoinDistinct(places)},
                                           q.Show);
                // TimeType 1 goes to morning, 5 to evening and 2 to 4 to regular. A slot of any
                // other type still shows its text but enters no total. With 1 in type 1 and 1.5 in
                // type 3 the record gets 1, 1.5, 0 and 2.5.
                if (p.TimeType == 1)
                    morning += count;
                else if (p.TimeType == 5)
                    evening += count;
                else if (p.TimeType >= 2 && p.TimeType <= 4)
                    regular += count;
            }
        }
        QVariantList row{0,       teacherId, TextAt(teachers, r, "name"), morning,
                         regular, evening,   morning + regular + evening};
        for (const QString &s : slotTexts)
            row << s;
        result.AppendRecord(row);
    }
}

// Unlike a class cell, which uses one row, a place cell gathers the names of all rows in its slot,
// one part each for classes, courses and teachers.
void fillPlaceTable(const TSlotAxis &axis, const TSchoolTableQuery &q, TQMemTable &places,
                    TQMemTable &lessons, TQMemTable &result)
{
    const auto lessonIdx = indexRows(lessons, QStringLiteral("place_id"));
    for (int r = 0; r < places.RecordCount(); ++r) {
        const int placeId = IntAt(places, r, "id");
        QVariantList row{0, placeId, TextAt(places, r, "name")};
        for (const TSlotAxis::Weekday &w : axis.Weekdays) {
            for (const TSlotAxis::Period &p : axis.Periods) {
                const auto it = lessonIdx.find(TSlotKey(placeId, p.Id, w.Id));
                if (it == lessonIdx.end()) {
                    row << QString();
                    continue;
                }
                row << JoinCellParts({joinRows(lessons, *it, "class_complete_name"),
                                      joinRows(lessons, *it, "course_name"),
                                      joinRows(lessons, *it, "teacher_name")},
                                     q.Show);
            }
        }
        result.AppendRecord(row);
    }
}

} // namespace

// The result is emptied and given its fields before anything is sent, so after a failed request it
// has the right columns and no records. The return value is that of the request.
bool QuerySchoolTable(TRemoteApi &api, const TSlotAxis &axis, const TSchoolTableQuery &q, TQMemTable &result,
                      QString &msg)
{
    DefineSchoolTableFields(q.Kind, axis, result);
    TQMemTable rows, school, classMarks, lessons;
    // TimetableCondition is either empty or starts with its own " and", so it can be appended
    // directly.
    const QString lessonWhere =
        QStringLiteral("  schedule_type =2 and class_hours_id > 0  ") + q.TimetableCondition;
    // The index keeps this order inside each slot. Teacher tables put class_id at %1, so the
    // classes sharing a teacher's slot are listed by class id.
    const QString order = QStringLiteral(" order by %1,section_period_id,weekly_id,section_index");
    api.ClearQuery();
    bool ok = false;
    switch (q.Kind) {
    case TSchoolTableKind::Class:
        queue(api, "course.disable.line", QStringLiteral(" 1=1 and order_id=1 and is_schedule > 0  "),
              QStringLiteral(
                  "id,section_period_id,time_type,section_index,weekly_id,is_schedule,is_schedule_name"));
        queue(api, "school.class",
              QStringLiteral(" 1=1 and active = 1  ") + q.RowCondition +
                  QStringLiteral(" order by sequence,id"),
              QStringLiteral("id,name,complete_name,grade_id"));
        queue(api, "course.disable.line.1", QStringLiteral("is_schedule > 0 and disable_type =1002"),
              QStringLiteral(
                  "id,section_period_id,time_type,section_index,weekly_id,is_schedule,is_schedule_name,"
                  "class_id,class_name"));
        queue(
            api, "course.timetable", lessonWhere + order.arg(QStringLiteral("class_id")),
            QString::fromLatin1(kLessonFields) +
                QStringLiteral(",class_id,class_name,class_complete_name,class_teacher_id,class_teacher_name"
                               ",teacher_group_all_name,teacher_all_name,course_all_name,place_all_name"));
        // The tables follow the order of the queue calls, with the school's marks before the class
        // list. fillClassTable takes the class list first, so the two argument orders differ.
        ok = api.Query({&school, &rows, &classMarks, &lessons}, msg, true);
        if (ok)
            fillClassTable(axis, q, rows, school, classMarks, lessons, result);
        break;
    case TSchoolTableKind::Teacher:
        queue(api, "course.teacher",
              QStringLiteral(" 1=1 and active = 1  ") + q.RowCondition +
                  QStringLiteral(" order by sequence,id"),
              QStringLiteral("id,name"));
        // week_num is requested only here, because only the teacher table weighs its lessons.
        queue(
            api, "course.timetable.1", lessonWhere + order.arg(QStringLiteral("class_id")),
            QString::fromLatin1(kLessonFields) +
                QStringLiteral(",class_id,class_name,class_complete_name,teacher_id,teacher_name,week_num"
                               ",class_teacher_id,class_teacher_name,teacher_group_all_name,teacher_all_name"
                               ",course_all_name,place_all_name"));
        ok = api.Query({&rows, &lessons}, msg, true);
        if (ok)
            fillTeacherTable(axis, q, rows, lessons, result);
        break;
    case TSchoolTableKind::Place:
        // RowCondition is not used for places: the list holds the active places, and filters reach
        // this table through the lessons.
        queue(api, "course.place",
              QStringLiteral(" 1=1 and active = 1  ") + QStringLiteral(" order by sequence,id"),
              QStringLiteral("id,name"));
        queue(api, "course.timetable.1", lessonWhere + order.arg(QStringLiteral("place_id")),
              QString::fromLatin1(kLessonFields) +
                  QStringLiteral(",class_id,class_name,class_complete_name,course_id,course_name,teacher_id"
                                 ",teacher_name,place_id,place_name,class_teacher_id,class_teacher_name"));
        ok = api.Query({&rows, &lessons}, msg, true);
        if (ok)
            fillPlaceTable(axis, q, rows, lessons, result);
        break;
    }
    return ok;
}

/*
 * Fetches the rows of a timetable and turns them into the text of its cells. The BuildReport
 * functions each write a condition and a field list, which LoadTimetableData queues as six queries
 * and sends in one request. TTimetableCells then indexes the marks and lessons by period and
 * weekday, and CellContent looks a cell up there. Its lesson text comes from composeFrom, which
 * BuildCellText also uses for a table that needs no index. The field lists and the FieldIndex
 * names further down must agree.
 */
#include "timetable/TimetableData.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/util/CellNames.h"

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The object queries put the caller's filter between these two texts as it stands, so a filter
// must be empty or start with "and". For example, "and grade_id = 3" gives " 1=1 and active = 1
// and grade_id = 3 order by sequence,id".
const char *const kObjectWhere = " 1=1 and active = 1  ";
// Blocks and prints follow the order of the trees.
const char *const kObjectOrder = " order by sequence,id";

// Puts the line break before a part, and just when text is already there, so skipped or empty
// parts leave no blank line. With course "体育", no teacher and place "操场", the cell has two lines.
void addPart(QString &text, bool on, const QString &part)
{
    if (!on || part.isEmpty())
        return;
    text = text.isEmpty() ? part : text + QStringLiteral("\r\n") + part;
}

QString composeText(const QString &cls, const QString &course, const QString &teacher, const QString &place,
                    const TCellShow &show)
{
    QString text;
    addPart(text, show.Class, cls);
    addPart(text, show.Course, course);
    addPart(text, show.Teacher, teacher);
    addPart(text, show.Place, place);
    return text;
}

} // namespace

void BuildReportWeekdayQuery(QString &where, QString &fields)
{
    where = QStringLiteral("  active = 1 ");
    // "weekly" keeps the ids 1 to 7 and "weekend" those from 8 up; with any other value, an unset
    // one included, all active rows are taken.
    const QString weekType = TSettings::GetStr(QStringLiteral("asweektype"));
    if (weekType == QLatin1String("weekly"))
        where += QStringLiteral(" and id < 8 ");
    else if (weekType == QLatin1String("weekend"))
        where += QStringLiteral(" and id > 7 ");
    where += QStringLiteral("  order by id");
    fields = QStringLiteral("id,name,short_name,active");
}

void BuildReportPeriodQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" 1=1 and active =1 and section_index > 0 ") +
            QStringLiteral(" order by time_type,section_index");
    fields = QStringLiteral("id,name,time_type,section_index,is_course,active") +
             QStringLiteral(",from_time,to_time") + QStringLiteral(",from_time_bak,to_time_bak");
}

// Rows need a class_hours_id above 0, which lets a FirstLesson of 0 stand for a cell without
// lessons. No order is asked for, so which lesson of a shared slot is first depends on the order
// the rows arrive in.
void BuildReportLessonQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" schedule_type =2 and class_hours_id > 0 ");
    fields =
        QStringLiteral("id,section_period_id,section_index,weekly_id,is_locked") +
        QStringLiteral(",class_hours_id,is_multiple_weeks") + QStringLiteral(",dept_id,dept_name") +
        QStringLiteral(",grade_id,grade_name") + QStringLiteral(",class_id,class_name,class_complete_name") +
        QStringLiteral(",teacher_id,teacher_name") + QStringLiteral(",place_id,place_name") +
        QStringLiteral(",course_id,course_name") + QStringLiteral(",class_teacher_id,class_teacher_name") +
        QStringLiteral(",teacher_group_all_name") + QStringLiteral(",teacher_all_name") +
        QStringLiteral(",course_all_name") + QStringLiteral(",place_all_name");
}

void BuildReportSchoolMarkQuery(QString &where, QString &fields)
{
    where = QStringLiteral("order_id=1 and is_schedule > 0 ");
    fields = QStringLiteral("id,section_period_id,time_type,section_index,weekly_id") +
             QStringLiteral(",is_schedule,is_schedule_name");
}

// Unlike the school marks, these carry class_id, which TTimetableCells needs to tie a mark to one
// class.
void BuildReportClassMarkQuery(QString &where, QString &fields)
{
    where = QStringLiteral(" is_schedule > 0 ") + QStringLiteral(" and disable_type =%1").arg(1002);
    fields = QStringLiteral("id,section_period_id,time_type,section_index,weekly_id") +
             QStringLiteral(",is_schedule,class_id,class_name,is_schedule_name");
}

void BuildReportClassQuery(const QString &filter, QString &where, QString &fields)
{
    where = S(kObjectWhere) + filter + S(kObjectOrder);
    fields = QStringLiteral("id,name,complete_name,grade_id,grade_name,dept_id,dept_name") +
             QStringLiteral(",class_room_id,class_room_name") +
             QStringLiteral(",class_teacher_id,class_teacher_name");
}

void BuildReportTeacherQuery(const QString &filter, QString &where, QString &fields)
{
    where = S(kObjectWhere) + filter + S(kObjectOrder);
    fields = QStringLiteral("id,name,teacher_group_id,teacher_group_name");
}

void BuildReportPlaceQuery(const QString &filter, QString &where, QString &fields)
{
    where = S(kObjectWhere) + filter + S(kObjectOrder);
    fields = QStringLiteral("id,name");
}

bool LoadTimetableData(TRemoteApi &api, TQMemTable &weekdays, TQMemTable &periods, TQMemTable &objects,
                       TQMemTable &schoolMarks, TQMemTable &classMarks, TQMemTable &lessons,
                       const QString &filter, const QString &keyField)
{
    api.ClearQuery();
    QString where, fields;
    // Captures where and fields by reference, so each call sends what the Build function just
    // before it wrote. Each Build call must be followed by its queue call before the next one
    // overwrites both strings.
    auto queue = [&](const QString &model) {
        api.AddQueryWhere(where);
        api.AddQueryModel(model);
        api.AddQueryFields(fields);
    };
    BuildReportWeekdayQuery(where, fields);
    queue(QStringLiteral("school.section.weekly"));
    BuildReportPeriodQuery(where, fields);
    queue(QStringLiteral("school.section.period"));
    if (keyField == QLatin1String("teacher_id")) {
        BuildReportTeacherQuery(filter, where, fields);
        queue(QStringLiteral("course.teacher"));
    } else if (keyField == QLatin1String("place_id")) {
        BuildReportPlaceQuery(filter, where, fields);
        queue(QStringLiteral("course.place"));
    } else {
        // Any keyField other than the teacher and place ones ends up here and loads classes.
        BuildReportClassQuery(filter, where, fields);
        queue(QStringLiteral("school.class"));
    }
    BuildReportSchoolMarkQuery(where, fields);
    queue(QStringLiteral("course.disable.line"));
    // Queued for teacher and place timetables too, which keeps the request at six queries whatever
    // the objects are; TTimetableCells ignores the rows there.
    BuildReportClassMarkQuery(where, fields);
    queue(QStringLiteral("course.disable.line.1"));
    BuildReportLessonQuery(where, fields);
    queue(QStringLiteral("course.timetable.1"));
    QString msg;
    // The tables stand in the order the queries were queued: weekdays, periods, objects, school
    // marks, class marks, lessons. A change to one order needs the same change in the other.
    return api.Query({&weekdays, &periods, &objects, &schoolMarks, &classMarks, &lessons}, msg, true);
}

void BuildCellText(TQMemTable &lessons, bool showClass, bool showCourse, bool showTeacher, bool showPlace,
                   bool singleRow, QString &text)
{
    text.clear();
    if (!lessons.Active() || lessons.RecordCount() == 0)
        return;
    const TCellShow show{showClass, showCourse, showTeacher, showPlace};
    if (singleRow) {
        // RecNo counts from 1 and composeFrom takes rows from 0, so record 3 becomes row 2. A
        // RecNo of 0 leaves the text empty.
        const int row = lessons.RecNo() - 1;
        if (row < 0)
            return;
        text = TTimetableCells::composeFrom(lessons, {row}, show);
        return;
    }
    QVector<int> rows(lessons.RecordCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    text = TTimetableCells::composeFrom(lessons, rows, show);
}

// ---- TTimetableCells ----

TTimetableCells::TTimetableCells(TQMemTable &schoolMarks, TQMemTable &classMarks, TQMemTable &lessons,
                                 const QString &keyField)
    : m_lessons(lessons), m_classMarks(keyField == QLatin1String("class_id"))
{
    {
        const int p = schoolMarks.FieldIndex(QStringLiteral("section_period_id"));
        const int w = schoolMarks.FieldIndex(QStringLiteral("weekly_id"));
        const int n = schoolMarks.FieldIndex(QStringLiteral("is_schedule_name"));
        for (int i = 0; i < schoolMarks.RecordCount(); ++i) {
            const quint64 k = slotKey(IntAt(schoolMarks, i, p), IntAt(schoolMarks, i, w));
            // The first mark of a slot wins and later duplicates are ignored. A mark with an empty
            // name is stored as well, and CellContent then shows an empty cell instead of the
            // slot's lessons.
            if (!m_school.contains(k))
                m_school.insert(k, TextAt(schoolMarks, i, n));
        }
    }
    if (m_classMarks) {
        const int c = classMarks.FieldIndex(QStringLiteral("class_id"));
        const int p = classMarks.FieldIndex(QStringLiteral("section_period_id"));
        const int w = classMarks.FieldIndex(QStringLiteral("weekly_id"));
        const int n = classMarks.FieldIndex(QStringLiteral("is_schedule_name"));
        for (int i = 0; i < classMarks.RecordCount(); ++i) {
            const QPair<int, quint64> k(IntAt(classMarks, i, c),
                                        slotKey(IntAt(classMarks, i, p), IntAt(classMarks, i, w)));
            if (!m_class.contains(k))
                m_class.insert(k, TextAt(classMarks, i, n));
        }
    }
    const int o = lessons.FieldIndex(keyField);
    const int p = lessons.FieldIndex(QStringLiteral("section_period_id"));
    const int w = lessons.FieldIndex(QStringLiteral("weekly_id"));
    // Without the key field no lesson can be tied to an object, so the index stays empty and the
    // cells show marks at most.
    if (o < 0)
        return;
    // Stores row numbers, not lesson data, while m_lessons stays a reference. The lessons table
    // must therefore outlive this object, and its rows must not be sorted, filtered or reloaded
    // while it is in use. The mark tables are not needed after construction.
    for (int i = 0; i < lessons.RecordCount(); ++i)
        m_lessonRows[QPair<int, quint64>(IntAt(lessons, i, o),
                                         slotKey(IntAt(lessons, i, p), IntAt(lessons, i, w)))]
            .append(i);
}

quint64 TTimetableCells::slotKey(int periodId, int weekdayId)
{
    // Period in the high half, weekday in the low half: period 3 and weekday 2 give 3 * 2^32 + 2.
    // Going through quint32 keeps a negative weekday from spilling its sign bits over the period.
    return (quint64(quint32(periodId)) << 32) | quint32(weekdayId);
}

QString TTimetableCells::composeFrom(TQMemTable &lessons, const QVector<int> &rows, const TCellShow &show)
{
    // Needed before the place is read below, since rows.first() requires at least one row.
    if (rows.isEmpty())
        return QString();
    const int fc = lessons.FieldIndex(QStringLiteral("class_complete_name"));
    const int fo = lessons.FieldIndex(QStringLiteral("course_all_name"));
    const int ft = lessons.FieldIndex(QStringLiteral("teacher_all_name"));
    const int fp = lessons.FieldIndex(QStringLiteral("place_all_name"));
    // Lessons taught together read once: "体育" over "初一(3)班、初一(5)班".
    QStringList classes, courses, teachers;
    for (int row : rows) {
        classes << TextAt(lessons, row, fc);
        courses << TextAt(lessons, row, fo);
        teachers << TextAt(lessons, row, ft);
    }
    return composeText(CellNames::JoinDistinct(classes), CellNames::JoinDistinct(courses),
                       CellNames::JoinDistinct(teachers), TextAt(lessons, rows.first(), fp), show);
}

TTimetableCells::Content TTimetableCells::CellContent(int objectId, int periodId, int weekdayId,
                                                      const TCellShow &show, bool allLessonsInSlot) const
{
    Content c;
    const quint64 slot = slotKey(periodId, weekdayId);
    const auto school = m_school.constFind(slot);
    // A school mark ends the search for every object, whatever lessons the slot holds; FirstLesson
    // and LessonCount stay 0.
    if (school != m_school.constEnd()) {
        c.Text = *school;
        return c;
    }
    if (m_classMarks) {
        const auto mark = m_class.constFind(QPair<int, quint64>(objectId, slot));
        if (mark != m_class.constEnd()) {
            c.Text = *mark;
            return c;
        }
    }
    const auto rows = m_lessonRows.constFind(QPair<int, quint64>(objectId, slot));
    if (rows == m_lessonRows.constEnd() || rows->isEmpty())
        return c;
    // LessonCount counts the lessons shown, not those in the slot: three lessons with
    // allLessonsInSlot false give the text of the first and a count of 1.
    const QVector<int> shown = allLessonsInSlot ? *rows : QVector<int>{rows->first()};
    c.Text = composeFrom(m_lessons, shown, show);
    c.LessonCount = int(shown.size());
    c.FirstLesson = IntAt(m_lessons, shown.first(), m_lessons.FieldIndex(QStringLiteral("class_hours_id")));
    return c;
}

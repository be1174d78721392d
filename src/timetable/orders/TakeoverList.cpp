/*
 * x
 */
#include "timetable/orders/TakeoverList.h"

#include "core/data/FieldTypes.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "engine/base/EngineSets.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"
#include "grids/schedule/ScheduleCore.h"

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString U(const std::string &s)
{
    return QString::fromStdString(s);
}

// Writes to the current record, so callers use it only between Append or Edit and Post.
void put(TQMemTable &t, const char *field, const QVariant &v)
{
    t.FieldByName(QString::fromLatin1(field))->SetValue(v);
}

} // namespace

// Leaves the table closed with fresh fields; AddTakeoverLesson opens it when the first row is
// accepted.
void DefineTakeoverList(TQMemTable &list)
{
    list.Close();
    list.ClearFields();
    for (const char *f : {"checked", "section_period_id", "weekly_id", "class_hours_id", "class_id",
                          "teacher_id", "takeover_teacher_id"})
        list.AddField(QString::fromLatin1(f), ftInteger);
    for (const char *f : {"section_weekly", "class_name", "class_complete_name", "course_name",
                          "teacher_name", "takeover_teacher_name"})
        list.AddField(QString::fromLatin1(f), ftWideString, 32);
}

// Picks whom the substitute replaces when a lesson has several teachers: the one whose timetable
// is shown if he teaches it, else the first of the set. With teachers 3 and 8, shown 8 gives 8,
// and shown 5 gives 3. On false the outputs must not be used, as teacherId may already be set when
// the name is not found.
bool ReplacedTeacher(const TScheduleCore &core, int lesson, int shownTeacher, int &teacherId, QString &name)
{
    const engine::TClassManager &store = core.RuleStore();
    const engine::TIntSet *teachers = nullptr;
    if (lesson <= 0 || !store.TryGetLessonTeachers(lesson, teachers) || !teachers || teachers->IsEmpty())
        return false;
    teacherId = teachers->Contains(shownTeacher) ? shownTeacher : (*teachers)[0];
    std::string n;
    if (!store.TryGetTeacherName(teacherId, n))
        return false;
    name = U(n);
    return true;
}

// An empty result means no objection, which includes an invalid date: there is then no weekday to
// compare. A slot on Thursday with a date that is a Wednesday gives 4 against 3 and is refused.
QString TakeoverWeekdayRefusal(const QDate &day, int weeklyId)
{
    const int dow = DayOfWeekOf(weeklyId);
    if (!day.isValid() || dow == day.dayOfWeek())
        return QString();
    return S("代课日期%1是%2，只能选%2的课")
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")), DayOfWeekName(day.dayOfWeek()));
}

// The day of a stored cover is not compared, so the caller has to pass the covers of the day in
// question. The substitute is not compared either: naming a different one for the same teacher,
// lesson and slot is still a repeat, while another teacher of that lesson does not match.
QString StoredCoverRefusal(const QList<TOrderCover> &stored, int lesson, int periodId, int weeklyId,
                           int srcTeacher)
{
    for (const TOrderCover &c : stored)
        if (c.Lesson == lesson && c.PeriodId == periodId && c.WeeklyId == weeklyId &&
            c.SrcTeacherId == srcTeacher)
            return S("已有代课：%1，不能重复代课").arg(DescribeCover(c));
    return QString();
}

// False has two meanings: with an empty refusal the lesson could not be resolved in the rule
// store, with a text there is a reason to show the user. The list is unchanged in both cases.
bool AddTakeoverLesson(const TScheduleCore &core, TQMemTable &list, const TTakeoverLesson &lesson,
                       int shownTeacher, QString &refusal, const QList<TOrderCover> &stored)
{
    refusal.clear();
    const engine::TClassManager &store = core.RuleStore();
    int classId = 0;
    engine::TCourseInfo info;
    int teacherId = 0;
    QString teacherName;
    if (lesson.ClassHoursId <= 0 || !store.TryGetLessonClass(lesson.ClassHoursId, classId) ||
        !store.TryGetLessonInfo(lesson.ClassHoursId, info) ||
        !ReplacedTeacher(core, lesson.ClassHoursId, shownTeacher, teacherId, teacherName))
        return false;
    if (list.Active()) {
        // The replaced teacher is not part of this comparison, so a lesson takes one row per slot
        // even when it has several teachers.
        for (int r = 0; r < list.RecordCount(); ++r)
            if (IntAt(list, r, "class_hours_id") == lesson.ClassHoursId &&
                IntAt(list, r, "section_period_id") == lesson.SectionPeriodId &&
                IntAt(list, r, "weekly_id") == lesson.WeeklyId) {
                refusal = S("该课时已在代课列表中");
                return false;
            }
    }
    refusal =
        StoredCoverRefusal(stored, lesson.ClassHoursId, lesson.SectionPeriodId, lesson.WeeklyId, teacherId);
    if (!refusal.isEmpty())
        return false;
    // Opened only after all checks have passed, so a refused first lesson leaves the list closed.
    if (!list.Active())
        list.Open();
    list.Append();
    put(list, "checked", 0);
    put(list, "section_period_id", lesson.SectionPeriodId);
    put(list, "weekly_id", lesson.WeeklyId);
    put(list, "class_hours_id", lesson.ClassHoursId);
    put(list, "section_weekly", lesson.SlotCaption);
    put(list, "class_id", classId);
    put(list, "class_name", U(info.ClassName));
    put(list, "class_complete_name", U(info.ClassFullName));
    put(list, "course_name", U(info.CourseName));
    put(list, "teacher_id", teacherId);
    put(list, "teacher_name", teacherName);
    list.Post();
    return true;
}

// The replaced teacher is normally busy in the slot with this very lesson, so that case is tested
// first and gives one message instead of two.
QString SubstituteRefusal(int teacherId, const QString &teacherName, int replacedTeacher, bool busyInSlot)
{
    QString text;
    if (teacherId == replacedTeacher)
        text += BulletLine(S("代课教师不能是原任课教师"));
    else if (busyInSlot)
        text += BulletLine(S("【%1】该节已有课，不能代课").arg(teacherName));
    return text;
}

// Works on the table's current record, so the caller must have the wanted row selected; a closed
// or empty list is left alone.
void SetSubstitute(TQMemTable &list, int teacherId, const QString &teacherName)
{
    if (!list.Active() || list.IsEmpty())
        return;
    list.Edit();
    put(list, "takeover_teacher_id", teacherId);
    put(list, "takeover_teacher_name", teacherName);
    list.Post();
}

QString TakeoverSaveRefusals(const TQMemTable &list)
{
    if (!list.Active() || list.IsEmpty())
        return BulletLine(S("至少要有一条代课明细行,操作被取消"));
    QString text;
    for (int r = 0; r < list.RecordCount(); ++r)
        if (IntAt(list, r, "takeover_teacher_id") <= 0)
            text += BulletLine(S("第%1行未选择代课教师").arg(r + 1));
    return text;
}

// Rows without a substitute are skipped, so a cover's position can differ from its row. With three
// rows and no substitute in the middle one, covers 0 and 1 come from rows 0 and 2, which is what
// rows receives. A leaveOut of -1 matches no row and keeps them all.
QList<TOrderCover> ListedCovers(const TQMemTable &list, const QDate &day, int leaveOut, QList<int> *rows)
{
    QList<TOrderCover> out;
    for (int r = 0; list.Active() && r < list.RecordCount(); ++r) {
        if (r == leaveOut || IntAt(list, r, "takeover_teacher_id") <= 0)
            continue;
        TOrderCover c;
        c.Day = day;
        c.Lesson = IntAt(list, r, "class_hours_id");
        c.PeriodId = IntAt(list, r, "section_period_id");
        c.WeeklyId = IntAt(list, r, "weekly_id");
        c.SrcTeacherId = IntAt(list, r, "teacher_id");
        c.DestTeacherId = IntAt(list, r, "takeover_teacher_id");
        out << c;
        if (rows)
            *rows << r;
    }
    return out;
}

QString TakeoverDayRefusals(const QDate &date, const TDayTimetable &day, const TQMemTable &list)
{
    QString text;
    for (int r = 0; list.Active() && r < list.RecordCount(); ++r) {
        const int period = IntAt(list, r, "section_period_id"), weekday = IntAt(list, r, "weekly_id");
        const QString row = S("第%1行【%2%3】")
                                .arg(r + 1)
                                .arg(TextAt(list, r, "class_complete_name"), TextAt(list, r, "course_name"));
        const QString wrongDay = TakeoverWeekdayRefusal(date, weekday);
        if (!wrongDay.isEmpty()) {
            text += BulletLine(row + wrongDay);
            // A row on the wrong weekday cannot be compared with the covers of this day, so one
            // message is enough for it.
            continue;
        }
        const QString twice = StoredCoverRefusal(day.Covers(), IntAt(list, r, "class_hours_id"), period,
                                                 weekday, IntAt(list, r, "teacher_id"));
        if (!twice.isEmpty())
            text += BulletLine(row + twice);
    }
    // Clashes are looked for only when each row belongs to the day and repeats no stored cover.
    if (!text.isEmpty())
        return text;
    QList<int> rows;
    const QList<TOrderCover> covers = ListedCovers(list, QDate(), -1, &rows);
    TDayTimetable with = day;
    // Listed covers are numbered after the stored ones: with two stored, the first listed cover
    // has index 2. The check below uses this to tell a row's own booking from the others.
    const int first = int(day.Covers().size());
    // All listed covers are applied before any is checked, so two rows that give one substitute
    // different lessons in the same slot clash with each other as well as with the stored
    // timetable.
    for (const TOrderCover &c : covers)
        with.ApplyCover(c);
    for (int k = 0; k < covers.size(); ++k) {
        const TOrderCover &c = covers.at(k);
        // The replaced teacher's other classes at the slot (a merged lesson)
        // may go to the same substitute.
        for (const TDayBooking &b : with.BookingsAt(c.PeriodId, c.WeeklyId))
            if (b.TeacherId == c.DestTeacherId && b.Cover != first + k &&
                !with.CoversFor(b, c.SrcTeacherId)) {
                text += BulletLine(S("第%1行【%2】该节已有课，不能代课")
                                       .arg(rows.at(k) + 1)
                                       .arg(TextAt(list, rows.at(k), "takeover_teacher_name")));
                // One clash is enough to refuse the row; further bookings would only repeat the
                // message.
                break;
            }
    }
    return text;
}

// Substitute ids are written as they stand, so TakeoverSaveRefusals has to be run first to catch
// rows without one. An empty list returns 0 before any request is begun.
qint64 SaveTakeoverOrder(TRemoteApi &api, const QDate &day, const QString &reason, const QString &remark,
                         const TQMemTable &list)
{
    if (!list.Active() || list.IsEmpty())
        return 0;
    api.ResetRequest();
    api.AddGroup(S("course.timetable.takeover.order"), S("one2many"));
    api.AddInsert();
    api.SetDataString(S("name"), QString());
    api.SetDataString(S("takeover_time"), day.toString(S("yyyy-MM-dd")));
    api.SetDataInt(S("reg_operator_id"), 0);
    api.SetDataString(S("takeover_reason"), reason);
    api.SetDataString(S("remark"), remark);
    // The order's own fields must be set before this point; what follows goes into its lines.
    api.AddSubGroup(S("course.timetable.takeover.line"), S("order_id"));
    for (int r = 0; r < list.RecordCount(); ++r) {
        api.AddSubRecordInsert();
        api.SetSubRecordInt(S("section_period_id"), IntAt(list, r, "section_period_id"));
        api.SetSubRecordInt(S("weekly_id"), IntAt(list, r, "weekly_id"));
        api.SetSubRecordInt(S("class_hours_id"), IntAt(list, r, "class_hours_id"));
        api.SetSubRecordInt(S("src_teacher_id"), IntAt(list, r, "teacher_id"));
        api.SetSubRecordInt(S("dest_teacher_id"), IntAt(list, r, "takeover_teacher_id"));
    }
    QString msg;
    const qint64 id = api.Execute(msg, true, true);
    // Any result that is not positive becomes 0, so callers have one value to test for failure.
    return id > 0 ? id : 0;
}

// A row stands only if its lesson still has a class, its ids still map to a day and period, and
// the timetable holds that same lesson there. The labels of dropped rows are returned so that the
// user can be told.
QStringList DropStaleTakeoverRows(const TScheduleCore &core, TQMemTable &list)
{
    QStringList dropped;
    if (!list.Active())
        return dropped;
    const engine::TClassManager &store = core.RuleStore();
    // Runs from the end because a deletion moves later rows up; going forward, deleting row 0
    // would bring row 1 to index 0 and the loop would skip it.
    for (int r = list.RecordCount() - 1; r >= 0; --r) {
        const int lesson = IntAt(list, r, "class_hours_id");
        int classId = 0, day = 0, period = 0;
        const bool stands = store.TryGetLessonClass(lesson, classId) &&
                            store.IdsToDayPeriod(IntAt(list, r, "weekly_id"),
                                                 IntAt(list, r, "section_period_id"), day, period) &&
                            core.Individual().GetGene(classId, day, period) == lesson;
        if (stands)
            continue;
        // Prepending undoes the backward walk, so the labels come out in list order. They are read
        // before the row is deleted.
        dropped.prepend(TextAt(list, r, "section_weekly") + TextAt(list, r, "class_complete_name") +
                        TextAt(list, r, "course_name"));
        list.SetRecNo(r + 1);
        list.Delete();
    }
    if (list.IsEmpty())
        list.Close();
    return dropped;
}

void DeleteCheckedTakeoverRows(TQMemTable &list)
{
    if (!list.Active())
        return;
    // Backwards for the same reason as in DropStaleTakeoverRows: the indexes still to be visited
    // stay valid.
    for (int r = list.RecordCount() - 1; r >= 0; --r)
        if (IntAt(list, r, "checked") == 1) {
            list.SetRecNo(r + 1);
            list.Delete();
        }
    if (list.IsEmpty())
        list.Close();
}

// An unknown type gives an empty name, so TeacherLoadText then shows the bare number.
QString PeriodTypeName(int timeType)
{
    switch (timeType) {
    case 1:
        return S("早读");
    case 2:
        return S("上午");
    case 3:
        return S("下午");
    case 4:
        return S("晚上");
    case 5:
        return S("晚修");
    default:
        return QString();
    }
}

// Each pair is a period type and its count, in the order given: (2, 3) and (3, 1) become
// "上午3,下午1". Zero counts are printed too, and an empty list gives an empty text.
QString TeacherLoadText(const QList<QPair<int, int>> &typeCounts)
{
    QStringList parts;
    for (const auto &p : typeCounts)
        parts << PeriodTypeName(p.first) + QString::number(p.second);
    return parts.join(QLatin1Char(','));
}

/*
 * Checks, stores, deletes and lists exam schedules, and builds the tree of schedules, departments
 * and grades. A save has an order the caller must keep: ExamScheduleRefusals, then
 * ExamItemsOutside for a stored schedule, then SaveExamSchedule with the ids found, which deletes
 * those items along with the write. Reads answer False and leave the reason in msg for the caller
 * to show, while the writes answer 0 or False and keep their message to themselves.
 */
#include "timetable/exam/ExamSchedules.h"

#include "core/data/FieldTypes.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kSchedule = QStringLiteral("course.exam.schedule");
const QString kItem = QStringLiteral("course.exam.grade.schedule");
const QString kSession = QStringLiteral("course.exam.session");

// A missing count is read as 0 in the sum, because in SQL a single null would make the whole sum
// null.
const QString kScheduleFields =
    QStringLiteral("id,name,start_date,end_date,exam_type,days") +
    QStringLiteral(",morning_sessions,afternoon_sessions,evening_sessions") +
    QStringLiteral(",(COALESCE(morning_sessions, 0) + COALESCE(afternoon_sessions, 0) ") +
    QStringLiteral(" + COALESCE(evening_sessions, 0)) AS sessions ");

// Ids 3, 5 and 8 become 3,5,8 for an in (...) condition. The list must not be empty, as in () is
// not standard SQL; the callers test for that first.
QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// Drops the query the shared api object may still hold, then sends one set of where, model and
// fields and reads the result into out.
bool query(TRemoteApi &api, const QString &model, const QString &where, const QString &fields,
           TQMemTable &out, QString &msg)
{
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(model);
    api.AddQueryFields(fields);
    return api.Query({&out}, msg, false);
}

void addItemDelete(TRemoteApi &api, const QString &where)
{
    api.AddGroup(kItem);
    api.AddDelete(where);
}
} // namespace

QDate ParseExamDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QString ExamDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString ExamScheduleRefusals(TRemoteApi &api, const TExamSchedule &s, const QString &oldName)
{
    QString text;
    const QString name = s.Name.trimmed();
    if (name.isEmpty()) {
        text += BulletLine(S("考试日程名称"));
    } else {
        QString msg;
        // The trimmed name is looked up, since SaveExamSchedule stores it trimmed.
        if (api.ValueExists(kSchedule, QStringLiteral("name"), name, msg, oldName))
            text += BulletLine(S("考试日程名称已存在，请重新输入"));
    }
    // Both ends count: the 1st to the 3rd is 2 days apart plus 1, so 3. An invalid date gives 0,
    // which is refused for a schedule of one day or more.
    const qint64 span = s.StartDate.isValid() && s.EndDate.isValid() ? s.StartDate.daysTo(s.EndDate) + 1 : 0;
    if (span != s.Days)
        text +=
            BulletLine(S("考试日程开始日期【%1】与结束日期【%2】相隔天数与考试天数【%3】不一致，请重新输入")
                           .arg(ExamDateText(s.StartDate), ExamDateText(s.EndDate))
                           .arg(s.Days));
    return text;
}

bool ExamItemsOutside(TRemoteApi &api, int scheduleId, int days, const TExamCounts &counts, QList<int> &ids,
                      QString &msg)
{
    // An empty list means that nothing lies outside only when the answer is True; after a failed
    // read it is empty as well.
    ids.clear();
    if (scheduleId <= 0)
        return true;
    TQMemTable sessions, items;
    if (!query(api, kSession, QStringLiteral("1=1"), QStringLiteral("id,time_type,session_index"), sessions,
               msg) ||
        !query(api, kItem, QStringLiteral("order_id =%1 order by id").arg(scheduleId),
               QStringLiteral("id,exam_day,exam_session_id"), items, msg))
        return false;
    // Collects the ids of the sessions the counts still cover. With counts 2, 1, 0 the third
    // morning session and the evening sessions stay out, as does a session of another type, whose
    // count is 0.
    QSet<int> kept;
    for (int r = 0; r < sessions.RecordCount(); ++r) {
        const int type = IntAt(sessions, r, "time_type"), index = IntAt(sessions, r, "session_index");
        const int count = type == epMorning     ? counts.Morning
                          : type == epAfternoon ? counts.Afternoon
                          : type == epEvening   ? counts.Evening
                                                : 0;
        if (index >= 1 && index <= count)
            kept.insert(IntAt(sessions, r, "id"));
    }
    for (int r = 0; r < items.RecordCount(); ++r) {
        const int day = IntAt(items, r, "exam_day");
        // Days run from 1 to days. An item whose session is not in the catalogue at all counts as
        // outside too.
        if (day < 1 || day > days || !kept.contains(IntAt(items, r, "exam_session_id")))
            ids << IntAt(items, r, "id");
    }
    return true;
}

bool ExamItemsOf(TRemoteApi &api, const QList<int> &scheduleIds, QList<int> &ids, QString &msg)
{
    ids.clear();
    if (scheduleIds.isEmpty())
        return true;
    TQMemTable items;
    if (!query(api, kItem, QStringLiteral("order_id in (%1) order by id").arg(idList(scheduleIds)),
               QStringLiteral("id"), items, msg))
        return false;
    for (int r = 0; r < items.RecordCount(); ++r)
        ids << IntAt(items, r, "id");
    return true;
}

int SaveExamSchedule(TRemoteApi &api, const TExamSchedule &s, const QList<int> &droppedItems)
{
    // The checks before a save may have used this same api object, so the request is begun anew.
    api.ResetRequest();
    api.DefaultModel = kSchedule;
    // The schedule's group first: its new id is the batch's answer.
    api.AddGroup(kSchedule);
    if (s.Id > 0)
        api.AddUpdate(QStringLiteral("id=%1").arg(s.Id), s.Id);
    else
        api.AddInsert();
    api.SetDataString(QStringLiteral("name"), s.Name.trimmed());
    api.SetDataString(QStringLiteral("start_date"), ExamDateText(s.StartDate));
    api.SetDataString(QStringLiteral("end_date"), ExamDateText(s.EndDate));
    api.SetDataInt(QStringLiteral("days"), s.Days);
    api.SetDataInt(QStringLiteral("morning_sessions"), s.Counts.Morning);
    api.SetDataInt(QStringLiteral("afternoon_sessions"), s.Counts.Afternoon);
    api.SetDataInt(QStringLiteral("evening_sessions"), s.Counts.Evening);
    api.SetDataString(QStringLiteral("exam_type"), QString());
    api.SetDataInt(QStringLiteral("active"), s.Active ? 1 : 0);
    if (!droppedItems.isEmpty())
        addItemDelete(api, QStringLiteral("id in (%1)").arg(idList(droppedItems)));
    QString msg;
    const qint64 id = api.Execute(msg, true, true);
    if (id <= 0)
        return 0;
    // For an update the known id is answered; the result of Execute then serves only as the sign
    // of success.
    return s.Id > 0 ? s.Id : int(id);
}

bool DeleteExamSchedules(TRemoteApi &api, const QList<int> &scheduleIds)
{
    // first() below needs at least one id, and the in (...) condition needs one too.
    if (scheduleIds.isEmpty())
        return false;
    const QString ids = idList(scheduleIds);
    api.ResetRequest();
    api.DefaultModel = kSchedule;
    addItemDelete(api, QStringLiteral("order_id in (%1)").arg(ids));
    QString where = QStringLiteral(" id=%1 ").arg(scheduleIds.first());
    for (int i = 1; i < scheduleIds.size(); ++i)
        where += QStringLiteral(" or id=%1 ").arg(scheduleIds.at(i));
    api.AddGroup(kSchedule);
    api.AddDelete(where, true, QStringLiteral("id"));
    QString msg;
    return api.Execute(msg, true, true) > 0;
}

bool LoadExamSchedules(TRemoteApi &api, TQMemTable &list, QString &msg)
{
    // checked starts at 0 in each row; the delete in Tfrmcourseexam picks the rows where it has
    // become 1.
    return query(api, kSchedule, QStringLiteral("1=1 "),
                 kScheduleFields + QStringLiteral(",active,0 as checked"), list, msg);
}

bool BuildExamTree(TRemoteApi &api, TQMemTable &tree, int &firstGradeRow, QString &msg)
{
    // Set before the read, so it is -1 after a failure too. The tree itself is not touched until
    // the three tables have been read.
    firstGradeRow = -1;
    TQMemTable schedules, departments, grades;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" 1=1 and active =1 order by id desc "));
    api.AddQueryModel(kSchedule);
    api.AddQueryFields(kScheduleFields);
    api.AddQueryWhere(QStringLiteral(" 1=1 order by sequence "));
    api.AddQueryModel(QStringLiteral("school.department"));
    api.AddQueryFields(QStringLiteral("id,name,0 as new_id"));
    api.AddQueryWhere(QStringLiteral(" 1=1 order by sequence "));
    api.AddQueryModel(QStringLiteral("school.grade"));
    api.AddQueryFields(QStringLiteral("id,name,dept_id,dept_name,0 as new_id"));
    if (!api.Query({&schedules, &departments, &grades}, msg, false))
        return false;

    tree.Close();
    tree.ClearFields();
    // AppendRecord below passes its values by position: eleven integers first, then four texts. A
    // new field needs its value at the matching place there.
    for (const char *f : {"id", "parent_id", "img_state", "dept_id", "grade_id", "schedule_id", "days",
                          "morning_sessions", "afternoon_sessions", "evening_sessions", "sessions"})
        tree.AddField(QString::fromLatin1(f), ftInteger);
    for (const char *f : {"name", "start_date", "dept_name", "grade_name"})
        tree.AddField(QString::fromLatin1(f), ftWideString, 32);
    tree.Open();
    // Paired with EnableControls at the end; a return added in between would leave the controls
    // disabled.
    tree.DisableControls();
    // Nodes get numbers of their own, since the ids of schedules, departments and grades may
    // coincide and a department appears again under each schedule.
    int next = 1000;
    for (int s = 0; s < schedules.RecordCount(); ++s) {
        const int scheduleId = IntAt(schedules, s, "id");
        const QString start = TextAt(schedules, s, "start_date");
        auto add = [&](const QString &name, int parent, int dept, int grade, const QString &deptName,
                       const QString &gradeName) {
            const int id = ++next;
            tree.AppendRecord({id, parent, 0, dept, grade, scheduleId, IntAt(schedules, s, "days"),
                               IntAt(schedules, s, "morning_sessions"),
                               IntAt(schedules, s, "afternoon_sessions"),
                               IntAt(schedules, s, "evening_sessions"), IntAt(schedules, s, "sessions"), name,
                               start, deptName, gradeName});
            return id;
        };
        const int scheduleNode = add(TextAt(schedules, s, "name"), 0, 0, 0, {}, {});
        // Made anew for each schedule, so that grades hang below this schedule's copy of their
        // department.
        QHash<int, int> deptNodes;
        for (int d = 0; d < departments.RecordCount(); ++d)
            deptNodes.insert(IntAt(departments, d, "id"), add(TextAt(departments, d, "name"), scheduleNode,
                                                              IntAt(departments, d, "id"), 0, {}, {}));
        for (int g = 0; g < grades.RecordCount(); ++g) {
            const auto node = deptNodes.constFind(IntAt(grades, g, "dept_id"));
            // A grade whose department was not read is left out, as it would have no parent node.
            if (node == deptNodes.constEnd())
                continue;
            // Taken before the append, so the count equals the row the grade is about to get: a
            // schedule and two departments fill rows 0 to 2, and the first grade gets row 3.
            if (s == 0 && firstGradeRow < 0)
                firstGradeRow = tree.RecordCount();
            add(TextAt(grades, g, "name"), node.value(), 0, IntAt(grades, g, "id"),
                TextAt(grades, g, "dept_name"), TextAt(grades, g, "name"));
        }
    }
    tree.First();
    tree.EnableControls();
    return true;
}

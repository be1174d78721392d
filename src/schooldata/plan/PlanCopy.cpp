/*
 * Reads one class's plan records with their lines, matches them against what the target classes
 * already store, and builds a single request of inserts and updates for api.Execute. Records are
 * matched by recordKey and lines by lineKey, and both keys are made from the values as they will
 * be written, after the options have blanked teachers or places. Ids for new records are reserved
 * before the request is built, since a line's key contains the id of its record. A refusal or a
 * failed step returns early, so no plan data is sent before that last call.
 */
#include "schooldata/plan/PlanCopy.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/TableRows.h"

#include <QHash>
#include <QSet>

#include <array>
#include <vector>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kPlan = QStringLiteral("course.class.hours");
const QString kLine = QStringLiteral("course.class.hours.line");
// A control character that ordinary names do not contain. It keeps joined parts apart: "AB" with
// "C" and "A" with "BC" would otherwise give the same key.
const QChar kSep(0x1f);

// Builds the content of an SQL in (...) list, so 7 and 9 give "7,9". An empty list gives empty
// text, which is no valid in list; CopyClassPlan returns before this call when it has no target.
QString idList(const QList<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The teacher group is not part of the key, so two records that differ only in their group count
// as one. Callers must pass the texts after the options were applied, otherwise stored and new
// records would not meet.
QString recordKey(int classId, const QString &course, const QString &teacher, const QString &place)
{
    return QString::number(classId) + kSep + course + kSep + teacher + kSep + place;
}

// The week comes before teacher and place, unlike in TSourceLine. All five arguments are int, so a
// swapped pair compiles but matches nothing. Record 50, course 3, week 1, teacher 7 and no place
// give "50,3,1,7,0".
QString lineKey(int recordId, int course, int week, int teacher, int place)
{
    return QStringLiteral("%1,%2,%3,%4,%5").arg(recordId).arg(course).arg(week).arg(teacher).arg(place);
}

struct TSourceLine {
    int Course, Teacher, Place, Week;
};

// Filled by position in CopyClassPlan, so the member order must follow the push_back there;
// swapping two of the int members would go unnoticed by the compiler.
struct TSourceRecord {
    int Id;
    QString Course, Teacher, TeacherGroup, Place;
    int Weekly, Morning, Evening, ContinuousCount, ContinuousQty, MultipleWeeks;
    QList<TSourceLine> Lines;
};
} // namespace

TPlanCopyOutcome CopyClassPlan(TRemoteApi &api, int sourceClassId, const QList<int> &targetClassIds,
                               const TPlanCopyOptions &options, bool showErrors)
{
    TPlanCopyOutcome out;
    QString msg;
    // The source plan.
    std::vector<TSourceRecord> source;
    if (sourceClassId < 1) {
        out.Refusals << S("复制班级无效");
    } else {
        TQMemTable hours, lines;
        api.ClearQuery();
        // Where, model and fields are added once per table, and Query fills the tables in the same
        // order, so the plan records must stay ahead of the lines.
        api.AddQueryWhere(QStringLiteral("class_id=%1 order by sequence,id").arg(sourceClassId));
        api.AddQueryModel(kPlan);
        api.AddQueryFields(
            QStringLiteral("id,class_id,course_all_name,teacher_all_name,teacher_group_all_name,"
                           "place_all_name,weekly_class_hours,morning_weekly_class_hours,"
                           "evening_weekly_class_hours,continuous_count,continuous_qty,"
                           "is_multiple_weeks"));
        api.AddQueryWhere(QStringLiteral("class_id=%1 order by order_id,id").arg(sourceClassId));
        api.AddQueryModel(kLine);
        api.AddQueryFields(QStringLiteral("order_id,course_id,teacher_id,place_id,week_num"));
        if (!api.Query({&hours, &lines}, msg, showErrors)) {
            out.Message = msg;
            return out;
        }
        const TTableRows h(hours), l(lines);
        // Maps a record id to its index in source. The index is read before the push_back, so it
        // is the position the new record is about to take.
        QHash<int, int> indexOf;
        for (int i = 0; i < h.Count(); ++i) {
            indexOf.insert(h.Int(i, h.Col("id")), int(source.size()));
            source.push_back({h.Int(i, h.Col("id")),
                              h.Text(i, h.Col("course_all_name")),
                              h.Text(i, h.Col("teacher_all_name")),
                              h.Text(i, h.Col("teacher_group_all_name")),
                              h.Text(i, h.Col("place_all_name")),
                              h.Int(i, h.Col("weekly_class_hours")),
                              h.Int(i, h.Col("morning_weekly_class_hours")),
                              h.Int(i, h.Col("evening_weekly_class_hours")),
                              h.Int(i, h.Col("continuous_count")),
                              h.Int(i, h.Col("continuous_qty")),
                              h.Int(i, h.Col("is_multiple_weeks")),
                              {}});
        }
        // order_id names the record that owns the line. A line whose record was not read above is
        // left out.
        for (int i = 0; i < l.Count(); ++i) {
            const auto it = indexOf.constFind(l.Int(i, l.Col("order_id")));
            if (it != indexOf.constEnd())
                source[size_t(*it)].Lines
                    << TSourceLine{l.Int(i, l.Col("course_id")), l.Int(i, l.Col("teacher_id")),
                                   l.Int(i, l.Col("place_id")), l.Int(i, l.Col("week_num"))};
        }
        if (source.empty())
            out.Refusals << S("该班级无课时，操作被取消");
    }
    // With source 5, the list 7, 0, 5, 7, 9 leaves 7 and 9. This runs even when the source was
    // refused, so the user sees both refusals at once.
    QList<int> targets;
    for (int id : targetClassIds)
        if (id > 0 && id != sourceClassId && !targets.contains(id))
            targets << id;
    if (targets.isEmpty())
        out.Refusals << S("至少勾选一个要复制的班级");
    if (!out.Refusals.isEmpty())
        return out;

    // The target classes with their names, plan rows and lines.
    TQMemTable classes, hours, lines;
    const QString ids = idList(targets);
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("id in (%1)").arg(ids));
    api.AddQueryModel(QStringLiteral("school.class"));
    api.AddQueryFields(QStringLiteral("id,name,complete_name,grade_name"));
    api.AddQueryWhere(QStringLiteral("class_id in (%1) order by id").arg(ids));
    api.AddQueryModel(kPlan);
    api.AddQueryFields(QStringLiteral("id,class_id,course_all_name,teacher_all_name,place_all_name"));
    api.AddQueryWhere(QStringLiteral("class_id in (%1)").arg(ids));
    api.AddQueryModel(kLine);
    api.AddQueryFields(QStringLiteral("order_id,course_id,teacher_id,place_id,week_num"));
    if (!api.Query({&classes, &hours, &lines}, msg, showErrors)) {
        out.Message = msg;
        return out;
    }
    QList<int> known; // targets that are classes, in the caller's order
    QHash<int, QString> fullName;
    {
        const TTableRows c(classes);
        for (int i = 0; i < c.Count(); ++i)
            fullName.insert(c.Int(i, c.Col("id")),
                            ClassFullName(c.Text(i, c.Col("complete_name")), c.Text(i, c.Col("grade_name")),
                                          c.Text(i, c.Col("name"))));
        // An id without a school.class row drops out here without a message. If no target is left,
        // the request stays empty and the copy ends with Ok and zero counts.
        for (int id : targets)
            if (fullName.contains(id))
                known << id;
    }
    QHash<QString, int> recordOf; // stored records; the first of equal ones
    {
        const TTableRows h(hours);
        // The rows arrive ordered by id, so among equal records of a class the one with the lowest
        // id is kept and later updated.
        for (int i = 0; i < h.Count(); ++i) {
            const QString key =
                recordKey(h.Int(i, h.Col("class_id")), h.Text(i, h.Col("course_all_name")),
                          h.Text(i, h.Col("teacher_all_name")), h.Text(i, h.Col("place_all_name")));
            if (!recordOf.contains(key))
                recordOf.insert(key, h.Int(i, h.Col("id")));
        }
    }
    QSet<QString> storedLines;
    {
        // The key includes the owning record, so the same course and teacher under another record
        // of the class does not count as present.
        const TTableRows l(lines);
        for (int i = 0; i < l.Count(); ++i) {
            storedLines.insert(lineKey(l.Int(i, l.Col("order_id")), l.Int(i, l.Col("course_id")),
                                       l.Int(i, l.Col("week_num")), l.Int(i, l.Col("teacher_id")),
                                       l.Int(i, l.Col("place_id"))));
        }
    }

    // The texts as the target will store them: course, teacher, teacher group, place. Both loops
    // below must use this, because the ids are looked up by keys built from it. The keys take
    // elements 0, 1 and 3 and leave out the group.
    auto textsOf = [&](const TSourceRecord &r) {
        return std::array<QString, 4>{r.Course, options.Teachers ? r.Teacher : QString(),
                                      options.Teachers ? r.TeacherGroup : QString(),
                                      options.Places ? r.Place : QString()};
    };
    // New records: one id each, reserved in one request.
    QStringList fresh;
    {
        // Blanked texts can make source records collapse: two records for one course with
        // different teachers share a key when teachers are not copied. seen makes sure that such a
        // key gets only one id.
        QSet<QString> seen;
        for (int target : known)
            for (const TSourceRecord &r : source) {
                const auto t = textsOf(r);
                const QString key = recordKey(target, t[0], t[1], t[3]);
                if (!recordOf.contains(key) && !seen.contains(key)) {
                    seen.insert(key);
                    fresh << key;
                }
            }
    }
    QList<int> reserved;
    if (!fresh.isEmpty() && !DBReserveIDList(kPlan, int(fresh.size()), reserved, msg, api.ConnectApi)) {
        out.Message = msg.isEmpty() ? S("无法取得新的记录编号") : msg;
        return out;
    }
    // Keys and reserved ids are paired by position, so fresh must not be reordered after the
    // reservation.
    QHash<QString, int> freshId;
    for (int i = 0; i < fresh.size(); ++i)
        freshId.insert(fresh.at(i), reserved.at(i));

    api.ResetRequest();
    api.DefaultModel = kPlan;
    QSet<int> inserted;
    for (int target : known) {
        for (const TSourceRecord &r : source) {
            const auto t = textsOf(r);
            const QString key = recordKey(target, t[0], t[1], t[3]);
            const bool stored = recordOf.contains(key);
            // A key that is not stored was put into fresh by the loop above, so the lookup in
            // freshId finds it as long as both loops walk the same targets and records.
            const int id = stored ? recordOf.value(key) : freshId.value(key);
            api.AddGroup(kPlan, QStringLiteral("one2many"));
            // A record made earlier in this batch is updated like a stored one.
            if (stored || inserted.contains(id)) {
                api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
                // Only records that were in the database count as updated. One inserted earlier in
                // this batch and met again adds to neither count.
                out.RecordsUpdated += stored ? 1 : 0;
            } else {
                api.AddInsert(id);
                inserted.insert(id);
                ++out.RecordsAdded;
            }
            api.SetDataInt(QStringLiteral("class_id"), target);
            api.SetDataString(QStringLiteral("name"), ClassHoursDisplayName(fullName.value(target), t[0]));
            api.SetDataString(QStringLiteral("course_all_name"), t[0]);
            api.SetDataString(QStringLiteral("teacher_all_name"), t[1]);
            api.SetDataString(QStringLiteral("teacher_group_all_name"), t[2]);
            api.SetDataString(QStringLiteral("place_all_name"), t[3]);
            // Hours and consecutive counts go into the request only when their option is set;
            // otherwise the field is not mentioned at all, which differs from sending 0.
            if (options.Weekly)
                api.SetDataInt(QStringLiteral("weekly_class_hours"), r.Weekly);
            if (options.MorningWeekly)
                api.SetDataInt(QStringLiteral("morning_weekly_class_hours"), r.Morning);
            if (options.EveningWeekly)
                api.SetDataInt(QStringLiteral("evening_weekly_class_hours"), r.Evening);
            if (options.ContinuousCount)
                api.SetDataInt(QStringLiteral("continuous_count"), r.ContinuousCount);
            if (options.ContinuousQty)
                api.SetDataInt(QStringLiteral("continuous_qty"), r.ContinuousQty);
            // Copied whatever the options say, since the lines below carry their week_num over as
            // well.
            api.SetDataInt(QStringLiteral("is_multiple_weeks"), r.MultipleWeeks);
            // These fields are reset on updated records too, not only on new ones, so a target's
            // own sequence and flags do not survive the copy.
            for (const char *flag :
                 {"is_morning_evening", "is_multiple_courses", "is_multiple_teachers", "is_multiple_places",
                  "is_self_study", "is_main_course", "plan_type", "class_hours_type", "sequence"})
                api.SetDataInt(QString::fromLatin1(flag), 0);
            api.SetDataInt(QStringLiteral("active"), 1);
            bool subGroup = false;
            for (const TSourceLine &l : r.Lines) {
                // Dropping teachers or places can make lines equal. In record 50, course 3, week 1
                // with teachers 7 and 8 both become "50,3,1,0,0", and only the first is added.
                const int teacher = options.Teachers ? l.Teacher : 0;
                const int place = options.Places ? l.Place : 0;
                const QString lk = lineKey(id, l.Course, l.Week, teacher, place);
                // A line the target has (or gets earlier in this batch) stays as it is.
                if (storedLines.contains(lk))
                    continue;
                storedLines.insert(lk);
                // The sub group is opened at the first line that is really new, so a record whose
                // lines are all present sends none.
                if (!subGroup) {
                    api.AddSubGroup(kLine, QStringLiteral("order_id"));
                    subGroup = true;
                }
                api.AddSubRecordInsert();
                api.SetSubRecordInt(QStringLiteral("course_id"), l.Course);
                api.SetSubRecordInt(QStringLiteral("teacher_id"), teacher);
                api.SetSubRecordInt(QStringLiteral("place_id"), place);
                api.SetSubRecordInt(QStringLiteral("week_num"), l.Week);
                api.SetSubRecordInt(QStringLiteral("sequence"), 0);
                api.SetSubRecordInt(QStringLiteral("active"), 1);
                ++out.LinesAdded;
            }
        }
    }
    // source is not empty at this point and each pair of target and record adds a group, so zero
    // groups means that no target was a known class.
    if (api.GetGroupCount() == 0) {
        out.Ok = true;
        return out;
    }
    // The counts were raised while the request was being built. After a failure they tell what was
    // asked for, not what was written, so read them only when Ok is true.
    if (api.Execute(msg, true, showErrors) <= 0) {
        out.Message = msg;
        return out;
    }
    out.Ok = true;
    return out;
}

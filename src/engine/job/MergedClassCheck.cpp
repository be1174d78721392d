/*
 * Compares the active merged classes in the database with the groups held by a loaded rule store
 * and words each difference as a line of text. One request fetches the merged classes and their
 * member lessons; each merged class is then rebuilt as a draft and checked by MergeDraftFaults,
 * and reasons for lessons absent from the store's registry are added. The store has to be loaded
 * beforehand, because its registry and groups stand for what the run will use.
 */
#include "engine/job/MergedClassCheck.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/MergeChecks.h"
#include "engine/job/AutoScheduler.h"
#include "engine/rules/ClassManager.h"

#include <QHash>

#include <cmath>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A member lesson as the file holds it.
struct TMember {
    int Lesson = 0;
    QString Text;        // "course,grade,class"
    bool Planned = true; // its plan row exists
    // Judged after rounding: 0.4 hours a week become 0 and do not count, 0.5 become 1 and do.
    bool Hours = true;   // some kind of period has a whole one a week
};

// Why a run leaves a member lesson out of every merged class.
QString MissingWhy(const TMember &m)
{
    // The first cause that applies wins: a lesson with neither a plan row nor hours is reported
    // only as gone from the plan.
    if (!m.Planned)
        return S("有课时已不在授课计划中");
    if (!m.Hours)
        return S("【%1】周课时为0").arg(m.Text);
    return S("【%1】缺少任课教师或课程，不在排课课时中").arg(m.Text);
}
} // namespace

bool MergedClassFaults(const engine::TClassManager &store, QStringList &lines)
{
    lines.clear();
    QString fields = QStringLiteral("id,name,merge_class_line");
    // The count fields follow three fixed columns, so count i is read back from column 3 + i.
    // Another fixed field would shift that offset.
    for (int i = 0; i < MergeCountCount; ++i)
        fields += QLatin1Char(',') + QLatin1String(MergeCountField(i));
    TRemoteApi api;
    api.AddQueryWhere(QStringLiteral("1=1 and active =1 order by sequence,id"));
    api.AddQueryModel(QStringLiteral("course.class.merge"));
    api.AddQueryFields(fields);
    api.AddQueryWhere(QStringLiteral(" order_active =1 and class_hours_id > 0 order by order_id,id"));
    api.AddQueryModel(QStringLiteral("course.class.merge.line"));
    api.AddQueryFields(
        QStringLiteral("order_id,class_hours_id,class_id,course_all_name,grade_name,class_name,"
                       "weekly_class_hours,morning_weekly_class_hours,"
                       "evening_weekly_class_hours"));
    TQMemTable merges, memberRows;
    QString msg;
    if (!api.Query({&merges, &memberRows}, msg, false))
        return false;

    QHash<int, QList<TMember>> members; // merged class -> its lessons
    for (int r = 0; r < memberRows.RecordCount(); ++r) {
        auto cell = [&](int c) { return memberRows.RowValue(r, c); };
        TMember m;
        m.Lesson = cell(1).toInt();
        m.Text =
            QStringList{cell(3).toString(), cell(4).toString(), cell(5).toString()}.join(QLatin1Char(','));
        m.Planned = cell(2).toInt() > 0;
        // Hours count as the run reads them: rounded to whole periods.
        m.Hours = std::lround(cell(6).toDouble()) > 0 || std::lround(cell(7).toDouble()) > 0 ||
                  std::lround(cell(8).toDouble()) > 0;
        members[cell(0).toInt()] << m;
    }
    // Filled for all merged classes before the checks start, because a lesson's owner may be a
    // merged class that comes later in the list.
    QHash<int, QString> texts; // merged class -> member text
    for (int r = 0; r < merges.RecordCount(); ++r) {
        const QString line = merges.RowValue(r, 2).toString().trimmed();
        texts.insert(merges.RowValue(r, 0).toInt(), line.isEmpty() ? merges.RowValue(r, 1).toString() : line);
    }

    for (int r = 0; r < merges.RecordCount(); ++r) {
        TMergeDraft draft;
        draft.Id = merges.RowValue(r, 0).toInt();
        for (int i = 0; i < MergeCountCount; ++i)
            draft.Counts[i] = merges.RowValue(r, 3 + i).toInt();
        // The merged class that took each lesson in the run.
        TMergeOwners owners;
        QStringList missing;
        bool cut = false;
        for (const TMember &m : members.value(draft.Id)) {
            draft.Lessons << m.Lesson;
            draft.LessonTexts << m.Text;
            // Stays 0 for a lesson in no group, so a lesson that is ungrouped or held by another
            // merged class marks this one as cut.
            int32_t group = 0;
            if (store.TryGetLessonMergedGroup(m.Lesson, group))
                owners.insert(m.Lesson, {group, texts.value(group)});
            if (group != draft.Id)
                cut = true;
            // Lessons missing for the same reason can share one text, which is listed once per
            // merged class.
            if (!store.Registry.HasEntry(m.Lesson) && !missing.contains(MissingWhy(m)))
                missing << MissingWhy(m);
        }
        QStringList faults = MergeDraftFaults(draft, owners, {}) + missing;
        // The general message is a fallback, used only when no specific fault explains why the
        // group is cut or absent.
        if (faults.isEmpty() && (cut || !store.FindMergedGroup(draft.Id)))
            faults << S("排课时不按合班排课");
        for (const QString &why : std::as_const(faults))
            lines << S("[合班走班课]%1 ，%2，异常").arg(texts.value(draft.Id), why);
    }
    return true;
}

// True only when at least one fault was logged; a failed read and a faultless result both return
// false.
bool TAutoScheduler::LogMergedClassFaults()
{
    QStringList lines;
    if (!MergedClassFaults(RuleStore, lines))
        return false;
    for (const QString &line : std::as_const(lines))
        Log(line);
    return !lines.isEmpty();
}

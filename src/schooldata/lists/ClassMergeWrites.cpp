/*
 * Turns merged classes into write requests, either one record from the editor or a whole workbook
 * table. Both paths set their values through writeValues, so name, line text and counts are stored
 * alike. The import first reads the plan rows, the stored lesson sets and the present owners of
 * the lessons, then resolves and checks each row against them. Accepted rows are only collected in
 * the loop; the batch writes them at the end.
 */
#include "schooldata/lists/ClassMergeWrites.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/MergeLineText.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kMerge = QStringLiteral("course.class.merge");
const QString kLine = QStringLiteral("course.class.merge.line");

void writeValues(TRemoteApi &api, const TMergeRecord &r)
{
    api.SetDataString(QStringLiteral("name"), r.Name);
    api.SetDataString(QStringLiteral("merge_class_line"), r.Line);
    for (int i = 0; i < MergeCountCount; ++i)
        api.SetDataInt(QString::fromLatin1(MergeCountField(i)), r.Counts[i]);
}

} // namespace

int SaveClassMerge(TRemoteApi &api, const TMergeRecord &record, const QList<int> &classHoursIds)
{
    return SaveLessonSetRecord(
        api, kMerge, kLine, record.Id, [&record](TRemoteApi &a) { writeValues(a, record); }, record.Sequence,
        record.Active, classHoursIds, false);
}

TImportOutcome ImportClassMerges(TRemoteApi &api, const TQMemTable &rows)
{
    TImportOutcome out;
    QString msg;
    // The plan rows by course, grade and class; the first of equal ones.
    TQMemTable plan;
    // Ordering by id makes the row kept among equal ones the one with the lowest id.
    if (!QueryModelRows(api, QStringLiteral("course.class.hours"), QStringLiteral("1=1 order by id"),
                        QStringLiteral("id,grade_name,class_name,course_all_name"), plan, msg)) {
        out.Message = msg;
        return out;
    }
    QHash<QString, int> lessons;
    // The separator keeps keys apart that plain joining would mix up: grade "1" with class "12"
    // and grade "11" with class "2" would both read "112".
    const QChar sep(0x1f);
    for (int r = 0; r < plan.RecordCount(); ++r) {
        auto cell = [&](const char *f) { return TextAt(plan, r, f); };
        const QString key = cell("course_all_name") + sep + cell("grade_name") + sep + cell("class_name");
        if (!lessons.contains(key))
            lessons.insert(key, cell("id").toInt());
    }
    // The stored merged classes by their set of lessons, and the active
    // ones holding each lesson.
    QHash<QString, int> storedByKey;
    TMergeOwners owners;
    if (!StoredLessonSets(api, kLine, QStringLiteral("id"), storedByKey, msg) ||
        !ReadMergeOwners(api, owners, msg)) {
        out.Message = msg;
        return out;
    }
    // Rows of one set write one record: stored ones keep their id, new
    // ones are told apart by a number below 0.
    QHash<QString, int> recordOf = storedByKey;
    const TMergeWording words{S("单堂节数"), QString()};

    // recordOf had to be copied from storedByKey before this move; the moved-from map must not be
    // read afterwards.
    TLessonSetImport batch(std::move(storedByKey));
    const int lineCol = rows.FieldIndex(QStringLiteral("merge_class_line"));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int rowNo = r + 1;
        TMergeDraft draft;
        for (int i = 0; i < MergeCountCount; ++i) {
            const int c = rows.FieldIndex(QString::fromLatin1(MergeCountField(i)));
            draft.Counts[i] = c < 0 ? 0 : rows.RowValue(r, c).toInt();
        }
        QList<TMergeMember> members;
        const QString text = lineCol < 0 ? QString() : rows.RowValue(r, lineCol).toString();
        for (const QString &part : SplitMergeParts(text)) {
            TMergeMember m;
            // An unreadable part and one without a plan lesson both give 0, so both are reported
            // below while the row goes on with its other parts.
            const int id =
                ParseMergePart(part, m) ? lessons.value(m.Course + sep + m.Grade + sep + m.Class) : 0;
            if (id <= 0) {
                out.Skipped << S("第%1行：[%2]").arg(rowNo).arg(part);
                continue;
            }
            members << m;
            draft.Lessons << id;
            draft.LessonTexts << MergeLineText({m});
        }
        if (draft.Lessons.isEmpty())
            continue;
        const QString key = LessonSetKey(draft.Lessons);
        // With 3 known sets a new one gets -4, and once that is inserted the next gets -5. A
        // refused row is not inserted, so its number stays free.
        draft.Id = recordOf.value(key, -int(recordOf.size()) - 1);
        // The editor's checks: a row it would refuse is named, not written.
        const QStringList faults = MergeDraftFaults(draft, owners, words);
        if (!faults.isEmpty()) {
            // Both texts go in with one arg call, so a "%3" typed in the workbook is not taken for
            // a place marker.
            out.Skipped << S("第%1行：[%2]%3，未导入").arg(rowNo).arg(text.trimmed(), faults.join(S("；")));
            continue;
        }
        recordOf.insert(key, draft.Id);
        // Accepted rows claim their lessons, so later rows are checked with them in view; a lesson
        // already owned keeps its first owner.
        for (int i = 0; i < draft.Lessons.size(); ++i)
            if (!owners.contains(draft.Lessons.at(i)))
                owners.insert(draft.Lessons.at(i), {draft.Id, MergeLineText(members)});
        TMergeRecord record;
        record.Name = MergeNameText(members);
        record.Line = MergeLineText(members);
        std::copy(std::begin(draft.Counts), std::end(draft.Counts), std::begin(record.Counts));
        // The record is captured by copy because it ends with this pass of the loop, before
        // batch.Write runs.
        batch.Add(draft.Lessons, [record](TRemoteApi &a) { writeValues(a, record); });
    }
    batch.Write(api, kMerge, kLine, false, out);
    return out;
}

#include "schooldata/lists/ClassMergeWrites.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/MergeLineText.h"

#include <QHash>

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

const char *MergeCountField(int index)
{
    static const char *const fields[MergeCountCount] = {
        "single_qty",         "continuous_count",         "continuous_qty",
        "morning_single_qty", "morning_continuous_count", "morning_continuous_qty",
        "evening_single_qty", "evening_continuous_count", "evening_continuous_qty"};
    return index >= 0 && index < MergeCountCount ? fields[index] : "";
}

int MergePeriods(const int (&counts)[MergeCountCount])
{
    int periods = 0;
    for (int kind = 0; kind < MergeCountCount; kind += 3)
        periods += counts[kind] + counts[kind + 1] * counts[kind + 2];
    return periods;
}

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
    if (!QueryModelRows(api, QStringLiteral("course.class.hours"), QStringLiteral("1=1 order by id"),
                        QStringLiteral("id,grade_name,class_name,course_all_name"), plan, msg)) {
        out.Message = msg;
        return out;
    }
    QHash<QString, int> lessons;
    const QChar sep(0x1f);
    for (int r = 0; r < plan.RecordCount(); ++r) {
        auto cell = [&](const char *f) { return TextAt(plan, r, f); };
        const QString key = cell("course_all_name") + sep + cell("grade_name") + sep + cell("class_name");
        if (!lessons.contains(key))
            lessons.insert(key, cell("id").toInt());
    }
    // The stored merged classes by their set of lessons.
    QHash<QString, int> storedByKey;
    if (!StoredLessonSets(api, kLine, QStringLiteral("id"), storedByKey, msg)) {
        out.Message = msg;
        return out;
    }

    TLessonSetImport batch(std::move(storedByKey));
    const int lineCol = rows.FieldIndex(QStringLiteral("merge_class_line"));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int rowNo = r + 1;
        TMergeRecord record;
        for (int i = 0; i < MergeCountCount; ++i) {
            const int c = rows.FieldIndex(QString::fromLatin1(MergeCountField(i)));
            record.Counts[i] = c < 0 ? 0 : rows.RowValue(r, c).toInt();
        }
        QList<TMergeMember> members;
        QList<int> ids;
        const QString text = lineCol < 0 ? QString() : rows.RowValue(r, lineCol).toString();
        for (const QString &part : SplitMergeParts(text)) {
            TMergeMember m;
            const int id =
                ParseMergePart(part, m) ? lessons.value(m.Course + sep + m.Grade + sep + m.Class) : 0;
            if (id <= 0) {
                out.Skipped << S("第%1行：[%2]").arg(rowNo).arg(part);
                continue;
            }
            members << m;
            ids << id;
        }
        if (ids.isEmpty())
            continue;
        // Saved, it would merge nothing: its members would be placed apart.
        if (MergePeriods(record.Counts) <= 0) {
            out.Skipped
                << S("第%1行：[%2]节数合计为0，请填写【单堂节数】，未导入").arg(rowNo).arg(text.trimmed());
            continue;
        }
        record.Name = MergeNameText(members);
        record.Line = MergeLineText(members);
        batch.Add(ids, [record](TRemoteApi &a) { writeValues(a, record); });
    }
    batch.Write(api, kMerge, kLine, false, out);
    return out;
}

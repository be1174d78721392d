/*
 * Builds cross-class rule records from class courses and writes them with their line texts. The
 * editor's path checks a picked list for refusals and saves one record. The import reads the
 * plan's class courses and the stored rules first, resolves each sheet row's text against that
 * plan, queues the rows that resolve, and hands the whole batch over in one write at the end. Both
 * paths send their data fields through the same helper, and the text a rule stores has the same
 * format as the key the import looks up.
 */
#include "rules/lists/CrossClassWrites.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/LessonSets.h"

#include <QHash>
#include <QSet>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kRule = QStringLiteral("course.cross.class.consecutive");
const QString kLine = QStringLiteral("course.cross.class.consecutive.line");
constexpr int kMaxCount = 50;

// Serves both as the import's lookup key and as one part of the stored line text, so a change of
// order or separator must suit both. Course 数学, grade 高一 and class 1班 give "数学,高一,1班".
QString partText(const TCrossClassLesson &l)
{
    return l.Course + QLatin1Char(',') + l.Grade + QLatin1Char(',') + l.Class;
}

// Id, Sequence and Active are left out: the editor's save passes them to SaveLessonSetRecord
// itself, and the import does not set them. A field added here reaches both paths.
void writeCounts(TRemoteApi &api, const TCrossClassRecord &r)
{
    api.SetDataString(QStringLiteral("name"), r.Name);
    api.SetDataString(QStringLiteral("cross_class_consecutive_line"), r.Line);
    api.SetDataInt(QStringLiteral("continuous_count"), r.ContinuousCount);
    api.SetDataInt(QStringLiteral("morning_continuous_count"), r.MorningCount);
    api.SetDataInt(QStringLiteral("evening_continuous_count"), r.EveningCount);
}
} // namespace

QString CrossClassNameText(const QList<TCrossClassLesson> &lessons)
{
    QStringList names;
    for (const TCrossClassLesson &l : lessons)
        names << l.Course;
    return names.join(QLatin1Char(','));
}

QString CrossClassLineText(const QList<TCrossClassLesson> &lessons)
{
    QStringList parts;
    for (const TCrossClassLesson &l : lessons)
        parts << partText(l);
    return parts.join(QLatin1Char('|'));
}

QString CrossClassRefusals(const QList<TCrossClassLesson> &lessons, int continuousCount)
{
    // The checks add up, so the user sees all the reasons at once; an empty list gets its own line
    // in place of the "at least 2" one.
    QString text;
    if (lessons.isEmpty())
        text += BulletLine(S("请导入全班课时"));
    else if (lessons.size() < 2)
        text += BulletLine(S("至少选择2个班级课程，操作被取消"));
    // Two sets keep a class from being reported twice. With class ids 7, 7, 7 the second entry
    // adds the line and the third finds 7 in told. Entries without a positive class id are not
    // compared.
    QSet<int> classes, told;
    for (const TCrossClassLesson &l : lessons) {
        if (l.ClassId <= 0)
            continue;
        if (classes.contains(l.ClassId) && !told.contains(l.ClassId)) {
            told.insert(l.ClassId);
            text += BulletLine(S("班级[%1]只能选择一个班级课程").arg(l.Grade + l.Class));
        }
        classes.insert(l.ClassId);
    }
    if (continuousCount < 1)
        text += BulletLine(S("连课次数必须大于等于1，操作被取消"));
    return text;
}

int SaveCrossClassRule(TRemoteApi &api, const TCrossClassRecord &record, const QList<int> &classHoursIds)
{
    // The callback borrows record by reference, so it must not be kept beyond this call.
    return SaveLessonSetRecord(
        api, kRule, kLine, record.Id, [&record](TRemoteApi &a) { writeCounts(a, record); }, record.Sequence,
        record.Active, classHoursIds, true);
}

TImportOutcome ImportCrossClassRules(TRemoteApi &api, const TQMemTable &rows)
{
    TImportOutcome out;
    QString msg;
    // The plan's class courses by their whole "course,grade,class" text; the
    // first of equal ones.
    TQMemTable plan;
    // Both reads come before the first row is queued, so a failed read ends the import with its
    // message and nothing written.
    if (!QueryModelRows(api, QStringLiteral("course.class.hours"), QStringLiteral("1=1 order by id"),
                        QStringLiteral("id,class_id,grade_name,class_name,course_all_name"), plan, msg)) {
        out.Message = msg;
        return out;
    }
    QHash<QString, TCrossClassLesson> lessons;
    for (int r = 0; r < plan.RecordCount(); ++r) {
        const TCrossClassLesson l{IntAt(plan, r, "id"), IntAt(plan, r, "class_id"),
                                  TextAt(plan, r, "course_all_name"), TextAt(plan, r, "grade_name"),
                                  TextAt(plan, r, "class_name")};
        const QString key = partText(l);
        // QHash::insert would replace the earlier entry, so the test is what keeps the first one;
        // with the query ordered by id that is the lowest id.
        if (!lessons.contains(key))
            lessons.insert(key, l);
    }
    // The stored rules by their set of class courses.
    QHash<QString, int> storedByKey;
    if (!StoredLessonSets(api, kLine, QStringLiteral("sequence,id"), storedByKey, msg)) {
        out.Message = msg;
        return out;
    }

    // storedByKey is moved from here and must not be read afterwards.
    TLessonSetImport batch(std::move(storedByKey));
    const int lineCol = rows.FieldIndex(QStringLiteral("cross_class_consecutive_line"));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int rowNo = r + 1;
        TCrossClassRecord record;
        record.ContinuousCount = IntAt(rows, r, "continuous_count");
        record.MorningCount = IntAt(rows, r, "morning_continuous_count");
        record.EveningCount = IntAt(rows, r, "evening_continuous_count");
        // Without the column each row counts as having no text and goes through the blank test
        // below.
        const QString text = lineCol < 0 ? QString() : rows.RowValue(r, lineCol).toString().trimmed();
        if (text.isEmpty()) {
            // A blank sheet row is no rule; a filled one without its detail is told.
            const int nameCol = rows.FieldIndex(QStringLiteral("name"));
            // A row is blank when its name is missing or empty and all three counts are 0. A row
            // holding just a count of 3 is therefore reported, while an empty one passes silently.
            const bool blank = (nameCol < 0 || rows.RowValue(r, nameCol).toString().trimmed().isEmpty()) &&
                               record.ContinuousCount == 0 && record.MorningCount == 0 &&
                               record.EveningCount == 0;
            if (!blank)
                out.Skipped << S("第%1行：未填写跨班连堂明细").arg(rowNo);
            continue;
        }
        // Checked before the parts are resolved, so a row with a bad count gets this single
        // message and none about its parts.
        if (record.ContinuousCount < 1 || record.ContinuousCount > kMaxCount || record.MorningCount < 0 ||
            record.MorningCount > kMaxCount || record.EveningCount < 0 || record.EveningCount > kMaxCount) {
            out.Skipped << S("第%1行：连课次数必须在1到50之间，早读、晚修连课次数在0到50之间").arg(rowNo);
            continue;
        }
        QList<TCrossClassLesson> found;
        QSet<int> classes;
        // The split is at "|" alone, and empty pieces from a doubled or trailing "|" are dropped.
        // "语文,高一,1班|数学,高一,2班|" gives two parts, their commas intact.
        for (const QString &rawPart : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString part = rawPart.trimmed();
            if (part.isEmpty())
                continue;
            const auto it = lessons.constFind(part);
            if (it == lessons.cend()) {
                out.Skipped << S("第%1行：未找到【%2】").arg(rowNo).arg(part);
                continue;
            }
            // The continue drops this part, not the row: of three parts with one repeating a
            // class, the other two still form the rule.
            if (it->ClassId > 0 && classes.contains(it->ClassId)) {
                out.Skipped
                    << S("第%1行：班级[%2]只能选择一个班级课程").arg(rowNo).arg(it->Grade + it->Class);
                continue;
            }
            classes.insert(it->ClassId);
            found << *it;
        }
        if (found.isEmpty())
            continue;
        // Name and line text are rebuilt from the class courses found, so dropped parts do not
        // appear in them. The sheet's own name serves just the blank test above.
        record.Name = CrossClassNameText(found);
        record.Line = CrossClassLineText(found);
        QList<int> ids;
        for (const TCrossClassLesson &l : found)
            ids << l.ClassHoursId;
        // The callback captures a copy because record ends with this pass of the loop, while the
        // batch is written after it.
        batch.Add(ids, [record](TRemoteApi &a) { writeCounts(a, record); });
    }
    batch.Write(api, kRule, kLine, true, out);
    return out;
}

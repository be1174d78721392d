/*
 * Finds what would stop a set of lessons from being run as one merged class, and looks up which
 * active merge already holds a lesson. ReadMergeOwners fills the lesson-to-merge map with one
 * query; MergeDraftFaults then works from that map and a draft alone, without a request of its
 * own. The nine counts form three triples of single periods, block count and block length, and the
 * field names, the period sum and the block check all rely on that order.
 */
#include "coursedata/MergeChecks.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

#include <QSet>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

const char *MergeCountField(int index)
{
    static const char *const fields[MergeCountCount] = {
        "single_qty",         "continuous_count",         "continuous_qty",
        "morning_single_qty", "morning_continuous_count", "morning_continuous_qty",
        "evening_single_qty", "evening_continuous_count", "evening_continuous_qty"};
    // An index outside 0 to 8 gives an empty string instead of reading past the array.
    return index >= 0 && index < MergeCountCount ? fields[index] : "";
}

int MergePeriods(const int (&counts)[MergeCountCount])
{
    int periods = 0;
    // Each step of three takes one triple: counts 2, 1, 3 add 2 + 1 * 3 = 5 periods.
    for (int kind = 0; kind < MergeCountCount; kind += 3)
        periods += counts[kind] + counts[kind + 1] * counts[kind + 2];
    return periods;
}

bool ReadMergeOwners(TRemoteApi &api, TMergeOwners &owners, QString &msg)
{
    owners.clear();
    TQMemTable lines;
    api.ClearQuery();
    // The sort by order_id decides which merge owns a lesson listed in several, because the loop
    // below keeps the first row it meets.
    api.AddQueryWhere(QStringLiteral(" order_active =1 and class_hours_id > 0 order by order_id,id"));
    api.AddQueryModel(QStringLiteral("course.class.merge.line"));
    api.AddQueryFields(QStringLiteral("order_id,class_hours_id,order_name,merge_class_line"));
    // The map was cleared first, so a failed query leaves it empty rather than stale.
    if (!api.Query({&lines}, msg, false))
        return false;
    for (int r = 0; r < lines.RecordCount(); ++r) {
        const int lesson = lines.RowValue(r, 1).toInt();
        if (owners.contains(lesson))
            continue;
        const QString text = lines.RowValue(r, 3).toString().trimmed();
        owners.insert(
            lesson, {lines.RowValue(r, 0).toInt(), text.isEmpty() ? lines.RowValue(r, 2).toString() : text});
    }
    return true;
}

QStringList MergeDraftFaults(const TMergeDraft &draft, const TMergeOwners &owners, const TMergeWording &words)
{
    QStringList faults;
    const QString &end = words.Ending;
    // A lesson listed twice is one member.
    const qsizetype members = QSet<int>(draft.Lessons.cbegin(), draft.Lessons.cend()).size();
    if (members == 0)
        faults << S("请导入全班课时");
    else if (members == 1)
        faults << S("至少选择2个班级课程") + end;
    // A run ignores the whole merged class when a block has no length.
    const char *const blocks[] = {"连堂次数【%1】设置连堂第次节数必须不为0",
                                  "早读连堂次数【%1】设置早读连堂第次节数必须不为0",
                                  "晚自习连堂次数【%1】设置连堂第次节数必须不为0"};
    for (int kind = 0; kind < 3; ++kind) {
        // For kind 1 this reads Counts[4] and Counts[5], the morning block count and length.
        const int count = draft.Counts[kind * 3 + 1], length = draft.Counts[kind * 3 + 2];
        if (count > 0 && length < 1)
            faults << S(blocks[kind]).arg(count) + end;
    }
    // Without periods the members would be placed apart, as if not merged.
    if (MergePeriods(draft.Counts) <= 0)
        faults << S("节数合计为0") +
                      (words.SinglesCaption.isEmpty() ? QString()
                                                      : S("，请填写【%1】").arg(words.SinglesCaption)) +
                      end;
    // A lesson is a member of one merged class only; a run leaves it out of
    // any other.
    if (draft.Active)
        for (int i = 0; i < draft.Lessons.size(); ++i) {
            // With lessons 5, 7, 5 the last entry finds its first position 0 below 2 and is
            // skipped.
            if (draft.Lessons.indexOf(draft.Lessons.at(i)) < i)
                continue; // told once
            // An owner with the draft's own Id is the stored state of the same merge, so it is no
            // conflict.
            const auto owner = owners.constFind(draft.Lessons.at(i));
            if (owner != owners.cend() && owner->Id != draft.Id)
                faults << S("【%1】已在合班[%2]中").arg(draft.LessonTexts.value(i), owner->Text) + end;
        }
    return faults;
}

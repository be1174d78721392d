/*
 * Turns the choices of the mark dialogs into remote queries and batches. LoadMarkGroups fills the
 * table that DefineMarkGroupTable laid out, and TickedGroupIds reads the user's ticks back from
 * it. For a clear, TeachingPeriodCondition yields the period text that DeleteGroupMarks needs; for
 * a copy, LoadSourceMarks supplies the rows that CopyMarksToGroups writes to the targets.
 */
#include "rules/marks/MarkWrites.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/SchoolTrees.h"
#include "coursedata/TableRows.h"
#include "rules/marks/MarkModel.h"

#include <QStringList>

namespace
{
// Fits the ASCII model and field names only; the captions in the same struct hold Chinese text and
// need fromUtf8.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
} // namespace

void DefineMarkGroupTable(TQMemTable &table)
{
    table.Close();
    table.ClearFields();
    table.AddField(QStringLiteral("id"), ftInteger);
    table.AddField(QStringLiteral("order_id"), ftInteger);
    table.AddField(QStringLiteral("checked"), ftInteger);
    table.AddField(QStringLiteral("name"), ftWideString, 512);
}

bool LoadMarkGroups(TRemoteApi &api, const TMarkModel &model, int kind, int exceptId, TQMemTable &groups)
{
    // Kind 2 with exceptId 5 gives, for the disable model, "1=1 and disable_type =2 and id <> 5",
    // apart from spacing. The order by travels at the end of the same text, so a further condition
    // has to go in before it.
    QString where = QStringLiteral(" 1=1 and %1 =%2 ").arg(L(model.KindField)).arg(kind);
    if (exceptId > 0)
        where += QStringLiteral(" and id <> %1 ").arg(exceptId);
    api.ClearQuery();
    api.AddQueryWhere(where + QStringLiteral(" order by sequence,id"));
    api.AddQueryModel(L(model.Model));
    api.AddQueryFields(QStringLiteral("id,name"));
    TQMemTable rows;
    QString msg;
    const bool ok = api.Query({&rows}, msg);
    groups.DisableControls();
    if (!groups.Active())
        groups.Open();
    // Emptied whether or not the query succeeded, so a failed load leaves no groups of an earlier
    // one to tick.
    groups.EmptyDataSet();
    if (ok) {
        const TTableRows r(rows);
        const int cId = r.Col("id"), cName = r.Col("name");
        for (int i = 0; i < r.Count(); ++i)
            groups.AppendRecord({r.Int(i, cId), r.Int(i, cId), 0, r.Text(i, cName)});
        if (groups.RecordCount() > 0)
            groups.First();
    }
    if (groups.IsEmpty())
        groups.Close();
    groups.EnableControls();
    return ok;
}

QList<int> TickedGroupIds(const TQMemTable &groups)
{
    QList<int> ids;
    const TTableRows r(groups);
    const int cId = r.Col("id"), cChecked = r.Col("checked");
    for (int i = 0; i < r.Count(); ++i)
        if (r.Int(i, cChecked) == 1)
            ids << r.Int(i, cId);
    return ids;
}

QString TeachingPeriodCondition(TRemoteApi &api, TQMemTable &periods, bool morning, bool regular,
                                bool evening)
{
    periods.SetFiltered(false);
    // A failed load gives the same empty text as a choice without periods, and DeleteGroupMarks
    // refuses both.
    if (!LoadSectionPeriods(api, periods))
        return QString();
    FilterPeriodsByTimeType(periods, morning, regular, evening);
    QString condition;
    BuildInListSQL(&periods, QStringLiteral("section_period_id"), condition);
    return condition;
}

bool DeleteGroupMarks(TRemoteApi &api, const TMarkModel &model, const QList<int> &groupIds,
                      const QString &periodCondition, QString &msg)
{
    // An empty list or condition would leave the delete text incomplete, so nothing is sent and
    // msg stays as it was.
    if (groupIds.isEmpty() || periodCondition.isEmpty())
        return false;
    api.ResetRequest();
    api.AddGroup(L(model.LineModel));
    // Groups 3 and 8 give "order_id in(3,8) and (...)". The brackets keep an "or" inside the
    // period condition from reaching beyond these groups.
    api.AddDelete(QStringLiteral("order_id in(%1) and (%2)").arg(idList(groupIds), periodCondition));
    return api.Execute(msg, true, true) > 0;
}

bool LoadSourceMarks(TRemoteApi &api, const TMarkModel &model, int sourceId, TQMemTable &marks)
{
    const QString value = L(model.ValueField);
    QString fields = QStringLiteral("id,section_period_id,weekly_id,") + value;
    if (model.HasGroupIndex)
        fields = QStringLiteral("id,group_index,section_period_id,weekly_id,") + value;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral("order_id=%1 and %2 > 0").arg(sourceId).arg(value));
    api.AddQueryModel(L(model.LineModel));
    api.AddQueryFields(fields);
    QString msg;
    return api.Query({&marks}, msg);
}

// Each pair of target and mark becomes at most one command group, so 3 targets and 10 marks give
// up to 30, all sent by one Execute.
bool CopyMarksToGroups(TRemoteApi &api, const TMarkModel &model, const TQMemTable &marks, int sourceId,
                       const QList<int> &targetIds, QString &msg)
{
    const QString value = L(model.ValueField);
    const TTableRows r(marks);
    const int cPeriod = r.Col("section_period_id"), cDay = r.Col("weekly_id"), cGroup = r.Col("group_index"),
              cValue = marks.Active() ? marks.FieldIndex(value) : -1;
    api.ResetRequest();
    for (int target : targetIds) {
        if (target == sourceId || target < 1)
            continue;
        for (int i = 0; i < r.Count(); ++i) {
            const int period = r.Int(i, cPeriod), day = r.Int(i, cDay);
            const int group = model.HasGroupIndex ? r.Int(i, cGroup) : 0;
            const QString where =
                model.HasGroupIndex
                    ? QStringLiteral(
                          " order_id=%1  and group_index =%2 and section_period_id =%3 and weekly_id =%4  ")
                          .arg(target)
                          .arg(group)
                          .arg(period)
                          .arg(day)
                    : QStringLiteral(" order_id=%1 and section_period_id =%2 and weekly_id =%3  ")
                          .arg(target)
                          .arg(period)
                          .arg(day);
            // A key that MarkKeyOnce declines is passed over before AddGroup, so it leaves no
            // empty group in the batch.
            if (!api.MarkKeyOnce(where))
                continue;
            api.AddGroup(L(model.LineModel));
            api.AddCheck(where, true);
            // The key columns are set as data too, because an inserted row needs them as values
            // and not just as a condition.
            api.SetDataInt(QStringLiteral("order_id"), target);
            if (model.HasGroupIndex)
                api.SetDataInt(QStringLiteral("group_index"), group);
            api.SetDataInt(QStringLiteral("section_period_id"), period);
            api.SetDataInt(QStringLiteral("weekly_id"), day);
            api.SetDataInt(value, r.Int(i, cValue));
        }
    }
    // Without marks or a usable target nothing is sent, and the caller gets false with msg
    // unchanged.
    if (api.GetGroupCount() == 0)
        return false;
    return api.Execute(msg, true, true) > 0;
}

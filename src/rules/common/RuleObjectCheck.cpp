/*
 * Finds which of a set of record ids a model no longer returns and words one refusal line per lost
 * record, so that a caller can stop a save.
 */
#include "rules/common/RuleObjectCheck.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QSet>
#include <QStringList>

bool MissingRecordIds(TRemoteApi &api, const QString &model, const QList<int> &ids, QList<int> &missing)
{
    missing.clear();
    // An empty list would give "id in ()", which SQL commonly rejects, and nothing can be missing
    // from it.
    if (ids.isEmpty())
        return true;
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    TQMemTable rows;
    QString msg;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" id in (%1) ").arg(list.join(QLatin1Char(','))));
    api.AddQueryModel(model);
    api.AddQueryFields(QStringLiteral("id"));
    if (!api.Query({&rows}, msg))
        return false;
    QSet<int> found;
    for (int r = 0; rows.Active() && r < rows.RecordCount(); ++r)
        found.insert(rows.RowValue(r, 0).toInt());
    // With ids 5, 8, 8, 9 and only 5 found, missing becomes 8, 9: a repeated id is reported once.
    for (int id : ids)
        if (!found.contains(id) && !missing.contains(id))
            missing << id;
    return true;
}

QString DeletedElsewhereText(const QList<int> &ids, const QStringList &names, const QList<int> &missing)
{
    QString text;
    for (int id : missing) {
        const int i = ids.indexOf(id);
        // An id without a matching name is shown as its number.
        const QString name = i >= 0 && i < names.size() ? names.at(i) : QString::number(id);
        text += BulletLine(QStringLiteral("【%1】已在其他窗口删除，操作被取消").arg(name));
    }
    return text;
}

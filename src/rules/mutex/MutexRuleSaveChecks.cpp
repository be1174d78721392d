/*
 * Asks the server by id whether a rule and its objects still exist, and turns what is missing into
 * bullet lines for the user. Both checks empty msg first, then clear the pending query, describe
 * the new one and run it. A query that fails counts as "nothing deleted" in both, so false does
 * not prove that the records exist.
 */
#include "rules/mutex/MutexRuleSaveChecks.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexRules.h"

#include <QSet>
#include <QStringList>

namespace
{
// The model that holds the objects of an id field.
QString objectModel(const QString &field)
{
    if (field == QLatin1String("teacher_id"))
        return QStringLiteral("course.teacher");
    if (field == QLatin1String("course_id"))
        return QStringLiteral("course.course");
    if (field == QLatin1String("place_id"))
        return QStringLiteral("course.place");
    // An unknown field gives an empty model, on which FindDeletedMutexObjects stops before it
    // queries.
    return QString();
}
} // namespace

// Collects the ids of all lists, reads the existing ones in a single query and reports the
// difference. With lists holding 3, 5 and 5, 8 the condition is "id in (3,5,5,8)"; if 3 and 8 come
// back, msg gets one line, for 5.
bool FindDeletedMutexObjects(TRemoteApi &api, int mutexType, const QList<const TQMemTable *> &lists,
                             QString &msg)
{
    msg.clear();
    QString field;
    GetMutexObjectField(mutexType, field);
    const QString model = objectModel(field);
    const QString nameField = MutexObjectNameField(field);
    QList<QPair<int, QString>> listed;
    QStringList ids;
    for (const TQMemTable *t : lists) {
        // A list without the id field is skipped, while one without the name field still counts,
        // with empty names.
        const int fi = t->FieldIndex(field), ni = t->FieldIndex(nameField);
        for (int r = 0; fi >= 0 && t->Active() && r < t->RecordCount(); ++r) {
            const int id = t->RowValue(r, fi).toInt();
            listed << qMakePair(id, ni >= 0 ? t->RowValue(r, ni).toString() : QString());
            ids << QString::number(id);
        }
    }
    // Without ids the condition would read "id in ()", which is not valid SQL; empty lists have
    // nothing to miss anyway.
    if (model.isEmpty() || ids.isEmpty())
        return false;
    api.ClearQuery();
    // The ids are numbers formatted here.
    api.AddQueryWhere(QStringLiteral(" id in (%1) ").arg(ids.join(QLatin1Char(','))));
    api.AddQueryModel(model);
    api.AddQueryFields(QStringLiteral("id"));
    TQMemTable found;
    QString queryMsg;
    // A failed read shows its message; the save then meets the same fault.
    if (!api.Query({&found}, queryMsg))
        return false;
    QSet<int> present;
    const int fi = found.FieldIndex(QStringLiteral("id"));
    for (int r = 0; fi >= 0 && found.Active() && r < found.RecordCount(); ++r)
        present.insert(found.RowValue(r, fi).toInt());
    QString kindWord;
    GetMutexObjectKindName(mutexType, kindWord);
    // An object that stands in several lists is reported only once.
    QSet<int> named;
    for (const auto &o : listed) {
        if (present.contains(o.first) || named.contains(o.first))
            continue;
        named.insert(o.first);
        // A row read after the deletion has no name left: its id names it.
        const QString name = o.second.isEmpty() ? QString::number(o.first) : o.second;
        msg += BulletLine(QStringLiteral("%1【%2】已在其他窗口删除，当前操作被取消").arg(kindWord, name));
    }
    return !msg.isEmpty();
}

bool MutexRuleDeleted(TRemoteApi &api, int ruleId, const QString &name, QString &msg)
{
    msg.clear();
    // An id of zero or less belongs to no stored rule, so there is nothing to look up.
    if (ruleId <= 0)
        return false;
    api.ClearQuery();
    api.AddQueryWhere(QStringLiteral(" id=%1 ").arg(ruleId));
    api.AddQueryModel(QStringLiteral("course.mutex"));
    api.AddQueryFields(QStringLiteral("id"));
    TQMemTable found;
    QString queryMsg;
    // Only a query that succeeded and brought no row counts as a deletion.
    if (!api.Query({&found}, queryMsg) || (found.Active() && found.RecordCount() > 0))
        return false;
    msg = BulletLine(QStringLiteral("该【%1】已在其他窗口删除，操作被取消").arg(name));
    return true;
}

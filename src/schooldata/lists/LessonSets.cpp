/*
 * Stores records that are told apart by the set of lessons in their lines. StoredLessonSets maps
 * the key of each stored set to a record id; TLessonSetImport takes that map, sorts the added rows
 * into updates and inserts, and Write sends them in one request. A single record from an editor is
 * saved or deleted together with its lines, also in one request.
 */
#include "schooldata/lists/LessonSets.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/SchoolDataList.h"
#include "schooldata/lists/SchoolImports.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

QString LessonSetKey(QList<int> ids)
{
    // Sorting comes first because std::unique drops only neighbouring repeats. The lists 7, 3, 7
    // and 3, 7 both give "3,7", and an empty list gives an empty key.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

bool QueryModelRows(TRemoteApi &api, const QString &model, const QString &where, const QString &fields,
                    TQMemTable &out, QString &msg)
{
    // Starts from an empty query, so nothing set for an earlier one mixes with this one.
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(model);
    api.AddQueryFields(fields);
    return api.Query({&out}, msg, false);
}

bool StoredLessonSets(TRemoteApi &api, const QString &lineModel, const QString &lineOrder,
                      QHash<QString, int> &byKey, QString &msg)
{
    TQMemTable stored;
    // The loop below reads by position, order_id as column 0 and class_hours_id as column 1, so
    // the field list must keep this order.
    if (!QueryModelRows(api, lineModel, QStringLiteral("1=1 order by order_id,%1").arg(lineOrder),
                        QStringLiteral("order_id,class_hours_id"), stored, msg))
        return false;
    QMap<int, QList<int>> sets;
    for (int r = 0; r < stored.RecordCount(); ++r)
        sets[stored.RowValue(r, 0).toInt()] << stored.RowValue(r, 1).toInt();
    // QMap runs through the record ids upwards and the first to claim a key keeps it. If records 4
    // and 9 both hold lessons 3 and 7, the key "3,7" leads to 4.
    for (auto it = sets.cbegin(); it != sets.cend(); ++it)
        if (!byKey.contains(LessonSetKey(it.value())))
            byKey.insert(LessonSetKey(it.value()), it.key());
    return true;
}

TLessonSetImport::TLessonSetImport(QHash<QString, int> storedByKey) : m_stored(std::move(storedByKey)) {}

// Keeps one write for each set of lessons. A set already stored becomes an update of that record,
// and a later row with the same set replaces the values of the earlier one. An unknown key reads
// as 0 and so counts as not stored.
void TLessonSetImport::Add(const QList<int> &lessons, TValues values)
{
    const QString key = LessonSetKey(lessons);
    if (const int storedId = m_stored.value(key); storedId > 0) {
        m_updates.insert(storedId, std::move(values));
    } else if (m_pendingByKey.contains(key)) {
        // Only the values are replaced; the lessons stay in the order of the first row that named
        // this set.
        m_pending[size_t(m_pendingByKey.value(key))].Values = std::move(values);
    } else {
        // The size before push_back is the index the new entry will get, so this line has to come
        // first.
        m_pendingByKey.insert(key, int(m_pending.size()));
        m_pending.push_back({std::move(values), lessons});
    }
}

void TLessonSetImport::Write(TRemoteApi &api, const QString &model, const QString &lineModel, bool numbered,
                             TImportOutcome &out) const
{
    // With nothing to write the import still succeeds, and no request is sent.
    if (m_pending.empty() && m_updates.isEmpty()) {
        out.Ok = true;
        return;
    }
    api.ResetRequest();
    api.DefaultModel = model;
    for (const TPending &p : m_pending) {
        api.AddGroup(model, QStringLiteral("one2many"));
        api.AddInsert();
        api.SetDataString(QStringLiteral("code"), QString());
        // The callback fills the record just opened, so it has to run before AddSubGroup turns to
        // the lines.
        p.Values(api);
        api.SetDataInt(QStringLiteral("active"), 1);
        api.AddSubGroup(lineModel, QStringLiteral("order_id"));
        QSet<int> seen;
        int position = 0;
        for (int id : p.Lessons) {
            // A repeated lesson gets one line, at its first place. With numbering, 7, 3, 7 stores
            // lesson 7 as 1 and lesson 3 as 2.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            api.AddSubRecordInsert();
            api.SetSubRecordInt(QStringLiteral("class_hours_id"), id);
            if (numbered)
                api.SetSubRecordInt(QStringLiteral("sequence"), ++position);
        }
    }
    // A stored record keeps its order, state and lines.
    for (auto it = m_updates.cbegin(); it != m_updates.cend(); ++it) {
        api.AddGroup(model);
        api.AddUpdate(QStringLiteral("id=%1").arg(it.key()), it.key());
        it.value()(api);
    }
    QString msg;
    // The counts are set only after a write that succeeded; a failure leaves them untouched and
    // passes on the message.
    if (api.Execute(msg, true, false) <= 0) {
        out.Message = msg;
        return;
    }
    out.Ok = true;
    out.Added = int(m_pending.size());
    out.Updated = m_updates.size();
}

int SaveLessonSetRecord(TRemoteApi &api, const QString &model, const QString &lineModel, int id,
                        const std::function<void(TRemoteApi &)> &writeValues, int sequence, bool active,
                        const QList<int> &classHoursIds, bool numbered)
{
    api.ResetRequest();
    api.DefaultModel = model;
    api.AddGroup(model, QStringLiteral("one2many"));
    if (id > 0)
        api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
    else
        api.AddInsert();
    writeValues(api);
    api.SetDataString(QStringLiteral("code"), QString());
    api.SetDataInt(QStringLiteral("sequence"), sequence);
    api.SetDataInt(QStringLiteral("active"), active ? 1 : 0);
    api.AddSubGroup(lineModel, QStringLiteral("order_id"));
    int position = 0;
    for (int lesson : classHoursIds) {
        // Feeds the not-in filter built below, which keeps this lesson's line from being deleted.
        api.AddExcludedKey(QString::number(lesson));
        QString condition = QStringLiteral("class_hours_id=%1").arg(lesson);
        // For record 12 and lesson 7 this reads "order_id=12 and class_hours_id=7", so another
        // record's line for the same lesson doesn't match. A new record has no id yet to add.
        if (id > 0)
            condition = QStringLiteral("order_id=%1 and %2").arg(id).arg(condition);
        // A lesson listed twice gives the same condition and is skipped before position goes up,
        // so the numbers have no gaps.
        if (!api.MarkKeyOnce(condition))
            continue;
        api.AddSubRecordCheck(condition, true);
        api.SetSubRecordInt(QStringLiteral("class_hours_id"), lesson);
        if (numbered)
            api.SetSubRecordInt(QStringLiteral("sequence"), ++position);
    }
    if (id > 0) {
        // The lines taken out in the editor.
        QString notIn;
        api.BuildNotInFilter(1, {QStringLiteral("class_hours_id")}, notIn);
        api.AddGroup(lineModel);
        api.AddDelete(QStringLiteral(" order_id=%1 ").arg(id) + notIn, true, QStringLiteral("id"));
    }
    QString msg;
    const qint64 written = api.Execute(msg, true, true);
    if (written <= 0)
        return 0;
    // An edit answers the id it was given; for an insert the result of Execute is taken as the new
    // id. 0 means that nothing was written.
    return id > 0 ? id : int(written);
}

bool DeleteWithLines(TRemoteApi &api, const QString &model, const QString &lineModel, const QString &idWhere,
                     const QString &orderWhere)
{
    // Records and lines go in one request, so the two conditions must name the same records:
    // idWhere by their id, orderWhere by the lines' link to them.
    api.ResetRequest();
    api.AddGroup(model);
    api.AddDelete(idWhere, true, QStringLiteral("id"));
    api.AddGroup(lineModel);
    api.AddDelete(orderWhere, true, QStringLiteral("id"));
    QString msg;
    return api.Execute(msg, true, true) > 0;
}

bool ReportLessonSetImport(const TImportOutcome &outcome)
{
    // An import that succeeded without changing anything shows only its skipped rows, if there are
    // any, and answers false. Failures and real changes go to the common report, whose answer is
    // passed on.
    if (outcome.Ok && !outcome.Changed()) {
        if (!outcome.Skipped.isEmpty())
            ShowTextWindow(outcome.SkippedText());
        return false;
    }
    return TfrmSchoolDataList::ReportImport(outcome);
}

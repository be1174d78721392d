/*
 * Removes rows that no longer belong to anything, either by fixed conditions or by the ids of
 * incomplete plan rows. Both public routines build a list of model and condition pairs and hand it
 * to runDeletes, which counts the matching rows first and then deletes them in one batch. The
 * result reports the counts only if the batch succeeded. DeleteIncompleteClassHours needs an extra
 * query beforehand, since its conditions are built from the ids found.
 */
#include "coursedata/OrphanCleanup.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/TableRows.h"

#include <QStringList>

#include <memory>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One delete: the model and the condition on its rows. The same condition serves the count and the
// delete, so both address the same rows.
struct TDelete {
    QString Model;
    QString Where;
};

// Counts the rows of each delete in one request, then runs the deletes in
// one batch. `checkReferences`: the processor's reference check instead of a
// cascade delete.
bool runDeletes(TRemoteApi &api, const QList<TDelete> &deletes, bool checkReferences, TCleanupResult &result,
                bool showErrors)
{
    // The query takes raw pointers, so `owned` keeps the tables alive until the function returns.
    // Table i receives the count for delete i, and the two lists must stay in step.
    QList<TQMemTable *> tables;
    QList<std::shared_ptr<TQMemTable>> owned;
    api.ClearQuery();
    for (const TDelete &d : deletes) {
        owned << std::make_shared<TQMemTable>();
        tables << owned.last().get();
        api.AddQueryWhere(d.Where);
        api.AddQueryModel(d.Model);
        api.AddQueryFields(S("count(*) as n"));
    }
    QString msg;
    // A failed count stops here, before a delete has been queued.
    if (!api.Query(tables, msg, false)) {
        result.Message = msg;
        if (showErrors && !msg.isEmpty())
            ShowDatabaseError(msg);
        return false;
    }
    // The counts are taken from the tables now, because the rows can no longer be counted once the
    // batch has run.
    QList<QPair<QString, int>> counts;
    for (int i = 0; i < deletes.size(); ++i) {
        const TTableRows r(*tables[i]);
        counts << qMakePair(deletes[i].Model, r.Count() > 0 ? r.Int(0, r.Col("n")) : 0);
    }

    api.ResetRequest();
    for (const TDelete &d : deletes) {
        api.AddGroup(d.Model);
        api.AddDelete(d.Where, checkReferences, S("id"));
    }
    // Only a positive return from Execute counts as success; otherwise Removed stays empty and
    // Total() gives 0.
    result.Ok = api.Execute(msg, true, showErrors, false) > 0;
    result.Message = msg;
    if (result.Ok)
        result.Removed = counts;
    return result.Ok;
}

QString idList(const QStringList &ids)
{
    // Ids 4 and 9 give " in (4,9)". The caller makes sure the list is not empty.
    return S(" in (") + ids.join(QLatin1Char(',')) + S(")");
}

// A text column that is missing or blank once blanks, tabs and line breaks
// are trimmed.
QString blank(const char *column)
{
    // coalesce turns NULL into an empty text, as a comparison with NULL would not be true and the
    // row would be missed. The second argument of trim lists the characters to strip: blank, tab,
    // line feed and carriage return.
    return QStringLiteral("trim(coalesce(%1,''),' '||char(9)||char(10)||char(13))=''")
        .arg(QLatin1String(column));
}

} // namespace

bool DeleteOrphanedRows(TRemoteApi &api, TCleanupResult *resultOut, bool showErrors)
{
    QList<TDelete> deletes{{S("course.timetable"), S("class_hours_id=0")},
                           {S("course.class.merge.line"), S("class_hours_id=0")},
                           {S("course.cross.class.consecutive.line"), S("class_hours_id=0")}};
    // Objects and time lines of rule records that were deleted.
    for (const char *rule : {"course.limit", "course.disable", "course.mutex"}) {
        // The subselect is raw SQL and needs the table name, so "course.limit" becomes
        // "course_limit", while the deletes below keep the dotted model name.
        const QString table = QString::fromLatin1(rule).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString where = QStringLiteral("order_id not in (select id from %1)").arg(table);
        deletes << TDelete{QString::fromLatin1(rule) + S(".object"), where};
        deletes << TDelete{QString::fromLatin1(rule) + S(".line"), where};
    }
    deletes << TDelete{S("course.invigilate.teacher.disable"), S(" is_schedule=0")};
    TCleanupResult result;
    // Runs with the reference check on, unlike the clean-up by ids below.
    const bool ok = runDeletes(api, deletes, true, result, showErrors);
    if (resultOut)
        *resultOut = result;
    return ok;
}

bool DeleteIncompleteClassHours(TRemoteApi &api, TCleanupResult *resultOut, bool showErrors)
{
    TCleanupResult result;
    TQMemTable rows;
    api.ClearQuery();
    // One blank name out of the three is enough to select the row.
    api.AddQueryWhere(blank("class_name") + S(" or ") + blank("course_all_name") + S(" or ") +
                      blank("teacher_all_name"));
    api.AddQueryModel(S("course.class.hours"));
    api.AddQueryFields(S("id"));
    QString msg;
    const bool queried = api.Query({&rows}, msg, false);
    const TTableRows r(rows);
    // A failed query and an empty find both end here with false and Ok unset, which also keeps an
    // empty id list from reaching the conditions below.
    if (!queried || r.Count() == 0) {
        result.Message = msg;
        if (resultOut)
            *resultOut = result;
        return false;
    }
    QStringList ids;
    ids.reserve(r.Count());
    const int c = r.Col("id");
    for (int i = 0; i < r.Count(); ++i)
        ids << QString::number(r.Int(i, c));
    // Id lists, not "or" chains: SQLite refuses an expression tree of a
    // thousand terms.
    const QString in = idList(ids);
    // The same ids appear under different columns: id in the plan rows themselves, order_id in
    // their own lines, and class_hours_id in the tables that refer to them.
    const QList<TDelete> deletes{{S("course.class.hours"), S("id") + in},
                                 {S("course.class.hours.line"), S("order_id") + in},
                                 {S("course.class.merge.line"), S("class_hours_id") + in},
                                 {S("course.cross.class.consecutive.line"), S("class_hours_id") + in},
                                 {S("course.timetable.takeover.line"), S("class_hours_id") + in},
                                 {S("course.timetable"), S("class_hours_id") + in}};
    const bool ok = runDeletes(api, deletes, false, result, showErrors);
    if (resultOut)
        *resultOut = result;
    return ok;
}

/*
 * Holds the table and import steps that do not depend on a particular rule kind. Row selection
 * works from the "checked" column, with the current row as fallback, and yields ids as text. Key
 * lists become SQL conditions, and names are resolved to ids through a hash. For an import, the
 * write step runs first and updates the report that the telling step then reads.
 */
#include "grids/rules/RuleRecordParts.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/RuleRowParsers.h"

void DeleteCheckedRuleRows(TQMemTable &list)
{
    if (!list.Active())
        return;
    const int checked = list.FieldIndex(QStringLiteral("checked"));
    if (checked < 0)
        return;
    list.DisableControls();
    // Backwards, so deleting does not shift the rows still to visit.
    for (int i = list.RecordCount(); i >= 1; --i) {
        // Record numbers start at 1, while RowValue in the function below counts rows from 0.
        list.SetRecNo(i);
        if (list.CurrentValue(checked).toInt() != 0)
            list.Delete();
    }
    list.First();
    list.EnableControls();
    if (list.IsEmpty())
        list.Close();
}

// Ids below lowestId are ignored and repeats are dropped, with the order of the rows kept. Without
// a "checked" column the loop does not run and the current row decides.
QStringList CheckedOrCurrentRuleIds(TQMemTable &list, int lowestId)
{
    QStringList ids;
    if (!list.Active() || list.IsEmpty())
        return ids;
    const int fid = list.FieldIndex(QStringLiteral("id"));
    const int fchecked = list.FieldIndex(QStringLiteral("checked"));
    if (fid < 0)
        return ids;
    auto take = [&](int id) {
        if (id >= lowestId && !ids.contains(QString::number(id)))
            ids << QString::number(id);
    };
    for (int i = 0; fchecked >= 0 && i < list.RecordCount(); ++i)
        if (list.RowValue(i, fchecked).toInt() != 0)
            take(list.RowValue(i, fid).toInt());
    if (ids.isEmpty() && list.RecNo() > 0)
        take(list.CurrentValue(fid).toInt());
    return ids;
}

QString RuleNotInFilter(const QString &column, const QStringList &keys)
{
    // An empty NOT IN list is not valid SQL, so no keys means no condition. The leading " AND"
    // lets the result be appended straight to an existing condition.
    if (keys.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString &k : keys)
        quoted << QuotedStr(k);
    return QStringLiteral(" AND (") + column + QStringLiteral(" NOT IN (") + quoted.join(QLatin1Char(',')) +
           QStringLiteral("))");
}

void ShowRuleRows(TQMemTable &dest, const TQMemTable &rows)
{
    dest.DisableControls();
    dest.Assign(rows);
    if (dest.IsEmpty())
        dest.Close();
    dest.EnableControls();
}

QHash<QString, int> RuleIdsByName(const TQMemTable &t)
{
    QHash<QString, int> out;
    for (int i = 0; t.Active() && i < t.RecordCount(); ++i) {
        const QString name = TextAt(t, i, QStringLiteral("name"));
        // QHash::insert would overwrite an existing entry, so this test is what keeps the first id
        // of a repeated name.
        if (!out.contains(name))
            out.insert(name, IntAt(t, i, QStringLiteral("id")));
    }
    return out;
}

void ExecuteRuleImport(TRemoteApi &api, TRuleImportReport &report)
{
    // With nothing to write no document is sent, and report.Ok keeps the value the caller gave it.
    if (report.Written == 0)
        return;
    QString msg;
    report.Ok = api.Execute(msg, true, true) > 0;
    if (!report.Ok)
        report.Written = 0;
}

bool TellRuleImport(const TRuleImportReport &report)
{
    if ((report.Ok || report.Written == 0) && !report.Notes.isEmpty())
        ShowTextWindow(report.NotesText());
    return report.Ok;
}

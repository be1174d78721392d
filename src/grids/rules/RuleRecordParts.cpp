#include "grids/rules/RuleRecordParts.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/RuleRowParsers.h"

QString RuleTextAt(const TQMemTable &t, int row, const QString &field)
{
    const int f = t.FieldIndex(field);
    return f < 0 ? QString() : t.RowValue(row, f).toString();
}

int RuleIntAt(const TQMemTable &t, int row, const QString &field)
{
    const int f = t.FieldIndex(field);
    return f < 0 ? 0 : t.RowValue(row, f).toInt();
}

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
        list.SetRecNo(i);
        if (list.CurrentValue(checked).toInt() != 0)
            list.Delete();
    }
    list.First();
    list.EnableControls();
    if (list.IsEmpty())
        list.Close();
}

QHash<QString, int> RuleIdsByName(const TQMemTable &t)
{
    QHash<QString, int> out;
    for (int i = 0; t.Active() && i < t.RecordCount(); ++i) {
        const QString name = RuleTextAt(t, i, QStringLiteral("name"));
        if (!out.contains(name))
            out.insert(name, RuleIntAt(t, i, QStringLiteral("id")));
    }
    return out;
}

void ExecuteRuleImport(TRemoteApi &api, TRuleImportReport &report)
{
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

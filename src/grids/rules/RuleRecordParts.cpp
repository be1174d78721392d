#include "grids/rules/RuleRecordParts.h"

#include "core/data/QMemTable.h"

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

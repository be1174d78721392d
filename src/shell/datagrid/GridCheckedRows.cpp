/*
 * Turns the ticks in a list's "checked" field into copied rows and into SQL id filters.
 * CopyCheckedRows picks the ticked rows, or the current row when none is ticked; CollectCheckedIds
 * runs it into a small temporary table and hands that to BuildIdFilters, which walks it and joins
 * the ids. ToggleCheckedBySelection goes the other way and sets ticks from the grid's selection.
 */
#include "shell/datagrid/GridCheckedRows.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTableModel.h"

#include <QStringList>

namespace
{

// An empty field name or value means no filter; a named field that the table lacks rejects the
// row.
bool RowPassesFilter(const TQMemTable &t, const QString &filterField, const QString &filterValue)
{
    if (filterField.isEmpty() || filterValue.isEmpty())
        return true;
    const TField *f = t.FindField(filterField);
    return f && f->AsString() == filterValue;
}

// A table without the field has no ticked rows, so CopyCheckedRows falls back to the current row.
bool Ticked(const TQMemTable &t)
{
    const TField *f = t.FindField(QStringLiteral("checked"));
    return f && f->AsInteger() == 1;
}

} // namespace

bool CopyCheckedRows(TQMemTable *source, TQMemTable *target, bool &currentRowUsed, const QString &filterField,
                     const QString &filterValue)
{
    currentRowUsed = false;
    if (!source || !source->Active() || !target)
        return false;
    bool result = false;
    // The loop walks a copy so that it leaves the source's cursor alone; the fallback below still
    // needs the source's current row.
    TQMemTable temp;
    CopyDataSet(source, &temp);
    if (!target->Active())
        target->Open();
    int counter = 0;
    for (temp.First(); !temp.Eof(); temp.Next()) {
        if (!Ticked(temp))
            continue;
        if (RowPassesFilter(temp, filterField, filterValue))
            CopyRecordFields(&temp, target, false, 0);
        // Ticked rows count even when the filter rejects them: with two ticked rows that both fail
        // it, counter is 2, nothing is copied, the answer is true and the current row does not
        // stand in.
        ++counter;
        result = true;
    }
    if (counter == 0) {
        if (source->RecordCount() > 0 && RowPassesFilter(*source, filterField, filterValue))
            CopyRecordFields(source, target, false, 0);
        currentRowUsed = true;
        result = true;
    }
    return result;
}

void BuildIdFilters(TQMemTable *table, QString &idFilter, QString &nameFilter, const QString &secondKeyField,
                    const QString &keyName, QString &secondFilter)
{
    idFilter.clear();
    nameFilter.clear();
    secondFilter.clear();
    if (!table || !table->Active())
        return;
    QStringList ids, names, seconds;
    const TField *second = secondKeyField.isEmpty() ? nullptr : table->FindField(secondKeyField);
    const TField *id = table->FindField(QStringLiteral("id"));
    if (!id)
        return;
    const int keep = table->RecNo();
    for (table->First(); !table->Eof(); table->Next()) {
        // Ids are integers: their text form never carries quotes.
        const QString v = QString::number(id->AsLargeInt());
        ids << v;
        if (!keyName.isEmpty() && !names.contains(v))
            names << v;
        if (second) {
            const QString s = QString::number(second->AsLargeInt());
            if (!seconds.contains(s))
                seconds << s;
        }
    }
    if (keep > 0)
        table->SetRecNo(keep);
    if (!ids.isEmpty())
        idFilter = QStringLiteral("id IN (%1)").arg(ids.join(QLatin1Char(',')));
    if (!keyName.isEmpty() && !names.isEmpty())
        nameFilter = QStringLiteral("%1 IN (%2)").arg(keyName, names.join(QLatin1Char(',')));
    if (!seconds.isEmpty())
        secondFilter = QStringLiteral("id IN (%1)").arg(seconds.join(QLatin1Char(',')));
}

bool CollectCheckedIds(TQMemTable *source, QString &idFilter, QString &nameFilter,
                       const QString &secondKeyField, const QString &keyName, QString &secondFilter)
{
    // Cleared here as well, because a closed source returns before BuildIdFilters would do it.
    idFilter.clear();
    nameFilter.clear();
    secondFilter.clear();
    TQMemTable temp;
    // Only id and the second key are defined, so the by-name copy brings over nothing else.
    temp.AddField(QStringLiteral("id"), ftLargeint);
    if (!secondKeyField.isEmpty())
        temp.AddField(secondKeyField, ftLargeint);
    temp.Open();
    bool currentRowUsed = false;
    if (!CopyCheckedRows(source, &temp, currentRowUsed))
        return false;
    BuildIdFilters(&temp, idFilter, nameFilter, secondKeyField, keyName, secondFilter);
    return true;
}

void ToggleCheckedBySelection(TQMemTable *dataset, TDataGrid *grid)
{
    if (!dataset || !grid || !grid->Model() || !dataset->FindField(QStringLiteral("checked")))
        return;
    // dataset is only tested for the field; the ticks change through the grid's model.
    grid->Model()->ToggleCheckedRows(grid->SelectedRows());
}

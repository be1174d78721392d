#include "shell/baseforms/CheckedIds.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "shell/datagrid/GridCheckedRows.h"

QList<qint64> CheckedRowIds(TQMemTable *data)
{
    QList<qint64> ids;
    if (!HasRecords(data) || !data->FindField(QStringLiteral("id")))
        return ids;
    TQMemTable picked;
    picked.AddField(QStringLiteral("id"), ftLargeint);
    picked.Open();
    bool currentRowUsed = false;
    if (!CopyCheckedRows(data, &picked, currentRowUsed))
        return ids;
    const int n = picked.RecordCount();
    ids.reserve(n);
    for (int row = 0; row < n; ++row)
        ids << picked.RowValue(row, 0).toLongLong();
    return ids;
}

bool CheckedIdWheres(TQMemTable *data, const QString &keyField, QString &idWhere, QString &keyWhere)
{
    idWhere.clear();
    keyWhere.clear();
    if (!HasRecords(data))
        return false;
    QString second;
    if (!CollectCheckedIds(data, idWhere, keyWhere, QString(), keyField, second))
        return false;
    return !idWhere.isEmpty();
}

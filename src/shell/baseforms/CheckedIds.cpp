/*
 * Turns the ticked rows of a list, or its current row, into ids, where texts or the question asked
 * before a delete. CheckedRowIds and DeleteQuestion have CopyCheckedRows fill a private table that
 * has just the fields they need, then read that table row by row; CheckedIdWheres leaves the
 * collecting to CollectCheckedIds.
 */
#include "shell/baseforms/CheckedIds.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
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
    // Column 0 is the id, the only field picked was given.
    for (int row = 0; row < n; ++row)
        ids << picked.RowValue(row, 0).toLongLong();
    return ids;
}

bool CheckedIdWheres(TQMemTable *data, const QString &keyField, QString &idWhere, QString &keyWhere)
{
    // Cleared before the row check, so an empty table does not leave the caller with old texts.
    idWhere.clear();
    keyWhere.clear();
    if (!HasRecords(data))
        return false;
    QString second;
    if (!CollectCheckedIds(data, idWhere, keyWhere, QString(), keyField, second))
        return false;
    return !idWhere.isEmpty();
}

QString DeleteQuestion(TQMemTable *data, const QList<QStringList> &nameFields)
{
    constexpr int named = 3;
    QStringList names;
    int rows = 0;
    if (HasRecords(data)) {
        TQMemTable picked;
        QStringList fields;
        // Only fields the list really has are copied, each once even when several choices name it.
        for (const QStringList &choice : nameFields)
            for (const QString &f : choice)
                if (data->FindField(f) && !fields.contains(f)) {
                    fields << f;
                    picked.AddField(f, ftWideString, 256);
                }
        picked.AddField(QStringLiteral("id"), ftLargeint);
        picked.Open();
        bool currentRowUsed = false;
        if (CopyCheckedRows(data, &picked, currentRowUsed))
            rows = picked.RecordCount();
        // Stops at a fourth name, one more than is shown; rows still holds the full count.
        for (int r = 0; r < rows && names.size() <= named; ++r) {
            QString name;
            for (const QStringList &choice : nameFields) {
                QStringList parts;
                for (const QString &f : choice)
                    if (const int c = picked.FieldIndex(f); c >= 0)
                        if (const QString part = picked.RowValue(r, c).toString().trimmed(); !part.isEmpty())
                            parts << part;
                name = parts.join(QLatin1Char(' '));
                // The first choice that gives any text names the row; later ones are fallbacks.
                if (!name.isEmpty())
                    break;
            }
            if (!name.isEmpty())
                names << QStringLiteral("[%1]").arg(name);
        }
    }
    if (rows <= 0 || names.isEmpty())
        return rows > 1 ? GetLangText(QStringLiteral("确定要删除这%1条记录吗?")).arg(rows)
                        : GetLangText(QStringLiteral("确定要删除吗?"));
    if (rows == 1)
        return GetLangText(QStringLiteral("确定要删除%1吗?")).arg(names.first());
    // All names are listed only when every row has one. Three rows with two names use the last
    // text: both names and the count 3.
    if (rows <= named && names.size() == rows)
        return GetLangText(QStringLiteral("确定要删除%1这%2条记录吗?"))
            .arg(names.join(QChar(0x3001)))
            .arg(rows);
    return GetLangText(QStringLiteral("确定要删除%1等%2条记录吗?"))
        .arg(names.mid(0, named).join(QChar(0x3001)))
        .arg(rows);
}

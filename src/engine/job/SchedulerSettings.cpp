/*
 * Keeps one shared copy of the res.config key and value pairs behind a mutex: Reload fills a local
 * hash without holding the lock and then replaces the copy as a whole, while GetInt reads through
 * GetStr.
 */
#include "engine/job/SchedulerSettings.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"

#include <QHash>
#include <QMutex>

namespace SchedulerSettings {

namespace {
QMutex g_lock;
QHash<QString, QString> g_values;
} // namespace

void Reload()
{
    TQMemTable table;
    QString msg;
    DBGetData(table, QStringLiteral("res.config"), QStringLiteral(" 1=1"), QStringLiteral("keyname,keyvalue"), msg,
              false);
    // When the table did not open, the values of the last reload stay in use.
    if (!table.Active())
        return;
    QHash<QString, QString> values;
    const int k = table.FieldIndex(QStringLiteral("keyname"));
    const int v = table.FieldIndex(QStringLiteral("keyvalue"));
    for (int r = 0; k >= 0 && v >= 0 && r < table.RecordCount(); ++r)
        values.insert(table.RowValue(r, k).toString(), table.RowValue(r, v).toString());
    QMutexLocker guard(&g_lock);
    g_values = values;
}

// " 7 " reads as 7, "7a" as 0.
int GetInt(const QString &key)
{
    bool ok = false;
    const int v = GetStr(key).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString GetStr(const QString &key)
{
    QMutexLocker guard(&g_lock);
    return g_values.value(key);
}

} // namespace SchedulerSettings

/*
 * Moves four settings between a plain struct and the settings in memory, checks the backup folder,
 * and writes memory through to the local database. A caller checks the values first, applies them,
 * then saves: the save takes its rows from memory, so values that were not applied are not
 * written.
 */
#include "timetable/admin/LocalSettingsStore.h"

#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString kConfig = QStringLiteral("asConfig");
} // namespace

TLocalSettingValues ReadLocalSettingValues()
{
    TLocalSettingValues v;
    v.TaskMin = TLocalSettings::GetBool(QStringLiteral("aschktaskmin"));
    v.AutoBackup = TLocalSettings::GetBool(QStringLiteral("asautobak"));
    v.BackupPath = TLocalSettings::GetStr(QStringLiteral("asbackuppath"));
    v.ScheduleDebug = TLocalSettings::GetBool(QStringLiteral("asscheduledebug"));
    return v;
}

QString CheckBackupFolder(const TLocalSettingValues &values)
{
    const QString folder = values.BackupPath.trimmed();
    if (!values.AutoBackup || folder.isEmpty())
        return QString();
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    if (info.isDir())
        return QString();
    // the nearest existing ancestor decides whether the folder can be made
    if (!info.exists()) {
        // Climbs from the missing folder to its nearest existing ancestor: with only D:/a present,
        // D:/a/b/c leads to D:/a/b and then D:/a. At a root the parent equals the path itself, and
        // the break ends a climb that would otherwise go on forever, as on an absent drive.
        QString path = info.absoluteFilePath();
        while (!QFileInfo::exists(path)) {
            const QString parent = QFileInfo(path).absolutePath();
            if (parent == path)
                break;
            path = parent;
        }
        const QFileInfo ancestor(path);
        if (ancestor.isDir() && ancestor.isWritable())
            return QString();
    }
    return QStringLiteral("自动备份:%1目录不可用").arg(folder);
}

void ApplyLocalSettingValues(const TLocalSettingValues &values)
{
    TLocalSettings::SetInt(QStringLiteral("aschktaskmin"), values.TaskMin ? 1 : 0);
    TLocalSettings::SetInt(QStringLiteral("asautobak"), values.AutoBackup ? 1 : 0);
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), values.BackupPath.trimmed());
    TLocalSettings::SetInt(QStringLiteral("asscheduledebug"), values.ScheduleDebug ? 1 : 0);
}

bool SaveLocalSettingsToConfig(QString &msg)
{
    msg.clear();
    TUniConnection *con = GetLocalConnection(kConfig);
    if (!con) {
        msg = QStringLiteral("本地配置数据库不可用，操作被取消");
        return false;
    }
    TQMemTable rows;
    rows.Assign(*TLocalSettings::Store().Table());
    const int name = rows.FieldIndex(QStringLiteral("keyname"));
    const int value = rows.FieldIndex(QStringLiteral("keyvalue"));
    // Having no settings in memory counts as success, since there is nothing to write.
    if (name < 0 || value < 0 || rows.RecordCount() == 0)
        return true;
    if (!con->StartTransaction(&msg))
        return false;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        if (!TLocalSettings::WriteKey(rows.RowValue(r, name).toString(), rows.RowValue(r, value).toString(),
                                      msg)) {
            // WriteKey may fail without a text; the connection's last error is then read before
            // the rollback, which might replace it.
            if (msg.isEmpty())
                msg = con->LastError();
            con->Rollback();
            return false;
        }
    }
    return con->Commit(&msg);
}

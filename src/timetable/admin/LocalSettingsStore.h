#pragma once
// The machine-local settings of the settings dialog: tray behaviour,
// automatic backup and its folder, scheduling on the GUI thread. Kept in
// memory by TLocalSettings and in `localsetting` of config.db.
#include <QString>

struct TLocalSettingValues {
    bool TaskMin = false;       // "aschktaskmin"
    bool AutoBackup = false;    // "asautobak"
    QString BackupPath;         // "asbackuppath"
    bool ScheduleDebug = false; // "asscheduledebug"
};

// The values as the settings in memory hold them (missing: off, empty).
TLocalSettingValues ReadLocalSettingValues();

// "" when the backup folder may be used: automatic backup off, an empty
// folder, a folder that exists, or one whose nearest existing parent is a
// writable folder. Else "自动备份:<folder>目录不可用".
QString CheckBackupFolder(const TLocalSettingValues &values);

// Sets the four keys in memory.
void ApplyLocalSettingValues(const TLocalSettingValues &values);

// Writes every setting in memory into `localsetting` (an existing key is
// updated, a new one inserted) with bound values, all or nothing. False
// with the database's text, or a text of its own when config.db is not
// reachable.
bool SaveLocalSettingsToConfig(QString &msg);

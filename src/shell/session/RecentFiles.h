#pragma once
// The recently used project files, kept in "recentfiles" of the
// configuration database: sequence 1 is the last one used.
#include <QString>

#include <functional>

class QAction;
class QMenu;
class TQMemTable;

inline constexpr int MaxRecentMenuEntries = 20;

// The stored form of a path: absolute and cleaned.
QString DisplayProjectPath(const QString &path);

// "select id,filename,lasttime,source_type,sequence,0 as checked from
// recentfiles where <condition> order by sequence" on "asConfig".
void LoadRecentFiles(TQMemTable &dataset, const QString &condition);
// Makes the file the first entry (one row per file) and renumbers the rest;
// one transaction. Tells the main window to rebuild its submenu.
bool AddRecentFile(const QString &path);
bool DeleteCheckedRecentFiles(TQMemTable &dataset);
bool DeleteMissingRecentFiles(TQMemTable &dataset);

// Fills a submenu (popup false: "空" when empty, the management item first)
// or a popup menu (popup true: its recent items replaced; separator and
// management item first when there are rows). File items carry the path in
// the action's data; the management item has data -1.
void BuildRecentMenu(QMenu *target, bool popup, const std::function<void(QAction *)> &onClick);
// The path a file item carries; empty for the management or empty item.
QString RecentMenuPath(const QAction *action);
bool IsRecentManagementItem(const QAction *action);

// The first entry when its file exists; else empty.
QString LastRecentFile();
// True when the list holds no entry.
bool RecentFilesEmpty();

// The management window. On OK with an existing file: with chosen, the file
// is answered there (the login dialog picks it); else logs off and in to it.
bool ShowRecentFiles(QString *chosen = nullptr);

#pragma once
#include <QString>

// Where the program keeps its files. The program's own folder is read-only
// once installed, so the side databases ("data"), the backup folder and the
// keys settings live in the user's data folder; tests point the root at a
// temporary folder with setRoot().
namespace AppPaths
{

void setRoot(const QString &root); // empty: back to the user's data folder
QString root();                    // created when missing
QString dataFolder();              // <root>/data, created when missing
QString backupFolder();            // <root>/备份, created when missing
QString templateFolder();          // <root>/template, created when missing
QString keysSettingsFile();        // <root>/keys.ini

} // namespace AppPaths

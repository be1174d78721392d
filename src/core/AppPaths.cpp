/*
 * Works out the program's folders under one root, which is the override from setRoot or else the
 * user's data location. The root is looked up on each call, so a new override applies at once.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace
{
QString &overrideRoot()
{
    static QString r;
    return r;
}

QString ensured(const QString &path)
{
    // Also creates missing parents, and does nothing when the folder exists.
    QDir().mkpath(path);
    return path;
}
} // namespace

namespace AppPaths
{

void setRoot(const QString &root)
{
    overrideRoot() = root;
}

QString root()
{
    if (!overrideRoot().isEmpty())
        return ensured(overrideRoot());
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/courseschedule");
    return ensured(base);
}

QString dataFolder()
{
    return ensured(root() + QStringLiteral("/data"));
}
QString backupFolder()
{
    return ensured(root() + QStringLiteral("/备份"));
}
QString templateFolder()
{
    return ensured(root() + QStringLiteral("/template"));
}
QString keysSettingsFile()
{
    return root() + QStringLiteral("/keys.ini");
}

} // namespace AppPaths

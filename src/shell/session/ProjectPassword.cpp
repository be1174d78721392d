#include "shell/session/ProjectPassword.h"

#include "core/db/UniConnection.h"
#include "core/service/DBControl.h"
#include "shell/session/ProjectFiles.h"

#include <QFileInfo>

bool ProjectHasEmptyPassword(const QString &path)
{
    if (path.isEmpty() || !IsSQLiteFile(path))
        return false;
    // A journal beside the file would be played back by the first read: the
    // login's open decides about it, a look never does.
    if (QFileInfo::exists(path + QStringLiteral("-journal")) ||
        QFileInfo::exists(path + QStringLiteral("-wal")))
        return false;
    TUniConnection con(QStringLiteral("passwordprobe"));
    // The project's own settings, so a file in use elsewhere answers at once;
    // the connection is closed again before the login can need the file.
    TDBControl::ConfigureProjectConnection(con, path);
    if (!con.Connect())
        return false;
    TSqlRows active, admin;
    const bool ok =
        con.QueryRows(QStringLiteral("select count(*) from res_users where active=1"), active) &&
        con.QueryRows(QStringLiteral("select password from res_users where active=1 and login = ?"), admin,
                      nullptr, {{QString(), QStringLiteral("管理员")}});
    con.Disconnect();
    if (!ok || active.Rows.isEmpty())
        return false;
    if (active.Rows.first().value(0).toInt() < 1)
        return true; // the login lets anyone in
    for (const QVariantList &r : std::as_const(admin.Rows))
        if (r.value(0).toString().isEmpty())
            return true;
    return false;
}
